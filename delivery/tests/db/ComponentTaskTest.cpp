// A component delivered end to end on the private server: rendered from its
// pack template, its storage parameters from the portal double, uploaded to
// the storage double that checks every signature, and recorded; failures,
// lost claims and cancels leave the rows they must.
#include "delivery/QuenvarDigitalDelivery.h"
#include "delivery/DeliveryTasks.h"
#include "delivery/DigitalDeliveryComponentTask.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/storage/tests/StoragePeer.h"
#include "delivery/tests/db/DeliveryTaskFixture.h"
#include "document/orders/OrderTables.h"
#include "tests/support/WaitFor.h"
#include "base/options/Options.h"
#include "base/sql/Value.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using portaltest::Route;

// What the program prints, trimmed; empty when it cannot be run.
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// What the program prints about the picture, trimmed.
QString Describe(const QString& program, QStringList arguments, const QByteArray& picture) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
        return QString();
    file.close();
    arguments << path;
    return Output(program, arguments);
}

// The body a plain GET of the address brings; empty on any failure.
QByteArray Fetch(const QUrl& url) {
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->isFinished() && reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

class ComponentTaskTest : public DeliveryTaskFixture {
protected:
    void Answer(const QByteArray& type, const QByteArray& body, int stallSeconds = 0) {
        QJsonObject answer{{"type", QString::fromUtf8(type)}, {"body", QString::fromUtf8(body)}};
        if (stallSeconds > 0)
            answer.insert("stall", stallSeconds);
        SetRoutes(QJsonArray{Route(QStringLiteral("/yxo/DigitalDeliveryParameters"), answer)});
    }
    TaskProgress RunComponent(const std::function<void(const TaskProgress&)>& poll = {}, quint32 component = 5) {
        CDigitalDeliveryComponentTask task(QStringLiteral("this-process"), 80, component);
        return Run(task, poll);
    }
    QString Column(const char* column, quint32 component = 5) {
        return Scalar(QByteArray("SELECT ") + column +
                      " FROM DigitalDeliveryComponents WHERE OrderComponentID=" + QByteArray::number(component))
                .ToString();
    }
    // The delivered object of the component, as the bucket holds it.
    storagetest::StoredObject Delivered(quint32 component = 5) {
        const QUrl url(Column("Url", component));
        return storage->Read(QString::fromUtf8(kStorageAccess), QString::fromUtf8(kStorageSecret),
                             QStringLiteral("photos"), url.path().mid(QStringLiteral("/photos/").size()));
    }
};

TEST_F(ComponentTaskTest, AComponentIsRenderedUploadedAndRecorded) {
    Answer("text/xml", Parameters(QStringLiteral("photos")));
    const TaskProgress last = RunComponent();
    ASSERT_EQ(last.status, TaskFinished) << last.text.toStdString();

    EXPECT_EQ(Column("Status"), "2");
    EXPECT_EQ(Column("ErrorLog"), "");
    const QUrl url(Column("Url"));
    const QString prefix = storage->Endpoint() + QStringLiteral("/photos/12~34-5-");
    ASSERT_TRUE(url.toString().startsWith(prefix)) << url.toString().toStdString();
    EXPECT_EQ(url.toString().size(), prefix.size() + 22 + 4);
    EXPECT_TRUE(url.toString().endsWith(".jpg"));

    const storagetest::StoredObject object =
            storage->Read(QString::fromUtf8(kStorageAccess), QString::fromUtf8(kStorageSecret),
                          QStringLiteral("photos"), url.path().mid(QStringLiteral("/photos/").size()));
    ASSERT_TRUE(object.found);
    // The customer's link serves the object.
    EXPECT_EQ(Fetch(url), object.body);
    EXPECT_EQ(Column("ContentSize"), QString::number(object.body.size()));
    EXPECT_EQ(object.contentType, "image/jpeg");
    EXPECT_EQ(object.contentDisposition, "attachment; filename*=UTF-8''12~34-5.jpg");
    QBuffer buffer(const_cast<QByteArray*>(&object.body));
    QImageReader reader(&buffer, "jpeg");
    const QImage picture = reader.read();
    EXPECT_EQ(picture.size(), QSize(1500, 2100));
    EXPECT_EQ(qRound(picture.dotsPerMeterX() * 0.0254), 300);

    // As other programs read the file.
    EXPECT_EQ(Describe("identify", {"-format", "%w %h %x %y"}, object.body), "1500 2100 300 300");
    EXPECT_EQ(Describe("exiftool", {"-s3", "-ImageWidth", "-ImageHeight", "-XResolution", "-YResolution"}, object.body),
              "1500\n2100\n300\n300");
}

// An image product shows the item's picture alone: its size text gives the
// box the page is fitted into, and without one the picture's own pixels are
// delivered. Neither carries a resolution.
TEST_F(ComponentTaskTest, AnImageProductIsDeliveredAtItsBoxOrAtThePicturesOwnSize) {
    QTemporaryDir pictures;
    const struct {
        quint32 component;
        QSize picture;
        const char* specialize;
        QSize delivered;
    } cases[] = {
            {6, {1250, 1000}, "<size>800:600</size>", {750, 600}}, // a 10 x 8 in page
            {7, {1200, 1800}, "", {1200, 1800}},
            {8, {1200, 1600}, "", {1200, 1600}},
    };
    const struct Restore {
        double side;
        ~Restore() { GetOptions().ViewSizeHeight = side; }
    } restore{GetOptions().ViewSizeHeight};
    GetOptions().ViewSizeHeight = 20; // image pages fit into a 10 in square
    for (const auto& c : cases) {
        const QByteArray id = QByteArray::number(c.component);
        const QString name = QStringLiteral("p%1.jpg").arg(c.component);
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(qRgb(40, 90, 200));
        ASSERT_TRUE(picture.save(pictures.filePath(name), nullptr, 95));
        Exec("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES (76" + id + ",{J},'P" + id +
             "',-1,7" + id + ",'" + pictures.path().toUtf8() + "','" + name.toUtf8() + "')");
        Exec("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type,Target,Specialize) VALUES (4" + id +
             ",'PR4" + id + "','DI" + id + "','Digital image',4,0,'" + c.specialize + "')");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES (" + id +
             ",800,4" + id + ",1,1)");
        Exec("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID) VALUES (" + id + ",1,76" + id + ")");
    }
    Answer("text/xml", Parameters(QStringLiteral("photos")));
    for (const auto& c : cases) {
        const TaskProgress last = RunComponent({}, c.component);
        ASSERT_EQ(last.status, TaskFinished) << c.component << ": " << last.text.toStdString();
        EXPECT_EQ(Column("Status", c.component), "2");
        const storagetest::StoredObject object = Delivered(c.component);
        ASSERT_TRUE(object.found) << c.component;
        EXPECT_EQ(Column("ContentSize", c.component), QString::number(object.body.size()));
        EXPECT_EQ(Describe("identify", {"-format", "%w %h %U"}, object.body).toStdString(),
                  QStringLiteral("%1 %2 Undefined").arg(c.delivered.width()).arg(c.delivered.height()).toStdString())
                << c.component;
        EXPECT_EQ(Describe("exiftool", {"-s3", "-ResolutionUnit"}, object.body).toStdString(), "None") << c.component;
    }
}

TEST_F(ComponentTaskTest, FailuresAreRecordedWithTheirTextAndNeverASecret) {
    const struct {
        QByteArray type, body;
        const char* text;
    } cases[] = {
            {"text/xml; charset=utf-8", Parameters(QStringLiteral("photos")),
             "Unable to get S3 parameters. HTTP 200 - OK"},
            {"text/xml", Parameters(QStringLiteral("photos"), "wrong/secret"), "S3 upload failed. [403]"},
            {"text/xml", Parameters(QStringLiteral("a..b")), "S3 bucket name a..b is not valid."},
    };
    for (const auto& c : cases) {
        Exec("DELETE FROM DigitalDeliveryComponents");
        Answer(c.type, c.body);
        const TaskProgress last = RunComponent();
        EXPECT_EQ(last.status, TaskError);
        EXPECT_TRUE(last.text.startsWith(c.text)) << last.text.toStdString();
        EXPECT_EQ(Column("Status"), "1");
        EXPECT_EQ(Column("ErrorLog"), last.text);
        EXPECT_EQ(Column("Url"), "");
        for (const QByteArray& secret : {kStorageSecret, QByteArray("wrong/secret"), kStorageToken,
                                         QByteArray("AWS4-HMAC-SHA256"), QByteArray("portal-pass")})
            EXPECT_FALSE(last.text.contains(QString::fromUtf8(secret))) << secret.constData();
    }
}

// A storage peer that holds, floods or moves the upload fails the component
// within the upload's deadline, and no link is recorded.
TEST_F(ComponentTaskTest, AStoragePeerThatHoldsFloodsOrMovesTheUploadFailsTheComponent) {
    portaltest::PortalDouble peer(portaltest::PortalDouble::Scheme::Http);
    ASSERT_TRUE(peer.IsRunning());
    const struct Restore {
        int deadline;
        ~Restore() { GetOptions().S3UploadDeadlineMs = deadline; }
    } restore{GetOptions().S3UploadDeadlineMs};
    // Long enough for a loaded machine's flood and redirect to be told apart
    // from a held upload; the trickle ends at it.
    GetOptions().S3UploadDeadlineMs = 5000;
    GetOptions().S3Endpoint = peer.BaseUrl();
    const struct {
        const char* what;
        QJsonObject put;
        const char* text;
    } cases[] = {
            {"trickled",
             {{"stream", 60000}, {"pace", 0.1}},
             "S3 upload failed. [200] The server did not answer in time."},
            {"flooded",
             {{"stream", 300 * 1024 * 1024}},
             "S3 upload failed. [200] The answer is longer than 65536 bytes."},
            {"redirected", {{"status", 307}, {"location", "/photos/elsewhere.jpg"}}, "S3 upload failed. [307] "},
    };
    Answer("text/xml", Parameters(QStringLiteral("photos")));
    for (const auto& c : cases) {
        peer.SetRoutes(storagepeer::Routes(c.put));
        QElapsedTimer clock;
        clock.start();
        const TaskProgress last = RunComponent();
        EXPECT_LT(clock.elapsed(), 20000) << c.what;
        EXPECT_EQ(last.status, TaskError) << c.what;
        EXPECT_TRUE(last.text.startsWith(c.text)) << c.what << ": " << last.text.toStdString();
        EXPECT_EQ(Column("Status"), "1") << c.what;
        EXPECT_EQ(Column("ErrorLog"), last.text) << c.what;
        EXPECT_EQ(Column("Url"), "") << c.what;
    }
}

TEST_F(ComponentTaskTest, AFailureKeepsADeliveryRecordedMeanwhile) {
    Answer("text/plain", "down", 1);
    bool recorded = false;
    const TaskProgress last = RunComponent([&](const TaskProgress& progress) {
        if (!recorded && progress.status == TaskUploading) {
            Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Url,ContentSize,Status) VALUES "
                 "(5,'https://bucket/kept.jpg',77,2)");
            recorded = true;
        }
    });
    ASSERT_TRUE(recorded);
    EXPECT_EQ(last.status, TaskError);
    EXPECT_EQ(Column("Status"), "2");
    EXPECT_EQ(Column("Url"), "https://bucket/kept.jpg");
}

