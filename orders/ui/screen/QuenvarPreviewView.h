#pragma once
// CQuenvarPreviewView: the pages of the order item selected in the queue,
// side by side and scaled to the pane. The Orders screen shows two: the
// print products on the left, the digital products (digital mode) on the
// right. Pages are built and prepared in idle time, one preparation step per
// idle pass across both views, so the screen stays responsive; while pages
// are being prepared the view asks for the next idle pass at once, and each
// such page says it is not finished. Painting draws only pages already
// built.
//
// A page that fails to build, prepare or draw shows the failure's text in
// its place, in a box as large as the text (in the operator's words where
// the error has them), not scaled with the pages, and counts as complete:
// it is not tried again on every pass, but the next rebuild (another
// selection, a refresh) builds it afresh.
// The page cache keeps a page for as long as it was used during one of the
// last two items shown, so switching back and forth builds nothing twice.
#include "base/Event.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class CPage;
class CQuenvar;

// How far a page has come.
enum PreviewPageState : int {
    kPreviewNotBuilt = 0,
    kPreviewIncomplete = 1,
    kPreviewPreparing = 2,
    kPreviewComplete = 3,
};

// One component of the shown item.
struct PreviewPage {
    int productType = 0;
    QString componentKey;
    int copies = 0;
    bool digital = false;
    int units = 2; // 3 (inches) once laid out
    double width = 1;
    double height = 1;
    double extra = 0;
    QRect rect;
    int state = kPreviewNotBuilt;
};

class CQuenvarPreviewView : public QWidget, public EventSink {
    Q_OBJECT

public:
    CQuenvarPreviewView(CQuenvar& engine, bool digital, QWidget* parent = nullptr);
    ~CQuenvarPreviewView() override;

    // Where pages come from: the engine's component pages unless replaced.
    using PageSource = std::function<std::shared_ptr<CPage>(const QString& componentKey, QString* errorText)>;
    void SetPageSource(PageSource source) { m_pageSource = std::move(source); }

    bool IsDigital() const { return m_digital; }
    bool IsItemShown() const { return m_itemShown; }
    // Whether its print pages are marked as printing without a picture.
    bool MarksMissingPicture() const { return m_lacksPicture; }
    const QString& ShownItem() const { return m_shownItem; }
    const QList<PreviewPage>& Pages() const { return m_pages; }
    bool IsWorkPending() const { return m_workPending; }
    // How many pages were built since the view was made.
    int BuildCount() const { return m_buildCount; }
    // The failure a page shows instead of itself; empty for none.
    QString PageError(const QString& componentKey) const;

    // Reads the engine's selection again.
    void Rebuild();
    // One idle pass of building and preparing.
    void OnIdlePass();
    // Paints the pane into the image (of the pane's size).
    void PaintTo(QImage& image);
    // Pixels per inch of the last layout.
    double Scale() const { return m_scale; }

    long OnEvent(EventSource* source, Event* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct CacheEntry {
        std::shared_ptr<CPage> page;
        int usedIn = 0; // the item shown (counted) when the page was last used
        QString error;
    };
    CacheEntry* Cached(const QString& componentKey);
    CacheEntry& Build(PreviewPage& page);
    void RecordFailure(PreviewPage& page, const QString& text);
    bool LayOut();
    void PaintPages(QImage& image);
    // Marks a page of an item without a picture (it prints with empty holes).
    static void MarkMissingPicture(QImage& image, const QRect& pageRect);
    // Marks a page whose preparation has not ended.
    static void MarkUnfinished(QImage& image, const QRect& pageRect);
    void DropFailedPages();
    void DropItemPages();
    void ClearShownItem();

    CQuenvar& m_engine;
    PageSource m_pageSource;
    bool m_digital;
    bool m_itemShown = false;
    bool m_lacksPicture = false; // the shown item's picture products have no picture
    QString m_shownItem;
    std::map<QString, CacheEntry> m_cache;
    QList<PreviewPage> m_pages;
    int m_rebuild = 0;
    bool m_layoutNeeded = false;
    bool m_workPending = false;
    int m_startIndex = 0;
    double m_scale = 0;
    int m_buildCount = 0;
};
