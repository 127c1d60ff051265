// The Printer page of the colour-management dialog filling its profile
// list for bitmap output: the colour folders walked, every profile's header
// checked for its device class and data colour space (RGB) and its four
// texts (description, manufacturer, model, copyright) read, the list filled
// and the current profile selected. Its lower bound walks the same folders
// with QDirIterator, reads each file whole and has LittleCMS open it from
// memory (cmsOpenProfileFromMem), check its class and colour space and read
// the same four texts (cmsGetProfileInfoASCII). Before timing, both are
// checked to list the same profiles with the same descriptions.
#include "bench/SideBySide.h"
#include "render/PrintOutput.h"
#include "render/colour/ProfilePaths.h"
#include "render/tests/LittleCmsTexts.h"
#include "render/ui/PrinterProfilePage.h"

#include "document/images/ColorProfileFiles.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<CColorManagementPrinterPpg> g_page;

// The lower bound: the same folders and files through Qt and LittleCMS.
std::vector<fixtures::OfferedTexts> ReadWithLittleCms() {
    std::vector<fixtures::OfferedTexts> listed;
    for (const QString& folder : SystemColorProfileFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.icc"), QStringLiteral("*.icm")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            fixtures::OfferedTexts texts;
            if (fixtures::ReadOfferedTexts(file.readAll(), texts, true))
                listed.push_back(std::move(texts));
        }
    }
    return listed;
}

void FillPage() {
    g_page->SetOutput(kOutputBitmapFiles, QString(), QStringLiteral("sRGB.icc"));
    g_page->Initialise();
}

QStringList SortedDescriptions(const std::vector<fixtures::OfferedTexts>& listed) {
    QStringList out;
    for (const fixtures::OfferedTexts& l : listed)
        out << l.desc;
    out.sort();
    return out;
}

bool SameDescriptions() {
    FillPage();
    const std::vector<PrinterProfileEntry>& entries = g_page->Entries();
    QStringList ours;
    for (std::size_t i = 0; i + 2 < entries.size(); ++i)
        ours << entries[i].desc;
    ours.sort();
    const QStringList bound = SortedDescriptions(ReadWithLittleCms());
    if (ours != bound || ours.size() < 20) {
        std::fprintf(stderr, "The page lists %d profiles, LittleCMS %d, or their descriptions differ\n",
                     int(ours.size()), int(bound.size()));
        return false;
    }
    if (g_page->ChosenProfile() != QStringLiteral("sRGB.icc")) {
        std::fprintf(stderr, "The current profile was not selected\n");
        return false;
    }
    return true;
}

void BM_ProfileListVsLittleCms(benchmark::State& state) {
    SideBySide timing(state);
    std::size_t profiles = 0;
    for (auto _ : state) {
        timing.Ours([] { FillPage(); });
        timing.Bound([&] { profiles = ReadWithLittleCms().size(); });
    }
    state.counters["profiles"] = double(profiles);
}

} // namespace

BENCHMARK(BM_ProfileListVsLittleCms)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_page = std::make_unique<CColorManagementPrinterPpg>();
    if (!SameDescriptions())
        return EXIT_FAILURE;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_page.reset();
    return 0;
}
