// The application object: escaped exceptions reported, idle passes, the
// command line's flags, and the splash's closing.
#include "app/AllSettings.h"
#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/Startup.h"
#include "app/ui/SplashWindow.h"
#include "base/errors/ErrorReport.h"
#include "base/ProgramEvents.h"
#include "base/options/WindowPlacement.h"
#include "document/TheDocument.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// Records the events of one class fired on the program's source.
template <class E>
class Recorder : public EventSink {
public:
    Recorder() { ProgramEventSource().Advise(this); }
    ~Recorder() override { ProgramEventSource().Unadvise(this); }
    long OnEvent(EventSource*, Event* event) override {
        if (auto* e = EventAs<E>(event))
            seen.push_back(*e);
        return 0;
    }
    std::vector<E> seen;
};

TEST(ApplicationTest, TheSecondPassAnnouncesEachFlagAndNothingElse) {
    Recorder<CmdLineParamEvent> flags;
    const QStringList arguments{"quenvar", "/abc", "-x", "file"};
    AnnounceCommandLineFlags(arguments);
    ASSERT_EQ(flags.seen.size(), 2u);
    EXPECT_EQ(flags.seen[0].flag, QStringLiteral("abc"));
    EXPECT_EQ(flags.seen[1].flag, QStringLiteral("x"));
    EXPECT_EQ(ParseCommandLine(arguments).file, QStringLiteral("file"));
    EXPECT_TRUE(ParseCommandLine(arguments).showSplash);
    EXPECT_FALSE(ParseCommandLine({"quenvar", "/Embedding"}).showSplash);
    EXPECT_TRUE(ParseCommandLine({"quenvar", "file", "--help"}).help);
    EXPECT_EQ(ParseCommandLine(arguments).unknownFlag, QStringLiteral("/abc"));
    EXPECT_TRUE(ParseCommandLine({"quenvar", "-automation", "file"}).unknownFlag.isEmpty());
}

class Thrower : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("the handler failed");
        if (event->type() == QEvent::User + 1)
            throw std::bad_alloc();
        if (event->type() == QEvent::User + 2) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
    int handled = 0;
};

TEST(ApplicationTest, WhatAHandlerLetsEscapeIsReportedAndTheProgramRunsOn) {
    QStringList reports;
    ErrorReporter::Handler previous =
            ErrorReporter::SetHandler([&reports](const ErrorReport& report) { reports << report.text; });
    Thrower thrower;
    for (int type : {int(QEvent::User), QEvent::User + 1, QEvent::User + 2})
        QCoreApplication::postEvent(&thrower, new QEvent(static_cast<QEvent::Type>(type)));
    QCoreApplication::processEvents();
    ErrorReporter::SetHandler(std::move(previous));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("the handler failed"))) << reports[0].toStdString();
    EXPECT_EQ(reports[1], QStringLiteral("Out of memory."));
    EXPECT_EQ(thrower.handled, 1);
}

// Eight passes come within two seconds; at one a second they would take
// eight. The bound leaves a loaded machine its lateness at every pass and
// still tells the two apart.
TEST(ApplicationTest, IdlePassesComeAtLeastFourTimesASecondWhileIdle) {
    Recorder<IdleTimeEvent> idle;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&idle] { return idle.seen.size() >= 8u; }, 60000));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(SplashTest, ClosesThreeSecondsAfterItsTimerStarts) {
    ShowSplash(true, nullptr);
    ASSERT_NE(OpenSplash(), nullptr);
    QTest::qWait(200); // before the timer starts, nothing closes it
    ASSERT_NE(OpenSplash(), nullptr);
    QElapsedTimer clock;
    clock.start();
    StartSplashTimer();
    WaitForSplash();
    EXPECT_EQ(OpenSplash(), nullptr);
    EXPECT_GE(clock.elapsed(), kSplashMilliseconds - 50);
    EXPECT_LT(clock.elapsed(), kSplashMilliseconds + 1000);
}

