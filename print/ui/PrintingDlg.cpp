/*
 * Puts up the window in which a print run shows its state and takes the user's abort. Text and
 * progress go straight into their widgets, while a page is first rendered into an off-screen image
 * that the preview control keeps and paints later. Creating the dialog clears the abort flag that
 * the button sets, so it has to exist before the run starts to watch that flag.
 */
#include "print/ui/PrintingDlg.h"

#include "base/PathUtils.h"
#include "imaging/drawing/RenderTarget.h"
#include "pages/PageRendering.h"
#include "print/PrintAbort.h"
#include "print/PrintSettings.h"
#include "print/ui/PrintOutputName.h"
#include "render/RenderDevices.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 120;
constexpr int kMarginParts = 15; // the page keeps 1/15 of the preview free on each side

} // namespace

void CPrintingDlg::CImageCtl::SetImage(const QImage& image) {
    m_image = image;
    update();
}

void CPrintingDlg::CImageCtl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Null until a first preview has succeeded. The image is drawn unscaled, which fits because
    // ShowPreview makes it at the control's size.
    if (m_image.isNull())
        painter.fillRect(rect(), palette().button());
    else
        painter.drawImage(QPoint(0, 0), m_image);
}

CPrintingDlg::CPrintingDlg(QWidget* parent, int /*mode*/) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Printing"));
    setModal(false);
    auto* layout = new QHBoxLayout(this);
    auto* texts = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_printer = new QLabel(this);
    m_file = new QLabel(this);
    m_page = new QLabel(this);
    form->addRow(QStringLiteral("Printer:"), m_printer);
    form->addRow(QStringLiteral("File:"), m_file);
    form->addRow(QStringLiteral("Page:"), m_page);
    texts->addLayout(form);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    texts->addWidget(m_progress);
    m_abort = new QPushButton(QStringLiteral("&Abort"), this);
    texts->addWidget(m_abort, 0, Qt::AlignRight);
    layout->addLayout(texts, 1);
    m_preview = new CImageCtl(this);
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    layout->addWidget(m_preview);

    // Read once here: a later change of the output is not shown.
    m_printer->setText(PrintOutputName(CPrint::Instance()));
    connect(m_abort, &QPushButton::clicked, this, &CPrintingDlg::OnAbort);
    SetPrintAborted(false);
}

CPrintingDlg::~CPrintingDlg() = default;

void CPrintingDlg::Show() {
    if (QWidget* owner = parentWidget()) {
        // Sized first, since the centring below uses the dialog's own rect.
        adjustSize();
        move(owner->geometry().center() - rect().center());
    }
    show();
}

void CPrintingDlg::OnAbort() {
    SetPrintAborted(true);
    // Nothing here enables the button again, so an abort holds for the life of the dialog.
    m_abort->setEnabled(false);
}

void CPrintingDlg::SetPageText(const QString& text) {
    m_page->setText(text);
}

void CPrintingDlg::SetFileText(const QString& path) {
    m_file->setText(GetFileName(path));
}

void CPrintingDlg::SetProgress(int percent) {
    // QProgressBar ignores a value outside its range: 101 leaves the bar where it was.
    m_progress->setValue(percent);
}

void CPrintingDlg::Repaint() {
    // Paints at once, where update() would wait for the event loop while the run keeps this thread
    // busy.
    repaint();
}

void CPrintingDlg::ShowPreview(PrintablePage& page, double relativeWidth, double relativeHeight) {
    CPage* renderPage = page.GetPage();
    if (!renderPage)
        return;
    // All drawing goes to a local image that is handed over last, so an exception cannot leave a
    // half-drawn preview.
    try {
        const QSize size = m_preview->size();
        QImage image(size, QImage::Format_RGB32);
        image.fill(m_preview->palette().button().color());
        // Integer division: 160 x 120 gives margins of 10 and 8, and the rectangle below becomes
        // 10, 8, 150, 112.
        const int dx = size.width() / kMarginParts;
        const int dy = size.height() / kMarginParts;
        {
            // Target and device end with this block, before the QPainter below opens on the same
            // image.
            pmvImage::RenderTarget target(image);
            DisplayDevice device(target);
            pmvImage::MeasuredSize relative;
            relative.units = pmvImage::UnitsRelative;
            relative.width = relativeWidth;
            relative.height = relativeHeight;
            DrawPagePreview(device, pmvImage::Rect{dx, dy, size.width() - dx, size.height() - dy}, *renderPage,
                            relative, false, 0, nullptr);
        }
        QPainter painter(&image);
        const QRect frame(0, 0, size.width() - 1, size.height() - 1);
        painter.setPen(m_preview->palette().light().color());
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(m_preview->palette().dark().color());
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
        // Ended before the hand-over, as a QImage copied under an active painter is copied deeply
        // instead of shared.
        painter.end();
        m_preview->SetImage(image);
    } catch (...) {
        // The previous preview stays.
    }
}
