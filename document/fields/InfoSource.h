#pragma once
// CInfoSource: the field-source interface through which a page or template
// asks for the value of a named text field or the content of a holder, walks
// repeated items (an order's items) and finds the page a page holder embeds.
#include "platform/Variant.h"

#include <QMap>
#include <QString>

#include <memory>

namespace pmvImage {
class IImage;
}

// What a field request asks for (the last argument of GetValue).
enum FieldKind : int {
    FieldKindText = 0,   // a text value (VT_BSTR)
    FieldKindHolder = 1, // holder content: an image object (VT_UNKNOWN), or empty
};

// Bits of a field request's flags.
enum FieldFlag : int {
    FieldFlagQuoted = 0x1,          // the field token was quoted ("..." or <...>)
    FieldFlagOptional = 0x2,        // the field token carried the "?" prefix
    FieldFlagFullResolution = 0x10, // full-resolution pictures (printing)
};

// The kinds of page a page holder embeds (QueryHolder).
enum HolderPageKind : int {
    HolderPageComposite = 1,
    HolderPageGroup = 2,
};

// The image kinds of a page.
enum PageImageKind : int {
    PageImagePreview = 0, // small and fast, for screens
    PageImageNormal = 1,
    PageImageFinal = 2, // full resolution, for output
};

// The properties of the template object being filled, by name (with case).
using HolderProperties = QMap<QString, VARIANT>;

// A page that a page holder embeds, as QueryHolder answers it; the page base
// implements it.
class CHolderPage {
public:
    virtual ~CHolderPage() = default;
    // The page's image of a PageImageKind; null when it has none.
    virtual std::shared_ptr<pmvImage::IImage> GetImage(int kind) = 0;
};

class CInfoSource {
public:
    virtual ~CInfoSource() = default;

    // As GetValue, for a template object that carries properties (an image
    // hole, a text object); sources that read the holder's properties
    // override it.
    virtual bool GetHolderValue(const HolderProperties& /*properties*/, const QString* object, const QString& field,
                                int flags, VARIANT& result, int kind) {
        return GetValue(object, field, flags, result, kind);
    }
    // object: the object name of a qualified field, or null for none; names
    // compare without regard to case. flags: FieldFlag bits; kind: a
    // FieldKind. True when the source answered (the value may be empty);
    // false, with the result left empty, when it does not know the field.
    virtual bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) = 0;

    // The walk over repeated items, as a text formatter drives it: when
    // IsMultiple, ResetIteration, then NextItem while it answers true (the
    // source then answers for the current item), then EndIteration.
    virtual bool IsMultiple() { return false; }
    virtual void ResetIteration() {}
    virtual bool NextItem() { return false; }
    // The current position stands for a gap that ends a row.
    virtual bool IsCurrentEmpty() { return false; }
    virtual QString GetCurrentRowName() { return QString(); }
    virtual QString GetCurrentRowSuffix() { return QString(); }
    virtual void EndIteration() {}

    // The page to draw in a page holder of a HolderPageKind; null for none.
    // The page stays owned by the source.
    virtual CHolderPage* QueryHolder(int /*holderKind*/, const QString& /*name*/,
                                     const HolderProperties& /*properties*/) {
        return nullptr;
    }
};
