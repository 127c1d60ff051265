#pragma once
// What the picture-file output benchmarks share (the bitmap back-end and the
// printer plug-in): 100 distinct 6 x 4 in pages, each showing one job
// picture (a 2400 x 1600 JPEG file, final kind) filling the page, printed to
// 300-dpi JPEG files through the Adobe RGB output profile, on a private
// MariaDB server. Against, in the same iterations: the same JPEG bytes
// decoded with TurboJPEG in memory, drawn scaled with QPainter into a
// 1800 x 1200 bitmap, one cmsDoTransform over it, tjCompress2 at quality 90
// with 4:2:0 and the bytes written to a file. Before timing, each side's
// first and last file are decoded and compared with the other's, and a run
// printing every page twice is checked to render each page once.
#include "base/sql/MySql.h"
#include "bench/BenchJob.h"
#include "bench/BenchPictures.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/CmsTransform.h"
#include "bench/PicturePages.h"
#include "bench/SideBySide.h"
#include "bench/TurboJpeg.h"
#include "document/TheDocument.h"
#include "print/PrintSettings.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/colour/ColorSpace.h"
#include "render/PrintOutput.h"

#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace benchfiles {

const int kPages = BenchSize(100, 10);
const int kPictureWidth = BenchSize(2400, 1200);
const int kPictureHeight = BenchSize(1600, 800);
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
    QTemporaryDir files; // the settings and the job's pictures
    QTemporaryDir ours;
    QTemporaryDir bound;
    std::vector<QByteArray> jpeg;
};

inline Context& Run() {
    static Context context;
    return context;
}

// Our side: prints the pages (each once, or twice) and answers how many
// times pages were rendered.
using PrintPages = std::function<int(bool twice)>;

// Checks both sides alike, then times them side by side; afterOurs runs
// after each of our runs (for counters of its own).
inline void CompareAndTime(benchmark::State& state, const PrintPages& printPages,
                           const std::function<void()>& afterOurs = {}) {
    Context& g = Run();
    const CmsTransform transform(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(kWorkingSpaceSrgb)),
                                 ProfileBytes(kAdobe));
    TurboDecoder decoder(kPictureWidth, kPictureHeight);
    TurboEncoder encoder(kJpegQuality);
    QImage page(int(kPageWidth * kDpi), int(kPageHeight * kDpi), QImage::Format_RGB32);
    const auto bound = [&] { benchpages::BoundPictureFiles(decoder, encoder, page, transform, g.jpeg, g.bound); };
    try {
        printPages(false);
        bound();
        if (printPages(true) != kPages) {
            state.SkipWithError("a run printing every page twice rendered a page twice");
            return;
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    for (int i : {1, kPages}) {
        const QImage ours(g.ours.filePath(QStringLiteral("%1.jpg").arg(i)));
        const QImage theirs(g.bound.filePath(QStringLiteral("%1.jpg").arg(i)));
        if (ours.size() != QSize(1800, 1200) || benchpages::ShareOff(ours, theirs, kLevels) > kPixelShare) {
            state.SkipWithError("the back-end and its bound wrote different pictures");
            return;
        }
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { printPages(false); });
        if (afterOurs)
            afterOurs();
        pair.Bound(bound);
    }
}

// The program's main: the settings in a folder of the run, the job and its
// pictures on the private server, colour management on, the output set up
// by configure, the job open in a document; then the benchmarks.
inline int RunPictureFileBench(int argc, char** argv, const char* database, const char* jobKey,
                               const std::function<void()>& configure) {
    return RunOnBenchServer(
            argc, argv,
            [&](unsigned port) {
                Context& g = Run();
                if (!g.files.isValid() || !g.ours.isValid() || !g.bound.isValid())
                    throw std::runtime_error("no temporary folder");
                QSettings::setDefaultFormat(QSettings::IniFormat);
                QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g.files.path());
                const QImage base = MakeTexturedPicture(kPictureWidth, kPictureHeight);
                g.connection = MakeBenchDatabase(port, database, true);
                g.job = AddBenchJob(*g.connection, jobKey);
                g.jpeg = benchpages::SeedPictureFiles(*g.connection, g.job, g.files, base, kPages, kJpegQuality);
                ColorManagementSettings::SetEnabled(true);
                configure();
                SetPrintOutput(CPrint::Shared());
                RunBenchmarksInDocument(g.backend, g.connection, g.job, jobKey, g.document);
                SetPrintOutput(nullptr);
            },
            [] {
                Run().backend.reset();
                Run().connection.reset();
            });
}

} // namespace benchfiles
