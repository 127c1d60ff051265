#include "orders/ui/screen/QuenvarFrame.h"

#include "base/options/ProfileSection.h"
#include "controls/frames/AlphaToolBar.h"
#include "controls/frames/ProfileSplitter.h"
#include "controls/grid/GridCtrl.h"
#include "document/TheDocument.h"
#include "document/job/shell/FrameTitle.h"
#include "orders/engine/Quenvar.h"
#include "orders/ui/screen/QuenvarPreviewView.h"
#include "orders/ui/screen/QuenvarQueueView.h"
#include "orders/ui/screen/OrdersScreenCommands.h"

#include <QDockWidget>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace {

const QString kSplitSection = QStringLiteral("Main Frame\\Split\\");
const QString kBarsSection = QStringLiteral("Main Frame\\Bars\\");
const QString kBarsKey = QStringLiteral("State");
constexpr int kToolBarId = 116;
constexpr int kQueueShare = 70; // per cent of the height without stored sizes

} // namespace

CQuenvarFrame::CQuenvarFrame(CTheDocument& document, CQuenvar& engine, QWidget* parent)
    : CChildFrame(parent), m_document(document), m_engine(engine) {
    CreateBars();
    CreateClient();
    // The main window routes the screen's commands here also while another
    // screen is shown (Refresh and Sort of the Digital Delivery screen).
    AddCommands();
}

CQuenvarFrame::~CQuenvarFrame() {
    SaveLayout();
    for (int id : qAsConst(m_covered))
        m_document.Commands().Uncover(id);
}

void CQuenvarFrame::CreateBars() {
    Q_INIT_RESOURCE(screen); // the toolbar's picture, in this static library
    m_toolBar = new CAlphaToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("OrdersToolBar"));
    m_toolBar->setMovable(false);
    if (m_toolBar->LoadAlphaToolBar(kToolBarId))
        for (QAction* action : m_toolBar->actions())
            if (!action->isSeparator())
                m_document.Commands().Bind(action->data().toInt(), action);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // The tools bar of filters docks at the left only; it stays hidden until
    // a widget comes.
    m_toolsDock = new QDockWidget(this);
    m_toolsDock->setObjectName(QStringLiteral("OrdersToolsDock"));
    m_toolsDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    m_toolsDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_toolsDock->setTitleBarWidget(new QWidget(m_toolsDock));
    // The frame leaves its background unpainted; the bar's labels need the
    // window colour beneath them.
    m_toolsDock->setAutoFillBackground(true);
    // The bar is taller than a small screen: it scrolls rather than losing
    // its lower controls.
    m_toolsScroll = new QScrollArea(m_toolsDock);
    m_toolsScroll->setFrameShape(QFrame::NoFrame);
    m_toolsScroll->setWidgetResizable(true);
    m_toolsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_toolsDock->setWidget(m_toolsScroll);
    addDockWidget(Qt::LeftDockWidgetArea, m_toolsDock);
    m_toolsDock->hide();
    restoreState(ProfileSection(kBarsSection).Bytes(kBarsKey));
}

void CQuenvarFrame::CreateClient() {
    m_split = new ProfileSplitter(Qt::Vertical, this);
    m_split->setAutoFillBackground(true); // under the labels between the panes
    m_queue = new CQuenvarQueueView(m_engine, m_split);
    m_lower = new QSplitter(Qt::Horizontal, m_split);
    m_printPreview = new CQuenvarPreviewView(m_engine, false, m_lower);
    m_digitalPreview = new CQuenvarPreviewView(m_engine, true, m_lower);
    const int minimum = CGridCtrl::DialogBaseUnits().height() * 5 / 2;
    m_queue->setMinimumHeight(minimum);
    m_lower->setMinimumHeight(minimum);
    m_split->setChildrenCollapsible(false);
    setCentralWidget(m_split);
}

void CQuenvarFrame::showEvent(QShowEvent* event) {
    CChildFrame::showEvent(event);
    if (m_sized)
        return;
    m_sized = true;
    // Sizes once the frame has its own: the stored ones, else 70 % for the
    // queue; the previews share the lower row equally.
    QTimer::singleShot(0, this, [this] {
        if (!m_split->RestoreLayout(kSplitSection)) {
            const int height = m_split->height() - m_split->handleWidth();
            const int queue = height * kQueueShare / 100;
            m_split->setSizes({queue, height - queue});
        }
        const int width = m_lower->width() - m_lower->handleWidth();
        m_lower->setSizes({width / 2, width - width / 2});
    });
}

void CQuenvarFrame::SaveLayout() {
    if (m_sized)
        m_split->SaveLayout(kSplitSection);
    ProfileSection(kBarsSection).SetBytes(kBarsKey, saveState());
}

void CQuenvarFrame::SetToolsWidget(QWidget* widget) {
    // A widget taken out stays the dock's, as a docked one did.
    if (QWidget* previous = m_toolsScroll->takeWidget()) {
        previous->hide();
        previous->setParent(m_toolsDock);
    }
    if (widget) {
        m_toolsScroll->setWidget(widget);
        // As wide as the bar wants, with room for the scroll bar.
        m_toolsScroll->setMinimumWidth(widget->sizeHint().width() +
                                       m_toolsScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    m_toolsDock->setVisible(widget != nullptr);
}

void CQuenvarFrame::EnableQueueView(bool enable) {
    m_queue->SetEnabled(enable);
}

void CQuenvarFrame::OnScreenShown() {
    const QString title = m_document.IsJobOpen() ? m_document.GetJobTitle() : QString();
    if (QWidget* main = window(); main != this)
        SetFrameTitle(main, title);
    m_queue->Grid().setFocus();
}
