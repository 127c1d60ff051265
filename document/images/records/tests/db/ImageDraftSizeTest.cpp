// The individual draft-size command on the real back-end: the chosen size is
// stored for type -1, the working bitmaps are dropped and the change is
// announced; choosing the size already set changes nothing.
#include "document/tests/db/JobFixture.h"

#include "base/CommandTable.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "document/schema/JobSchema.h"
#include "document/job/references/JobSelectDialog.h"

#include <QBuffer>
#include <QImage>

namespace {

// The command is run by its number, through the same table that document.Commands() answers from.
constexpr int kIndividualDraftSizeCommand = 32881;
constexpr int kChosenSize = 400;

class ImageDraftSizeDb : public JobFixture {
protected:
    ImageDraftSizeDb() : JobFixture(QStringLiteral("imagedraft")) {}
    // The draft size is a workstation option: leave it unset.
    ~ImageDraftSizeDb() override {
        // The runner is restored first and unconditionally. The database part needs a backend,
        // which may be null when the set-up did not get that far.
        SetDraftSizeDialog(m_previous);
        if (backend)
            backend->Images().Records().SetDraftSize(-1, 0);
    }

    // The initializer swaps the runner in and keeps the previous one in the same step. Returning
    // true stands for a confirmed dialog.
    DraftSizeDialogRunner m_previous = SetDraftSizeDialog([](QWidget*, const QList<int>&, int, int& chosen) {
        chosen = kChosenSize;
        return true;
    });
};

TEST_F(ImageDraftSizeDb, TheCommandStoresTheChosenSizeAndDropsTheWorkingBitmaps) {
    connection->Execute("DROP DATABASE " + connection->QuoteIdentifier(auxiliaryDatabase));
    ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, db.Name()));
    // Starting from 0 makes 400 a real change, so the first run takes the storing path.
    backend->Images().Records().SetDraftSize(-1, 0);
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    connection->Execute("INSERT INTO Images (JobID,Type,Number) VALUES (" + QByteArray::number(jobId) + ",-1,1)");
    const QString image = Scalar("SELECT LAST_INSERT_ID()").ToQString();
    auto insert = connection->Prepare("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (?,?)", 2);
    insert->BindValue(0, sql::Value::FromText(image));
    insert->BindValue(1, sql::Value::FromBlob(png));
    insert->Execute();
    // Loading the bitmap fills the working cache. Without this step the later check that the image
    // is gone from it would prove nothing.
    ASSERT_TRUE(backend->Images().Records().GetImageBitmap(image, 0));
    ASSERT_TRUE(backend->Images().Records().WorkingBitmaps().Contains(image));
    // Events raised by the set-up are discarded, so the count of 1 below belongs to the command
    // alone.
    events.Clear();

    ASSERT_TRUE(document.Commands().Execute(kIndividualDraftSizeCommand));
    EXPECT_EQ(backend->Images().Records().GetDraftSize(-1), kChosenSize);
    EXPECT_FALSE(backend->Images().Records().WorkingBitmaps().Contains(image));
    EXPECT_EQ(events.Count("ImageDraftSizeChanged"), 1);

    // The same size again: nothing changes.
    backend->Images().Records().GetImageBitmap(image, 0);
    // The bitmap was loaded again just before, so finding it afterwards shows that this run
    // dropped nothing. The events were not cleared in between: a count still at 1 means no second
    // announcement.
    ASSERT_TRUE(document.Commands().Execute(kIndividualDraftSizeCommand));
    EXPECT_TRUE(backend->Images().Records().WorkingBitmaps().Contains(image));
    EXPECT_EQ(events.Count("ImageDraftSizeChanged"), 1);
}

} // namespace
