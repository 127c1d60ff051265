// Printer output beside its lower bound, in one process on a private CUPS
// server: 20 distinct 8 x 10 in pages, each a JPEG picture of 2800 x 3500
// pixels filling the page, printed through CPrintToPrinterOne with the paper
// picker into the PDF file of a queue at 300 dpi, through the Adobe RGB
// printer profile. New pages every iteration, so every picture is decoded
// each time. Against, in the same iterations: the same JPEGs decoded by
// TurboJPEG in memory, each drawn scaled with QPainter into a 300-dpi page
// bitmap, one cmsDoTransform over the page and the bitmap drawn onto a page
// of a bare QPrinter PDF of the same size. Both files are checked first to
// hold 20 pages of 8 x 10 in whose first page looks the same; the file
// sizes are reported beside the times.
#include "bench/BenchPictures.h"
#include "bench/PrintedPages.h"
#include "bench/SideBySide.h"
#include "bench/TurboJpeg.h"
#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/codecs/JpegCodec.h"
#include "pages/Page.h"
#include "print/PagePrintable.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToPrinter.h"
#include "print/ui/SystemPrinters.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

using namespace pmvImage;

constexpr int kPages = 20;
constexpr int kPictureWidth = 2800;
constexpr int kPictureHeight = 3500;
constexpr int kJpegQuality = 90;
constexpr int kDpi = 300;
constexpr double kPageWidth = 8;
constexpr double kPageHeight = 10;
const QString kQueue = QStringLiteral("quenvar_test");

struct Context {
    QTemporaryDir files;
    QStringList pictures; // the JPEG files
    QList<QByteArray> jpeg;
};
Context g;

// A page of the size holding one picture file, decoded when the page is
// first drawn.
class PicturePage : public CPage {
public:
    explicit PicturePage(QString path) : CPage(nullptr), m_path(std::move(path)) {}
    MeasuredSize GetPageSize() override { return {UnitsInch, 0, kPageWidth, kPageHeight}; }
    std::shared_ptr<IImage> GetImage(int) override {
        if (m_design)
            return m_design;
        auto bitmap = Dib::make();
        if (!bitmap->loadFile(m_path).isOk())
            throw std::runtime_error("a picture did not decode");
        auto graphic = BitmapGraphic::make();
        graphic->setBitmap(bitmap);
        m_design = Composite::make();
        m_design->setSize(GetPageSize());
        m_design->addChild(QString(), QString(),
                           TPmvFrame::Make(UnitsInch, kPageWidth / 2, kPageHeight / 2, kPageWidth, kPageHeight),
                           ClipRecord(), graphic);
        return m_design;
    }

private:
    QString m_path;
    std::shared_ptr<Composite> m_design;
};

QString OursFile() {
    return g.files.filePath(QStringLiteral("ours.pdf"));
}
QString BoundFile() {
    return g.files.filePath(QStringLiteral("bound.pdf"));
}

// Ours: the pages through the printer back-end into the queue's PDF file.
bool PrintOurs() {
    CPrintToPrinterOne backEnd(nullptr, true);
    CBlankInfoSource blank;
    if (!backEnd.Start(QStringLiteral("Bench"), nullptr, &blank, kPages))
        return false;
    bool ok = true;
    for (int i = 0; i < kPages && ok; ++i) {
        const PrintablePagePtr page = MakePrintablePage(std::make_shared<PicturePage>(g.pictures[i]));
        ok = backEnd.PrintPage(page.get(), 1, i);
    }
    return backEnd.End(ok) && ok;
}

// The bound: TurboJPEG, QPainter, cmsDoTransform and a bare QPrinter PDF.
void PrintBound(TurboDecoder& decoder, QImage& page, const CmsTransform& transform) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(BoundFile());
    printer.setResolution(kDpi);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Inch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter onPaper(&printer);
    for (int i = 0; i < kPages; ++i) {
        if (i > 0)
            printer.newPage();
        decoder.Decode(g.jpeg[i]);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(QPoint(0, 0), page.size()), decoder.Image());
        }
        transform.Run(page);
        onPaper.drawImage(QPoint(0, 0), page);
    }
}

