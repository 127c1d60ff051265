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
using benchpages::Distinct;
using benchpages::PrintedPicture;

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
    const QByteArray job = QByteArray::number(g.job = AddBenchJob(c, kJobKey));
    const QByteArray folder = g.files.path().toUtf8();
    QByteArray rows;
    for (int i = 1; i <= kPages; ++i) {
        g.jpeg.push_back(encodeJpeg(Distinct(base, i), 400, 400, kJpegQuality));
        const QString name = QStringLiteral("photo%1.jpg").arg(i);
        QFile file(g.files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(g.jpeg.back()) != g.jpeg.back().size())
            throw std::runtime_error("the pictures were not written");
        const QByteArray id = QByteArray::number(i);
        rows += (i > 1 ? "," : "") + QByteArray("(") + id + "," + job + ",'P" + id + "',-1," + id + ",'" + folder +
                "','" + name.toUtf8() + "')";
    }
    c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES " + rows);
    // The pictures are in the sRGB working space.
    c.Execute("INSERT INTO ImageDefaultColors (JobID,ImageType,ColorSpace) VALUES (" + job + ",-1,1)");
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

class TurboEncoder {
public:
    TurboEncoder() : m_handle(tjInitCompress()) {}
    QByteArray Encode(const QImage& image) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        if (tjCompress2(m_handle.get(), image.constBits(), image.width(), image.bytesPerLine(), image.height(),
                        TJPF_BGRX, &out, &size, TJSAMP_420, kJpegQuality, TJFLAG_ACCURATEDCT) != 0)
            throw std::runtime_error("tjCompress2 failed");
        QByteArray bytes(reinterpret_cast<const char*>(out), int(size));
        tjFree(out);
        return bytes;
    }

private:
    TjHandle m_handle;
};

void BoundPages(TurboDecoder& decoder, TurboEncoder& encoder, QImage& page, const CmsTransform& transform) {
    for (int i = 0; i < kPages; ++i) {
        decoder.Decode(g.jpeg[size_t(i)]);
        {
            QPainter p(&page);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(page.rect(), decoder.Image());
        }
        transform.Run(page);
        const QByteArray jpeg = encoder.Encode(page);
        QFile file(g.bound.filePath(QStringLiteral("%1.jpg").arg(i + 1)));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            throw std::runtime_error("the bound's file was not written");
    }
}

double ShareOff(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    long long off = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* ra = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* rb = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(ra[col]) - qRed(rb[col])) > kLevels ||
                std::abs(qGreen(ra[col]) - qGreen(rb[col])) > kLevels ||
                std::abs(qBlue(ra[col]) - qBlue(rb[col])) > kLevels)
                ++off;
    }
    return double(off) / (double(x.width()) * x.height());
}

void BM_PluginOutputVsTurboQPainterCmsCompress(benchmark::State& state) {
    const CmsTransform transform(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(kWorkingSpaceSrgb)),
                                 ProfileBytes(kAdobe));
    TurboDecoder decoder(kPictureWidth, kPictureHeight);
    TurboEncoder encoder;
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
        if (ours.size() != QSize(1800, 1200) || ShareOff(ours, bound) > kPixelShare) {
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
