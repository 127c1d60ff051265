// The package preview of a selected item while the database server is
// away and after it came back, on a server of the test's own: the queue,
// the preview and the engine as the Orders screen holds them.
#include "orders/ui/screen/QuenvarPreviewView.h"

#include "base/sql/MySql.h"
#include "controls/grid/GridCtrl.h"
#include "controls/owner/DialogFont.h"
#include "document/schema/JobSchema.h"
#include "orders/engine/Quenvar.h"
#include "orders/ui/screen/QuenvarQueueView.h"
#include "templates/Designs.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <memory>

namespace {

class PreviewOutageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sql::InitLibrary());
        RegisterTemplateCatalogue();
        ASSERT_TRUE(server.Start());
        {
            sql::MySql maker;
            ASSERT_TRUE(maker.Connect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                                      QString()));
            maker.Execute("CREATE DATABASE outage");
        }
        connection = std::make_shared<sql::MySql>();
        ASSERT_TRUE(connection->Connect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                                        QStringLiteral("outage")));
        ASSERT_TRUE(sql::CreateJobSchema(*connection));
        ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, QStringLiteral("outage")));
        // One paid online order of three items, each a composite page of
        // the job.
        for (const char* statement :
             {"INSERT INTO Jobs (JobID,JobKey,Name) VALUES (1,'OUTAGE01','Outage job')",
              "INSERT INTO CompositePages (CompositePageID,CompositePageKey,JobID) VALUES (82,'CP1',1)",
              "INSERT INTO Products (ProductID,ProductKey,Code,Description,Type) VALUES "
              "(22,'PR22','CMP','Composite',2)",
              "INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid) VALUES (7,'O7',2,1,1)",
              "INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,JobID,PackageQualifier,Copies) VALUES "
              "(70,7,'I70',1,'<composite>CP1</composite>',1),(71,7,'I71',1,'<composite>CP1</composite>',1),"
              "(72,7,'I72',1,'<composite>CP1</composite>',1)",
              "INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES "
              "(700,70,22,1,1),(710,71,22,1,1),(720,72,22,1,1)"})
            connection->Execute(statement);
        engine = std::make_unique<CQuenvar>(connection);
        queue = std::make_unique<CQuenvarQueueView>(*engine);
        queue->resize(900, 400);
        preview = std::make_unique<CQuenvarPreviewView>(*engine, false);
        preview->resize(1000, 400);
        engine->Start();
    }
    void TearDown() override {
        preview.reset();
        queue.reset();
        engine.reset();
    }

    // Selects the item's row alone, as a click does, and lets the preview
    // build its page; the text its page shows instead of itself, empty for
    // none.
    std::string Select(const char* item) {
        const int row = queue->FindRow(QueueRowKey::Make(kQueueItemRow, QString::fromLatin1(item), QString()));
        EXPECT_GT(row, 0) << item;
        queue->Grid().SelectRow(row, true);
        EXPECT_EQ(engine->SelectedItemKeys(), QStringList{QString::fromLatin1(item)});
        preview->OnIdlePass();
        return ShownError();
    }
    std::string ShownError() const {
        EXPECT_EQ(preview->Pages().size(), 1);
        return preview->Pages().isEmpty() ? std::string()
                                          : preview->PageError(preview->Pages().first().componentKey).toStdString();
    }

    testdb::PrivateServer server;
    std::shared_ptr<sql::MySql> connection;
    std::unique_ptr<CQuenvar> engine;
    std::unique_ptr<CQuenvarQueueView> queue;
    std::unique_ptr<CQuenvarPreviewView> preview;
};

// While the server is away, the page says so in the operator's words, in a
// box that holds the whole text in the preview's message font.
TEST_F(PreviewOutageTest, APageThatFailsWhileTheServerIsAwaySaysSoReadably) {
    server.Stop();
    const QString error = QString::fromStdString(Select("70"));
    EXPECT_TRUE(error.startsWith("The database server cannot be reached")) << error.toStdString();
    QImage image(preview->size(), QImage::Format_RGB32);
    preview->PaintTo(image);
    const QRect box = preview->Pages().first().rect;
    QFont font(GetDialogFontName());
    font.setPixelSize(CGridCtrl::DialogBaseUnits().height());
    const QRect inside = box.adjusted(2, 2, -2, -2);
    const QRect text = QFontMetrics(font).boundingRect(inside, Qt::AlignCenter | Qt::TextWordWrap, error);
    EXPECT_TRUE(inside.contains(text)) << "box " << box.width() << "x" << box.height() << ", text " << text.width()
                                       << "x" << text.height();
    EXPECT_TRUE(image.rect().contains(box));
}

// A page that failed while the server was away is built again once it is
// back, by selecting its item again and by a refresh (which selects anew).
TEST_F(PreviewOutageTest, APageThatFailedDuringAnOutageIsBuiltAgainOnceTheServerIsBack) {
    server.Stop();
    EXPECT_NE(Select("70"), "");
    ASSERT_TRUE(server.Restart());
    EXPECT_EQ(Select("71"), "");
    EXPECT_EQ(Select("70"), "");

    server.Stop();
    EXPECT_NE(Select("72"), "");
    ASSERT_TRUE(server.Restart());
    engine->Refresh();
    preview->OnIdlePass();
    EXPECT_EQ(ShownError(), "");
    EXPECT_EQ(engine->SelectedItemKeys(), QStringList{QStringLiteral("72")});
}

} // namespace
