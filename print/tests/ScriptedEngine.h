/*
 * Lets a test run the print driver against orders written out in memory and read back what it did.
 * The fixture registers the scripted engine, the window and a factory for recording back-ends, and
 * the three write into one log, so their steps appear in one sequence. The driver walks orders,
 * items and components through the engine's streams, fetches a page for each component and hands
 * it to the back-end. Expectations inside the engine and the window fail the running test when the
 * driver passes an unexpected mode, job or template. What a test scripts has to be set before the
 * driver runs.
 */
#pragma once
// A production engine whose orders, items and components a test writes out,
// a main window that records what the driver asks of it, and a fixture that
// registers both with a recording back-end for PDF output.
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "document/DocumentEvents.h"
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"
#include "platform/FileIdentity.h"
#include "print/PrintAbort.h"
#include "print/PrintDriver.h"
#include "print/PrintEngine.h"
#include "print/backends/PrintToFactory.h"
#include "print/PrintWindow.h"
#include "print/tests/PrintFixtures.h"
#include "print/tests/RecordingPrintTo.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

namespace fixtures {

struct ScriptComponent {
    QString key;
    int kind = ProductTypeTemplatePackage;
    int copies = 1;
    int status = 1;
};

struct ScriptItem {
    QString order;
    QList<ScriptComponent> components;
    bool identify = false;
};

class ScriptedEngine : public PrintEngine {
public:
    // Makes the one document that OpenJob returns at every call, so jobsOpened tells how often the
    // job was opened, not how many documents exist.
    explicit ScriptedEngine(QStringList* log) : m_log(log) {
        job = std::make_shared<CTheDocument>(std::make_shared<TestBackend>());
    }

    QStringList orderKeys;                 // the tree's orders in sort order
    QMap<QString, QStringList> orderItems; // order key -> item keys
    QMap<QString, ScriptItem> items;       // item key -> item
    QStringList selectedOrders, selectedItems;
    PrintEngineOptions options;
    std::shared_ptr<CTheDocument> job;
    int busy = 0;
    int busyFailures = 0; // attempts to take the engine that fail first
    int busyAttempts = 0;
    QSet<QString> printed;
    QSet<QString> throwingPages;       // pages whose preparation throws
    QMap<QString, QString> pageErrors; // components whose page cannot be made
    bool throwOnWalk = false;          // the component walk throws
    QList<int> imageModes;
    int jobsOpened = 0;
    // Makes a component's page where a test needs a real one (else a
    // TestPage with the component's key as its caption).
    std::function<PrintablePagePtr(const QString& componentKey)> makePage;
    // The same for the order headers and item strips, given their caption.
    std::function<PrintablePagePtr(const QString& caption)> makeHeaderPage;

    PrintEngineOptions GetPrintOptions() override { return options; }
    bool HasOrderHeaderTemplate(const QString& name) override { return name == QLatin1String("Header"); }
    bool HasItemStripTemplate(const QString& name) override { return name == QLatin1String("Strip"); }
    QStringList GetSelectedItemKeys() override { return selectedItems; }
    QStringList GetSelectedOrderKeys() override { return selectedOrders; }
    QStringList GetOrderKeys() override { return orderKeys; }
    // An unknown key yields a default item, which is not an identify item, has no order and has no
    // components. A misspelt key in a test therefore prints nothing instead of failing.
    bool IsIdentifyItem(const QString& itemKey) override { return items.value(itemKey).identify; }
    bool OrderHasIdentifyItems(const QString& orderKey) override {
        for (const QString& item : orderItems.value(orderKey))
            if (items.value(item).identify)
                return true;
        return false;
    }
    QString GetItemOrderKey(const QString& itemKey) override { return items.value(itemKey).order; }
    int GetOrderJobId(const QString&) override { return 7; }
    // Every known item belongs to job 7, the one job that OpenJob accepts; an unknown item gives
    // 0.
    int GetItemJobId(const QString& itemKey) override { return items.contains(itemKey) ? 7 : 0; }
    std::shared_ptr<CTheDocument> OpenJob(int jobId, int flags) override {
        EXPECT_EQ(jobId, 7);
        EXPECT_EQ(flags, kPrintJobOpenFlags);
        ++jobsOpened;
        return job;
    }
    std::unique_ptr<CInfoSource> MakeOrderDetailsSource(const QString&) override {
        return std::make_unique<CBlankInfoSource>();
    }

