// The texts of a page as the back-ends name it: description, caption,
// output file name and path, backprint text.
#include "base/options/Options.h"
#include "base/PathUtils.h"
#include "document/TheDocument.h"
#include "document/fields/FieldExpander.h"
#include "print/BackprintInfoSource.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintTo.h"

QString CPrintTo::GetPageDescription(PrintablePage* page) {
    QString description = page->GetCaption();
    if (page->HasVersions() && !page->IsVersionSelected()) {
        const ObjectRef owner = page->GetOwner();
        CTheDocument* document = DocumentOf(page);
        if (owner.kind != ObjectKindNone && !owner.key.isEmpty() && document)
            description += QStringLiteral(" [") + document->GetObjectText(owner) + QLatin1Char(']');
    }
    return description;
}

QString CPrintTo::GetPageCaption(PrintablePage* page, int /*copies*/, int /*position*/, int section) {
    QString caption = GetPageDescription(page);
    if (section >= 0)
        caption += QLatin1Char(' ') + GetOptions().PrintSectionChar + QString::number(section + 1);
    return caption;
}

QString CPrintTo::MakeFileName(PrintablePage* page, int copies, int position, int section) {
    const CPrint& settings = CPrint::Instance();
    QString namePart;
    switch (settings.FilenameUse) {
    case kNameByImageNumber:
        namePart = page->GetImageNumber();
        break;
    case kNameByImageTag:
        namePart = page->GetImageTag();
        break;
    case kNameByDescription:
        namePart = GetPageDescription(page);
        break;
    case kNameByTitle:
        namePart = page->GetTitle();
        break;
    default:
        namePart = QString::number(settings.FilenameNextNo);
        break;
    }
    // Data-derived: path characters become "_", and a name that could climb
    // out of the folder is dropped.
    QString name = settings.FilenamePre + MakeValidFileName(namePart);
    if (position != -1 && settings.FilenameUse != kNameBySequence)
        name += GetOptions().PrintIndexChar + QString::number(position + 1);
    if (section != -1)
        name += GetOptions().PrintSectionChar + QString::number(section + 1);
    name += settings.FilenamePost;

    const int uses = m_fileNameUses.value(name, 0);
    m_fileNameUses.insert(name, uses + 1);
    if (uses > 0)
        name += QStringLiteral("#%1").arg(uses + 1);
    if (copies > 0)
        name += QStringLiteral("(%1)").arg(copies);
    if (!settings.FilenameExt.isEmpty())
        name += QLatin1Char('.') + settings.FilenameExt;
    return name;
}

QString CPrintTo::MakeFilePath(PrintablePage* page, int copies, int position, int section) {
    return AddTrailingSeparator(CPrint::Instance().GetOutputPath()) + MakeFileName(page, copies, position, section);
}

QString CPrintTo::GetBackprintText(PrintablePage* page) {
    const QString& text = CPrint::Instance().BackprintText;
    if (text.isEmpty())
        return QString();
    CBackprintInfoSource source(*this, *page);
    return ExpandFields(source, text);
}
