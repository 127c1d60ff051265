// A lab's day beside the sum of its stages' lower bounds, on a private
// MariaDB server: the demo lab (demo/make_lab.py and the demo
// helper's templates) at 20 times its size (800 subjects in 40 classes, 600
// orders, 1,340 pages), its orders served by the portal double over
// loopback HTTPS. Ours: the workstation started in-process on the lab (not
// timed), then the engine's refresh (the day's download and the order list
// read into the tree) and a print run of every unprinted order to 300-dpi
// JPEG bitmap files through the Adobe RGB output profile, as the
// background-printing timer runs it. The bound, from the same state (no
// order in the database, an empty output folder): bench_import's bound of
// the download (ImportBound.h), bench_engine's of the order list (the
// engine's own statement streamed, StreamedStatement.h), then
// bench_bitmap_files's per page with as many pictures as the templates
// place (PicturePages.h: each picture of the sheet decoded with TurboJPEG
// in memory at the smallest scale covering its holes, drawn into them on a
// white page bitmap of the sheet's size, one cmsDoTransform, tjCompress2 at
// quality 90 and the file written): a portrait sheet one picture, a wallet
// sheet one picture in four holes, a class composite the class's 20
// portraits; one file per page (a page's copies are one file). One run of
// each, since a second would find the job's pictures and pages in the
// workstation's caches; afterwards both are checked to have written the same number of pages of each pixel size.
// Counters: pages per minute of each side, the peak resident memory each
// adds and the process's peak.
//
// QUENVAR_BENCH_LAB names a folder to keep the lab in between runs (the
// portraits take minutes to draw at full size); a temporary one otherwise.
#include "app/MainFrame.h"
#include "app/Registrations.h"
#include "app/Startup.h"
#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/ImportBound.h"
#include "bench/PeakMemory.h"
#include "bench/PicturePages.h"
#include "bench/PrintedPages.h"
#include "bench/SideBySide.h"
#include "bench/StreamedStatement.h"
#include "document/orders/OrderTablesReads.h"
#include "document/schema/JobDatabase.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "print/PrintDriver.h"
#include "print/PrintEngine.h"
#include "print/PrintSettings.h"
#include "render/PrintOutput.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/portal/TestCertificates.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

const int kScale = BenchSize(20, 1);
const int kDpi = BenchSize(300, 100);
constexpr int kJpegQuality = 90; // the bitmap back-end's quality code 2
const char* const kDatabase = "quenvar_bench_lab_day";
const QString kUser = QStringLiteral("lab");
const QString kPassword = QStringLiteral("secret");
const QString kEmptyList = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<YXOOrders/>\n");

// The sheets of each product, width x height in inches; the lab's other
// products print no sheet.
const QMap<QString, QSizeF> kSheets = {{QStringLiteral("P57"), QSizeF(5, 7)},
                                       {QStringLiteral("W4"), QSizeF(5, 7)},
                                       {QStringLiteral("CMP"), QSizeF(10, 8)}};
const QString kRetouching = QStringLiteral("RET"); // holds its order

// The program's start without the splash, on the library the benchmark
// started; ending closes the connection and writes no settings.
class BenchServices : public StartupServices {
public:
    void ShowSplash() override {}
    void WaitForSplash() override {}
    bool InitLibrary() override { return true; }
    void EndLibrary() override {
        SetPrintEngine(nullptr); // the engine lets the connection go first
        dynamic_cast<sql::MySql&>(*sql::GetConnection()).Close();
    }
    void SaveSettings() override {}
};

struct Context {
    QTemporaryDir scratch; // the profile, the lab when no folder is named, the output
    QString lab;
    std::shared_ptr<sql::MySql> connection;
    std::unique_ptr<portaltest::PortalDouble> portal;
    BenchServices services;
    std::unique_ptr<Workstation> workstation;
    ImportBound bound;
    QHash<int, QByteArray> portraits;         // JPEG bytes by image id
    QHash<int, std::vector<int>> classImages; // by subject id: the pictures of its class, in subject order
    QStringList reports;                      // what the program reported instead of showing it
};
Context g;

void RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + ": " + QString::fromLocal8Bit(process.readAll())).toStdString());
}

QString Out(const QString& side) {
    return g.scratch.filePath(QStringLiteral("out-") + side);
}

// An empty output folder of the side.
void EmptyOut(const QString& side) {
    QDir(Out(side)).removeRecursively();
    if (!QDir().mkpath(Out(side)))
        throw std::runtime_error("no output folder");
}

// What a day's run leaves in the job database, taken out between runs (not
// timed).
void Clean() {
    g.connection->Execute("DELETE FROM Orders");
    g.connection->Execute("DELETE FROM Customers");
}

sql::Value Column(sql::Result& row, unsigned column) {
    sql::Value value;
    row.Get(column, &value);
    return value;
}

QHash<QString, int> Ids(const QByteArray& select) {
    QHash<QString, int> ids;
    auto result = g.connection->Execute(select);
    while (result->Next())
        ids.insert(Column(*result, 0).ToQString(), Column(*result, 1).ToInt());
    return ids;
}

// The lab's files, its job in the database, the portal double and the
// bound's look-ups.
void MakeLab(unsigned port) {
    if (!g.scratch.isValid())
        throw std::runtime_error("no temporary folder");
    g.lab = qEnvironmentVariable("QUENVAR_BENCH_LAB", g.scratch.filePath(QStringLiteral("lab")));
    RunTool(QStringLiteral("python3"), {QStringLiteral(QUENVAR_SOURCE_DIR "/demo/make_lab.py"), g.lab,
                                        QStringLiteral("--scale"), QString::number(kScale)});
    RunTool(QStringLiteral(QUENVAR_DEMO_LAB), {QStringLiteral("templates"), g.lab + QStringLiteral("/templates")});

    g.connection = MakeBenchDatabase(port, kDatabase, true);
    QFile script(g.lab + QStringLiteral("/lab.sql"));
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("no lab.sql");
    for (const QByteArray& line : script.readAll().split('\n')) // one statement a line
        if (!line.trimmed().isEmpty())
            g.connection->Execute(line);

    auto images = g.connection->Execute("SELECT ImageID,CONCAT(Path,Filename) FROM Images");
    while (images->Next()) {
        QFile file(Column(*images, 1).ToQString());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("a portrait is missing");
        g.portraits.insert(Column(*images, 0).ToInt(), file.readAll());
    }

    QHash<int, std::vector<int>> folderImages;
    QHash<int, int> folderOfSubject;
    auto subjects = g.connection->Execute(
            "SELECT s.SubjectID,s.FolderID,m.ImageID FROM Subjects s JOIN ImageMatches m ON m.SubjectID=s.SubjectID "
            "AND m.IsPrimary=1 ORDER BY s.SubjectID");
    while (subjects->Next()) {
        folderOfSubject.insert(Column(*subjects, 0).ToInt(), Column(*subjects, 1).ToInt());
        folderImages[Column(*subjects, 1).ToInt()].push_back(Column(*subjects, 2).ToInt());
    }
    for (auto s = folderOfSubject.begin(); s != folderOfSubject.end(); ++s)
        g.classImages.insert(s.key(), folderImages.value(s.value()));

    g.portal = std::make_unique<portaltest::PortalDouble>();
    if (!g.portal->IsRunning())
        throw std::runtime_error("the portal double did not start");
    QFile orders(g.lab + QStringLiteral("/orders.xml"));
    if (!orders.open(QIODevice::ReadOnly))
        throw std::runtime_error("no orders.xml");
    g.portal->WriteFile(QStringLiteral("orders.xml"), orders.readAll());

    ImportBound& bound = g.bound;
    bound.portalUrl = g.portal->BaseUrl();
    bound.user = kUser;
    bound.password = kPassword;
    bound.caFile = portaltest::Certificates().caFile;
    bound.orderListPath = QStringLiteral("yxo/orders?processing=2&paid=0,1,3&processed=0,2");
    bound.handle = g.connection->Handle();
    bound.job = g.connection->Execute("SELECT JobID FROM Jobs")->GetScalar(true).ToInt();
    bound.subjectIds = Ids("SELECT SubjectKey,SubjectID FROM Subjects");
    bound.imageIds = Ids("SELECT ImageKey,ImageID FROM Images");
    bound.packageIds = Ids("SELECT PackageKey,PackageID FROM Packages");
    bound.productIds = Ids("SELECT ProductKey,ProductID FROM Products");
}

