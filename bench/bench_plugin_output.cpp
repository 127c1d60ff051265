// Printer plug-in output beside its lower bound, in one process on a private
// MariaDB server: 100 distinct 6 x 4 in pages, each showing one job picture
// (a 2400 x 1600 JPEG file, final kind) filling the page, printed through
// the plug-in back-end and the test plug-in (which asks for 300-dpi JPEG
// files, quality code 2, and takes the field source with a text of its own)
// through the Adobe RGB output profile, each page announced as an order item
// of its own, a new final-image scope every run. Against, in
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
#include "print/plugins/PrintToBmpDump.h"
#include "render/PluginComponents.h"
#include "render/ProgramProfile.h"
#include "render/ColorManagementSettings.h"
#include "render/ColorSpace.h"
#include "render/PrintOutput.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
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

const char* const kDatabase = "quenvar_bench_plugin";
const char* const kJobKey = "BENCHPLG";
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
    QTemporaryDir plugins;
    std::vector<QByteArray> jpeg;
    qint64 fieldNanoseconds = 0; // the field updates of the last run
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

// An order item's fields, as the plug-in reads them.
class ItemSource : public CInfoSource {
public:
    explicit ItemSource(int i) {
        const QString n = QString::number(i);
        m_texts = {{"key", "S" + n},           {"firstname", "First" + n},    {"lastname", "Last" + n},
                   {"folder:key", "F" + n},    {"folder:name", "Class " + n}, {"order:key", "O" + n},
                   {"order:firstname", "Ann"}, {"order:lastname", "Berg"},    {"order:city", "Springfield"}};
    }
    bool GetValue(const QString* object, const QString& field, int, VARIANT& result, int) override {
        const auto found = m_texts.find(object ? *object + QLatin1Char(':') + field : field);
        if (found == m_texts.end())
            return false;
        result = VARIANT::FromBstr(*found);
        return true;
    }

private:
    QMap<QString, QString> m_texts;
};

// Ours: the pages (each once, or twice) through a new plug-in back-end, each
// announced as an item.
int PrintPages(bool twice) {
    const auto scope = CPage::MakeFinalImageModeScope(g.document, FinalImageFromFileCached);
    std::vector<std::unique_ptr<PrintedPicture>> pages;
    std::vector<std::unique_ptr<ItemSource>> items;
    for (int i = 1; i <= kPages; ++i) {
        pages.push_back(std::make_unique<PrintedPicture>(g.document, i, kPageWidth, kPageHeight));
        items.push_back(std::make_unique<ItemSource>(i));
    }
    CPrintToBmpDump backEnd(g.document);
    CBlankInfoSource job;
    if (!backEnd.Start(QStringLiteral("Bench"), nullptr, &job, kPages))
        throw std::runtime_error(backEnd.GetErrorText().toStdString());
    QElapsedTimer fields;
    g.fieldNanoseconds = 0;
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass)
        for (int i = 0; i < kPages; ++i) {
            fields.start();
            backEnd.BeginItem(items[size_t(i)].get());
            g.fieldNanoseconds += fields.nsecsElapsed();
            if (!backEnd.PrintPage(pages[size_t(i)].get(), 0, -1))
                throw std::runtime_error(backEnd.GetErrorText().toStdString());
        }
    backEnd.End(true);
    int renders = 0;
    for (auto& page : pages)
        renders += page->page.renders;
    return renders;
}

void BoundPages(TurboDecoder& decoder, TurboEncoder& encoder, QImage& page, const CmsTransform& transform) {
    BoundPictureFiles(decoder, encoder, page, transform, g.jpeg, g.bound);
}

void BM_PluginOutputVsTurboQPainterCmsCompress(benchmark::State& state) {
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
    double fieldMicroseconds = 0;
    for (auto _ : state) {
        pair.Ours([&] { PrintPages(false); });
        fieldMicroseconds += g.fieldNanoseconds / 1000.0 / kPages;
        pair.Bound([&] { BoundPages(decoder, encoder, page, transform); });
    }
    state.counters["field_us_per_page"] = fieldMicroseconds / double(state.iterations());
}

} // namespace

BENCHMARK(BM_PluginOutputVsTurboQPainterCmsCompress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                QSettings::setDefaultFormat(QSettings::IniFormat);
                QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g.files.path());
                PrepareData(port);
                ColorManagementSettings::SetEnabled(true);
                const QString built = QStringLiteral(QUENVAR_TEST_PRINTER_PLUGIN);
                if (!g.plugins.isValid() || !QFile::copy(built, g.plugins.filePath(QFileInfo(built).fileName())))
                    throw std::runtime_error("the test plug-in was not copied");
                ProgramProfile(BmpDumpSection()).settings().setValue(QStringLiteral("PluginFolder"), g.plugins.path());
                qputenv("QUENVAR_TEST_PRINTER_FOLDER", g.ours.path().toUtf8());
                qputenv("QUENVAR_TEST_PRINTER_OUTPUT", "10,300,2");
                qputenv("QUENVAR_TEST_PRINTER_TEXT", "@order:firstname @order:lastname, @folder:name");
                CPrint& settings = CPrint::Instance();
                settings.OutputType = kOutputBitmapDump;
                settings.SetDumpPlugin(ListPluginComponents().value(0));
                settings.SetIcmProfile(kOutputBitmapDump, kAdobeName);
                settings.FilenameUse = kNameByTitle;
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
