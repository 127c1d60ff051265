#pragma once
// The program from start-up to shutdown, in one fixed order. Each step goes
// through StartupServices, whose default runs the program's real parts;
// tests replace steps to follow the order.
#include <QSize>
#include <QStringList>

#include <memory>

class CTheDocument;
class WorkstationFrame;

class StartupServices {
public:
    virtual ~StartupServices() = default;
    virtual QSize ScreenSize();
    virtual void ShowSplash();
    virtual void LoadSettings();
    virtual void SeedRandom();
    virtual bool InitLibrary();
    virtual std::unique_ptr<CTheDocument> MakeDocument();
    virtual void RegisterFactories();
    virtual std::unique_ptr<WorkstationFrame> MakeMainFrame(CTheDocument& document);
    virtual void WaitForSplash();
    virtual bool OpenDatabase();
    // Gives the document its back-end on the open connection.
    virtual bool ConnectDocument(CTheDocument& document);
    // Opens the job the command line named: 1 opened, 0 failed (start-up
    // ends), -1 none named or its open threw (start-up goes on).
    virtual int OpenCommandLineJob(CTheDocument& document, const QString& file);
    virtual bool CreateFirstJob(CTheDocument& document);
    virtual Qt::WindowState ShowCommand();
    virtual void AnnounceFlags(const QStringList& arguments);
    virtual void StartupComplete(WorkstationFrame& frame);
    virtual void Show(WorkstationFrame& frame, Qt::WindowState state);
    // Shutdown.
    virtual void ReleasePageCache();
    virtual void EndLibrary();
    virtual void SaveSettings();
    // The screen check's refusal.
    virtual void ShowScreenMessage(const QString& text);
};

// The smallest screen the program runs on.
constexpr int kMinimumScreenWidth = 800;
constexpr int kMinimumScreenHeight = 600;

class Workstation {
public:
    explicit Workstation(StartupServices& services);
    ~Workstation();

    // Runs start-up; false when a step failed (Shutdown still writes the
    // settings).
    bool Start(const QStringList& arguments);
    // Ends in order: page cache, document, database library, settings.
    void Shutdown();

    WorkstationFrame* Frame() const { return m_frame.get(); }
    CTheDocument* Document() const { return m_document.get(); }

private:
    StartupServices& m_services;
    std::unique_ptr<CTheDocument> m_document;
    std::unique_ptr<WorkstationFrame> m_frame;
    bool m_libraryStarted = false;
    bool m_shutDown = false;
};

// The window state the frame opens in: minimised stays minimised; a normal
// start opens maximised when the saved placement was.
Qt::WindowState InitialWindowState(Qt::WindowState requested);
