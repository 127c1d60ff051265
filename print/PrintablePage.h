#pragma once
// What print output asks of a page: its texts, whether a version is chosen,
// its owner, its preparation before output, its own job document and its
// fields. The page base satisfies it through an adapter in print/ (the page
// base lives below print/ and knows nothing of it); tests give pages of
// their own.
#include "document/ObjectRef.h"
#include "document/fields/InfoSource.h"
#include "imaging/Geometry.h"
#include "templates/layouts/CutMarks.h"

#include <QString>

#include <memory>

class CPage;
class CTheDocument;

class PrintablePage : public CInfoSource {
public:
    // The page's own job document (the job it was made from); null when it
    // has none.
    virtual CTheDocument* GetDocument() = 0;
    // The page base behind it, for back-ends that store, render or draw its
    // images; null for pages that have none. What the questions below
    // answer is asked through them, not of the page base.
    virtual CPage* GetPage() { return nullptr; }
    // The page's size and its cut marks; none for a page that has no page
    // base.
    virtual pmvImage::MeasuredSize GetPageSize() { return {}; }
    virtual CCutMarks GetCutMarks() { return {}; }

    virtual QString GetCaption() { return QString(); }
    virtual ObjectRef GetOwner() { return ObjectRef(); }
    virtual bool HasVersions() { return false; }
    virtual bool IsVersionSelected() { return false; }
    virtual QString GetImageNumber() { return QString(); }
    virtual QString GetImageTag() { return QString(); }
    virtual QString GetTitle() { return QString(); }
    virtual QString GetCorrections() { return QString(); }
    virtual QString GetTypeText() { return QString(); }
    virtual QString GetTypeDescription() { return QString(); }
    // Finishes every pending preparation step before output.
    virtual void PrepareAll() {}
    // Switches the page's document to an image mode (1 working bitmaps, 2
    // final images) for as long as the answer lives.
    virtual std::shared_ptr<void> MakeFinalImageModeScope(int /*mode*/) { return nullptr; }

    // The page's own fields; a page that knows none answers false.
    bool GetValue(const QString*, const QString&, int, VARIANT&, int) override { return false; }
};

using PrintablePagePtr = std::shared_ptr<PrintablePage>;

// The image modes of a page's document while it is output.
enum PrintImageMode : int {
    kDraftImages = 1,
    kFinalImages = 2,
};
