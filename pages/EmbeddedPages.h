#pragma once
// The maker of the composite and group pages that package pages embed in
// their page holders. The page kinds live on higher layers and register
// their maker at start-up; until one is registered, or for a kind it does
// not make, no page is made and the holder stays empty.
#include "pages/Page.h"

#include <memory>

class CEmbeddedPageFactory {
public:
    virtual ~CEmbeddedPageFactory() = default;
    // The composite page of a key with the version of a key (empty: none).
    virtual PagePtr MakeCompositePage(CTheDocument* document, const QString& compositeKey,
                                      const QString& versionKey) = 0;
    // The group page of a key in the version of a sequence (0: the default),
    // with the options text of the page that holds it (a product's settings
    // text; its "resize" element resizes the group page as it would the
    // group page printed on its own).
    virtual PagePtr MakeGroupPage(CTheDocument* document, const QString& groupKey, int version,
                                  const QString& options) = 0;
};

// Replaces the registered maker (null: none) and answers the previous one.
std::shared_ptr<CEmbeddedPageFactory> SetEmbeddedPageFactory(std::shared_ptr<CEmbeddedPageFactory> factory);
// The registered maker; null when none is.
std::shared_ptr<CEmbeddedPageFactory> GetEmbeddedPageFactory();