QString Tool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// "20 pages of 576x720" when the file holds those.
QString Pages(const QString& pdf) {
    const QString info = Tool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                          QStringLiteral("-l"), QString::number(kPages), pdf});
    const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    QStringList sizes;
    int pages = 0;
    for (auto it = size.globalMatch(info); it.hasNext(); ++pages) {
        const auto match = it.next();
        sizes.append(QStringLiteral("%1x%2")
                             .arg(qRound(match.captured(1).toDouble()))
                             .arg(qRound(match.captured(2).toDouble())));
    }
    sizes.removeDuplicates();
    return QStringLiteral("%1 pages of %2").arg(pages).arg(sizes.join(QLatin1Char(',')));
}

QImage FirstPage(const QString& pdf, const QString& name) {
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), pdf, g.files.filePath(name)});
    return QImage(g.files.filePath(name + QStringLiteral(".png"))).convertToFormat(QImage::Format_RGB32);
}

bool LookAlike(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return false;
    long long off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++off;
        }
    return off <= a.width() * a.height() / 100;
}

void BM_PackagePagesToPrinterPdfVsTurboQPainterCmsQPrinter(benchmark::State& state) {
    const std::unique_ptr<CmsTransform> transform = benchprint::MakeAdobeTransform();
    TurboDecoder decoder(kPictureWidth, kPictureHeight);
    QImage page(qRound(kPageWidth * kDpi), qRound(kPageHeight * kDpi), QImage::Format_RGB32);
    if (!PrintOurs()) {
        state.SkipWithError("the pages did not print");
        return;
    }
    PrintBound(decoder, page, *transform);
    const QString expected = QStringLiteral("20 pages of 576x720");
    if (Pages(OursFile()) != expected || Pages(BoundFile()) != expected) {
        state.SkipWithError(qPrintable(QStringLiteral("the files differ: ") + Pages(OursFile()) +
                                       QStringLiteral(" / ") + Pages(BoundFile())));
        return;
    }
    if (!LookAlike(FirstPage(OursFile(), QStringLiteral("ours")), FirstPage(BoundFile(), QStringLiteral("bound")))) {
        state.SkipWithError("the first pages look different");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { PrintOurs(); });
        pair.Bound([&] { PrintBound(decoder, page, *transform); });
    }
    state.counters["ours_file_mb"] = QFileInfo(OursFile()).size() / 1e6;
    state.counters["bound_file_mb"] = QFileInfo(BoundFile()).size() / 1e6;
}

} // namespace

BENCHMARK(BM_PackagePagesToPrinterPdfVsTurboQPainterCmsQPrinter)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cups;
    const QString script = QStringLiteral(QUENVAR_SOURCE_DIR "/scripts/test-cups.sh");
    if (QProcess::execute(QStringLiteral("bash"), {script, QStringLiteral("start"), cups.path()}) != 0) {
        std::fprintf(stderr, "the private CUPS server did not start\n");
        return 1;
    }
    qputenv("CUPS_SERVER", QFile::encodeName(cups.filePath(QStringLiteral("cups.sock"))));
    int rc = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        const benchprint::PrintSetup setup(g.files.path(), std::make_shared<benchprint::AdobeOutput>(kQueue, 1));
        for (int i = 0; i < kPages; ++i) {
            const QImage picture = i % 2 ? MakeBandedPicture(kPictureWidth, kPictureHeight)
                                         : MakeTexturedPicture(kPictureWidth, kPictureHeight);
            // Distinct pictures: each a little shifted in colour.
            QImage tinted = picture.convertToFormat(QImage::Format_RGB32);
            QPainter(&tinted).fillRect(0, 0, 40 + i * 10, 40, QColor::fromHsv(i * 17, 200, 200));
            const QString path = g.files.filePath(QStringLiteral("picture%1.jpg").arg(i));
            WriteTestJpeg(path, tinted, kJpegQuality);
            g.pictures.append(path);
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            g.jpeg.append(file.readAll());
        }
        InstallSystemPrinterLookup();
        CPrinterSettings printer(kQueue);
        printer.RefreshDevMode(nullptr);
        CPrint& print = CPrint::Instance();
        print.SetPrinter(printer);
        print.PickBestSize = kBestDefinedSize;
        print.Align = 1;
        SetPrintFileChooser([](const QString&, const QString&, const QString&, const QString&) { return OursFile(); });
        try {
            benchmark::RunSpecifiedBenchmarks();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            rc = 1;
        }
        benchmark::Shutdown();
    }
    QProcess::execute(QStringLiteral("bash"), {script, QStringLiteral("stop"), cups.path()});
    return rc;
}
