/*
 * Builds a complete lab for end-to-end tests and gives them the tools to drive and inspect it.
 * Make runs the demo scripts, fills a scratch database, starts the portal and storage doubles and
 * writes options that point the program at them; Start then runs the workstation on those options,
 * and Stop or the destructor takes it down. The free functions answer modal dialogs from a timer
 * and read print results back through the CUPS and PDF command line tools.
 */
#include "tests/labday/LabDay.h"

#include "app/MainFrame.h"
#include "base/options/Options.h"
#include "base/ui/ModalDialog.h"
#include "base/sql/MySql.h"
#include "document/schema/JobSchema.h"
#include "orders/ui/screen/QuenvarFrame.h"
#include "orders/ui/screen/QuenvarQueueView.h"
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
#include <QHash>
#include <QImage>
#include <QColor>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

namespace labday {

// The print engine has to go while the client library is still up, so it is cleared before the
// base class ends the library.
void LabServices::EndLibrary() {
    SetPrintEngine(nullptr); // the engine lets the connection go first
    StartupServices::EndLibrary();
}

Lab::Lab() = default;

Lab::~Lab() {
    // The workstation goes first, as it still works on the database that is dropped below.
    Stop();
    // The program's exit ended the client library; the clean-up needs it.
    sql::InitLibrary();
    // Null when Make failed before it reached the database.
    if (m_database) {
        auto admin = testdb::Connect();
        // The auxiliary database is a second one whose name derives from the scratch database's,
        // so it is dropped separately and while that name can still be asked for. IF EXISTS covers
        // a Make that stopped before creating it.
        admin->Execute("DROP DATABASE IF EXISTS " +
                       admin->QuoteIdentifier(sql::AuxiliaryDatabaseName(m_database->Name())));
        // Released here and not with the other members, because those are destroyed after this
        // body, when the client library has already ended.
        m_database.reset();
    }
    sql::EndLibrary();
}

// The steps build on each other: the scripts write lab.sql and orders.xml, MakeDatabase runs the
// first and the portal serves the second, and WriteOptions needs the database name and the
// addresses of both running doubles.
bool Lab::Make() {
    if (!m_dir.isValid())
        return false;
    QByteArray output;
    // The lab's portraits, job rows and orders, as the demo makes them.
    if (!portaltest::RunTool(QStringLiteral("python3"),
                             {QStringLiteral(QUENVAR_SOURCE_DIR "/demo/make_lab.py"), m_dir.path()}, &output)) {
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
    // The same key pair and bucket go into the portal's delivery parameters below, so what the
    // program learns from the portal opens this storage.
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
    // The order of the routes matters. The first answers one request for the orders in process,
    // and the second gives later ones an empty list. The general /yxo/ route comes last so that it
    // takes only what the others leave.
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

// Creates both schemas, brings them up to date and only then runs the lab's rows, which can thus
// count on the finished tables.
bool Lab::MakeDatabase() {
    m_database = std::make_unique<testdb::ScratchDatabase>(QStringLiteral("labday"));
    sql::MySql& connection = m_database->Connection();
    sql::CreateJobSchema(connection);
    sql::CreateAuxiliarySchema(connection, m_database->Name());
    sql::UpgradeJobSchema(connection);
    sql::UpgradeAuxiliarySchema(connection, m_database->Name());
    // Each line is executed by itself, so a statement in lab.sql must not span lines; blank lines,
    // such as the one after the last line break, are skipped.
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
    // Saved before set_options.py runs, so that the script's values are the last ones written.
    options.Save();
    const QString templates = m_dir.path() + QStringLiteral("/templates");
    QByteArray output;
    if (!portaltest::RunTool(QStringLiteral("python3"),
                             {QStringLiteral(QUENVAR_SOURCE_DIR "/demo/set_options.py"),
                              QStringLiteral("Settings:SQL\\Host=127.0.0.1:%1").arg(testdb::Port()),
                              QStringLiteral("Settings:SQL\\Username=") + testdb::User(),
                              QStringLiteral("Settings:SQL\\DbName=") + m_database->Name(),
                              QStringLiteral("Settings:YxoPortalUrl=") + m_portal->BaseUrl(),
                              QStringLiteral("Settings:YxoPortalCaFile=") + portaltest::Certificates().caFile,
                              QStringLiteral("Settings:YxoPortalEnableRefresh=1"),
                              QStringLiteral("Settings:S3Endpoint=") + m_storage->Endpoint(),
                              QStringLiteral("--lab-printer"), QLatin1String(kQueue),
                              QStringLiteral("Paths:Designs\\Count=1"),
                              QStringLiteral("Paths:Designs\\Path1=") + templates},
                             &output)) {
        ADD_FAILURE() << "set_options.py: " << output.toStdString();
        return false;
    }
    return true;
}

// Needs a successful Make. The list passed on stands for a command line with nothing but the
// program's name.
bool Lab::Start() {
    m_workstation = std::make_unique<Workstation>(m_services);
    return m_workstation->Start({QStringLiteral("quenvar")});
}

void Lab::Stop() {
    // Makes a second call harmless: the destructor calls Stop again after a test that has already
    // done so.
    if (!m_workstation)
        return;
    m_workstation->Shutdown();
    m_workstation.reset();
    // Lets events that the shutdown left in the queue be handled before the caller goes on.
    QCoreApplication::processEvents();
}

// Like Document, Engine and Queue, usable only between Start and Stop; outside that span there is
// no workstation to ask.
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
    // The cast is to a reference, so a screen of another type throws std::bad_cast instead of
    // giving a null pointer.
    return dynamic_cast<CQuenvarFrame&>(*Frame().Screen(ScreenOrders)).QueueView();
}

QString Lab::Scalar(const QString& select) const {
    // A connection of its own for each query leaves the state of the program's connections alone
    // and starts with no old snapshot, so it sees what has been committed by now.
    auto connection = m_database->Connect();
    return connection->Execute(select.toUtf8())->GetScalar(true).ToQString();
}

// The trigger blocks in the dialog's own event loop, so the dialog is handled from a timer that
// fires inside that loop. Every 20 ms the timer looks at the active modal widget and offers it to
// handle, which returns false for a dialog it does not want. The result is read once trigger has
// returned.
bool WithModalWidget(const std::function<void()>& trigger, const std::function<bool(QWidget*)>& handle, int timeoutMs) {
    bool handled = false;
    QDeadlineTimer deadline(timeoutMs);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // If the timer kept running, an event loop started by the handler would fire it again and
        // handle the same dialog twice.
        poll.stop(); // the handler may run the event loop itself
        if (modal && handle(modal)) {
            handled = true;
            return;
        }
        // Nothing suitable yet: a missing or different dialog just means another look, until the
        // time is up.
        if (!deadline.hasExpired()) {
            poll.start();
        } else {
            poll.stop();
            // Closing it lets trigger return, so the test fails with a message instead of hanging.
            if (modal)
                modal->close(); // a dialog other than the awaited one
        }
    });
    const ScopedAnsweredModalDialogs answered;
    poll.start();
    trigger();
    // A trigger that opened no dialog returns with the timer still running.
    poll.stop();
    if (!handled)
        ADD_FAILURE() << "the awaited dialog did not come";
    return handled;
}

