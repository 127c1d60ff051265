#include "print/ui/QueuePrinterSystem.h"

#include "platform/WholeFile.h"
#include "print/ui/QueueJobCheck.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kErrorGenFailure = 31;
constexpr int kErrorInvalidPrinterName = 1801;
constexpr int kDefaultDpi = 300;

int TenthsOfMm(double mm) {
    return static_cast<int>(std::lround(mm * 10));
}

QSize Tenths(const QPageSize& size) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return {TenthsOfMm(mm.width()), TenthsOfMm(mm.height())};
}

// The queue's sizes with the ids the paper contexts know them by.
struct QueuePapers {
    QVector<int> ids;
    QList<QPageSize> sizes;
};

QueuePapers PapersOf(const QPrinterInfo& info) {
    QueuePapers papers;
    int nextCustom = kFirstCustomPaperId;
    for (const QPageSize& size : info.supportedPageSizes()) {
        const int id = size.windowsId();
        papers.ids.append(id > 0 && id < kFirstCustomPaperId ? id : nextCustom++);
        papers.sizes.append(size);
    }
    return papers;
}

class QueuePrinterDC : public PrinterDC {
public:
    QueuePrinterDC(const QPrinterInfo& info, QueuePapers papers)
        : m_printer(info, QPrinter::HighResolution), m_queue(info.printerName()), m_papers(std::move(papers)) {
        m_printer.setFullPage(true);
        m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        m_printer.setResolution(kDefaultDpi);
        m_printer.setCopyCount(1);
    }
    ~QueuePrinterDC() override {
        if (m_painter.isActive())
            AbortDoc();
    }

