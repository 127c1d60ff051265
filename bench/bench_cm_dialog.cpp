// The Printer page of the colour-management dialog filling its profile
// list for bitmap output: the colour folders walked, every profile's header
// checked for its device class and its four texts (description,
// manufacturer, model, copyright) read, the list filled and the current
// profile selected. Its lower bound walks the same folders with
// QDirIterator, reads each file whole and has LittleCMS open it from memory
// (cmsOpenProfileFromMem), check its class and read the same four texts
// (cmsGetProfileInfoASCII). Before timing, both are checked to list the same
// profiles with the same descriptions.
#include "bench/SideBySide.h"
#include "render/PrintOutput.h"
#include "render/ProfilePaths.h"
#include "render/ui/PrinterProfilePage.h"

#include "document/images/ColorProfileFiles.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<CColorManagementPrinterPpg> g_page;

struct Listed {
    QString desc;
    QString texts; // the other three, joined
};

// Profiles whose tag table has an offset that is not a multiple of 4 are
// refused by the program's reader; the bound leaves them out the same way.
bool HasMisalignedTag(const QByteArray& bytes) {
    if (bytes.size() < 132)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 count = qFromBigEndian<quint32>(p + 128);
    for (quint32 i = 0; i < count && 132 + 12 * (i + 1) <= quint32(bytes.size()); ++i)
        if (qFromBigEndian<quint32>(p + 132 + 12 * i + 4) % 4 != 0)
            return true;
    return false;
}

QString Info(cmsHPROFILE profile, cmsInfoType type) {
    char text[512] = {};
    cmsGetProfileInfoASCII(profile, type, "en", "US", text, sizeof text);
    return QString::fromLatin1(text);
}

// The lower bound: the same folders and files through Qt and LittleCMS.
std::vector<Listed> ReadWithLittleCms() {
    std::vector<Listed> listed;
    for (const QString& folder : SystemColorProfileFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.icc"), QStringLiteral("*.icm")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            if (HasMisalignedTag(bytes))
                continue;
            cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
            if (!profile)
                continue;
            const cmsProfileClassSignature kind = cmsGetDeviceClass(profile);
            if (kind == cmsSigOutputClass || kind == cmsSigColorSpaceClass || kind == cmsSigDisplayClass)
                listed.push_back({Info(profile, cmsInfoDescription), Info(profile, cmsInfoManufacturer) +
                                                                             Info(profile, cmsInfoModel) +
                                                                             Info(profile, cmsInfoCopyright)});
            cmsCloseProfile(profile);
        }
    }
    return listed;
}

void FillPage() {
    g_page->SetOutput(kOutputBitmapFiles, QString(), QStringLiteral("sRGB.icc"));
    g_page->Initialise();
}

QStringList SortedDescriptions(const std::vector<Listed>& listed) {
    QStringList out;
    for (const Listed& l : listed)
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
    if (ours != bound || ours.size() < 40) {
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
