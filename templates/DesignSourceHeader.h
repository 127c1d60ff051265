#pragma once
// The header of any design file without loading it: a template file's
// "@Header", or the header a compound-layout or multi-layout file stands for.
#include "templates/DesignHeader.h"

struct DesignSource;

// Kind 0 with the file's texts (the LimitCode as ItemTags) and
// IsCompoundLayout set; the empty header when it is not such a file.
DesignHeader ReadCompoundLayoutHeader(const QString& path);
// Kind 0 with Description and Key and IsMultiLayout set; the empty header
// when it is not such a file.
DesignHeader ReadMultiLayoutHeader(const QString& path);
// The first of: the template file's header, the compound-layout header, the
// multi-layout header, that is a template's; else the empty header.
DesignHeader ReadDesignSourceHeader(const QString& path);