// The day's orders (or none) on every order-list request.
void ServeOrders(bool day) {
    g.portal->SetRoutes({day ? portaltest::Route(QStringLiteral("/yxo/orders?processing"),
                                                 {{"type", "text/xml"}, {"body_file", "orders.xml"}})
                             : portaltest::Route(QStringLiteral("/yxo/orders?processing"),
                                                 {{"type", "text/xml"}, {"body", kEmptyList}}),
                         portaltest::Route(QStringLiteral("/yxo/orders?set"),
                                           {{"method", "POST"}, {"type", "text/xml"}, {"body", "<ok/>"}}),
                         portaltest::Route(QStringLiteral("/yxo/"), {{"type", "text/xml"}, {"body", "<ok/>"}})});
}

// The workstation on the lab, as an operator set it up: the connection
// remembered, the portal and the templates' folder in the options; its
// first refresh finds no order. Then the print settings of the run.
void StartWorkstation(unsigned port) {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g.scratch.filePath(QStringLiteral("profile")));
    {
        QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                          QStringLiteral("Quenvar"));
        profile.setValue(QStringLiteral("Paths/Designs/Count"), 1);
        profile.setValue(QStringLiteral("Paths/Designs/Path1"), g.lab + QStringLiteral("/templates"));
    }
    RegisterWorkstationParts();
    const sql::ConnectionSettings connection{
            QStringLiteral("127.0.0.1:%1").arg(port), QString::fromLatin1(BenchServer::kUser),
            QString::fromLatin1(BenchServer::kPassword), QString::fromLatin1(kDatabase)};
    sql::SetConnectDialog([connection](QWidget*, sql::ConnectionSettings& settings, const QString&) {
        settings = connection;
        return true;
    });
    COptions& options = GetOptions();
    options.RememberPasswords = true;
    sql::StoreConnectionSettings(connection);
    options.Save();
    options.YxoPortalUrl = g.portal->BaseUrl();
    options.YxoPortalUsername = kUser;
    options.YxoPortalPassword = kPassword;
    options.YxoPortalCaFile = portaltest::Certificates().caFile;

    ServeOrders(false);
    g.workstation = std::make_unique<Workstation>(g.services);
    if (!g.workstation->Start({QStringLiteral("quenvar")}))
        throw std::runtime_error("the workstation did not start");
    ServeOrders(true);

    CPrint& print = CPrint::Instance();
    print.OutputType = kOutputBitmapFiles;
    print.IcmProfileBitmap = benchprint::kAdobeName;
    print.FilenamePathBitmap = Out(QStringLiteral("ours"));
    print.FilenameUse = kNameBySequence;
    print.ToFileCopies = false;
    print.BitmapDPI = kDpi;
    print.BitmapFormat = pmvImage::FormatJpeg;
    print.BitmapQuality = 2;
    print.What = kPrintAll;
    print.UnprintedOnly = true;
    print.Headers = kNoHeaders;
    ColorManagementSettings::SetEnabled(true);
}

// Ours: the refresh and the print run. Throws with what the program
// reported when the run printed nothing or reported a failure.
void OurDay() {
    CQuenvar& engine = g.workstation->Frame()->Engine();
    engine.Refresh();
    if (!PrintDocument(*g.workstation->Document(), false) || !g.reports.isEmpty())
        throw std::runtime_error(("the print run failed: " + g.reports.join(QStringLiteral("; "))).toStdString());
}

// A rectangle given in inches by its centre and size, in page pixels.
QRect Hole(double centreX, double centreY, double width, double height) {
    return QRectF((centreX - width / 2) * kDpi, (centreY - height / 2) * kDpi, width * kDpi, height * kDpi)
            .toAlignedRect();
}

