#pragma once
// The text objects of a composite page's name lists: the featured and the
// unfeatured names. A design's image may carry its own in the named values
// "featured-text" and "unfeatured-text"; otherwise a default text is made.
#include "imaging/design/Image.h"
#include "imaging/design/Text.h"

#include <memory>

extern const QString kFeaturedTextProperty;   // "featured-text"
extern const QString kUnfeaturedTextProperty; // "unfeatured-text"

// A text object in Times New Roman holding text.
std::shared_ptr<pmvImage::Text> CreateNamesTextObject(const QString& text);
// The text object kept in the image's named value: its saved form as a
// BSTR. An empty value gives defaultObject; a value of another type an empty
// text object. A null image raises ComError(E_POINTER).
std::shared_ptr<pmvImage::Text> GetNamedTextObject(const std::shared_ptr<const pmvImage::IImage>& image,
                                                   const QString& propertyName,
                                                   std::shared_ptr<pmvImage::Text> defaultObject);
std::shared_ptr<pmvImage::Text> SetNamesListText(const std::shared_ptr<const pmvImage::IImage>& image);
std::shared_ptr<pmvImage::Text> SetUnfeaturedNamesText(const std::shared_ptr<const pmvImage::IImage>& image);

// The BSTR a text object is kept in as a named value (its saved form).
QString NamedTextValue(const std::shared_ptr<const pmvImage::Text>& text);
