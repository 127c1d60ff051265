/*
 * Opens designs by reading the header first and letting its kind choose the class.
 * OpenDesignTemplateFile does this for template files; LoadDesign tries it and then the two layout
 * loaders, taking null as a sign to try the next one, while an exception ends the search. The
 * dialog functions get a source from the operator, then either go through OpenDesignTemplateFile
 * or open the file into an object whose kind was fixed beforehand.
 */
#include "templates/DesignLoader.h"

#include "base/errors/Exception.h"
#include "templates/layouts/CompoundLayoutDesign.h"
#include "templates/DesignErrors.h"
#include "templates/DesignKinds.h"
#include "templates/TemplateFileErrors.h"
#include "templates/layouts/MultiLayoutDesign.h"
#include "templates/TemplateFileDialog.h"
#include "templates/file/CompoundFile.h"

std::unique_ptr<CDesignTemplate> OpenDesignTemplateFile(const DesignSource& source, bool readWrite,
                                                        bool throwIfNotTemplate) {
    // The compound file lives only inside the lambda, so it is released before OpenFile goes to
    // the source for the full read.
    const DesignHeader header = ReadTemplateSource(source, [&] {
        std::unique_ptr<cfile::CompoundFile> file = OpenDesignStorage(source, readWrite, throwIfNotTemplate);
        return file ? ReadDesignHeader(&file->root(), throwIfNotTemplate) : DesignHeader();
    });
    if (!header.IsTemplate())
        return nullptr;
    if (header.flags & HeaderNotATemplate) {
        if (throwIfNotTemplate)
            ThrowTemplateReadError(source, std::make_exception_ptr(TemplateDamage(
                                                   E_FILE_INVALID, QStringLiteral("is marked not to be opened"))));
        return nullptr;
    }
    std::unique_ptr<CDesignTemplate> design = CreateDesignTemplate(header.kind);
    // This raises even when throwIfNotTemplate is false, so LoadDesign does not go on to the
    // layout loaders for a template whose kind has no class.
    if (!design)
        ThrowTemplateReadError(source, std::make_exception_ptr(TemplateDamage(
                                               E_FILE_INVALID, QStringLiteral("is a template of an unknown kind"))));
    design->OpenFile(source, readWrite);
    return design;
}

std::unique_ptr<CDesign> LoadDesign(const DesignSource& source) {
    if (std::unique_ptr<CDesign> design = OpenDesignTemplateFile(source, false, false))
        return design;
    if (std::unique_ptr<CDesign> design = LoadCompoundLayout(source))
        return design;
    if (std::unique_ptr<CDesign> design = LoadMultiLayout(source))
        return design;
    if (source.kind == DesignSource::File && !source.path.isEmpty())
        throw CMyException(E_FILE_INVALID, QStringLiteral("Cannot open template file %1.").arg(source.path));
    throw CMyException(E_FILE_INVALID, QStringLiteral("Cannot open template file."));
}

std::unique_ptr<CDesignTemplate> OpenDesignFileDialog(QWidget* parent, bool readWrite) {
    DesignSource source;
    if (!ChooseTemplateFile(parent, kOpenTemplateTitle, DesignKindNone, false, source))
        return nullptr;
    return OpenDesignTemplateFile(source, readWrite, true);
}

std::unique_ptr<CDesignTemplate> OpenDesignFileOfKind(std::int32_t kind, QWidget* parent, bool readWrite) {
    // Made before the dialog, so a kind without a class returns null without asking the operator
    // for a file.
    std::unique_ptr<CDesignTemplate> design = CreateDesignTemplate(kind);
    if (!design)
        return nullptr;
    DesignSource source;
    if (!ChooseTemplateFile(parent, kOpenTemplateTitle, kind, false, source))
        return nullptr;
    design->CloseFile();
    design->OpenFile(source, readWrite);
    return design;
}