// The holes of the lab's templates: the portrait's one; the wallet sheet's
// four, one picture in all; the class composite's block pictures, one for
// each subject of the class.
const std::vector<QRect>& PortraitHoles() {
    static const std::vector<QRect> holes{Hole(2.5, 3.3, 4.6, 6.2)};
    return holes;
}
const std::vector<QRect>& WalletHoles() {
    static const std::vector<QRect> holes = [] {
        std::vector<QRect> h;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                h.push_back(Hole(1.25 + 2.5 * column, 1.6 + 3.5 * row, 2.3, 3.0));
        return h;
    }();
    return holes;
}
// The picture of block `block` of `blocks`: the blocks (1 x 1.25 in, the
// picture 0.9 x 0.7 of it above the name) as large as they fit, in
// centred rows over the page's block area (9.2 x 6.4 in), as the composite
// arranges them.
QRect CompositeHole(int block, int blocks) {
    constexpr double kLeft = 0.4, kTop = 0.4, kWidth = 9.2, kHeight = 6.4, kBlockWidth = 1, kBlockHeight = 1.25;
    int columns = 1;
    double scale = 0;
    for (int c = 1; c <= blocks; ++c) {
        const int r = (blocks + c - 1) / c;
        const double fits = std::min(kWidth / (c * kBlockWidth), kHeight / (r * kBlockHeight));
        if (fits > scale) {
            scale = fits;
            columns = c;
        }
    }
    const double width = kBlockWidth * scale, height = kBlockHeight * scale;
    const int rows = (blocks + columns - 1) / columns;
    const int row = block / columns, inRow = std::min(columns, blocks - row * columns);
    const double left = kLeft + (kWidth - inRow * width) / 2 + (block % columns) * width;
    const double top = kTop + (kHeight - rows * height) / 2 + row * height;
    return Hole(left + width / 2, top + 0.4 * height, 0.9 * width, 0.7 * height);
}

// The bound's sheets: one for every sheet component of every printable
// order (not held for retouching, its item's subject known), with the
// pictures the component's template shows, by sheet size in inches. A
// page's copies are one file, as the bitmap back-end writes them.
QMap<QPair<double, double>, std::vector<benchpages::Sheet>> BoundPages(const ParsedOrders& p) {
    QHash<int, int> imageOfComponent;
    for (std::size_t i = p.imageComponent.size(); i-- > 0;)
        imageOfComponent.insert(p.imageComponent[i], p.imageIds[i]);
    const auto itemOf = [&p](std::size_t component) {
        return static_cast<std::size_t>(p.componentItem[component] - 1);
    };
    QSet<int> heldOrders;
    for (std::size_t c = 0; c < p.componentItem.size(); ++c)
        if (p.componentProductKeys[c] == kRetouching.toUtf8())
            heldOrders.insert(p.itemOrder[itemOf(c)]);
    QMap<QPair<double, double>, std::vector<benchpages::Sheet>> pages;
    for (std::size_t c = 0; c < p.componentItem.size(); ++c) {
        const QString product = QString::fromUtf8(p.componentProductKeys[c]);
        const int subject = p.itemSubject[itemOf(c)];
        if (!kSheets.contains(product) || heldOrders.contains(p.itemOrder[itemOf(c)]) || subject == 0)
            continue;
        benchpages::Sheet sheet;
        if (product == QLatin1String("CMP")) {
            const std::vector<int>& classImages = g.classImages.value(subject);
            for (std::size_t i = 0; i < classImages.size(); ++i)
                sheet.push_back({g.portraits.value(classImages[i]), {CompositeHole(int(i), int(classImages.size()))}});
        } else {
            const QByteArray& picture = g.portraits.value(imageOfComponent.value(int(c) + 1));
            sheet.push_back({picture, product == QLatin1String("W4") ? WalletHoles() : PortraitHoles()});
        }
        const QSizeF size = kSheets.value(product);
        pages[{size.width(), size.height()}].push_back(std::move(sheet));
    }
    return pages;
}

