/*
 * Shows the pages of the one selected item side by side, either its print or its digital products.
 * A selection event makes Rebuild list the pages without fetching them; idle passes then fetch
 * them into m_cache and advance their preparation step by step. Painting lays the pages out once
 * each has a cache entry, and draws into an off-screen image. A failure is kept as text in the
 * page's cache entry and drawn in place of the page. Rebuild, resizing and idle work only set
 * m_layoutNeeded, and the next paint does the layout.
 */
#include "orders/ui/screen/QuenvarPreviewView.h"

#include "base/errors/OperatorExplainedError.h"
#include "base/options/Options.h"
#include "base/ProgramEvents.h"
#include "base/WaitCursor.h"
#include "controls/grid/GridCtrl.h"
#include "controls/owner/DialogFont.h"
#include "document/orders/OfferRecords.h"
#include "imaging/drawing/RenderTarget.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarEvents.h"
#include "pages/Page.h"
#include "pages/PageRendering.h"
#include "render/RenderDevices.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

#include <atomic>

namespace {

const QColor kBackground(192, 192, 192);
const QColor kMissingPicture(192, 0, 0);
const QColor kMessage(128, 128, 128);
constexpr double kLeftMargin = 0.5; // inches
constexpr double kGap = 0.25;
// A failure's text wraps at this many average characters, inside an edge
// of this many pixels.
constexpr int kFailureColumns = 36;
constexpr int kFailureInset = 4;

// One view at a time does idle work, also when a step runs a message loop.
std::atomic<int> g_working{0};

// Counts the holders in g_working. The first one finds 0 and has the turn; one made while it lives
// finds 1 or more and must stand back. The destructor counts down in both cases, so the count
// returns to 0 once all are gone.
class WorkGuard {
public:
    WorkGuard() : m_taken(g_working.fetch_add(1) == 0) {}
    ~WorkGuard() { g_working.fetch_sub(1); }
    bool Taken() const { return m_taken; }

private:
    bool m_taken;
};

// Only notes what the walk reports. Build and LayOut fill in the state, size and rectangle later,
// so listing an item's pages fetches none of them. The list must outlive the collector, which
// holds a reference.
class PreviewPageCollector : public PrintPackageStream {
public:
    explicit PreviewPageCollector(QList<PreviewPage>& pages) : m_pages(pages) {}
    bool Component(int productType, const QString& componentKey, int copies, bool digital, int) override {
        PreviewPage page;
        page.productType = productType;
        page.componentKey = componentKey;
        page.copies = copies;
        page.digital = digital;
        m_pages.append(page);
        return true;
    }

private:
    QList<PreviewPage>& m_pages;
};

// Used for measuring in FailureBox as well as for drawing; with different fonts a failure's text
// would not fit its box. Qt wants a pixel size above zero, hence the lower bound.
QFont MessageFont() {
    QFont font(GetDialogFontName());
    font.setPixelSize(std::max(1, CGridCtrl::DialogBaseUnits().height()));
    return font;
}

// The box a page's failure shows in instead of the page: as large as its
// text wrapped into a column (one pixel spare each way for the rounding of
// the layout), at most the pane.
QSize FailureBox(const QString& text, const QSize& pane) {
    const QFontMetrics metrics(MessageFont());
    const QRect column(0, 0, kFailureColumns * metrics.averageCharWidth(), pane.height());
    const QSize needed = metrics.boundingRect(column, Qt::AlignCenter | Qt::TextWordWrap, text).size();
    // Inset and spare pixel on both sides make 10 pixels each way: a text that wraps to 200 x 48
    // gets a box of 210 x 58, unless the pane is smaller.
    const QSize edges(2 * kFailureInset + 2, 2 * kFailureInset + 2);
    return (needed + edges).boundedTo(pane);
}

} // namespace

// The default page source keeps a reference to the engine, and the destructor unadvises from it,
// so the engine must outlive the view.
CQuenvarPreviewView::CQuenvarPreviewView(CQuenvar& engine, bool digital, QWidget* parent)
    : QWidget(parent), m_engine(engine),
      m_pageSource([&engine](const QString& key, QString* error) { return engine.GetComponentPage(key, error); }),
      m_digital(digital) {
    // paintEvent covers the whole widget from its buffer, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ProgramEventSource().Advise(this);
    m_engine.Advise(this);
}