// A component another workstation delivered between the pick and the
// claim is not delivered again.
TEST_F(ComponentTaskTest, AComponentDeliveredBeforeTheClaimIsFinishedWithoutAnUpload) {
    Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Url,ContentSize,Status) VALUES "
         "(5,'https://bucket/kept.jpg',77,2)");
    Answer("text/xml", Parameters(QStringLiteral("photos")));
    EXPECT_EQ(RunComponent().status, TaskFinished);
    EXPECT_TRUE(portal->Requests().isEmpty());
    EXPECT_EQ(Column("Url"), "https://bucket/kept.jpg");
}

// Another workstation that holds the order (or took it over once this
// one's claim expired): the task gives way, uploads nothing and records
// nothing.
TEST_F(ComponentTaskTest, AnOrderHeldElsewhereIsLeftAloneBeforeRenderingAndBeforeTheUpload) {
    const char* const takeOver =
            "UPDATE DigitalDeliveryQueue SET ProcessID='other-process',ClaimedAt=UTC_TIMESTAMP(6) WHERE OrderID=80";
    Answer("text/xml", Parameters(QStringLiteral("photos")), 1);
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "held before the start" : "taken over while rendering");
        Exec("UPDATE DigitalDeliveryQueue SET ProcessID=NULL,ClaimedAt=NULL");
        if (before)
            Exec(takeOver);
        portal->ClearRequests();
        CDigitalDeliveryComponentTask task(QStringLiteral("this-process"), 80, 5);
        bool taken = false;
        const TaskProgress last = Run(task, [&](const TaskProgress& progress) {
            if (!taken && progress.status == TaskUploading) {
                Exec(takeOver);
                taken = true;
            }
        });
        EXPECT_TRUE(task.GaveWay());
        EXPECT_NE(last.status, TaskError) << last.text.toStdString();
        EXPECT_NE(last.status, TaskFinished);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryComponents"), 0);
        EXPECT_EQ(portal->Requests().isEmpty(), before);
        EXPECT_EQ(BucketKeys(QStringLiteral("photos")), QStringList());
        EXPECT_EQ(Text("SELECT ProcessID FROM DigitalDeliveryQueue WHERE OrderID=80"), "other-process");
    }
}