QString ToolOutput(const QString& program, const QStringList& arguments) {
    QByteArray output;
    if (!portaltest::RunTool(program, arguments, &output)) {
        ADD_FAILURE() << program.toStdString() << ": " << output.toStdString();
        // Callers that split the output into lines then find nothing to parse and return empty
        // results.
        return QString();
    }
    return QString::fromUtf8(output);
}

QList<int> CompletedJobs() {
    const QString queue = QString::fromLatin1(kQueue);
    WaitFor([&] {
        return ToolOutput(QStringLiteral("lpstat"), {"-W", "not-completed", "-o", queue}).trimmed().isEmpty();
    });
    QList<int> ids;
    // A line starts with the queue's name and the job number, so "quenvar_demo-12 " gives 12. The
    // anchor and the hyphen keep out queues whose names merely contain this one.
    const QRegularExpression id(QStringLiteral("^") + queue + QStringLiteral("-(\\d+)\\s"));
    for (const QString& line : ToolOutput(QStringLiteral("lpstat"), {"-W", "completed", "-o", queue}).split('\n')) {
        const QRegularExpressionMatch match = id.match(line);
        if (match.hasMatch())
            ids << match.captured(1).toInt();
    }
    // CUPS numbers jobs upwards, so sorting by id puts the oldest first whatever order lpstat
    // lists them in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString JobDocument(int job) {
    // The number is padded to five digits: job 7 is d00007-001, the first document of that job.
    return QStringLiteral(QUENVAR_TEST_CUPS_DIR "/spool/d%1-001").arg(job, 5, 10, QLatin1Char('0'));
}

QList<PageLook> PageLooks(const QString& pdf, const QString& folder) {
    QList<PageLook> pages;
    // With a page range pdfinfo prints one size line per page. Rounding to whole points lets 359.9
    // x 504 come out as "360x504".
    const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (const QString& line : ToolOutput(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "9999", pdf}).split('\n')) {
        const QRegularExpressionMatch match = size.match(line);
        if (match.hasMatch())
            pages.append({QStringLiteral("%1x%2")
                                  .arg(qRound(match.captured(1).toDouble()))
                                  .arg(qRound(match.captured(2).toDouble())),
                          QString()});
    }
    const QString prefix = folder + QStringLiteral("/page");
    // At 12 dots per inch a 360x504 point page, 5 by 7 inches, is only 60 by 84 pixels, which is
    // enough to find a dominant colour and quick to count.
    ToolOutput(QStringLiteral("pdftoppm"), {"-r", "12", "-png", pdf, prefix});
    // pdftoppm pads its page numbers to equal width, so sorting by name gives page order and
    // files[i] belongs to pages[i].
    const QStringList files = QDir(folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (int i = 0; i < files.size() && i < pages.size(); ++i) {
        // The colour of the portrait's card: the most common colour that is
        // neither white nor the card's light head and shoulders.
        const QImage image(folder + QLatin1Char('/') + files.at(i));
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Both limits are on a scale of 0 to 255. Low saturation drops white and greys,
                // low value drops what is nearly black.
                if (c.saturation() < 80 || c.value() < 40)
                    continue;
                // Each channel falls into a step of 16 and is replaced by the middle of that step,
                // so slightly different shades count together: 192 to 207 all become 200. Expected
                // colours must be rounded the same way; pure red reads as "#f80808".
                counts[qRgb(c.red() / 16 * 16 + 8, c.green() / 16 * 16 + 8, c.blue() / 16 * 16 + 8)]++;
            }
        QRgb best = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most)
                most = it.value(), best = it.key();
        // A page without a coloured pixel keeps its empty colour.
        if (most > 0)
            pages[i].colour = QColor(best).name();
        // The listing above takes every page*.png in the folder, so images left behind would be
        // mistaken for pages of the next PDF.
        QFile::remove(folder + QLatin1Char('/') + files.at(i));
    }
    return pages;
}

// The index in the list is the grid's row number, since the fixed rows are included.
QStringList GridRows(CQuenvarQueueView& queue) {
    QStringList rows;
    for (int row = 0; row < queue.Grid().GetRowCount(); ++row)
        rows << queue.DescribeRow(row);
    return rows;
}

} // namespace labday
