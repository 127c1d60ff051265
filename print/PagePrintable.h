#pragma once
// A page of the page base as print output sees it: every question goes to
// the page, the document questions to the page's own job document. The
// engine and the order pages hand their pages to the driver through it.
#include "pages/Page.h"
#include "print/PrintablePage.h"

class CPagePrintable : public PrintablePage {
public:
    explicit CPagePrintable(PagePtr page);

    CTheDocument* GetDocument() override;
    QString GetCaption() override;
    ObjectRef GetOwner() override;
    bool HasVersions() override;
    bool IsVersionSelected() override;
    QString GetImageNumber() override;
    QString GetImageTag() override;
    QString GetTitle() override;
    QString GetCorrections() override;
    QString GetTypeText() override;
    QString GetTypeDescription() override;
    void PrepareAll() override;
    std::shared_ptr<void> MakeFinalImageModeScope(int mode) override;
    CPage* GetPage() override { return m_page.get(); }
    pmvImage::MeasuredSize GetPageSize() override { return m_page->GetPageSize(); }
    CCutMarks GetCutMarks() override { return m_page->GetCutMarks(); }

    // The page's own fields, then its attached sources.
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override;

    const PagePtr& Page() const { return m_page; }

private:
    PagePtr m_page;
};

// The printable form of a page; null for no page.
PrintablePagePtr MakePrintablePage(PagePtr page);
