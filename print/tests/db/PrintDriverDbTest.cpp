// The driver on the private server: the order and item sources it hands the
// back-end read the job's orders, and backprint texts name the page's job.
#include "document/orders/tests/db/OrderFixture.h"
#include "base/PathUtils.h"
#include "print/tests/ScriptedEngine.h"

#include <QRegularExpression>

using namespace fixtures;

namespace {

// Answers the fields of the sources it is handed, one line each.
class SourceReadingPrintTo : public RecordingPrintTo {
public:
    // The log pointer is kept here as well as handed to the base, so lines written by either class
    // land in one list in the order of the calls. The list belongs to the caller and must outlive
    // this object.
    SourceReadingPrintTo(CTheDocument* document, QStringList* log) : RecordingPrintTo(document, log), m_log(log) {}

    bool BeginOrder(CInfoSource* order) override {
        m_log->append(QStringLiteral("Order %1|%2").arg(Field(order, "key"), Field(order, "lastname")));
        return true;
    }
    bool BeginItem(CInfoSource* item) override {
        m_log->append(QStringLiteral("Item copies %1").arg(Field(item, "copies")));
        return true;
    }
    using RecordingPrintTo::OutputPage;
    // The backprint text is asked for while the page is at hand, so that @page can be resolved,
    // and the page then goes on to the recording base. Overriding one OutputPage would hide the
    // base's other overloads, which is why they are brought in by the using line above.
    bool OutputPage(PrintProgress* context, PrintablePage* page, int* counter, bool countOnly, int copies,
                    int position) override {
        m_log->append(QStringLiteral("Backprint ") + GetBackprintText(page));
        return RecordingPrintTo::OutputPage(context, page, counter, countOnly, copies, position);
    }

private:
    // A field the source does not supply reads as "?", while one that comes back as something
    // other than text reads as an empty string, so the two cases stay apart in the log.
    static QString Field(CInfoSource* source, const char* name) {
        VARIANT value;
        if (!source->GetValue(nullptr, QString::fromLatin1(name), 0, value, FieldKindText))
            return QStringLiteral("?");
        return value.vt == VT_BSTR ? value.bstrVal : QString();
    }

    QStringList* m_log;
};

// Combines a real document from the order fixture with a scripted engine: the engine decides which
// orders, items and components are walked, the document supplies what is known about them.
class PrintDriverDb : public OrderFixture {
protected:
    PrintDriverDb() : OrderFixture(QStringLiteral("printdrv")) {}

    void SetUp() override {
        OrderFixture::SetUp();
        ASSERT_TRUE(m_profile.isValid());
        // Only QSettings objects made after this call are redirected, so the path is set before
        // the driver is put together.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        engine = std::make_shared<ScriptedEngine>(&log);
        // An aliasing pointer without ownership: the document is a member of the fixture and must
        // not be deleted when the engine lets go of it.
        engine->job = std::shared_ptr<CTheDocument>(std::shared_ptr<CTheDocument>(), &document);
        engine->orderKeys = QStringList{"1"};
        engine->orderItems = {{"1", {"11", "12", "13"}}};
        // Item 12 has no components on purpose; the test expects no line for it.
        engine->items = {{"11", {"1", {{"31", ProductTypeTemplatePackage, 2, 1}}}},
                         {"12", {"1", {}}},
                         {"13", {"1", {{"33", ProductTypeComposite, 5, 1}}}}};
        SetPrintEngine(engine);
        SetPrintWindow(std::make_shared<RecordingWindow>(&log));
        CPrint& print = CPrint::Instance();
        // Assigning through the base class resets only the plain values of the singleton; its
        // other members stay as they are.
        static_cast<PrintSettingsValues&>(print) = PrintSettingsValues();
        print.OutputType = kOutputPdf;
        print.SetOutputPath(m_profile.path()); // the recording back-end writes nothing
        print.BackprintText = QStringLiteral("@jobname / @page");
        RegisterPrintTo(PrintToClass::Pdf, [this](CTheDocument* command, bool) -> std::unique_ptr<CPrintTo> {
            return std::make_unique<SourceReadingPrintTo>(command, &log);
        });
    }
    // The registered factory captures this fixture and the engine points at its document, so both
    // are taken out of the global places before the base fixture is torn down.
    void TearDown() override {
        RegisterPrintTo(PrintToClass::Pdf, nullptr);
        SetPrintEngine(nullptr);
        SetPrintWindow(nullptr);
        static_cast<PrintSettingsValues&>(CPrint::Instance()) = PrintSettingsValues();
        OrderFixture::TearDown();
    }

    QTemporaryDir m_profile;
    QStringList log;
    std::shared_ptr<ScriptedEngine> engine;
};

} // namespace

TEST_F(PrintDriverDb, TheBackEndReadsTheOrdersAndItemsOfTheJob) {
    ScopedReportCapture reports;
    EXPECT_TRUE(PrintDocument(document, false));
    EXPECT_EQ(reports.Count(), 0);
    const QString job = GetFileBaseName(document.GetJobName());
    // An empty name would let the backprint comparison below pass although @jobname was replaced
    // by nothing.
    EXPECT_FALSE(job.isEmpty());
    // The copies of an item and of a page have different origins: item 13 reads 1 through its
    // source, while its page goes out as x5 from the scripted component.
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^(Order|Item|Backprint|BeginPage)"))),
              QStringList({"Order O1|Holder", "Item copies 2", "BeginPage 31 x2 @0", "Backprint " + job + " / 31",
                           "Item copies 1", "BeginPage 33 x5 @1", "Backprint " + job + " / 33"}))
            << log.join(QLatin1Char('\n')).toStdString();
}
