#include "templates/DesignSourceHeader.h"

#include "templates/layouts/CompoundLayoutFile.h"
#include "templates/DesignSource.h"
#include "templates/layouts/MultiLayoutFile.h"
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
    if (auto storage = OpenDesignStorage(DesignSource::FromFile(path), false, false)) {
        const DesignHeader header = ReadDesignHeader(&storage->root(), false);
        if (header.IsTemplate())
            return header;
    }
    DesignHeader header = ReadCompoundLayoutHeader(path);
    if (!header.IsTemplate())
        header = ReadMultiLayoutHeader(path);
    return header;
}
