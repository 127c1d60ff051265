// Printer plug-in output beside its lower bound (PictureFileBench.h): the
// pages printed through the plug-in back-end and the test plug-in (which
// asks for 300-dpi JPEG files, quality code 2, and takes the field source
// with a text of its own), each page announced as an order item of its own,
// a new final-image scope every run.
#include "bench/PictureFileBench.h"
#include "pages/Page.h"
#include "print/PrintSettings.h"
#include "print/plugins/PrintToBmpDump.h"
#include "render/PluginComponents.h"
#include "render/colour/ProgramProfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

using namespace benchfiles;
using benchpages::PrintedPicture;

QTemporaryDir& Plugins() {
    static QTemporaryDir plugins;
    return plugins;
}
qint64 g_fieldNanoseconds = 0; // the field updates of the last run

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
    Context& g = Run();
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
    g_fieldNanoseconds = 0;
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass)
        for (int i = 0; i < kPages; ++i) {
            fields.start();
            backEnd.BeginItem(items[size_t(i)].get());
            g_fieldNanoseconds += fields.nsecsElapsed();
            if (!backEnd.PrintPage(pages[size_t(i)].get(), 0, -1))
                throw std::runtime_error(backEnd.GetErrorText().toStdString());
        }
    backEnd.End(true);
    int renders = 0;
    for (auto& page : pages)
        renders += page->page.renders;
    return renders;
}

void BM_PluginOutputVsTurboQPainterCmsCompress(benchmark::State& state) {
    double fieldMicroseconds = 0;
    CompareAndTime(state, PrintPages, [&] { fieldMicroseconds += g_fieldNanoseconds / 1000.0 / kPages; });
    if (state.iterations() > 0)
        state.counters["field_us_per_page"] = fieldMicroseconds / double(state.iterations());
}

} // namespace

BENCHMARK(BM_PluginOutputVsTurboQPainterCmsCompress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
    return RunPictureFileBench(argc, argv, "quenvar_bench_plugin", "BENCHPLG", [] {
        const QString built = QStringLiteral(QUENVAR_TEST_PRINTER_PLUGIN);
        if (!Plugins().isValid() || !QFile::copy(built, Plugins().filePath(QFileInfo(built).fileName())))
            throw std::runtime_error("the test plug-in was not copied");
        ProgramProfile(BmpDumpSection()).settings().setValue(QStringLiteral("PluginFolder"), Plugins().path());
        qputenv("QUENVAR_TEST_PRINTER_FOLDER", Run().ours.path().toUtf8());
        qputenv("QUENVAR_TEST_PRINTER_OUTPUT", "10,300,2");
        qputenv("QUENVAR_TEST_PRINTER_TEXT", "@order:firstname @order:lastname, @folder:name");
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputBitmapDump;
        settings.SetDumpPlugin(ListPluginComponents().value(0));
        settings.SetIcmProfile(kOutputBitmapDump, kAdobeName);
        settings.FilenameUse = kNameByTitle;
    });
}
