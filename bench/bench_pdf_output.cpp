// The PDF writer's own share of PDF output: 100 distinct 5 x 7 inch pictures
// at 300 dpi, already JPEG files, each embedded once and drawn to fill a page
// of its size, beside its lower bound: the same JPEG bytes read and copied
// into one file. Both sides make their file durable (fsync) before they end.
// Before timing, both files are checked to hold all the picture bytes.
#include "bench/BenchPictures.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "print/pdf/Content.h"
#include "print/pdf/Document.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

const int kPages = BenchSize(100, 10);
constexpr int kDpi = 300;
constexpr double kWidthInches = 5;
constexpr double kHeightInches = 7;
constexpr int kQuality = 90;

QTemporaryDir* g_dir = nullptr;
QStringList g_pictures;
qint64 g_pictureBytes = 0;

QString OutputPath(const char* name) {
    return g_dir->filePath(QString::fromLatin1(name));
}

void WritePdf(const QString& path) {
    pdf::Document doc(path, 1.5);
    for (const QString& picture : g_pictures) {
        const pdf::ImageRef image = doc.AddJpeg(picture, false, pdf::ImageOptions());
        pdf::Page page(kWidthInches * 72, kHeightInches * 72);
        page.DrawXObject(image.object, 0, 0, page.Width(), page.Height(), 0);
        doc.AddPage(page, 1);
    }
    doc.Close();
}

void CopyBytes(const QString& path) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        std::abort();
    for (const QString& picture : g_pictures) {
        QFile in(picture);
        if (!in.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray bytes = in.readAll();
        if (out.write(bytes) != bytes.size())
            std::abort();
    }
    if (::fsync(out.handle()) != 0)
        std::abort();
    out.close();
}

void BM_PdfJpegPagesVsByteCopy(benchmark::State& state) {
    SideBySide pair(state);
    const QString pdfPath = OutputPath("pages.pdf");
    const QString copyPath = OutputPath("copy.bin");
    for (auto _ : state) {
        pair.Ours([&] { WritePdf(pdfPath); });
        pair.Bound([&] { CopyBytes(copyPath); });
    }
}

} // namespace

BENCHMARK(BM_PdfJpegPagesVsByteCopy)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    QTemporaryDir dir;
    g_dir = &dir;
    const QImage base = MakeTexturedPicture(int(kWidthInches * kDpi), int(kHeightInches * kDpi));
    for (int i = 0; i < kPages; ++i) {
        QImage picture = base;
        QPainter(&picture).fillRect(0, 0, 64, 64, QColor::fromHsv(i * 3, 200, 200));
        g_pictures << dir.filePath(QStringLiteral("page%1.jpg").arg(i));
        WriteTestJpeg(g_pictures.last(), picture, kQuality);
        g_pictureBytes += QFile(g_pictures.last()).size();
    }

    // Both sides must carry every picture's bytes: the copy exactly, the PDF
    // with only its small objects besides.
    WritePdf(OutputPath("pages.pdf"));
    CopyBytes(OutputPath("copy.bin"));
    QFile written(OutputPath("pages.pdf"));
    written.open(QIODevice::ReadOnly);
    const QByteArray pdfBytes = written.readAll();
    const qint64 overhead = pdfBytes.size() - g_pictureBytes;
    if (QFile(OutputPath("copy.bin")).size() != g_pictureBytes || pdfBytes.count("/Subtype /Image") != kPages ||
        overhead < 0 || overhead > kPages * 2048) {
        std::fprintf(stderr, "The PDF (%lld bytes) and the copy do not hold the same %lld picture bytes\n",
                     static_cast<long long>(pdfBytes.size()), static_cast<long long>(g_pictureBytes));
        return EXIT_FAILURE;
    }
    std::printf("%d pages, %lld picture bytes, PDF overhead %lld bytes\n", kPages,
                static_cast<long long>(g_pictureBytes), static_cast<long long>(overhead));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