CQuenvarPreviewView::~CQuenvarPreviewView() {
    m_engine.Unadvise(this);
    ProgramEventSource().Unadvise(this);
}

// Searches the cache directly instead of through Cached, so that asking for the error does not
// count as using the page. The result is empty both for a page without a failure and for one not
// built yet.
QString CQuenvarPreviewView::PageError(const QString& componentKey) const {
    const auto found = m_cache.find(componentKey);
    return found == m_cache.end() ? QString() : found->second.error;
}

// Gives null while the page is not built. A hit is stamped with the current rebuild number, which
// keeps the entry from being dropped in Rebuild.
CQuenvarPreviewView::CacheEntry* CQuenvarPreviewView::Cached(const QString& componentKey) {
    const auto found = m_cache.find(componentKey);
    if (found == m_cache.end())
        return nullptr;
    found->second.usedIn = m_rebuild;
    return &found->second;
}

CQuenvarPreviewView::CacheEntry& CQuenvarPreviewView::Build(PreviewPage& page) {
    if (CacheEntry* entry = Cached(page.componentKey)) {
        // Rebuild makes new list entries while the cached page lives on, so the state is worked
        // out again from the page. A failed one counts as complete: there is nothing to prepare.
        if (page.state == kPreviewNotBuilt)
            page.state =
                    entry->error.isEmpty() && entry->page->NeedsPreparation() ? kPreviewIncomplete : kPreviewComplete;
        return *entry;
    }
    CacheEntry entry;
    entry.usedIn = m_rebuild;
    try {
        entry.page = m_pageSource(page.componentKey, &entry.error);
    } catch (...) {
        entry.error = CurrentOperatorText();
    }
    // From here on an entry without an error text has a page; PaintPages relies on this when it
    // dereferences it.
    if (!entry.page && entry.error.isEmpty())
        entry.error = tr("The page cannot be shown");
    ++m_buildCount;
    bool incomplete = false;
    if (entry.error.isEmpty() && entry.page) {
        try {
            incomplete = entry.page->NeedsPreparation();
        } catch (...) {
            entry.error = CurrentOperatorText();
        }
    }
    page.state = incomplete ? kPreviewIncomplete : kPreviewComplete;
    // Failures are stored too, so that the following idle passes do not fetch the same page again;
    // DropFailedPages clears the way for another try.
    return m_cache[page.componentKey] = entry;
}

void CQuenvarPreviewView::RecordFailure(PreviewPage& page, const QString& text) {
    // Complete here means that no work is left: the idle pass will not step this page again. The
    // error text must not be empty, as an empty one stands for success.
    page.state = kPreviewComplete;
    if (CacheEntry* entry = Cached(page.componentKey))
        entry->error = text.isEmpty() ? tr("The page cannot be shown") : text;
    // The failure takes the room its text needs, not the page's.
    m_layoutNeeded = true;
    update();
}

void CQuenvarPreviewView::Rebuild() {
    const WaitCursor wait;
    m_pages.clear();
    // Comes before the new list is made, so a repeated selection of the same item also retries its
    // failed pages.
    DropFailedPages();
    const QStringList& items = m_engine.SelectedItemKeys();
    if (items.size() == 1) {
        if (items.first() != m_shownItem) {
            // Pages unused while the last two items were shown go.
            ++m_rebuild;
            // The rebuild number grows only when the item changes. Pages last used at number 5
            // survive the changes to 6 and 7 and go at 8, where the limit is 6; so stepping back
            // to a recent item finds its pages ready.
            for (auto at = m_cache.begin(); at != m_cache.end();)
                at = at->second.usedIn < m_rebuild - 2 ? m_cache.erase(at) : std::next(at);
        }
        m_shownItem = items.first();
        m_itemShown = !m_engine.IsIdentifyItem(m_shownItem);
        m_lacksPicture = false;
        try {
            m_lacksPicture = m_itemShown && m_engine.ItemLacksPicture(m_shownItem);
        } catch (...) {
            // Unknown: the pages show unmarked.
        }
        if (m_itemShown) {
            PreviewPageCollector collector(m_pages);
            try {
                if (m_digital)
                    m_engine.EnumComponents(m_shownItem, collector, kWalkDigital, 13);
                else
                    m_engine.EnumComponents(m_shownItem, collector, kWalkPrint, 15);
            } catch (...) {
                // The pages reported so far are shown.
            }
        }
        // The new pages have no rectangles yet and may not be in the cache. The idle pass has to
        // build them, beginning with the first.
        m_layoutNeeded = true;
        m_workPending = true;
        m_startIndex = 0;
    } else {
        m_itemShown = false;
        // Forgetting the key makes a later selection of the same item count as a change of item.
        m_shownItem.clear();
    }
    update();
}