TEST(SplashTest, AKeyClosesItAndStillReachesTheFocusedWidget) {
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    ShowSplash(true, nullptr);
    StartSplashTimer();
    QTimer::singleShot(100, &edit, [&edit] { QTest::keyClick(&edit, Qt::Key_A); });
    QElapsedTimer clock;
    clock.start();
    WaitForSplash();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(OpenSplash(), nullptr);
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

TEST(SplashTest, VersionLineOfPrivateBuilds) {
    SplashVersion version;
    version.productName = "Quenvar";
    version.productVersion = "0.1.0";
    EXPECT_EQ(SplashVersionLine(version), QStringLiteral("Quenvar Version 0.1.0"));
    version.privateBuild = true;
    version.privateBuildText = "lab build";
    version.buildComputer = "pc7";
    EXPECT_EQ(SplashVersionLine(version), QStringLiteral("Private build · lab build"));
    version.buildUser = "ann";
    version.buildDate = "2026-12-14";
    EXPECT_EQ(SplashVersionLine(version), QStringLiteral("Private build · \\\\pc7\\ann · 2026-12-14"));
}

TEST(ShowCommandTest, ASavedMaximisedPlacementOpensMaximisedUnlessStartedMinimised) {
    WindowPlacement maximised;
    maximised.length = WindowPlacement::kBytes;
    maximised.showCommand = WindowPlacement::kShowMaximized;
    SavedPlacement() = maximised;
    EXPECT_EQ(InitialWindowState(Qt::WindowNoState), Qt::WindowMaximized);
    EXPECT_EQ(InitialWindowState(Qt::WindowMinimized), Qt::WindowMinimized);
    SavedPlacement() = WindowPlacement();
    EXPECT_EQ(InitialWindowState(Qt::WindowNoState), Qt::WindowNoState);
}

// Every step recorded, none run but the main window's making.
class SpyServices : public StartupServices {
public:
    QStringList steps;
    QSize screen{800, 600};
    bool connects = true;

    QSize ScreenSize() override {
        steps << "screen check";
        return screen;
    }
    void ShowSplash() override { steps << "splash"; }
    void SeedRandom() override { steps << "random seed"; }
    bool InitLibrary() override {
        steps << "library";
        return true;
    }
    std::unique_ptr<CTheDocument> MakeDocument() override {
        steps << "document";
        return std::make_unique<CTheDocument>(std::shared_ptr<CTheDocumentImpl>());
    }
    void RegisterFactories() override { steps << "factories"; }
    std::unique_ptr<WorkstationFrame> MakeMainFrame(CTheDocument& document) override {
        steps << "main window";
        return StartupServices::MakeMainFrame(document);
    }
    void WaitForSplash() override { steps << "splash wait"; }
    bool OpenDatabase() override {
        steps << "connection";
        return connects;
    }
    bool ConnectDocument(CTheDocument&) override { return true; }
    int OpenCommandLineJob(CTheDocument&, const QString& file) override {
        steps << "command-line job " + file;
        return 1;
    }
    bool CreateFirstJob(CTheDocument&) override {
        steps << "first job";
        return true;
    }
    Qt::WindowState ShowCommand() override {
        steps << "show command";
        return Qt::WindowNoState;
    }
    void AnnounceFlags(const QStringList&) override { steps << "second pass"; }
    void StartupComplete(WorkstationFrame&) override { steps << "engine and delivery started"; }
    void Show(WorkstationFrame&, Qt::WindowState) override { steps << "shown"; }
    void ReleasePageCache() override { steps << "page cache"; }
    void EndLibrary() override { steps << "library end"; }
    void ShowScreenMessage(const QString& text) override { steps << text; }
};

class StartupOrderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        m_saved = SettingsSteps();
        for (SettingsStep& step : SettingsSteps()) {
            const QString name = QString::fromLatin1(step.name);
            if (step.load)
                step.load = [this, name] { m_spy.steps << "load " + name; };
            if (step.save)
                step.save = [this, name] { m_spy.steps << "save " + name; };
        }
    }
    void TearDown() override { SettingsSteps() = m_saved; }

    QTemporaryDir m_profile;
    std::vector<SettingsStep> m_saved;
    SpyServices m_spy;
};

TEST_F(StartupOrderTest, StartsAndEndsInTheirOrder) {
    {
        Workstation workstation(m_spy);
        ASSERT_TRUE(workstation.Start({"quenvar", "SQL:Spring:AB12CD34", "/x"}));
        m_spy.steps << "running";
    }
    const QStringList expected{"screen check",
                               "splash",
                               "load window state",
                               "load options",
                               "load colour management",
                               "load print",
                               "load index line",
                               "load paths",
                               "load extra sizes",
                               "load designer",
                               "load template catalogues",
                               "load production engine",
                               "random seed",
                               "library",
                               "document",
                               "factories",
                               "main window",
                               "splash wait",
                               "connection",
                               "command-line job SQL:Spring:AB12CD34",
                               "show command",
                               "second pass",
                               "engine and delivery started",
                               "shown",
                               "running",
                               "page cache",
                               "library end",
                               "save window state",
                               "save options",
                               "save colour management",
                               "save print",
                               "save index line",
                               "save paths",
                               "save extra sizes",
                               "save designer",
                               "save template catalogues",
                               "save production engine",
                               "save look-up tables"};
    EXPECT_EQ(m_spy.steps, expected);
}

TEST_F(StartupOrderTest, ATooLowScreenRefusesAndAFailedStartStillSavesTheSettings) {
    m_spy.screen = QSize(1024, 599);
    {
        Workstation workstation(m_spy);
        EXPECT_FALSE(workstation.Start({"quenvar"}));
    }
    ASSERT_GE(m_spy.steps.size(), 2);
    EXPECT_EQ(m_spy.steps.at(1), QStringLiteral("Screen area must be at least 800x600 pixels for this application "
                                                "to run. You can adjust this under display properties in Control "
                                                "Panel."));
    EXPECT_EQ(m_spy.steps.last(), QStringLiteral("save look-up tables"));

    m_spy.steps.clear();
    m_spy.screen = QSize(800, 600);
    m_spy.connects = false;
    {
        Workstation workstation(m_spy);
        EXPECT_FALSE(workstation.Start({"quenvar"}));
    }
    EXPECT_FALSE(m_spy.steps.contains("shown"));
    EXPECT_TRUE(m_spy.steps.contains("library end"));
    EXPECT_EQ(m_spy.steps.last(), QStringLiteral("save look-up tables"));
}

} // namespace
