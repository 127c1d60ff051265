#include "tests/labday/LabDay.h"

#include "app/MainFrame.h"
#include "base/Options.h"
#include "base/sql/MySql.h"
#include "document/schema/JobSchema.h"
#include "orders/ui/screen/CQuenvarFrame.h"
#include "orders/ui/screen/CQuenvarQueueView.h"
#include "print/PrintEngine.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/portal/ChildProcess.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/portal/TestCertificates.h"
#include "tests/support/storage/StorageDouble.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace labday {

void LabServices::EndLibrary() {
    SetPrintEngine(nullptr); // the engine lets the connection go first
    StartupServices::EndLibrary();
}

Lab::Lab() = default;

Lab::~Lab() {
    Stop();
    // The program's exit ended the client library; the clean-up needs it.
    sql::InitLibrary();
    if (m_database) {
        auto admin = testdb::Connect();
        admin->Execute("DROP DATABASE IF EXISTS " +
                       admin->QuoteIdentifier(sql::AuxiliaryDatabaseName(m_database->Name())));
        m_database.reset();
    }
    sql::EndLibrary();
}

bool Lab::Make() {
    if (!m_dir.isValid())
        return false;
    QByteArray output;
    // The lab's portraits, job rows and orders, as the demo makes them.
    if (!portaltest::RunTool(QStringLiteral("python3"),
                             {QStringLiteral(QUENVAR_SOURCE_DIR "/scripts/demo/make_lab.py"), m_dir.path()}, &output)) {
        ADD_FAILURE() << "make_lab.py: " << output.toStdString();
        return false;
    }
    if (!portaltest::RunTool(QStringLiteral(QUENVAR_DEMO_LAB),
                             {QStringLiteral("templates"), m_dir.path() + QStringLiteral("/templates")}, &output)) {
        ADD_FAILURE() << "the demo's templates: " << output.toStdString();
        return false;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("out"));
    if (!MakeDatabase())
        return false;

    m_portal = std::make_unique<portaltest::PortalDouble>();
    storagetest::StorageSetup storage;
    storage.buckets = QStringList{QString::fromLatin1(kBucket)};
    storage.keys.insert(QString::fromLatin1(kAccessKey), QString::fromLatin1(kSecretKey));
    m_storage = std::make_unique<storagetest::StorageDouble>(storage);
    if (!m_portal->IsRunning() || !m_storage->IsRunning())
        return false;
    QFile orders(m_dir.path() + QStringLiteral("/orders.xml"));
    if (!orders.open(QIODevice::ReadOnly))
        return false;
    m_portal->WriteFile(QStringLiteral("orders.xml"), orders.readAll());
    // The day's orders are handed out once, as a portal does with orders
    // it was told are processed.
    const QString parameters =
            QStringLiteral("<parameters><s3 accesskey=\"%1\" secretkey=\"%2\" bucket=\"%3\"/></parameters>")
                    .arg(QLatin1String(kAccessKey), QLatin1String(kSecretKey), QLatin1String(kBucket));
    m_portal->SetRoutes({portaltest::Route(QStringLiteral("/yxo/orders?processing"),
                                           {{"type", "text/xml"}, {"body_file", "orders.xml"}, {"once", "day-orders"}}),
                         portaltest::Route(QStringLiteral("/yxo/orders?processing"),
                                           {{"type", "text/xml"}, {"body", "<YXOOrders/>"}}),
                         portaltest::Route(QStringLiteral("/yxo/orders?set"),
                                           {{"method", "POST"}, {"type", "text/xml"}, {"body", "<ok/>"}}),
                         portaltest::Route(QStringLiteral("/yxo/DigitalDeliveryParameters"),
                                           {{"type", "text/xml"}, {"body", parameters}}),
                         portaltest::Route(QStringLiteral("/yxo/"), {{"type", "text/xml"}, {"body", "<ok/>"}})});
    return WriteOptions();
}

