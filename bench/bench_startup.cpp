// Start-up to the first usable window: the workstation's start (settings,
// the job document, the main window with its three screens, the connection
// to a job database on a private MariaDB server, the engine's first refresh
// downloading an empty order list from the portal double over loopback
// HTTPS) until the main window is shown and the event loop first waits,
// beside the least the same needs without our code: a Connector/C connect
// and the schema-version SELECT, the engine's order-list statement for the
// start's filters prepared and streamed and the tools bar's list statements
// read (their texts taken from our code before the timing), one bare
// QNetworkAccessManager GET of the same order list, and a bare QMainWindow with the same menus and three bare
// screens (a table of the order queue's columns shown, a tree over an item
// model of the delivery queue's columns and a canvas widget, both hidden)
// shown until the event loop first waits. The splash's deliberate 3-second
// wait is left out of both, and so is the exit: each side ends after its
// timing. Both sides are checked first to reach the server and the portal
// alike.
#include "app/MainFrame.h"
#include "app/Registrations.h"
#include "app/ScreenMenus.h"
#include "app/Startup.h"
#include "app/ui/StandInScreens.h"
#include "base/errors/OperatorQuestion.h"
#include "base/options/Options.h"
#include "base/sql/MySql.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/SideBySide.h"
#include "bench/StreamedStatement.h"
#include "document/TheDocument.h"
#include "document/orders/OrderTablesReads.h"
#include "document/schema/JobDatabase.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/engine/QuenvarListStatements.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/portal/TestCertificates.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <memory>
#include <stdexcept>

namespace {

const char* const kDatabase = "quenvar_bench_startup";
const QString kUser = QStringLiteral("lab");
const QString kPassword = QStringLiteral("secret");

struct Context {
    unsigned port = 0;
    std::unique_ptr<portaltest::PortalDouble> portal;
    QByteArray orderListTarget;    // the request our start made for the order list
    QByteArray orderListStatement; // the engine's order-list statement at our start
    QTemporaryDir profile;
};
Context g;

// Runs the event loop until it is about to wait for the first time.
void UntilTheLoopWaits() {
    QEventLoop loop;
    const auto connection = QObject::connect(QAbstractEventDispatcher::instance(),
                                             &QAbstractEventDispatcher::aboutToBlock, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
}

// The program's start without the splash, on the library the benchmark
// started; ending closes the connection and writes no settings.
class BenchServices : public StartupServices {
public:
    void ShowSplash() override {}
    void WaitForSplash() override {}
    bool InitLibrary() override { return true; }
    void EndLibrary() override { dynamic_cast<sql::MySql&>(*sql::GetConnection()).Close(); }
    void SaveSettings() override {}
};

// A started workstation; ending it is not timed.
struct OurSession {
    BenchServices services;
    Workstation workstation{services};
};

void OurStart(std::unique_ptr<OurSession>& session) {
    session = std::make_unique<OurSession>();
    if (!session->workstation.Start({QStringLiteral("quenvar")}))
        throw std::runtime_error("the workstation did not start");
    UntilTheLoopWaits();
}

// The bound's window with the Orders screen's menus, a status bar and the
// three screens, the first one shown.
class BareWindow : public QMainWindow {
public:
    BareWindow() {
        for (const ScreenMenu& definition : ScreenMenus(MenuOrders)) {
            QMenu* menu = menuBar()->addMenu(QString::fromLatin1(definition.title));
            for (const ScreenMenuItem& item : definition.items) {
                if (item.id == 0)
                    menu->addSeparator();
                else
                    menu->addAction(QString::fromLatin1(item.text))->setShortcut(QKeySequence(QLatin1String(item.key)));
            }
        }
        auto* screens = new QStackedWidget;
        auto* queue = new QTableWidget(0, 4);
        queue->setHorizontalHeaderLabels({QString(), QStringLiteral("Order/Package"),
                                          QStringLiteral("Customer/Print Products"),
                                          QStringLiteral("Messages/Digital Delivery")});
        screens->addWidget(queue);
        auto* delivery = new QTreeView;
        m_deliveryQueue.setHorizontalHeaderLabels(
                {QStringLiteral("Order/Product"), QString(), QStringLiteral("Status"), QStringLiteral("Progress")});
        delivery->setModel(&m_deliveryQueue);
        screens->addWidget(delivery);
        screens->addWidget(new QWidget); // the designer's canvas
        setCentralWidget(screens);
        statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Database")));
        resize(1024, 768);
    }

private:
    QStandardItemModel m_deliveryQueue{0, 4};
};

// What the bound leaves open; closing it is not timed.
struct BoundSession {
    MYSQL* handle = nullptr;
    std::unique_ptr<BareWindow> window;
    ~BoundSession() {
        window.reset();
        if (handle)
            mysql_close(handle);
    }
};

void BoundStart(std::unique_ptr<BoundSession>& session) {
    session = std::make_unique<BoundSession>();
    // The connection and the schema check.
    MYSQL* handle = session->handle = mysql_init(nullptr);
    if (!mysql_real_connect(handle, "127.0.0.1", BenchServer::kUser, BenchServer::kPassword, kDatabase, g.port, nullptr,
                            0))
        throw std::runtime_error(mysql_error(handle));
    const char* check = "SELECT 1,IntegerValue FROM Settings WHERE KeyName='SchemaVersion' "
                        "UNION SELECT 2,IntegerValue FROM Settings WHERE KeyName='SchemaCompatibility'";
    if (mysql_query(handle, check) != 0)
        throw std::runtime_error(mysql_error(handle));
    MYSQL_RES* result = mysql_store_result(handle);
    while (mysql_fetch_row(result)) {
    }
    mysql_free_result(result);

    // The engine's order list from the database and the tools bar's lists.
    {
        StreamedStatement orderList(handle, g.orderListStatement);
        orderList.Stream();
    }
    for (const char* list : quenvarlists::kAll) {
        if (mysql_query(handle, list) != 0)
            throw std::runtime_error(mysql_error(handle));
        MYSQL_RES* rows = mysql_store_result(handle);
        while (mysql_fetch_row(rows)) {
        }
        mysql_free_result(rows);
    }

    // The order list from the portal.
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(g.portal->BaseUrl() + QString::fromLatin1(g.orderListTarget)));
        request.setRawHeader("Authorization", "Basic " + (kUser + ":" + kPassword).toUtf8().toBase64());
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        static const QList<QSslCertificate> authority = QSslCertificate::fromPath(portaltest::Certificates().caFile);
        ssl.setCaCertificates(authority);
        request.setSslConfiguration(ssl);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty())
            throw std::runtime_error(reply->errorString().toStdString());
        delete reply;
    }

    session->window = std::make_unique<BareWindow>();
    session->window->show();
    UntilTheLoopWaits();
}

