#pragma once
// The program's one QApplication: what a handler lets escape is reported and
// the program runs on; idle passes run when the event loop is about to wait
// after input and at least every 250 ms, each firing an IdleTimeEvent on
// the program's event source; a key or click while the splash is up closes
// it.
#include <QApplication>
#include <QStringList>

class QTimer;

constexpr int kIdleIntervalMs = 250;

class QuenvarApplication : public QApplication {
public:
    QuenvarApplication(int& argc, char** argv);
    ~QuenvarApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // One idle pass; true when a sink wants another soon.
    bool OnIdle(int count);

    // Fires an ExitingEvent; true when no sink refused.
    static bool CanExit();

private:
    void RunIdlePasses();

    QTimer* m_idleTimer = nullptr;
    bool m_idleNeeded = true;
    bool m_inIdle = false;
};

// The command line's first non-flag argument (the job to open), empty when
// none; whether a flag suppresses the splash ("/Embedding", "/Automation");
// whether usage was asked for ("--help", "-h", "/?"); the first flag the
// program does not know, empty when none.
struct CommandLine {
    QString file;
    bool showSplash = true;
    bool help = false;
    QString unknownFlag;
};
CommandLine ParseCommandLine(const QStringList& arguments);
// What "--help" prints: the arguments the program takes.
QString CommandLineUsage();
// Fires a CmdLineParamEvent for each flag ("/abc" or "-abc" gives "abc"),
// after running the events that wait; the program's name is skipped.
void AnnounceCommandLineFlags(const QStringList& arguments);
