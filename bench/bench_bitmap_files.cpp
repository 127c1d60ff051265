// Bitmap file output beside its lower bound (PictureFileBench.h): the pages
// printed through the bitmap back-end to JPEG files (quality code 2), a new
// final-image scope every run.
#include "bench/PictureFileBench.h"
#include "pages/Page.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToBitmap.h"

namespace {

using namespace benchfiles;
using benchpages::PrintedPicture;

// Ours: the pages (each once, or twice) through a new bitmap back-end.
int PrintPages(bool twice) {
    Context& g = Run();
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

void BM_BitmapFilesVsTurboQPainterCmsCompress(benchmark::State& state) {
    CompareAndTime(state, PrintPages);
}

} // namespace

BENCHMARK(BM_BitmapFilesVsTurboQPainterCmsCompress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
    return RunPictureFileBench(argc, argv, "quenvar_bench_bitmaps", "BENCHBMP", [] {
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputBitmapFiles;
        settings.IcmProfileBitmap = kAdobeName;
        settings.FilenamePathBitmap = Run().ours.path();
        settings.FilenameUse = kNameByTitle;
        settings.BitmapDPI = kDpi;
        settings.BitmapFormat = pmvImage::FormatJpeg;
        settings.BitmapQuality = 2;
    });
}
