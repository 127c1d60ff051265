/*
 * Takes the program from the screen check to the last write of its settings. Workstation::Start
 * calls the StartupServices steps one after another and gives up at the first that fails, while
 * the default steps mostly forward to the parts that do the work. The document is made before the
 * main window, which takes a reference to it, and gets its back-end only after the database has
 * been opened. Shutdown runs its steps once, whether called directly or by the destructor, and
 * uses m_libraryStarted to tell how far start-up came.
 */
#include "app/Startup.h"

#include "app/AllSettings.h"
#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/ScreenFactories.h"
#include "app/StartupJob.h"
#include "app/ui/SplashWindow.h"
#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "base/options/WindowPlacement.h"
#include "base/sql/MySql.h"
#include "delivery/DeliveryTasks.h"
#include "document/TheDocument.h"
#include "document/schema/JobDatabase.h"
#include "document/backend/TheDocumentSQL.h"
#include "orders/ui/screen/QuenvarFrame.h"
#include "orders/ui/tools/QuenvarToolsDlg.h"
#include "print/PrintPageCache.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QNetworkProxyFactory>
#include <QRandomGenerator>
#include <QScreen>

#include <clocale>
#include <cstdlib>

namespace {

constexpr int kOpenFromCommandLine = 9;

} // namespace

QSize StartupServices::ScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the result is QSize(), which is -1 by -1, so the size check in
    // Start refuses to go on.
    return screen ? screen->size() : QSize();
}

void StartupServices::ShowSplash() {
    ::ShowSplash(true, nullptr);
}

void StartupServices::LoadSettings() {
    LoadAllSettings();
}