    bool Reset(const SheetDevMode& settings) override {
        if (settings.Has(kFieldPaperSize) && settings.paperSize != 0) {
            const int index = m_papers.ids.indexOf(settings.paperSize);
            if (index >= 0)
                m_printer.setPageSize(m_papers.sizes[index]);
            else if (settings.paperSize < kFirstCustomPaperId)
                m_printer.setPageSize(QPageSize(QPageSize::id(settings.paperSize)));
        } else if (settings.Has(kFieldPaperWidth) && settings.Has(kFieldPaperLength) && settings.paperWidth > 0 &&
                   settings.paperLength > 0) {
            m_printer.setPageSize(QPageSize(QSizeF(settings.paperWidth / 10.0, settings.paperLength / 10.0),
                                            QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        }
        m_orientation = settings.Has(kFieldOrientation) && settings.orientation == kLandscape ? QPageLayout::Landscape
                                                                                              : QPageLayout::Portrait;
        m_printer.setPageOrientation(m_orientation);
        // The resolution holds for a whole document.
        if (!m_painter.isActive() && settings.printQuality > 0)
            m_printer.setResolution(settings.printQuality);
        // Copies are the sheet's own: the job's count would hold for every
        // sheet of it, so the sheet is repeated in the job instead.
        m_sheetCopies = settings.Has(kFieldCopies) && settings.copies > 0 ? settings.copies : 1;
        m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        return true;
    }
    int PhysicalWidth() override { return m_turned ? m_sheet.width() : Paper().width(); }
    int PhysicalHeight() override { return m_turned ? m_sheet.height() : Paper().height(); }
    int DpiX() override { return m_printer.resolution(); }
    int DpiY() override { return m_printer.resolution(); }

    bool StartDoc(const QString& documentName, const QString& outputFile) override {
        m_documentName = documentName;
        m_outputFile = outputFile;
        m_errorText.clear();
        m_warning.clear();
        // A queue that refuses jobs would lose the document: nothing is drawn.
        return !outputFile.isEmpty() || Judged(CheckQueueTakesJobs(m_queue));
    }
    void SetTurn(double turn) override { m_turn = turn; }
    bool StartPage() override {
        m_sheet = Paper();
        m_turned = m_turn != 0;
        if (m_turned)
            m_printer.setPageOrientation(m_orientation == QPageLayout::Landscape ? QPageLayout::Portrait
                                                                                 : QPageLayout::Landscape);
        if (!m_painter.isActive()) {
            m_printer.setDocName(m_documentName);
            if (m_outputFile.isEmpty()) {
                m_printer.setOutputFormat(QPrinter::NativeFormat);
                m_printer.setOutputFileName(QString());
            } else {
                m_printer.setOutputFormat(QPrinter::PdfFormat);
            }
            if (!(m_outputFile.isEmpty() ? m_painter.begin(&m_printer) : BeginFile())) {
                m_error = kErrorGenFailure;
                return false;
            }
        } else if (!NewPage()) {
            m_error = kErrorGenFailure;
            return false;
        }
        // The sheet is drawn into a bitmap of the device's pixels and goes to
        // the printer whole at its end, as one picture the PDF the queue
        // receives keeps compressed; a turned sheet is placed turned.
        m_sheetImage = QImage(m_sheet, QImage::Format_RGB32);
        m_sheetImage.setDotsPerMeterX(qRound(m_printer.resolution() / 0.0254));
        m_sheetImage.setDotsPerMeterY(qRound(m_printer.resolution() / 0.0254));
        m_sheetImage.fill(Qt::white);
        m_sheetPainter.begin(&m_sheetImage);
        return true;
    }
    QPainter* Painter() override { return m_sheetPainter.isActive() ? &m_sheetPainter : nullptr; }
    bool EndPage() override {
        if (!m_sheetPainter.isActive())
            return false;
        m_sheetPainter.end();
        m_painter.save();
        m_painter.resetTransform();
        if (m_turned) {
            // Three quarters of a turn: the sheet's x runs up the page.
            m_painter.translate(0, m_sheet.width());
            m_painter.rotate(-90);
        }
        m_painter.drawImage(QPoint(0, 0), m_sheetImage);
        // Each copy a page of the job on the same paper (the PDF keeps the
        // picture once).
        bool repeated = true;
        for (int copy = 1; copy < m_sheetCopies && repeated; ++copy) {
            repeated = NewPage();
            if (repeated)
                m_painter.drawImage(QPoint(0, 0), m_sheetImage);
        }
        m_painter.restore();
        m_sheetImage = QImage();
        if (m_turned)
            m_printer.setPageOrientation(m_orientation);
        m_turned = false;
        if (!repeated)
            m_error = kErrorGenFailure;
        return repeated && m_painter.isActive();
    }
    bool EndDoc() override {
        if (!m_painter.isActive())
            return true; // no sheet: nothing to send
        if (m_file)
            return EndFile();
        // Qt sends the document to the queue at the painter's end and tells
        // nothing of the spooler's answer: the queue's jobs before and after
        // say which job it made, if any, and what became of it. (Qt cannot
        // withhold a begun document either: a failure to take the mark
        // fails it, sent or not.)
        QueueVerdict verdict;
        const std::optional<int> mark = MarkQueueJobs(m_queue, verdict);
        if (!EndPainter())
            return false;
        if (!mark)
            return Judged(verdict);
        // Qt's submission was the last request of this thread's libcups.
        const QString submitError = spooler::LastRequestError();
        return Judged(CheckSentJob(m_queue, *mark, m_documentName.toLocal8Bit(), submitError));
    }
    bool AbortDoc() override {
        if (m_sheetPainter.isActive())
            m_sheetPainter.end();
        if (!m_painter.isActive())
            return true;
        if (m_file) {
            m_painter.end();
            m_pdf.reset();
            m_file.reset(); // discards what was written
            return true;
        }
        m_printer.abort();
        m_painter.end();
        return true;
    }
    int LastError() override { return m_error; }
    QString LastErrorText() override { return m_errorText; }
    QString TakeWarning() override { return std::exchange(m_warning, QString()); }

private:
    QSize Paper() { return m_printer.paperRect(QPrinter::DevicePixel).size().toSize(); }

    bool EndPainter() {
        if (m_painter.end())
            return true;
        m_error = kErrorGenFailure;
        return false;
    }

    // Qt's PDF engine writes a file of its own under the final name and
    // drops every write error: the file is drawn instead through a PDF
    // writer into a whole file, with the printer (in PDF format, never
    // begun) holding the layout, resolution and names, so the bytes are
    // those the printer would have written.
    bool BeginFile() {
        m_file = std::make_unique<WholeFile>(m_outputFile);
        if (!m_file->open(QIODevice::WriteOnly)) {
            m_errorText = m_file->Failure();
            m_file.reset();
            return false;
        }
        m_pdf = std::make_unique<QPdfWriter>(m_file.get());
        m_pdf->setTitle(m_printer.docName());
        m_pdf->setCreator(m_printer.creator());
        m_pdf->setPdfVersion(m_printer.pdfVersion());
        m_pdf->setResolution(m_printer.resolution());
        m_pdf->setPageLayout(m_printer.pageLayout());
        if (m_painter.begin(m_pdf.get()))
            return true;
        m_pdf.reset();
        m_file.reset();
        return false;
    }
    // A new page on the printer's current paper.
    bool NewPage() {
        if (!m_pdf)
            return m_printer.newPage();
        m_pdf->setPageLayout(m_printer.pageLayout());
        return m_pdf->newPage();
    }
    // The file is put under its name only when every byte reached the disk.
    bool EndFile() {
        const bool drawn = m_painter.end();
        m_pdf.reset();
        const bool written = drawn && m_file->Commit();
        if (drawn && !written)
            m_errorText = m_file->Failure();
        m_file.reset();
        if (!written)
            m_error = kErrorGenFailure;
        return written;
    }
    // The spooler's verdict on the document: its failure recorded, or its
    // warning kept.
    bool Judged(const QueueVerdict& verdict) {
        m_warning = verdict.warning;
        if (!verdict.Failed())
            return true;
        m_error = kErrorGenFailure;
        m_errorText = verdict.error;
        return false;
    }

    QPrinter m_printer;
    QString m_queue;
    std::unique_ptr<WholeFile> m_file; // print to file: the file being drawn
    std::unique_ptr<QPdfWriter> m_pdf; // and the writer drawing it
    QPainter m_painter;
    QueuePapers m_papers;
    QString m_documentName;
    QString m_outputFile;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    double m_turn = 0;
    bool m_turned = false;
    int m_sheetCopies = 1;
    QSize m_sheet;
    QImage m_sheetImage;
    QPainter m_sheetPainter;
    int m_error = 0;
    QString m_errorText;
    QString m_warning;
};

} // namespace

std::optional<PrinterCapabilities> QueuePrinterSystem::GetCapabilities(const QString& printer) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (printer.isEmpty() || info.isNull())
        return std::nullopt;
    const QueuePapers papers = PapersOf(info);
    PrinterCapabilities capabilities;
    capabilities.paperIds = papers.ids;
    for (const QPageSize& size : papers.sizes)
        capabilities.paperSizes.append(Tenths(size));
    const QPageSize minimum = info.minimumPhysicalPageSize();
    const QPageSize maximum = info.maximumPhysicalPageSize();
    capabilities.minExtent = minimum.isValid() ? Tenths(minimum) : QSize(-1, -1);
    capabilities.maxExtent = maximum.isValid() ? Tenths(maximum) : QSize(-1, -1);
    capabilities.orientationField = true;
    return capabilities;
}

std::unique_ptr<PrinterDC> QueuePrinterSystem::CreateDC(const QString& printer, const SheetDevMode& settings) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (printer.isEmpty() || info.isNull())
        return nullptr;
    auto dc = std::make_unique<QueuePrinterDC>(info, PapersOf(info));
    if (!dc->Reset(settings))
        return nullptr;
    return dc;
}

QString ChoosePrintFileInDialog(const QString& title, const QString& filter, const QString& extension,
                                const QString& folder) {
    // "Name|pattern|Name|pattern||" becomes "Name (pattern);;Name (pattern)".
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts[i].contains(QLatin1Char('('))
                               ? parts[i]
                               : parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    QFileDialog dialog(QApplication::activeWindow(), title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