void Prepare(unsigned port) {
    g.port = port;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g.profile.path());
    MakeBenchDatabase(port, kDatabase, true);
    g.portal = std::make_unique<portaltest::PortalDouble>();
    if (!g.portal->IsRunning())
        throw std::runtime_error("the portal double did not start");
    g.portal->SetRoutes(
            {portaltest::Route(QStringLiteral("/yxo/orders?processing"),
                               {{"type", "text/xml"},
                                {"body", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<YXOOrders><Orders/><Customers/></YXOOrders>\n"}}),
             portaltest::Route(QStringLiteral("/yxo/orders?set"), {{"method", "POST"}, {"body", "<ok/>"}})});
    RegisterWorkstationParts();
    sql::SetConnectDialog([port](QWidget*, sql::ConnectionSettings& settings, const QString&) {
        settings = {QStringLiteral("127.0.0.1:%1").arg(port), QString::fromLatin1(BenchServer::kUser),
                    QString::fromLatin1(BenchServer::kPassword), QString::fromLatin1(kDatabase)};
        return true;
    });
    // The connection settings the operator chose at the first start, with
    // the password remembered: each start after it connects without the
    // dialog.
    COptions& options = GetOptions();
    options.RememberPasswords = true;
    sql::StoreConnectionSettings({QStringLiteral("127.0.0.1:%1").arg(port), QString::fromLatin1(BenchServer::kUser),
                                  QString::fromLatin1(BenchServer::kPassword), QString::fromLatin1(kDatabase)});
    options.Save();
    options.YxoPortalUrl = g.portal->BaseUrl();
    options.YxoPortalUsername = kUser;
    options.YxoPortalPassword = kPassword;
    options.YxoPortalCaFile = portaltest::Certificates().caFile;
}

void BM_StartupVsBareParts(benchmark::State& state) {
    // Our start first, to learn what it asked the portal for.
    g.portal->ClearRequests();
    std::unique_ptr<OurSession> ours;
    OurStart(ours);
    // The statement of the engine's first refresh: the filters it used, online
    // orders only.
    const QuenvarWhere where = ours->workstation.Frame()->Engine().BuildWhere();
    if (!where.parameters.isEmpty()) {
        state.SkipWithError("the start's order list has texts to bind");
        return;
    }
    g.orderListStatement = QuenvarDetailColumns(sql::GetConnection())
                                   .OrderListStatement(ordertables::OrderListOnlineCondition(where.text));
    ours.reset();
    for (const portaltest::RecordedRequest& request : g.portal->Requests())
        if (request.method == QLatin1String("GET") && request.target.startsWith("/yxo/orders?processing"))
            g.orderListTarget = request.target;
    if (g.orderListTarget.isEmpty()) {
        state.SkipWithError("our start asked the portal for no order list");
        return;
    }
    std::unique_ptr<BoundSession> bound;
    BoundStart(bound);
    bound.reset();
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { OurStart(ours); });
            ours.reset();
            pair.Bound([&] { BoundStart(bound); });
            bound.reset();
        }
    }
}
BENCHMARK(BM_StartupVsBareParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                Prepare(port);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            },
            [] {
                sql::SetConnectDialog({});
                g.portal.reset();
            });
}