// A run killed after its upload and before its row left the object in the
// bucket: the retry uploads to the same key, so one object remains, and the
// row names it.
TEST_F(ComponentTaskTest, ARetryAfterAnUnrecordedUploadReplacesTheObject) {
    Answer("text/xml", Parameters(QStringLiteral("photos")));
    ASSERT_EQ(RunComponent().status, TaskFinished);
    const QString first = Column("Url");
    // As the killed run left it: the object uploaded under the suffix it
    // stored, and no row.
    const QString suffix = QUrl(first).fileName().mid(QStringLiteral("12~34-5-").size()).chopped(4);
    Exec("DELETE FROM DigitalDeliveryComponents");
    Exec(("INSERT INTO DigitalDeliveryObjects (OrderComponentID,ObjectSuffix) VALUES (5,'" + suffix.toLatin1() + "')")
                 .constData());
    ASSERT_EQ(RunComponent().status, TaskFinished);
    EXPECT_EQ(Column("Url").toStdString(), first.toStdString());
    const QStringList keys = BucketKeys(QStringLiteral("photos"));
    ASSERT_EQ(keys.size(), 1) << keys.join(' ').toStdString();
    EXPECT_TRUE(first.endsWith(keys[0])) << first.toStdString();
}

// The operator's resend once the customer has the link: the component is
// delivered again under a fresh key, and the first link still serves the
// file it was sent for.
TEST_F(ComponentTaskTest, AResentComponentGoesUnderAFreshKeyAndTheFirstLinkKeepsItsFile) {
    Answer("text/xml", Parameters(QStringLiteral("photos")));
    ASSERT_EQ(RunComponent().status, TaskFinished);
    const QUrl first(Column("Url"));
    const QByteArray firstBytes = Delivered().body;
    ASSERT_FALSE(firstBytes.isEmpty());

    ordertables::ForgetOrderDelivery(*connection, sql::Value(80));
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (80,1)");
    ASSERT_EQ(RunComponent().status, TaskFinished);
    const QUrl second(Column("Url"));
    EXPECT_NE(second, first);
    EXPECT_EQ(BucketKeys(QStringLiteral("photos")).size(), 2);
    EXPECT_EQ(Fetch(first), firstBytes);
    EXPECT_EQ(Fetch(second), Delivered().body);
}

