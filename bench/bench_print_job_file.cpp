// A print run to a print-job file: pages whose final images are ready (a
// photograph filling a 4 x 6 in page at 150 dpi) written with their
// previews, the page records and the image collection. The bound, in the
// same iterations: every page's picture packed as the file format packs the
// pictures it stores (rows difference coded, zstd at level 1 in strips of
// 256 KiB), its preview
// scaled with QImage::scaled (smooth) and packed the same way, the pages
// shared out over a thread per core the process may run on; then libgsf
// writing a compound file with the very streams and bytes our file holds
// (read back from it once before timing). A second benchmark writes 1,000
// pages, one alive at a time, and reports the process's peak resident memory.
// libgsf first: GLib names a member "signals", which Qt defines.
#include <gsf/gsf.h>

#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "pages/Page.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToScript.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <thread>

#include <map>
#include <vector>

namespace {

constexpr double kWidth = 4.0;
constexpr double kHeight = 6.0;
constexpr int kDpi = 150;

// A photograph-like page: smooth shading with grain.
QImage PagePicture(int seed) {
    QImage image(int(kWidth * kDpi), int(kHeight * kDpi), QImage::Format_RGB888);
    QRandomGenerator random(static_cast<quint32>(seed));
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(9)) - 4;
            row[3 * x] = uchar(qBound(0, (x * 255) / image.width() + grain, 255));
            row[3 * x + 1] = uchar(qBound(0, (y * 255) / image.height() + grain, 255));
            row[3 * x + 2] = uchar(qBound(0, 128 + seed % 64 + grain, 255));
        }
    }
    return image;
}

class ReadyPage : public CPage, public PrintablePage {
public:
    ReadyPage(const QImage& picture) : CPage(nullptr) {
        auto bitmap = pmvImage::Dib::make();
        bitmap->attachBitmap(picture);
        auto graphic = pmvImage::BitmapGraphic::make();
        graphic->setBitmap(bitmap);
        graphic->setSize(GetPageSize());
        m_image = graphic;
    }
    pmvImage::MeasuredSize GetPageSize() override {
        pmvImage::MeasuredSize size;
        size.units = pmvImage::UnitsInch;
        size.width = kWidth;
        size.height = kHeight;
        return size;
    }
    std::shared_ptr<pmvImage::IImage> GetImage(int) override { return m_image; }
    QString GetCaption() override { return QStringLiteral("Package 4x6"); }
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override {
        return CPage::GetValue(object, field, flags, result, kind);
    }
    ObjectRef GetOwner() override { return {}; }
    bool HasVersions() override { return false; }
    bool IsVersionSelected() override { return false; }
    QString GetImageNumber() override { return {}; }
    QString GetImageTag() override { return {}; }
    QString GetTitle() override { return {}; }
    QString GetCorrections() override { return {}; }
    QString GetTypeText() override { return {}; }
    QString GetTypeDescription() override { return {}; }
    void PrepareAll() override {}
    CTheDocument* GetDocument() override { return nullptr; }
    CPage* GetPage() override { return this; }

private:
    std::shared_ptr<pmvImage::IImage> m_image;
};

struct Scratch {
    Scratch() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, profile.path());
        CPrint::Instance().FilenamePathWQD = out.path();
    }
    QTemporaryDir profile;
    QTemporaryDir out;
};
Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// Our side: one job of the pages; the file it wrote.
template <class NextPage>
QString WriteJob(int pages, NextPage next) {
    CPrintToScript out(nullptr);
    CBlankInfoSource blank;
    if (!out.Start(QString(), nullptr, &blank, pages))
        return {};
    for (int i = 0; i < pages; ++i) {
        std::shared_ptr<ReadyPage> page = next(i);
        if (!out.PrintPage(page.get(), 1, i))
            return {};
    }
    return out.End(true) ? out.GetPath() : QString();
}

