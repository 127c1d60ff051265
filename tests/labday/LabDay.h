#pragma once
// The lab's day: the demo lab (demo/README.md: demo/make_lab.py and the
// demo helper's templates) made in a temporary folder, its job loaded into a
// scratch database on the tests' MariaDB server, the portal and storage
// doubles serving its orders and its bucket, the tests' CUPS queue as the
// printer, and the workstation started on it as the program starts.
#include "app/Startup.h"
#include "tests/support/WaitFor.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CQuenvar;
class CTheDocument;
class QWidget;
class CQuenvarQueueView;
class WorkstationFrame;

namespace portaltest {
class PortalDouble;
}
namespace storagetest {
class StorageDouble;
}
namespace testdb {
class ScratchDatabase;
}

namespace labday {

constexpr const char* kBucket = "demo-photos";
constexpr const char* kAccessKey = "DEMOACCESSKEY";
constexpr const char* kSecretKey = "labdaysecret0123456789";
// The tests' CUPS queue with the demo's printer (demo/quenvar-demo.ppd).
constexpr const char* kQueue = "quenvar_demo";

// The program's own start, less the splash's wait.
class LabServices : public StartupServices {
public:
    void ShowSplash() override {}
    void WaitForSplash() override {}
    void EndLibrary() override;
};

class Lab {
public:
    Lab();
    ~Lab();

    // Makes the lab's files, database, doubles and options; false (with a
    // test failure) when a part could not be made.
    bool Make();
    // Starts the workstation on the lab; Stop shuts it down as the program
    // exits (the settings are saved).
    bool Start();
    void Stop();

    QString Folder() const { return m_dir.path(); }
    QString Out(const QString& name) const { return m_dir.path() + QStringLiteral("/out/") + name; }
    WorkstationFrame& Frame() const;
    CTheDocument& Document() const;
    CQuenvar& Engine() const;
    CQuenvarQueueView& Queue() const;
    portaltest::PortalDouble& Portal() const { return *m_portal; }
    storagetest::StorageDouble& Storage() const { return *m_storage; }
    testdb::ScratchDatabase& Database() const { return *m_database; }
    // One value of the job database.
    QString Scalar(const QString& select) const;

private:
    bool MakeDatabase();
    bool WriteOptions();

    QTemporaryDir m_dir;
    std::unique_ptr<testdb::ScratchDatabase> m_database;
    std::unique_ptr<portaltest::PortalDouble> m_portal;
    std::unique_ptr<storagetest::StorageDouble> m_storage;
    LabServices m_services;
    std::unique_ptr<Workstation> m_workstation;
};

// Runs the event loop until the condition holds or the time is up; whether
// it held (the tests' shared wait).
using testsupport::WaitFor;

// Runs trigger, which opens a modal dialog of class T and waits in it;
// handle gets the dialog once it is the active modal window and must end
// it. False (with a test failure) when no such dialog came within the time.
template <class T>
bool WithModal(const std::function<void()>& trigger, const std::function<void(T&)>& handle, int timeoutMs = 30000);
bool WithModalWidget(const std::function<void()>& trigger, const std::function<bool(QWidget*)>& handle, int timeoutMs);

template <class T>
bool WithModal(const std::function<void()>& trigger, const std::function<void(T&)>& handle, int timeoutMs) {
    return WithModalWidget(
            trigger,
            [&handle](QWidget* widget) {
                T* dialog = dynamic_cast<T*>(widget);
                if (dialog)
                    handle(*dialog);
                return dialog != nullptr;
            },
            timeoutMs);
}

// A tool run to its end: its standard output, empty (with a test failure)
// when it failed.
QString ToolOutput(const QString& program, const QStringList& arguments);

// The test CUPS queue's completed job ids, oldest first; waits until the
// queue holds no job still to finish.
QList<int> CompletedJobs();
// The document the CUPS server kept of a job (the PDF the program sent).
QString JobDocument(int job);
// Each page of a PDF: its size in points ("360x504") and the colour most of
// its coloured pixels share ("#rrggbb", empty for none), from pdftoppm.
struct PageLook {
    QString size;
    QString colour;
};
QList<PageLook> PageLooks(const QString& pdf, const QString& folder);

// The grid's rows (CQuenvarQueueView::DescribeRow), first the fixed rows'.
QStringList GridRows(CQuenvarQueueView& queue);

} // namespace labday
