/*
 * Finds out what design a file holds by trying three readings in turn: the template's header
 * stream, a compound layout, then a multi-layout. Each reading answers with the empty header when
 * the file is not of its sort, and that sends ReadDesignSourceHeader to the next. The layout
 * readers load the layout file and copy its texts into a header of the pack layout kind.
 */
#include "templates/DesignSourceHeader.h"

#include "templates/layouts/CompoundLayoutFile.h"
#include "templates/DesignSource.h"
#include "templates/layouts/MultiLayoutFile.h"
#include "templates/TemplateFileErrors.h"
#include "templates/file/CompoundFile.h"

DesignHeader ReadCompoundLayoutHeader(const QString& path) {
    DesignCompoundLayoutFile file;
    if (!file.Load(DesignSource::FromFile(path)))
        return DesignHeader();
    DesignHeader header;
    header.kind = DesignKindPackLayout;
    header.Description = file.GetDescription();
    header.Key = file.GetKey();
    header.PriceCode = file.GetPriceCode();
    header.SizeCode = file.GetSizeCode();
    header.ItemTags = file.GetLimitCode();
    header.DefaultItem = file.GetDefaultItem();
    header.IsCompoundLayout = true;
    return header;
}

DesignHeader ReadMultiLayoutHeader(const QString& path) {
    DesignMultiLayoutFile file;
    if (!file.Load(DesignSource::FromFile(path)))
        return DesignHeader();
    DesignHeader header;
    header.kind = DesignKindPackLayout;
    header.Description = file.GetDescription();
    header.Key = file.GetKey();
    header.IsMultiLayout = true;
    return header;
}

DesignHeader ReadDesignSourceHeader(const QString& path) {
    const DesignSource source = DesignSource::FromFile(path);
    // Only the header stream is read: the rest of the file's tree is never opened.
    const DesignHeader header = ReadTemplateSource(source, [&] {
        // A file that is not compound, or lacks the stream, gives nullopt here and so the empty
        // header, which leads on to the layout readers.
        std::optional<QByteArray> bytes = ReadDesignFileStream(path, kHeaderStreamName);
        return bytes ? ReadDesignHeaderBytes(std::move(*bytes), false) : DesignHeader();
    });
    if (header.IsTemplate())
        return header;
    const DesignHeader layout = ReadCompoundLayoutHeader(path);
    // The last reading needs no test, since its failure is already the empty header.
    return layout.IsTemplate() ? layout : ReadMultiLayoutHeader(path);
}