// The sum of the stages' bounds: the download, the order list, and each
// sheet's picture file.
void BoundDay(const QByteArray& orderList, const CmsTransform& transform, int& pages) {
    const ParsedOrders parsed = g.bound.Import();
    StreamedStatement statement(g.connection->Handle(), orderList);
    benchmark::DoNotOptimize(statement.Stream());
    benchpages::ScaledDecoders decoders(QImageReader(QStringLiteral("%1/portraits/S001.jpg").arg(g.lab)).size());
    TurboEncoder encoder(kJpegQuality);
    pages = 0;
    const auto sheets = BoundPages(parsed);
    for (auto size = sheets.begin(); size != sheets.end(); ++size) {
        QImage page(int(size.key().first * kDpi), int(size.key().second * kDpi), QImage::Format_RGB32);
        QTemporaryDir out(Out(QStringLiteral("bound")) + QStringLiteral("/XXXXXX"));
        out.setAutoRemove(false); // counted afterwards
        benchpages::BoundSheetFiles(decoders, encoder, page, transform, size.value(), out);
        pages += int(size.value().size());
    }
}

// The written pages by pixel size ("1500x2100"), each side's files counted.
QMap<QString, int> SheetSizes(const QString& folder) {
    QMap<QString, int> sizes;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QSize size = QImageReader(files.next()).size();
        ++sizes[QStringLiteral("%1x%2").arg(size.width()).arg(size.height())];
    }
    return sizes;
}

QString Describe(const QMap<QString, int>& sizes) {
    QStringList parts;
    for (auto size = sizes.begin(); size != sizes.end(); ++size)
        parts << QStringLiteral("%1 of %2").arg(size.value()).arg(size.key());
    return parts.join(QStringLiteral(", "));
}

void BM_LabDayVsStageBounds(benchmark::State& state) {
    auto transform = benchprint::MakeAdobeTransform();
    double oursPeak = 0, boundPeak = 0;
    int boundPages = 0;
    QMap<QString, int> ours, bound;
    try {
        SideBySide pair(state);
        for (auto _ : state) {
            Clean();
            EmptyOut(QStringLiteral("ours"));
            pair.Ours([&] { oursPeak = AddedPeakMegabytes(OurDay); });
            ours = SheetSizes(Out(QStringLiteral("ours")));
            // The statement the refresh ran: its filters and the online orders' condition.
            const QuenvarWhere where = g.workstation->Frame()->Engine().BuildWhere();
            if (!where.parameters.isEmpty())
                throw std::runtime_error("the refresh's statement has texts to bind");
            const QByteArray orderList = QuenvarDetailColumns(g.connection)
                                                 .OrderListStatement(ordertables::OrderListOnlineCondition(where.text));
            Clean();
            EmptyOut(QStringLiteral("bound"));
            pair.Bound([&] { boundPeak = AddedPeakMegabytes([&] { BoundDay(orderList, *transform, boundPages); }); });
            bound = SheetSizes(Out(QStringLiteral("bound")));
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (ours != bound || boundPages == 0) {
        state.SkipWithError(("the two sides wrote different pages: " + Describe(ours) + " / " + Describe(bound))
                                    .toStdString()
                                    .c_str());
        return;
    }
    const double oursMs = state.counters["ours_ms"], boundMs = state.counters["bound_ms"];
    state.counters["pages"] = boundPages;
    state.counters["ours_pages_per_min"] = oursMs > 0 ? boundPages * 60000.0 / oursMs : 0;
    state.counters["bound_pages_per_min"] = boundMs > 0 ? boundPages * 60000.0 / boundMs : 0;
    state.counters["ours_peak_mb"] = oursPeak;
    state.counters["bound_peak_mb"] = boundPeak;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_LabDayVsStageBounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                MakeLab(port);
                StartWorkstation(port);
                const auto previous = ErrorReporter::SetHandler([](const ErrorReport& report) {
                    g.reports << report.text;
                    ErrorReporter::FallbackHandler(report);
                });
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
                ErrorReporter::SetHandler(previous);
            },
            [] {
                if (g.workstation)
                    g.workstation->Shutdown();
                g.workstation.reset();
                sql::SetConnectDialog({});
                g.portal.reset();
                g.connection.reset();
            });
}