    // Decides what is printed: a component that is not reported never is, one already printed only
    // when the options hold the reprint flag, and any other status is.
    static bool Due(const ScriptComponent& component, int options) {
        return component.status != kStatusNotReported &&
               (component.status != ComponentPrinted || (options & kWalkReprint) != 0);
    }
    // Uses the same rule as EnumComponents, so an item that answers true here also delivers at
    // least one component in the walk. It does not throw when throwOnWalk is set; only the walk
    // does.
    bool ItemHasPrintableComponents(const QString& itemKey, int mode, int options) override {
        EXPECT_EQ(mode, kWalkPrint);
        for (const ScriptComponent& component : items.value(itemKey).components)
            if (Due(component, options))
                return true;
        return false;
    }
    // An empty key walks all orders in the order of orderKeys, otherwise just the one named. The
    // order is announced before its items, and a false from the stream stops the walk at once and
    // is passed on.
    bool EnumItems(PrintItemStream& stream, const QString& orderKey) override {
        for (const QString& order : orderKey.isEmpty() ? orderKeys : QStringList{orderKey}) {
            if (!stream.Order(order, QString()))
                return false;
            for (const QString& item : orderItems.value(order))
                if (!stream.Item(item))
                    return false;
        }
        return true;
    }
    bool EnumComponents(const QString& itemKey, PrintPackageStream& stream, int mode, int options) override {
        EXPECT_EQ(mode, kWalkPrint);
        if (throwOnWalk)
            throw std::runtime_error("The order tree was reloaded");
        // A component that is not due is skipped without ending the walk; the walk ends early only
        // when the stream refuses one that is due.
        for (const ScriptComponent& c : items.value(itemKey).components)
            if (Due(c, options) && !stream.Component(c.kind, c.key, c.copies, false, c.status))
                return false;
        return true;
    }
    // A scripted error comes first, even when makePage is set, and returns no page along with its
    // text. Pages from makePage do not get the throwing or the image mode recording set up here,
    // which only the TestPage has.
    PrintablePagePtr GetComponentPage(const QString& componentKey, QString* errorText) override {
        if (pageErrors.contains(componentKey)) {
            *errorText = pageErrors.value(componentKey);
            return nullptr;
        }
        if (makePage)
            return makePage(componentKey);
        auto page = std::make_shared<TestPage>(componentKey, job.get());
        page->throwOnPrepare = throwingPages.contains(componentKey);
        // The page keeps a pointer into the engine, so it must not be used after the engine is
        // gone.
        page->imageModes = &imageModes;
        return page;
    }
    // The caption is H and the order's key, and a strip gets S and the item's key, which lets a
    // log tell them from components. These pages belong to the document passed in, while component
    // pages belong to the engine's job.
    PrintablePagePtr MakeOrderHeaderPage(CTheDocument* document, const QString& orderKey,
                                         const QString& templateName) override {
        EXPECT_EQ(templateName, QStringLiteral("Header"));
        if (makeHeaderPage)
            return makeHeaderPage(QStringLiteral("H") + orderKey);
        return std::make_shared<TestPage>(QStringLiteral("H") + orderKey, document);
    }
    PrintablePagePtr MakeItemStripPage(CTheDocument* document, const QString& itemKey,
                                       const QString& templateName) override {
        EXPECT_EQ(templateName, QStringLiteral("Strip"));
        if (makeHeaderPage)
            return makeHeaderPage(QStringLiteral("S") + itemKey);
        return std::make_shared<TestPage>(QStringLiteral("S") + itemKey, document);
    }
    // Taking the engine fails while it is taken and for the first busyFailures attempts: with 2,
    // attempts 1 and 2 fail and the third succeeds. Releasing it with 0 always succeeds and is not
    // counted as an attempt.
    bool SetBusy(int state) override {
        if (state != 0) {
            ++busyAttempts;
            if (busy != 0 || busyAttempts <= busyFailures)
                return false;
        }
        busy = state;
        return true;
    }
    void AddPrintedComponent(const QString& key) override { printed.insert(key); }
    bool HasPrintedComponents() override { return !printed.isEmpty(); }
    void ClearPrintedComponents() override {
        m_log->append(QStringLiteral("ClearPrinted"));
        printed.clear();
    }
    QStringList MarkPrinted(bool marked) override {
        // A set has no fixed order, so the keys are sorted to keep the logged line the same from
        // run to run, such as "MarkPrinted 1 A,B".
        QStringList keys = printed.values();
        keys.sort();
        m_log->append(QStringLiteral("MarkPrinted %1 %2").arg(marked).arg(keys.join(QLatin1Char(','))));
        // Emptied for either value of marked, so HasPrintedComponents answers false afterwards.
        // The list returned is always empty.
        printed.clear();
        return {};
    }
    // The files it is told of are remembered, as a job database keeps the
    // records of the files printed, so that a component's own earlier print
    // is known; there is no settling here, so none counts as recorded.
    bool RecordPrintFiles(const QStringList& keys, const std::vector<FilePlacing>& files) override {
        for (const QString& key : keys)
            for (const FilePlacing& file : files)
                m_files[QFileInfo(file.path).absoluteFilePath()] = {key, file.identity};
        return false;
    }
    bool IsEarlierPrintOf(const QString& key, const QString& path) override {
        const auto found = m_files.constFind(QFileInfo(path).absoluteFilePath());
        // Needs the same component and the same identity as when the file was recorded. A file
        // that has since been replaced under the same path does not count as the component's own
        // print.
        return found != m_files.constEnd() && found->first == key && found->second == FileIdentity(path);
    }

private:
    QStringList* m_log;
    QMap<QString, std::pair<QString, QString>> m_files; // path -> component key, identity
};

class CountingProgress : public PrintProgress {
public:
    // The counter goes up here and down in the destructor, so progressAlive in the window returns
    // to 0 once the driver has let go of every progress it was given. Both pointers lead into the
    // window, which has to live longer.
    CountingProgress(int* alive, QStringList* previews) : m_alive(alive), m_previews(previews) { ++*m_alive; }
    ~CountingProgress() override { --*m_alive; }
    void ShowPreview(PrintablePage& page, double, double) override { m_previews->append(page.GetCaption()); }

private:
    int* m_alive;
    QStringList* m_previews;
};

class RecordingWindow : public PrintWindow {
public:
    explicit RecordingWindow(QStringList* log) : m_log(log) {}
    bool enabled = true;
    bool background = false;
    int progressAlive = 0;
    int waits = 0;
    QStringList previews; // the captions of the pages the progress previewed

