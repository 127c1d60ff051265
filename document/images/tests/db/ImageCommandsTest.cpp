// The document's image commands as a new user meets them: a new job, images
// added, the image previews command, and Edit image (Ctrl+E) over the
// selection: an editor script negates one picture in the background and
// exits, the Continue window waits over the disabled main window, and only
// that picture comes back.
#include "document/tests/db/JobFixture.h"

#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/images/EditExternal.h"
#include "document/images/ImageEvents.h"
#include "document/images/ImageSelection.h"
#include "document/job/shell/FrameTitle.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/schema/JobSchema.h"
#include "document/ui/EditWaitDialog.h"
#include "imaging/bitmap/Dib.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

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

    // A picture kept in its own file, or (keepFile false) stored in the job.
    QString AddPicture(const QString& file, const QColor& colour, bool keepFile = true) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(file));
        NewImageSource source;
        source.Bitmap = pmvImage::Dib::make();
        EXPECT_TRUE(source.Bitmap->loadFile(file).isOk());
        if (keepFile)
            source.PathFileName = file;
        return backend->Images().Edits().AddImage(-1, kAddImageAtEnd, source, keepFile ? AddImageKeepsFile : 0,
                                                  ImageAdjustments());
    }

    QTemporaryDir settings;
    QTemporaryDir photos;
};

TEST_F(ImageCommandsDb, ANewUserAddsImagesOpensThePreviewsAndEditsAnImage) {
    ScopedReportCapture reports;
    ASSERT_TRUE(backend->Jobs().CreateJob(QStringLiteral("SQL:Trial"), 0, JobProperties(), false));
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

    // Edit image over the selection: disabled until the views give one.
    EXPECT_FALSE(document.Commands().Query(ID_EDIT_IMAGE).enabled);
    const QString stored = AddPicture(photos.filePath(QStringLiteral("three.png")), Qt::green, false);
    const ImageSelectionHook noViews = ImageSelectionHooks().Set([&] { return QStringList{first, stored}; });
    EXPECT_TRUE(document.Commands().Query(ID_EDIT_IMAGE).enabled);

    // The editor negates the exported picture in the background and exits.
    const QString editor = photos.filePath(QStringLiteral("editor.sh"));
    const QString done = photos.filePath(QStringLiteral("done"));
    const QString arguments = photos.filePath(QStringLiteral("arguments"));
    {
        QFile script(editor);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nfor f in \"$@\"; do\n"
                                    "  case \"$f\" in *.tif) (sleep 0.3; convert \"$f\" -negate \"$f\"; touch '%2') "
                                    ">/dev/null 2>&1 & ;; esac\ndone\nexit 0\n")
                             .arg(arguments, done)
                             .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    GetOptions().EditImageEXE = editor;

    QMainWindow mainWindow;
    SetMainFrame(&mainWindow);
    mainWindow.show();
    const EditWaitRunner noWait = EditWaitRunners().Set(RunEditWaitDialog);
    bool dialogUp = false;
    bool mainDisabled = false;
    QElapsedTimer waited;
    waited.start();
    QTimer operatorClicks;
    QObject::connect(&operatorClicks, &QTimer::timeout, [&] {
        if (!QFile::exists(done) && waited.elapsed() < testsupport::kWaitMs)
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != QLatin1String(kEditWaitDialogName) || !window->isVisible())
                continue;
            dialogUp = true;
            mainDisabled = !mainWindow.isEnabled();
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Continue"))
                    button->click();
        }
    });
    operatorClicks.start(50);
    events.Clear();
    EXPECT_TRUE(document.Commands().Execute(ID_EDIT_IMAGE));
    operatorClicks.stop();
    EXPECT_TRUE(dialogUp);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(reports.Count(), 0);

    // Only the negated picture came back, with one retouch record.
    EXPECT_EQ(events.Count(QStringLiteral("ImageRetouchedEvent")), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageRetouches WHERE ImageID=" + stored.toLatin1()), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageRetouches WHERE ImageID=" + first.toLatin1()), 0);
    const QImage thumbnail = backend->Images().Edits().GetThumbnailImage(stored, true);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_GT(QColor(thumbnail.pixel(1, 1)).red(), 240); // green negated: magenta
    EXPECT_LT(QColor(thumbnail.pixel(1, 1)).green(), 32);
    // The editor had the image's own file and the exported copy, which is gone.
    QFile given(arguments);
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    const QStringList files = QString::fromUtf8(given.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files.contains(photos.filePath(QStringLiteral("one.png"))));
    for (const QString& file : files)
        if (file.endsWith(QLatin1String(".tif"))) {
            EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
        }
    EXPECT_TRUE(QFile::exists(photos.filePath(QStringLiteral("one.png"))));

    // A missing editor is named with the system's reason.
    GetOptions().EditImageEXE = photos.filePath(QStringLiteral("no-editor"));
    EXPECT_TRUE(document.Commands().Execute(ID_EDIT_IMAGE));
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports().at(0).text,
              QStringLiteral("Application: %1\nError: No such file or directory").arg(GetOptions().EditImageEXE));
    EXPECT_TRUE(mainWindow.isEnabled());
    // No editor set: the operator is told where to set one, once.
    GetOptions().EditImageEXE.clear();
    EXPECT_TRUE(document.Commands().Execute(ID_EDIT_IMAGE));
    ASSERT_EQ(reports.Count(), 2);
    EXPECT_TRUE(reports.Reports().at(1).text.startsWith("No image editing application is set."));

    EditWaitRunners().Set(noWait);
    ImageSelectionHooks().Set(noViews);
    SetMainFrame(nullptr);
}

} // namespace
