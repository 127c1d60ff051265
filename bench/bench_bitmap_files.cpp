// Bitmap file output beside its lower bound, in one process on a private
// MariaDB server: 100 distinct 6 x 4 in pages, each showing one job picture
// (a 2400 x 1600 JPEG file, final kind) filling the page, printed through
// the bitmap back-end to 300-dpi JPEG files (quality code 2) through the
// Adobe RGB output profile, a new final-image scope every run. Against, in
// the same iterations: the same JPEG bytes decoded with TurboJPEG in memory,
// drawn scaled with QPainter into a 1800 x 1200 bitmap, one cmsDoTransform
// over it, tjCompress2 at quality 90 with 4:2:0 and the bytes written to a
// file. Before timing, each side's first file is decoded and compared with
// the other's, and a run printing every page twice is checked to render
// each page once.
#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "bench/BenchJob.h"
#include "bench/BenchPictures.h"
#include "bench/BenchServer.h"
#include "bench/PicturePages.h"
#include "bench/CmsTransform.h"
#include "bench/SideBySide.h"
#include "bench/TurboJpeg.h"
#include "document/TheDocument.h"
#include "imaging/Composite.h"
#include "imaging/Holders.h"
#include "imaging/JpegCodec.h"
#include "pages/Page.h"
#include "print/PrintSettings.h"
#include "print/PrintToBitmap.h"
#include "render/ColorManagementSettings.h"
#include "render/ColorSpace.h"
#include "render/PrintOutput.h"

#include <QFile>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>

namespace {

using namespace pmvImage;
using benchpages::BoundPictureFiles;
using benchpages::PrintedPicture;
using benchpages::SeedPictureFiles;
using benchpages::ShareOff;
using benchpages::TurboEncoder;

const char* const kDatabase = "quenvar_bench_bitmaps";
const char* const kJobKey = "BENCHBMP";
constexpr int kPages = 100;
constexpr int kPictureWidth = 2400;
constexpr int kPictureHeight = 1600;
constexpr int kJpegQuality = 90;
constexpr int kDpi = 300;
constexpr double kPageWidth = 6;
constexpr double kPageHeight = 4;
const QString kAdobe = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
const QString kAdobeName = QStringLiteral("compatibleWithAdobeRGB1998.icc");
constexpr int kLevels = 16; // two JPEG encodings and two resamplers apart
constexpr double kPixelShare = 0.01;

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

// Ours: the pages (each once, or twice) through a new bitmap back-end.
int PrintPages(bool twice) {
    const auto scope = CPage::MakeFinalImageModeScope(g.document, FinalImageFromFileCached);
    std::vector<std::unique_ptr<PrintedPicture>> pages;
    for (int i = 1; i <= kPages; ++i)
        pages.push_back(std::make_unique<PrintedPicture>(g.document, i, kPageWidth, kPageHeight));
    CPrintToBitmap backEnd(g.document);
    CBlankInfoSource job;
    if (!backEnd.Start(QStringLiteral("Bench"), nullptr, &job, kPages))
        throw std::runtime_error(backEnd.GetErrorText().toStdString());
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass)
        for (auto& page : pages)
            if (!backEnd.PrintPage(page.get(), 0, -1))
                throw std::runtime_error(backEnd.GetErrorText().toStdString());
    backEnd.End(true);
    int renders = 0;
    for (auto& page : pages)
        renders += page->page.renders;
    return renders;
}

void BoundPages(TurboDecoder& decoder, TurboEncoder& encoder, QImage& page, const CmsTransform& transform) {
    BoundPictureFiles(decoder, encoder, page, transform, g.jpeg, g.bound);
}

void BM_BitmapFilesVsTurboQPainterCmsCompress(benchmark::State& state) {
    const CmsTransform transform(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(kWorkingSpaceSrgb)),
                                 ProfileBytes(kAdobe));
    TurboDecoder decoder(kPictureWidth, kPictureHeight);
    TurboEncoder encoder(kJpegQuality);
    QImage page(int(kPageWidth * kDpi), int(kPageHeight * kDpi), QImage::Format_RGB32);
    try {
        PrintPages(false);
        BoundPages(decoder, encoder, page, transform);
        if (PrintPages(true) != kPages) {
            state.SkipWithError("a run printing every page twice rendered a page twice");
            return;
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    for (int i : {1, kPages}) {
        const QImage ours(g.ours.filePath(QStringLiteral("%1.jpg").arg(i)));
        const QImage bound(g.bound.filePath(QStringLiteral("%1.jpg").arg(i)));
        if (ours.size() != QSize(1800, 1200) || ShareOff(ours, bound, kLevels) > kPixelShare) {
            state.SkipWithError("the back-end and its bound wrote different pictures");
            return;
        }
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { PrintPages(false); });
        pair.Bound([&] { BoundPages(decoder, encoder, page, transform); });
    }
}

} // namespace

BENCHMARK(BM_BitmapFilesVsTurboQPainterCmsCompress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                QSettings::setDefaultFormat(QSettings::IniFormat);
                QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g.files.path());
                PrepareData(port);
                ColorManagementSettings::SetEnabled(true);
                CPrint& settings = CPrint::Instance();
                settings.OutputType = kOutputBitmapFiles;
                settings.IcmProfileBitmap = kAdobeName;
                settings.FilenamePathBitmap = g.ours.path();
                settings.FilenameUse = kNameByTitle;
                settings.BitmapDPI = kDpi;
                settings.BitmapFormat = FormatJpeg;
                settings.BitmapQuality = 2;
                SetPrintOutput(CPrint::Shared());
                CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
                g.document = &document;
                g.backend = InstallBenchJob(document, g.connection, g.job, kJobKey);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
                SetPrintOutput(nullptr);
                document.SetBackend(nullptr);
                g.backend.reset();
                g.document = nullptr;
            },
            [] {
                g.backend.reset();
                g.connection.reset();
            });
}