    void EnableQueueView(bool on) override { m_log->append(QStringLiteral("QueueView %1").arg(on)); }
    void RestoreQueueView() override { m_log->append(QStringLiteral("RestoreQueueView")); }
    bool IsBackgroundPrinting() override { return background; }
    // Returns the state from before the call, as EnableMainWindow does, so that the caller can put
    // it back. Neither writes to the log; a test reads the fields.
    bool EnableBackgroundPrinting(bool on) override {
        const bool was = background;
        background = on;
        return was;
    }
    bool EnableMainWindow(bool on) override {
        const bool was = enabled;
        enabled = on;
        return was;
    }
    std::unique_ptr<PrintProgress> CreateProgress() override {
        return std::make_unique<CountingProgress>(&progressAlive, &previews);
    }
    // Does not wait, so tests of a busy engine run at once. It counts the calls and expects a
    // pause of one second.
    void WaitBeforeRetry(int milliseconds) override {
        EXPECT_EQ(milliseconds, 1000);
        ++waits;
    }

private:
    QStringList* m_log;
};

// Counts the print events of a document.
class PrintEventCounter : public EventSink {
public:
    int pre = 0, post = 0;
    // Tells the events apart by their type and ignores the others; the 0 it returns is the same
    // for all.
    long OnEvent(EventSource*, Event* event) override {
        if (dynamic_cast<PrePrintEvent*>(event))
            ++pre;
        if (dynamic_cast<PostPrintEvent*>(event))
            ++post;
        return 0;
    }
};

class DriverFixture : public PrintProfileFixture {
protected:
    // The engine and the window get the address of the fixture's log, and the factory holds the
    // fixture itself, so all three must be unregistered before the fixture goes.
    void SetUp() override {
        PrintProfileFixture::SetUp();
        engine = std::make_shared<ScriptedEngine>(&log);
        window = std::make_shared<RecordingWindow>(&log);
        SetPrintEngine(engine);
        SetPrintWindow(window);
        CPrint::Instance().OutputType = kOutputPdf;
        CPrint::Instance().SetOutputPath(m_outputFolder.path()); // the recording back-end writes nothing
        RegisterPrintTo(PrintToClass::Pdf, [this](CTheDocument* document, bool) -> std::unique_ptr<CPrintTo> {
            auto backEnd = std::make_unique<RecordingPrintTo>(document, &log);
            // The back-end receives copies when the driver creates it. A test must fill failing
            // and afterOutput before the run, since later changes reach only back-ends made after
            // them.
            backEnd->failing = failing;
            backEnd->afterOutput = afterOutput;
            return backEnd;
        });
        document = std::make_shared<CTheDocument>(std::make_shared<TestBackend>());
        // The counter listens to this document alone, not to the engine's own job document.
        document->Advise(&events);
    }
    // The document may outlive the fixture in other hands, so the counter is detached first. The
    // factory is taken back because its lambda points at this fixture.
    void TearDown() override {
        document->Unadvise(&events);
        RegisterPrintTo(PrintToClass::Pdf, nullptr);
        SetPrintEngine(nullptr);
        SetPrintWindow(nullptr);
        SetPrintAborted(false);
        PrintProfileFixture::TearDown();
    }