bool Lab::MakeDatabase() {
    m_database = std::make_unique<testdb::ScratchDatabase>(QStringLiteral("labday"));
    sql::MySql& connection = m_database->Connection();
    sql::CreateJobSchema(connection);
    sql::CreateAuxiliarySchema(connection, m_database->Name());
    sql::UpgradeJobSchema(connection);
    sql::UpgradeAuxiliarySchema(connection, m_database->Name());
    QFile script(m_dir.path() + QStringLiteral("/lab.sql"));
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // One statement a line.
    for (const QByteArray& line : script.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            connection.Execute(line);
    return true;
}

bool Lab::WriteOptions() {
    // The password of the tests' account is remembered, as the operator
    // does at the first start; the rest as the demo sets it.
    COptions& options = GetOptions();
    options.Load();
    options.SqlPassword = testdb::Password();
    options.RememberPasswords = true;
    options.Save();
    const QString templates = m_dir.path() + QStringLiteral("/templates");
    QByteArray output;
    if (!portaltest::RunTool(QStringLiteral("python3"),
                             {QStringLiteral(QUENVAR_SOURCE_DIR "/scripts/demo/set_options.py"),
                              QStringLiteral("Settings:SQL\\Host=127.0.0.1:%1").arg(testdb::Port()),
                              QStringLiteral("Settings:SQL\\Username=") + testdb::User(),
                              QStringLiteral("Settings:SQL\\DbName=") + m_database->Name(),
                              QStringLiteral("Settings:YxoPortalUrl=") + m_portal->BaseUrl(),
                              QStringLiteral("Settings:YxoPortalCaFile=") + portaltest::Certificates().caFile,
                              QStringLiteral("Settings:YxoPortalEnableRefresh=1"),
                              QStringLiteral("Settings:S3Endpoint=") + m_storage->Endpoint(),
                              QStringLiteral("Print:Printer\\Name=") + QLatin1String(kQueue),
                              QStringLiteral("Paths:Designs\\Count=1"),
                              QStringLiteral("Paths:Designs\\Path1=") + templates},
                             &output)) {
        ADD_FAILURE() << "set_options.py: " << output.toStdString();
        return false;
    }
    return true;
}

bool Lab::Start() {
    m_workstation = std::make_unique<Workstation>(m_services);
    return m_workstation->Start({QStringLiteral("quenvar")});
}

void Lab::Stop() {
    if (!m_workstation)
        return;
    m_workstation->Shutdown();
    m_workstation.reset();
    QCoreApplication::processEvents();
}

WorkstationFrame& Lab::Frame() const {
    return *m_workstation->Frame();
}

CTheDocument& Lab::Document() const {
    return *m_workstation->Document();
}

CQuenvar& Lab::Engine() const {
    return Frame().Engine();
}

CQuenvarQueueView& Lab::Queue() const {
    return dynamic_cast<CQuenvarFrame&>(*Frame().Screen(ScreenOrders)).QueueView();
}

QString Lab::Scalar(const QString& select) const {
    auto connection = m_database->Connect();
    return connection->Execute(select.toUtf8())->GetScalar(true).ToQString();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

bool WithModalWidget(const std::function<void()>& trigger, const std::function<bool(QWidget*)>& handle, int timeoutMs) {
    bool handled = false;
    QDeadlineTimer deadline(timeoutMs);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        poll.stop(); // the handler may run the event loop itself
        if (modal && handle(modal)) {
            handled = true;
            return;
        }
        if (!deadline.hasExpired()) {
            poll.start();
        } else {
            poll.stop();
            if (modal)
                modal->close(); // a dialog other than the awaited one
        }
    });
    poll.start();
    trigger();
    poll.stop();
    if (!handled)
        ADD_FAILURE() << "the awaited dialog did not come";
    return handled;
}

QStringList GridRows(CQuenvarQueueView& queue) {
    QStringList rows;
    for (int row = 0; row < queue.Grid().GetRowCount(); ++row)
        rows << queue.DescribeRow(row);
    return rows;
}

} // namespace labday