TEST_F(ComponentTaskTest, ACancelDuringTheUploadLeavesNoRowAndTheRerunDelivers) {
    Answer("text/xml", Parameters(QStringLiteral("stalled")));
    CDigitalDeliveryComponentTask task(QStringLiteral("this-process"), 80, 5);
    QElapsedTimer uploading;
    const TaskProgress last = Run(task, [&](const TaskProgress& progress) {
        if (progress.status == TaskUploading && !uploading.isValid())
            uploading.start();
        if (uploading.isValid() && uploading.elapsed() > 1000)
            task.Cancel();
    });
    EXPECT_NE(last.status, TaskError) << last.text.toStdString();
    EXPECT_NE(last.status, TaskFinished);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryComponents"), 0);

    Answer("text/xml", Parameters(QStringLiteral("photos")));
    EXPECT_EQ(RunComponent().status, TaskFinished);
    EXPECT_EQ(Column("Status"), "2");
}

// The stalled upload would hold on until its deadline; closing ends it within
// a step of the task. The bound leaves a loaded machine its slowness and
// still tells the two apart.
TEST_F(ComponentTaskTest, ClosingTheControllerDuringAStalledUploadDoesNotWaitItOut) {
    Answer("text/xml", Parameters(QStringLiteral("stalled")));
    TheDeliveryTaskFactory() = MakeDeliveryTask;
    auto controller = MakeController(false);
    controller->enable(true);
    const auto status = [&controller] {
        const DigitalDeliveryQueueModel& model = *controller->Model();
        int row = -1;
        if (!model.FindOrderRow(80, &row))
            return QString();
        return model.data(model.index(0, ColumnStatus, model.index(row, 0))).toString();
    };
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer uploading;
    while (timer.elapsed() < testsupport::kWaitMs && !(uploading.isValid() && uploading.elapsed() > 500)) {
        controller->OnIdle();
        QCoreApplication::processEvents();
        if (!uploading.isValid() && status() == "Uploading")
            uploading.start();
        QThread::msleep(10);
    }
    ASSERT_TRUE(uploading.isValid());
    ASSERT_TRUE(controller->HasTask());
    timer.restart();
    controller.reset();
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryComponents"), 0);
}

} // namespace