void StartupServices::SeedRandom() {
    std::srand(QRandomGenerator::system()->generate());
    // This holds for the whole process: Qt network connections without a proxy of their own follow
    // the system's proxy settings from here on.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

bool StartupServices::InitLibrary() {
    return sql::InitLibrary();
}

std::unique_ptr<CTheDocument> StartupServices::MakeDocument() {
    CTheDocumentSQL::RegisterBackendFactory();
    return std::make_unique<CTheDocument>(1);
}

void StartupServices::RegisterFactories() {
    // Only the recipe is stored here; a frame is built when the entry is called. The frame has to
    // come first because its dock is the parent of the tools.
    TheScreenFactories().orders = [](CTheDocument& document, CQuenvar& engine) {
        auto* frame = new CQuenvarFrame(document, engine);
        // The bar's job choices title the main window.
        frame->SetToolsWidget(new CQuenvarToolsDlg(engine, nullptr, frame->ToolsDock()));
        return frame;
    };
    InstallDeliveryTasks();
}

std::unique_ptr<WorkstationFrame> StartupServices::MakeMainFrame(CTheDocument& document) {
    return std::make_unique<WorkstationFrame>(document);
}

void StartupServices::WaitForSplash() {
    StartSplashTimer();
    ::WaitForSplash();
}

bool StartupServices::OpenDatabase() {
    return sql::OpenDatabase(nullptr);
}

bool StartupServices::ConnectDocument(CTheDocument& document) {
    // The document was made before the connection was open; its back-end
    // comes with the connection.
    if (!document.GetBackend())
        document.SetBackend(std::make_shared<CTheDocumentSQL>(sql::GetConnection(), &document));
    return document.GetBackend() != nullptr;
}

int StartupServices::OpenCommandLineJob(CTheDocument& document, const QString& file) {
    if (file.isEmpty())
        return -1;
    try {
        return OpenStartupJob(document, file) ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

bool StartupServices::CreateFirstJob(CTheDocument& document) {
    return document.CreateJob(QString(), 0, {}, true);
}

Qt::WindowState StartupServices::ShowCommand() {
    return InitialWindowState(Qt::WindowNoState);
}

void StartupServices::AnnounceFlags(const QStringList& arguments) {
    AnnounceCommandLineFlags(arguments);
}

void StartupServices::StartupComplete(WorkstationFrame& frame) {
    frame.OnStartupComplete();
}

void StartupServices::Show(WorkstationFrame& frame, Qt::WindowState state) {
    // The state is set before show(), so the window appears in it at once. repaint() then draws
    // without waiting for the event loop, which has not started yet.
    frame.setWindowState(state);
    frame.show();
    frame.repaint();
}

void StartupServices::ReleasePageCache() {
    PrintPageCache::Release();
}

void StartupServices::EndLibrary() {
    sql::EndLibrary();
}

void StartupServices::SaveSettings() {
    SaveAllSettings();
}

void StartupServices::ShowScreenMessage(const QString& text) {
    ShowMessage(text, ReportIcon::Error);
}

Qt::WindowState InitialWindowState(Qt::WindowState requested) {
    // Only Qt::WindowNoState consults the saved placement. A plain start with a valid placement
    // saved as maximised gives Qt::WindowMaximized; an invalid placement gives Qt::WindowNoState.
    if (requested != Qt::WindowNoState)
        return requested;
    const WindowPlacement& saved = SavedPlacement();
    return saved.IsValid() && saved.showCommand == WindowPlacement::kShowMaximized ? Qt::WindowMaximized
                                                                                   : Qt::WindowNoState;
}

Workstation::Workstation(StartupServices& services) : m_services(services) {}

// Covers an owner that did not call Shutdown; after an explicit call this does nothing. The
// services are held by reference and must still be alive here.
Workstation::~Workstation() {
    Shutdown();
}

bool Workstation::Start(const QStringList& arguments) {
    // Only the collation order changes; the other C locale categories, such as number formats,
    // stay as they were.
    std::setlocale(LC_COLLATE, "");
    const QSize screen = m_services.ScreenSize();
    // Either side alone is enough to refuse: 1024x576 passes on width but fails on height, since
    // 576 is below 600.
    if (screen.width() < kMinimumScreenWidth || screen.height() < kMinimumScreenHeight) {
        m_services.ShowScreenMessage(QCoreApplication::translate(
                "Workstation", "Screen area must be at least 800x600 pixels for this application to run. You can "
                               "adjust this under display properties in Control Panel."));
        return false;
    }
    const CommandLine line = ParseCommandLine(arguments);
    if (line.showSplash)
        m_services.ShowSplash();
    m_services.LoadSettings();
    m_services.SeedRandom();
    if (!m_services.InitLibrary())
        return false;
    // Set as soon as the library is up, so that a failure in any later step still makes Shutdown
    // end it.
    m_libraryStarted = true;
    try {
        m_document = m_services.MakeDocument();
    } catch (...) {
        return false;
    }
    if (!m_document)
        return false;
    m_services.RegisterFactories();
    m_frame = m_services.MakeMainFrame(*m_document);
    if (!m_frame)
        return false;
    m_services.WaitForSplash();
    // The order matters: ConnectDocument takes the current connection, so it is tried only after
    // OpenDatabase has succeeded.
    if (!m_services.OpenDatabase() || !m_services.ConnectDocument(*m_document))
        return false;
    const int opened = m_services.OpenCommandLineJob(*m_document, line.file);
    if (opened == 0)
        return false;
    // Here opened is 1 or -1. With 1 the named job is used; with -1 a first job is created, unless
    // FileOnNew is set, in which case start-up goes on without creating one.
    if (opened < 0 && !GetOptions().FileOnNew && !m_services.CreateFirstJob(*m_document))
        return false;
    m_frame->RetitleFromJob();
    const Qt::WindowState state = m_services.ShowCommand();
    m_services.AnnounceFlags(arguments);
    m_services.StartupComplete(*m_frame);
    m_services.Show(*m_frame, state);
    return true;
}

void Workstation::Shutdown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The window goes before the document it was given a reference to, and the document before the
    // library behind its connection.
    m_frame.reset();
    m_services.ReleasePageCache();
    m_document.reset();
    if (m_libraryStarted)
        m_services.EndLibrary();
    m_services.SaveSettings();
}