// Returns false while the pane has no area or a page is not built; m_layoutNeeded then stays set
// and a later paint tries again. Failure boxes have a fixed pixel size, so they are measured first
// and the real pages share the width that remains.
bool CQuenvarPreviewView::LayOut() {
    if (width() <= 0 || height() <= 0)
        return false;
    const QSize pane = size();
    double total = 0;    // the pages drawn to scale, inches
    int failureRoom = 0; // the boxes of failures, pixels
    for (PreviewPage& page : m_pages) {
        CacheEntry* entry = Cached(page.componentKey);
        if (!entry)
            return false;
        if (!entry->error.isEmpty()) {
            failureRoom += FailureBox(entry->error, pane).width();
            continue;
        }
        pmvImage::MeasuredSize size;
        try {
            if (entry->page)
                size = entry->page->GetPageSize();
        } catch (...) {
            size = {};
        }
        if (size.units != pmvImage::UnitsInch)
            size = size.ConvertUnits(pmvImage::UnitsInch);
        page.units = pmvImage::UnitsInch;
        // A page that reports no usable size, or fails to report one, is laid out as one inch, so
        // that it still gets a rectangle.
        page.width = size.width > 0 ? size.width : 1;
        page.height = size.height > 0 ? size.height : 1;
        page.extra = size.rotation;
        total += page.width;
    }
    const double heightInches = GetOptions().ViewSizeHeight > 0 ? GetOptions().ViewSizeHeight : 11.0;
    const int room = std::max(1, width() - failureRoom);
    // The smaller of two scales in pixels per inch, so that both directions fit. Two pages 8
    // inches wide in a pane of 1000 x 600 need 16 + 0.25 + 1 = 17.25 inches, which gives 58
    // across; 600 / 11 gives 54.5 down, and that one is used. The added inch leaves the left
    // margin and as much at the right.
    m_scale = std::min(room / (total + kGap * (m_pages.size() - 1) + 1), height() / heightInches);
    // A failure is as large as its text, whatever the scale: readable.
    for (PreviewPage& page : m_pages) {
        // Not tested for null: the first loop has returned if any page lacked an entry.
        const CacheEntry* entry = Cached(page.componentKey);
        if (entry->error.isEmpty())
            continue;
        const QSize box = FailureBox(entry->error, pane);
        page.units = pmvImage::UnitsInch;
        // Turned into inches only so that the placing below can treat it like a page: 210 pixels
        // at 50 per inch are 4.2 inches, and become 210 pixels again.
        page.width = box.width() / m_scale;
        page.height = box.height() / m_scale;
        page.extra = 0;
    }
    double left = kLeftMargin;
    const double middle = height() / m_scale / 2;
    for (PreviewPage& page : m_pages) {
        const double top = middle - page.height / 2;
        // QRect takes its last pixel as the second corner, hence the - 1. At 50 pixels per inch, a
        // page 8 inches wide at 0.5 runs from 25 to 424, which is 400 pixels.
        page.rect = QRect(QPoint(int(left * m_scale), int(top * m_scale)),
                          QPoint(int((left + page.width) * m_scale) - 1, int((top + page.height) * m_scale) - 1));
        left += page.width + kGap;
    }
    m_layoutNeeded = false;
    m_workPending = true;
    return true;
}

void CQuenvarPreviewView::PaintTo(QImage& image) {
    image.fill(kBackground);
    if (!m_itemShown)
        return;
    if (m_pages.isEmpty()) {
        QPainter painter(&image);
        painter.setFont(MessageFont());
        painter.setPen(kMessage);
        const QString text = m_digital ? tr("There are no digital products in this package")
                                       : tr("There are no print products in this package");
        painter.drawText(image.rect(), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, image.width()));
        return;
    }
    // Until every page is built the pane stays plain background; the idle pass that builds them
    // asks for a new paint.
    if (m_layoutNeeded && !LayOut())
        return;
    PaintPages(image);
}