// Every stream of a file by path ("@Images/I00000"), read through our layer.
void CollectStreams(cfile::CompoundStorage& storage, const QString& prefix, std::map<QString, QByteArray>& out) {
    for (const QString& name : storage.streamNames())
        out[prefix + name] = storage.readStream(name);
    for (const QString& name : storage.storageNames())
        CollectStreams(*storage.openStorage(name), prefix + name + QLatin1Char('/'), out);
}

// The cores this process may run on (taskset's, not the machine's).
int CoresAllowed() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
}

// The packing the file format gives every picture it stores: rows of 24-bit
// pixels difference coded, then zstd at the format's level (1), in strips
// of whole rows of about 256 KiB each. Reads 24-bit and 32-bit pictures
// alike; gives the packed size.
size_t PackPicture(ZSTD_CCtx* compressor, const QImage& image, std::vector<uint8_t>& rows,
                   std::vector<uint8_t>& packed) {
    constexpr size_t kStripBytes = 256 * 1024;
    const size_t rowBytes = size_t(image.width()) * 3;
    const int rowsPerStrip = int(std::max<size_t>(1, kStripBytes / rowBytes));
    rows.resize(rowBytes * size_t(rowsPerStrip));
    packed.resize(ZSTD_compressBound(rows.size()));
    std::vector<uint8_t> pixels(image.format() == QImage::Format_RGB888 ? 0 : rowBytes);
    size_t total = 0;
    for (int first = 0; first < image.height(); first += rowsPerStrip) {
        const int count = std::min(rowsPerStrip, image.height() - first);
        for (int y = first; y < first + count; ++y) {
            const uchar* line = image.constScanLine(y);
            if (!pixels.empty()) { // 32-bit pixels: their three colour bytes
                for (int x = 0; x < image.width(); ++x)
                    std::copy_n(line + 4 * x, 3, pixels.data() + 3 * x);
                line = pixels.data();
            }
            uint8_t* out = rows.data() + size_t(y - first) * rowBytes;
            std::copy_n(line, 3, out);
            for (size_t i = 3; i < rowBytes; ++i)
                out[i] = uint8_t(line[i] - line[i - 3]);
        }
        total += ZSTD_compressCCtx(compressor, packed.data(), packed.size(), rows.data(), rowBytes * size_t(count), 1);
    }
    return total;
}

