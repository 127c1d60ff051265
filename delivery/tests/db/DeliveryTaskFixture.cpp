#include "delivery/tests/db/DeliveryTaskFixture.h"

#include "base/options/Options.h"
#include "base/QMfcThread.h"
#include "base/SearchLists.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"
#include "tests/support/portal/TestCertificates.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

const QByteArray kStorageAccess = "AKIADELIVERY";
const QByteArray kStorageSecret = "s3cr3t/Delivery+ü";
const QByteArray kStorageToken = "FQoGZXIvYXdz+delivery/=";

portaltest::PortalDouble* DeliveryTaskFixture::portal = nullptr;
storagetest::StorageDouble* DeliveryTaskFixture::storage = nullptr;

namespace {

// The index is a position in this list, 0 to 6. Saving and restoring both walk it, so a new field
// also needs a larger m_savedOptions and a higher bound in both loops.
QString* Option(COptions& options, int index) {
    QString* fields[] = {&options.YxoPortalUrl,    &options.YxoPortalUsername, &options.YxoPortalPassword,
                         &options.YxoPortalCaFile, &options.S3Endpoint,        &options.EmailFromName,
                         &options.EmailFromAddress};
    return fields[index];
}

} // namespace

void DeliveryTaskFixture::SetUpTestSuite() {
    portal = new portaltest::PortalDouble();
    storagetest::StorageSetup setup;
    setup.region = QStringLiteral("eu-west-1");
    setup.buckets = QStringList{"photos", "stalled"};
    setup.keys.insert(QString::fromUtf8(kStorageAccess), QString::fromUtf8(kStorageSecret));
    setup.stalled << QStringLiteral("stalled");
    storage = new storagetest::StorageDouble(setup);
}

void DeliveryTaskFixture::TearDownTestSuite() {
    delete portal;
    portal = nullptr;
    delete storage;
    storage = nullptr;
}

void DeliveryTaskFixture::SetUp() {
    DeliveryFixture::SetUp();
    ASSERT_TRUE(portal->IsRunning());
    ASSERT_TRUE(storage->IsRunning());
    // The portal outlives the single test, so requests recorded by an earlier one would otherwise
    // still be counted.
    portal->ClearRequests();
    COptions& options = GetOptions();
    for (int i = 0; i < 7; ++i)
        m_savedOptions[i] = *Option(options, i);
    options.YxoPortalUrl = portal->BaseUrl();
    options.YxoPortalUsername = QStringLiteral("lab");
    options.YxoPortalPassword = QStringLiteral("portal-pass");
    options.YxoPortalCaFile = portaltest::Certificates().caFile;
    options.S3Endpoint = storage->Endpoint();

    RegisterTemplateCatalogue();
    ASSERT_TRUE(m_templates.isValid());
    m_savedFolders = SearchLists::WorkstationFolders(SearchKind::Templates);
    SearchLists::SetWorkstationFolders(SearchKind::Templates, {m_templates.path()});
    auto design = NewDesignTemplate(DesignKindPackLayout);
    design->Description = QStringLiteral("Download 5 x 7");
    design->Key = QStringLiteral("D57");
    // At the component's 300 dpi this page comes to 5 x 300 by 7 x 300, the 1500 x 2100 pixels the
    // component test expects.
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = 5;
    size.height = 7;
    design->GetImage(true)->setSize(size);
    design->SaveFileTo(m_templates.filePath(QStringLiteral("D57.plt")));

    Exec("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type,Target) VALUES "
         "(30,'PR30','DL57','Portrait download',1,0)");
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,CustomerID) VALUES (80,'12+34',2,{J},900)");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,TicketID,PackageID,Copies) VALUES "
         "(800,80,'I800',500,NULL,10,1),(801,80,'I801',NULL,700,10,1)");
    // TemplateCode repeats the Key of the design saved above; the two must change together.
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,TemplateCode,Copies,DigitalDPI,Status) "
         "VALUES (5,800,30,'D57',1,300,1)");
    // The base fixture has already queued order 5, which would otherwise stand beside order 80.
    Exec("DELETE FROM DigitalDeliveryQueue");
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (80,1)");
}

void DeliveryTaskFixture::TearDown() {
    COptions& options = GetOptions();
    for (int i = 0; i < 7; ++i)
        *Option(options, i) = m_savedOptions[i];
    SearchLists::SetWorkstationFolders(SearchKind::Templates, m_savedFolders);
    DeliveryFixture::TearDown();
}

QByteArray DeliveryTaskFixture::Parameters(const QString& bucket, const QByteArray& secret) {
    // The values go into the attributes unescaped, so a bucket or secret must not contain a double
    // quote, an ampersand or a less-than sign.
    return "<parameters><s3 accesskey=\"" + kStorageAccess + "\" secretkey=\"" + secret + "\" securitytoken=\"" +
           kStorageToken + "\" bucket=\"" + bucket.toUtf8() + "\"/></parameters>";
}

QStringList DeliveryTaskFixture::BucketKeys(const QString& bucket) {
    // With -c, Python puts "-c" itself in argv[0], so the four arguments start at 1. The paginator
    // follows further result pages, so a long listing is not cut short.
    static const char* const kList =
            "import sys, botocore.session\n"
            "from botocore.config import Config\n"
            "endpoint, access, secret, bucket = sys.argv[1:5]\n"
            "client = botocore.session.get_session().create_client('s3', region_name='eu-west-1', "
            "endpoint_url=endpoint, aws_access_key_id=access, aws_secret_access_key=secret, "
            "config=Config(s3={'addressing_style': 'path'}))\n"
            "for page in client.get_paginator('list_objects_v2').paginate(Bucket=bucket):\n"
            "    for item in page.get('Contents', []):\n"
            "        print(item['Key'])\n";
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"), QString::fromLatin1(kList), storage->Endpoint(),
                   QString::fromUtf8(kStorageAccess), QString::fromUtf8(kStorageSecret), bucket});
    // The empty list returned here looks like an empty bucket; the added failure is what tells
    // them apart.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "listing the bucket failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QStringList keys = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    keys.sort();
    return keys;
}

TaskProgress DeliveryTaskFixture::Run(CDigitalDeliveryTask& task,
                                      const std::function<void(const TaskProgress&)>& poll) {
    QMfcThread thread;
    // The connection type is settled when started is emitted. By then the task lives in the worker
    // thread, so run executes there and not in the test's thread.
    QObject::connect(&thread, &QThread::started, &task, &CDigitalDeliveryTask::run);
    task.moveToThread(&thread);
    thread.start();
    TaskProgress last;
    QElapsedTimer timer;
    timer.start();
    // The wait is also the polling interval: it returns false after 20 ms while the thread runs,
    // and true once it has ended.
    while (!thread.wait(20)) {
        if (std::unique_ptr<TaskProgress> record = task.TakeProgress())
            last = *record;
        if (poll)
            poll(last);
        // After a minute the test is marked failed, but the thread must still end before it goes
        // out of scope, hence the cancel and the unbounded wait.
        if (timer.elapsed() > 60000) {
            ADD_FAILURE() << "the task did not end";
            task.Cancel();
            thread.wait();
        }
    }
    // The task can publish its final record and end within the last wait, which skips the loop
    // body; without this read the closing status would be lost.
    if (std::unique_ptr<TaskProgress> record = task.TakeProgress())
        last = *record;
    return last;
}