void CQuenvarPreviewView::PaintPages(QImage& image) {
    for (PreviewPage& page : m_pages) {
        CacheEntry* entry = Cached(page.componentKey);
        if (!entry || !page.rect.intersects(image.rect()))
            continue;
        if (entry->error.isEmpty()) {
            try {
                pmvImage::RenderTarget target(image);
                DisplayDevice device(target);
                pmvImage::MeasuredSize size;
                size.units = page.units;
                size.width = page.width;
                size.height = page.height;
                size.rotation = page.extra;
                // QRect's right and bottom are the last pixels inside, while the renderer is given
                // the edges just past them: 25 to 424 becomes 25 to 425.
                const pmvImage::Rect rect{page.rect.left(), page.rect.top(), page.rect.right() + 1,
                                          page.rect.bottom() + 1};
                DrawPagePreview(device, rect, *entry->page, size, page.state == kPreviewComplete, 0, nullptr);
                if (m_lacksPicture &&
                    (page.productType == ProductTypeTemplatePackage || page.productType == ProductTypeImage))
                    MarkMissingPicture(image, page.rect);
                if (page.state != kPreviewComplete)
                    MarkUnfinished(image, page.rect);
                continue;
            } catch (...) {
                // Sets the text in the same cache entry, so the code below draws it at once, still
                // in the page's rectangle. The next paint lays out again and gives it its own box.
                RecordFailure(page, CurrentOperatorText());
            }
        }
        // The failure instead of the page.
        QPainter painter(&image);
        painter.fillRect(page.rect, Qt::white);
        painter.setPen(kMessage);
        // An outline drawn with Qt's one-pixel pen reaches one pixel beyond the rectangle's size,
        // so it is shrunk to stay inside the page's area.
        painter.drawRect(page.rect.adjusted(0, 0, -1, -1));
        painter.setFont(MessageFont());
        painter.drawText(page.rect.adjusted(kFailureInset, kFailureInset, -kFailureInset, -kFailureInset),
                         Qt::AlignCenter | Qt::TextWordWrap, entry->error);
    }
}

// A band across the page's head while its pictures are still being made,
// so that a half-filled page is not taken for what will print.
void CQuenvarPreviewView::MarkUnfinished(QImage& image, const QRect& pageRect) {
    QPainter painter(&image);
    painter.setFont(MessageFont());
    const int height = painter.fontMetrics().height() + 6;
    // Starts one band height below the page's top: with a height of 20 and a top of 100 it covers
    // 120 to 139. The fill is slightly transparent, so the page shows through.
    const QRect band(pageRect.left(), pageRect.top() + height, pageRect.width(), height);
    painter.fillRect(band, QColor(255, 255, 255, 224));
    painter.setPen(kMessage);
    painter.drawText(band, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(tr("Preparing the preview ..."), Qt::ElideRight, band.width()));
}

// A band across the page's foot with the words the queue shows too.
void CQuenvarPreviewView::MarkMissingPicture(QImage& image, const QRect& pageRect) {
    QPainter painter(&image);
    painter.setFont(MessageFont());
    const int height = painter.fontMetrics().height() + 6;
    // Two heights up from the bottom, leaving about one height free beneath: with a height of 20
    // and a bottom of 500 it covers 460 to 479.
    const QRect band(pageRect.left(), pageRect.bottom() - height * 2, pageRect.width(), height);
    painter.fillRect(band, QColor(255, 255, 255, 224));
    painter.setPen(kMissingPicture);
    painter.drawText(band, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(CQuenvar::MissingPictureText(), Qt::ElideRight, band.width()));
}

