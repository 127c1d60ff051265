// The document's image commands as a new user meets them: a new job, images
// added, the image previews command, and an image edited in an external
// editor (a script that rewrites the file it is given).
#include "document/tests/db/JobFixture.h"

#include "base/ErrorReport.h"
#include "base/Options.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/job/JobSelectDialog.h"
#include "document/schema/JobSchema.h"
#include "imaging/Dib.h"

#include <QFile>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class ImageCommandsDb : public JobFixture {
protected:
    ImageCommandsDb() : JobFixture(QStringLiteral("imagecmds")) {}

    // The options of this test live in a folder of their own.
    void SetUp() override {
        JobFixture::SetUp();
        connection->Execute("DROP DATABASE " + connection->QuoteIdentifier(auxiliaryDatabase));
        ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, db.Name()));
        ASSERT_TRUE(settings.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    }
    void TearDown() override {
        GetOptions().EditImageEXE.clear();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        JobFixture::TearDown();
    }

    QString AddPicture(const QString& file, const QColor& colour) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(file));
        NewImageSource source;
        source.Bitmap = pmvImage::Dib::make();
        EXPECT_TRUE(source.Bitmap->loadFile(file).isOk());
        source.PathFileName = file;
        return backend->AddImage(-1, kAddImageAtEnd, source, AddImageKeepsFile, ImageAdjustments());
    }

    QTemporaryDir settings;
    QTemporaryDir photos;
};

TEST_F(ImageCommandsDb, ANewUserAddsImagesOpensThePreviewsAndEditsAnImage) {
    ScopedReportCapture reports;
    ASSERT_TRUE(backend->CreateJob(QStringLiteral("SQL:Trial"), 0, JobProperties(), false));
    EXPECT_EQ(reports.Count(), 0); // no colour-space warning
    const QString first = AddPicture(photos.filePath(QStringLiteral("one.png")), Qt::red);
    const QString second = AddPicture(photos.filePath(QStringLiteral("two.png")), Qt::green);
    EXPECT_EQ(document.GetImageCount(-1), 2);

    int previewsShown = 0;
    const DraftSizeDialogRunner previous =
            SetDraftSizeDialog([&](QWidget*, const QList<int>&, int current, int& chosen) {
                ++previewsShown;
                chosen = current;
                return true;
            });
    EXPECT_TRUE(document.Commands().Execute(32835));
    SetDraftSizeDialog(previous);
    EXPECT_EQ(previewsShown, 1);
    EXPECT_EQ(reports.Count(), 0);

    // The editor paints the file it is given blue.
    const QString blue = photos.filePath(QStringLiteral("blue.png"));
    QImage painted(80, 60, QImage::Format_RGB32);
    painted.fill(Qt::blue);
    ASSERT_TRUE(painted.save(blue));
    const QString editor = photos.filePath(QStringLiteral("editor.sh"));
    {
        QFile script(editor);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nsleep 0.05\ncp '%1' \"$1\"\n").arg(blue).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    GetOptions().EditImageEXE = editor;
    events.Clear();
    document.EditImagesExternally({second});
    EXPECT_EQ(reports.Count(), 0);
    EXPECT_EQ(events.Count(QStringLiteral("ImageRetouchedEvent")), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageRetouches WHERE ImageID=" + second.toLatin1()), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageRetouches WHERE ImageID=" + first.toLatin1()), 0);
    const QImage thumbnail = backend->GetThumbnailImage(second, true);
    ASSERT_FALSE(thumbnail.isNull());
    // Blue now, within what JPEG keeps of it.
    EXPECT_GT(QColor(thumbnail.pixel(1, 1)).blue(), 240);
    EXPECT_LT(QColor(thumbnail.pixel(1, 1)).green(), 16);
}

} // namespace