    // The pages of the log: "[name" for a job's start, each page's caption
    // (with "*copies" beyond one), "]" for a job's end, and the engine's
    // marking.
    QStringList Pages() const {
        QStringList pages;
        for (const QString& line : log) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts[0] == QLatin1String("BeginJob"))
                pages << QLatin1Char('[') + parts.value(1);
            else if (parts[0] == QLatin1String("EndJob"))
                pages << QStringLiteral("]");
            else if (parts[0] == QLatin1String("BeginPage"))
                pages << parts[1] + (parts[2] == QLatin1String("x1") ? QString() : QLatin1Char('*') + parts[2].mid(1));
            else if (parts[0].startsWith(QLatin1String("MarkPrinted")) || parts[0] == QLatin1String("ClearPrinted"))
                pages << line;
        }
        return pages;
    }

    QStringList log;
    QSet<QString> failing;
    std::function<void(const QString&)> afterOutput;
    std::shared_ptr<ScriptedEngine> engine;
    std::shared_ptr<RecordingWindow> window;
    std::shared_ptr<CTheDocument> document;
    PrintEventCounter events;
    // As a member it captures error reports for the whole test, including those raised in SetUp
    // after the base class.
    ScopedReportCapture reports;

private:
    QTemporaryDir m_outputFolder;
};

} // namespace fixtures
