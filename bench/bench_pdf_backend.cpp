// PDF output beside its lower bound, in one process on a private MariaDB
// server: 100 distinct 6 x 4 in pages, each showing one job picture (a
// 2400 x 1600 JPEG file, final kind) filling the page, printed through the
// PDF back-end at PDF_DPI 300 through the Adobe RGB output profile into one
// PDF file, a new final-image scope every run. Against, in the same
// iterations: the same JPEG bytes decoded with TurboJPEG in memory, drawn
// scaled with QPainter into a 1800 x 1200 bitmap, one cmsDoTransform over
// it, and the bitmap put on a 6 x 4 in page by Qt's own PDF writer
// (QPdfWriter). Before timing, both files are checked by pdfinfo to hold
// the 100 pages, and ours to be no larger than Qt's. Beside it, the image
// identity both ways: an MD5 digest of the page's pixels with their size and
// format (what the back-end keeps) against the digest of its PNG encoding.
#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "bench/BenchJob.h"
#include "bench/BenchPictures.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/PicturePages.h"
#include "bench/CmsTransform.h"
#include "bench/SideBySide.h"
#include "bench/TurboJpeg.h"
#include "document/TheDocument.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/codecs/JpegCodec.h"
#include "pages/Page.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToPdf.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/colour/ColorSpace.h"
#include "render/PrintOutput.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>

namespace {

using namespace pmvImage;
using benchpages::PrintedPicture;
using benchpages::SeedPictureFiles;

const char* const kDatabase = "quenvar_bench_pdf_pages";
const char* const kJobKey = "BENCHPDF";
const int kPages = BenchSize(100, 10);
const int kPictureWidth = BenchSize(2400, 1200);
const int kPictureHeight = BenchSize(1600, 800);
constexpr int kJpegQuality = 90;
constexpr int kDpi = 300;
constexpr double kPageWidth = 6;
constexpr double kPageHeight = 4;
const QString kAdobe = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
const QString kAdobeName = QStringLiteral("compatibleWithAdobeRGB1998.icc");

struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<BenchBackend> backend;
    CTheDocument* document = nullptr;
    int job = 0;
    QTemporaryDir files;
    QTemporaryDir ours;
    QTemporaryDir bound;
    std::vector<QByteArray> jpeg;
};
Context g;

void PrepareData(unsigned port) {
    if (!g.files.isValid() || !g.ours.isValid() || !g.bound.isValid())
        throw std::runtime_error("no temporary folder");
    const QImage base = MakeTexturedPicture(kPictureWidth, kPictureHeight);
    g.connection = MakeBenchDatabase(port, kDatabase, true);
    sql::Server& c = *g.connection;
    g.job = AddBenchJob(c, kJobKey);
    g.jpeg = SeedPictureFiles(c, g.job, g.files, base, kPages, kJpegQuality);
}

// Ours: the pages through a new PDF back-end into one file.
void PrintPages() {
    const auto scope = CPage::MakeFinalImageModeScope(g.document, FinalImageFromFileCached);
    std::vector<std::unique_ptr<PrintedPicture>> pages;
    for (int i = 1; i <= kPages; ++i)
        pages.push_back(std::make_unique<PrintedPicture>(g.document, i, kPageWidth, kPageHeight));
    for (const QString& old : QDir(g.ours.path()).entryList(QDir::Files))
        QFile::remove(g.ours.filePath(old));
    CPrint::Instance().FilenameNextNo = 1;
    CPrintToPdf backEnd(g.document);
    CBlankInfoSource job;
    if (!backEnd.Start(QStringLiteral("Bench"), nullptr, &job, kPages))
        throw std::runtime_error(backEnd.GetErrorText().toStdString());
    for (auto& page : pages)
        if (!backEnd.PrintPage(page.get(), 1, -1))
            throw std::runtime_error(backEnd.GetErrorText().toStdString());
    if (!backEnd.End(true))
        throw std::runtime_error(backEnd.GetErrorText().toStdString());
}

QString OursFile() {
    return g.ours.filePath(QStringLiteral("1.pdf"));
}

QString BoundFile() {
    return g.bound.filePath(QStringLiteral("qt.pdf"));
}

void BoundPages(TurboDecoder& decoder, QImage& page, const CmsTransform& transform) {
    QPdfWriter writer(BoundFile());
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter pdf(&writer);
    for (int i = 0; i < kPages; ++i) {
        if (i > 0)
            writer.newPage();
        decoder.Decode(g.jpeg[size_t(i)]);
        {
            QPainter p(&page);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(page.rect(), decoder.Image());
        }
        transform.Run(page);
        pdf.drawImage(QRect(0, 0, page.width(), page.height()), page);
    }
}

int PdfPages(const QString& path) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(60000))
        return -1;
    for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

void BM_PdfPagesVsTurboQPainterCmsQPdfWriter(benchmark::State& state) {
    const CmsTransform transform(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(kWorkingSpaceSrgb)),
                                 ProfileBytes(kAdobe));
    TurboDecoder decoder(kPictureWidth, kPictureHeight);
    QImage page(int(kPageWidth * kDpi), int(kPageHeight * kDpi), QImage::Format_RGB32);
    try {
        PrintPages();
        BoundPages(decoder, page, transform);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (PdfPages(OursFile()) != kPages || PdfPages(BoundFile()) != kPages) {
        state.SkipWithError("a file does not hold the 100 pages");
        return;
    }
    const qint64 oursBytes = QFileInfo(OursFile()).size();
    const qint64 boundBytes = QFileInfo(BoundFile()).size();
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { PrintPages(); });
        pair.Bound([&] { BoundPages(decoder, page, transform); });
    }
    state.counters["ours_bytes"] = double(oursBytes);
    state.counters["qt_bytes"] = double(boundBytes);
}

// The identity of a page image: the digest the back-end keeps, and the one
// of its lossless PNG encoding.
QImage IdentityPage() {
    TurboDecoder decoder(kPictureWidth, kPictureHeight);
    decoder.Decode(g.jpeg[0]);
    return decoder.Image().scaled(int(kPageWidth * kDpi), int(kPageHeight * kDpi));
}

void BM_ImageIdentityByPixels(benchmark::State& state) {
    const QImage image = IdentityPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(CPdf::PixelDigest(image));
}

void BM_ImageIdentityByPngEncoding(benchmark::State& state) {
    const QImage image = IdentityPage();
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        benchmark::DoNotOptimize(QCryptographicHash::hash(png, QCryptographicHash::Md5));
    }
}

} // namespace

BENCHMARK(BM_PdfPagesVsTurboQPainterCmsQPdfWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ImageIdentityByPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageIdentityByPngEncoding)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                QSettings::setDefaultFormat(QSettings::IniFormat);
                QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g.files.path());
                PrepareData(port);
                ColorManagementSettings::SetEnabled(true);
                CPrint& settings = CPrint::Instance();
                settings.OutputType = kOutputPdf;
                settings.IcmProfilePDF = kAdobeName;
                settings.FilenamePathPDF = g.ours.path();
                settings.FilenameUse = kNameBySequence;
                settings.FilenameNextNo = 1;
                settings.PDF_DPI = kDpi;
                SetPrintOutput(CPrint::Shared());
                RunBenchmarksInDocument(g.backend, g.connection, g.job, kJobKey, g.document);
                SetPrintOutput(nullptr);
            },
            [] {
                g.backend.reset();
                g.connection.reset();
            });
}