// The bound's pictures: each page's picture packed, and its preview scaled
// with QImage::scaled (smooth) and packed, the pages shared out over as
// many threads as there are cores to run on.
void PackPagesAndPreviews(const std::vector<QImage>& pictures, int previewWidth, int previewHeight, int threads) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        ZSTD_CCtx* compressor = ZSTD_createCCtx();
        std::vector<uint8_t> rows, packed;
        for (size_t i = next++; i < pictures.size(); i = next++) {
            benchmark::DoNotOptimize(PackPicture(compressor, pictures[i], rows, packed));
            const QImage preview =
                    pictures[i].scaled(previewWidth, previewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(PackPicture(compressor, preview, rows, packed));
        }
        ZSTD_freeCCtx(compressor);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

// The bound's writer: libgsf's MS-OLE output with the same 512-byte sectors.
void GsfWrite(const QString& path, const std::map<QString, QByteArray>& streams) {
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
    GsfOutfile* root = gsf_outfile_msole_new_full(sink, 512, 64);
    std::map<QString, GsfOutfile*> dirs;
    for (const auto& [name, bytes] : streams) {
        GsfOutfile* parent = root;
        const int slash = name.indexOf(QLatin1Char('/'));
        if (slash > 0) {
            const QString dir = name.left(slash);
            auto& slot = dirs[dir];
            if (!slot)
                slot = GSF_OUTFILE(gsf_outfile_new_child(root, dir.toUtf8().constData(), TRUE));
            parent = slot;
        }
        GsfOutput* child = gsf_outfile_new_child(parent, name.mid(slash + 1).toUtf8().constData(), FALSE);
        gsf_output_write(child, size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    for (auto& [name, dir] : dirs) {
        gsf_output_close(GSF_OUTPUT(dir));
        g_object_unref(dir);
    }
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    if (!gsf_output_is_closed(sink)) // closing the root closes it
        gsf_output_close(sink);
    g_object_unref(sink);
}

// 1,000 pages made one at a time: the file streams, so the peak stays that
// of a few pages whatever the count.
void BM_PrintJobFileThousandPagesPeakMemory(benchmark::State& state) {
    TheScratch(); // runs first, so the peak is its own
    const QImage picture = PagePicture(1);
    for (auto _ : state) {
        const QString path = WriteJob(BenchSize(1000, 100), [&](int i) {
            QImage copy = picture.copy();
            copy.setPixel(i % copy.width(), 0, qRgb(i % 256, 0, 0)); // a page of its own
            return std::make_shared<ReadyPage>(copy);
        });
        state.counters["file_mb"] = double(QFileInfo(path).size()) / (1 << 20);
        QFile::remove(path);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_PrintJobFileThousandPagesPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrintJobFileVsGsfAndScaling(benchmark::State& state) {
    Scratch& scratch = TheScratch();
    const int pageCount = BenchSize(100, 10);
    std::vector<QImage> pictures;
    std::vector<std::shared_ptr<ReadyPage>> pages;
    for (int i = 0; i < pageCount; ++i) {
        pictures.push_back(PagePicture(i));
        pages.push_back(std::make_shared<ReadyPage>(pictures.back()));
    }
    int previewWidth = 0, previewHeight = 0;
    CPrintToScript::PreviewSize(float(kWidth), float(kHeight), previewWidth, previewHeight);

    // Both sides write the same streams and bytes.
    const QString first = WriteJob(pageCount, [&](int i) { return pages[i]; });
    if (first.isEmpty()) {
        state.SkipWithError("the print-job file was not written");
        return;
    }
    std::map<QString, QByteArray> streams;
    {
        auto file = cfile::CompoundFile::open(first, cfile::OpenMode::Read);
        CollectStreams(file->root(), QString(), streams);
    }
    QFile::remove(first);
    const QString boundPath = QDir(scratch.out.path()).filePath(QStringLiteral("bound.wqd"));
    GsfWrite(boundPath, streams);
    std::map<QString, QByteArray> again;
    {
        auto file = cfile::CompoundFile::open(boundPath, cfile::OpenMode::Read);
        CollectStreams(file->root(), QString(), again);
    }
    if (again != streams) {
        state.SkipWithError("libgsf's file holds other streams");
        return;
    }
    qint64 bytes = 0;
    for (const auto& [name, data] : streams)
        bytes += data.size();

    // CPU time of the whole process (every thread) on each side: a figure
    // the machine's other load hardly moves, where the wall time does.
    std::vector<double> oursCpu, boundCpu;
    auto processCpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    const int packers = CoresAllowed();

    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] {
            const double cpuStart = processCpuSeconds();
            const QString path = WriteJob(pageCount, [&](int i) { return pages[i]; });
            benchmark::DoNotOptimize(path);
            QFile::remove(path);
            oursCpu.push_back(processCpuSeconds() - cpuStart);
        });
        pair.Bound([&] {
            const double cpuStart = processCpuSeconds();
            PackPagesAndPreviews(pictures, previewWidth, previewHeight, packers);
            GsfWrite(boundPath, streams);
            QFile::remove(boundPath);
            boundCpu.push_back(processCpuSeconds() - cpuStart);
        });
    }
    for (auto [name, seconds] : {std::pair{"ours_cpu_ms", &oursCpu}, std::pair{"bound_cpu_ms", &boundCpu}}) {
        std::sort(seconds->begin(), seconds->end());
        if (!seconds->empty())
            state.counters[name] = (*seconds)[seconds->size() / 2] * 1e3;
    }
    state.counters["pages"] = pageCount;
    state.counters["file_mb"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_PrintJobFileVsGsfAndScaling)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