// First builds the missing pages and starts their preparation, then takes the preparing pages in
// turn. The pass ends at the first step that leaves more to do, so that input is not held up by a
// whole item.
void CQuenvarPreviewView::OnIdlePass() {
    if (!m_workPending)
        return;
    WorkGuard guard;
    // m_workPending stays set, so this view gets its turn in a later pass.
    if (!guard.Taken())
        return;
    // A page built in this pass brings its real size or its failure text, either of which can move
    // all the others.
    m_layoutNeeded = true;
    update();
    for (PreviewPage& page : m_pages) {
        try {
            Build(page);
            if (page.state == kPreviewIncomplete) {
                Cached(page.componentKey)->page->StartPreparation();
                page.state = kPreviewPreparing;
            }
        } catch (...) {
            RecordFailure(page, CurrentOperatorText());
        }
    }
    const int count = m_pages.size();
    bool incomplete = false;
    for (int visited = 0; visited < count; ++visited) {
        PreviewPage& page = m_pages[(m_startIndex + visited) % count];
        if (page.state == kPreviewIncomplete)
            incomplete = true;
        if (page.state != kPreviewPreparing)
            continue;
        int step = 0;
        bool more = false;
        try {
            // If the step throws, more stays false and the failed page is marked complete, so the
            // loop goes on to the next page.
            more = Cached(page.componentKey)->page->PrepareStep(step);
        } catch (...) {
            RecordFailure(page, CurrentOperatorText());
        }
        if (more) {
            // The next pass starts after the page just stepped, so one slow page does not hold
            // back the rest. With three pages and a start of 1, more work left on page 2 makes the
            // next start (1 + 1 + 1) % 3 = 0.
            m_startIndex = (m_startIndex + visited + 1) % count;
            update(page.rect);
            return;
        }
        if (page.state == kPreviewPreparing)
            page.state = kPreviewComplete;
        update(page.rect);
    }
    // Reached only when no step left more to do; the return above keeps the flag set otherwise.
    m_workPending = incomplete;
}

// What failed (a server away, a file not there yet) may work now: the next
// idle pass builds it again.
void CQuenvarPreviewView::DropFailedPages() {
    for (auto at = m_cache.begin(); at != m_cache.end();)
        at = at->second.error.isEmpty() ? std::next(at) : m_cache.erase(at);
}

// Takes the keys from m_pages, so it has to run before Rebuild empties that list.
void CQuenvarPreviewView::DropItemPages() {
    for (const PreviewPage& page : qAsConst(m_pages))
        m_cache.erase(page.componentKey);
}

// Leaves the cache alone, so that pages already built can be used again if the item comes back.
void CQuenvarPreviewView::ClearShownItem() {
    m_itemShown = false;
    m_shownItem.clear();
    m_pages.clear();
    update();
}

long CQuenvarPreviewView::OnEvent(EventSource*, Event* event) {
    if (auto* idle = EventAs<IdleTimeEvent>(event)) {
        OnIdlePass();
        // Pages still being prepared want the next pass at once, not at the
        // next tick: the program goes on passing while no input waits.
        if (m_workPending)
            idle->moreIdleWanted = true;
    } else if (EventIs<QuenvarOrdersSelectedEvent>(event) || EventIs<QuenvarItemsSelectedEvent>(event) ||
               EventIs<QuenvarPackageIncludeEvent>(event) || EventIs<QuenvarPackageOrderEvent>(event)) {
        Rebuild();
    } else if (auto* identified = EventAs<QuenvarOrderItemIdentifiedEvent>(event)) {
        // The test for an empty key keeps a blank view from matching an event that carries no
        // item.
        if (!m_shownItem.isEmpty() && identified->itemKey == m_shownItem) {
            // The pages built before the identification show the old owner.
            DropItemPages();
            Rebuild();
        }
    } else if (EventIs<QuenvarStopEvent>(event)) {
        // A stop drops every cached page and ends the idle work, whereas a removed order only
        // blanks the view that shows it.
        m_cache.clear();
        m_workPending = false;
        ClearShownItem();
    } else if (auto* removing = EventAs<QuenvarRemovingEvent>(event)) {
        if (m_itemShown && m_engine.GetItemOrderKey(m_shownItem) == removing->orderKey)
            ClearShownItem();
    }
    return 0;
}

void CQuenvarPreviewView::paintEvent(QPaintEvent*) {
    // The whole pane is drawn anew even if only one page's rectangle was asked for, and reaches
    // the screen in one copy, so no half-drawn state is seen.
    QImage buffer(size(), QImage::Format_RGB32);
    PaintTo(buffer);
    QPainter(this).drawImage(0, 0, buffer);
}

void CQuenvarPreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The scale and rectangles depend on the pane's size; the cached pages do not and are kept.
    m_layoutNeeded = true;
    update();
}
