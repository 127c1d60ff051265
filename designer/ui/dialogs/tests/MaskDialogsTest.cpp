// The bitmap mask and image mask dialogs offscreen, on bitmaps made directly.
#include "base/errors/ErrorReport.h"
#include "base/options/ProfilePaths.h"
#include "designer/ui/dialogs/BitmapMaskDlg.h"
#include "designer/ui/dialogs/ImageMaskDlg.h"
#include "imaging/bitmap/Dib.h"
#include "templates/ui/DialogHooks.h"

#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A 40 by 20 bitmap, red in columns 0 to 19 and blue in the rest.
std::shared_ptr<pmvImage::Dib> RedAndBlue() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the bitmap takes it.
    QPainter(&image).fillRect(0, 0, 20, 20, Qt::red);
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(image);
    return dib;
}

// A missing button is reported with EXPECT because ASSERT cannot be used in a function that
// returns a value. The null then goes back to the callers, which use it unchecked.
QPushButton* Button(QWidget& dialog, int id) {
    auto* button = dialog.findChild<QPushButton*>(QString::number(id));
    EXPECT_TRUE(button) << id;
    return button;
}

// Answers the file dialogs with one path while it lives.
class ScopedMaskFileAnswer {
public:
    // Installs the new chooser and keeps the one it replaces. The chooser captures this, so the
    // object must not move while it is installed.
    explicit ScopedMaskFileAnswer(QString path)
        : m_previous(SetFileChooser([this, path](const FileChoice& choice) {
              m_asked.append(choice);
              return path;
          })) {}
    // Puts the earlier chooser back, so nested answers must end in the reverse order of their
    // making.
    ~ScopedMaskFileAnswer() { SetFileChooser(m_previous); }
    QList<FileChoice> m_asked;

private:
    FileChooser m_previous;
};

TEST(BitmapMaskDialog, APickedRedBecomesTransparentOnlyAtOk) {
    const auto bitmap = RedAndBlue();
    CBitmapMaskDlg dialog(bitmap);
    dialog.Picture()->setFixedSize(220, 220);
    const QRect shown = dialog.ShownRect();
    // The picture takes nine tenths of the 220 wide control, 198, and its 2:1 shape gives a height
    // of 99. Centred, that leaves 11 at the left and 60.5 at the top, which is rounded to 61.
    EXPECT_EQ(shown, QRect(11, 61, 198, 99));

    QTest::mouseClick(dialog.Picture(), Qt::LeftButton, {}, QPoint(3, 3)); // the hatch: nothing
    EXPECT_EQ(dialog.Choice().action, designer::BitmapMaskAction::None);
    // The picture is shown at 198 / 40 = 4.95 times its size, so 10 pixels in from the corner is
    // bitmap pixel (2, 2), in the red half.
    QTest::mouseClick(dialog.Picture(), Qt::LeftButton, {}, shown.topLeft() + QPoint(10, 10));
    EXPECT_EQ(dialog.Choice().action, designer::BitmapMaskAction::PickedColour);
    EXPECT_EQ(bitmap->transparentColour(), -1) << "only the preview changes before OK";
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The colour has red in its lowest byte, so pure red is 0xFF. Before OK the value was -1,
    // which stands for no transparent colour.
    EXPECT_EQ(bitmap->transparentColour(), 0x000000FF);
}

TEST(BitmapMaskDialog, PickThenResetThenOkLeavesNoMask) {
    const auto bitmap = RedAndBlue();
    bitmap->setTransparentColour(0x00FF0000);
    CBitmapMaskDlg dialog(bitmap);
    dialog.Picture()->setFixedSize(220, 220);
    QTest::mouseClick(dialog.Picture(), Qt::LeftButton, {}, dialog.ShownRect().center());
    Button(dialog, 3136)->click();
    dialog.accept();
    // Reset drops the pick just made and also the blue the bitmap came with.
    EXPECT_EQ(bitmap->transparentColour(), -1);
    EXPECT_TRUE(bitmap->alphaMask().isNull());
}

TEST(ImageMaskDialog, MakeByPercentageAndOutOfRangeRefused) {
    CImageMaskDlg dialog(nullptr);
    // With no mask given, these buttons are disabled; 3244 is enabled once Make has produced one.
    // Invert, 3455, stays enabled and reports the lack of a mask instead.
    for (int id : {3248, 3244, 3245, 3246, 3247})
        EXPECT_FALSE(Button(dialog, id)->isEnabled()) << id;
    for (int id : {3243, 3454, 3455})
        EXPECT_TRUE(Button(dialog, id)->isEnabled()) << id;

    auto* percent = dialog.findChild<QLineEdit*>(QStringLiteral("3453"));
    ASSERT_TRUE(percent);
    Button(dialog, 3454)->click(); // the default 50
    ASSERT_TRUE(dialog.Mask());
    // 50 per cent of 255 is 127.5, rounded up to 128.
    EXPECT_EQ(qGray(dialog.Mask()->image().pixel(0, 0)), 128);
    EXPECT_TRUE(Button(dialog, 3244)->isEnabled());
    // Kept to compare by identity: a refused Make must leave this very object in place, not an
    // equal new one.
    const auto made = dialog.Mask();

    ScopedReportCapture reports;
    percent->setText(QStringLiteral("150"));
    Button(dialog, 3454)->click();
    EXPECT_EQ(reports.Count(), 1) << "the range is reported";
    EXPECT_EQ(dialog.Mask(), made) << "and Make stops there";

    percent->clear();
    Button(dialog, 3454)->click();
    // An empty percentage is not refused: it gives full white, 255.
    EXPECT_EQ(qGray(dialog.Mask()->image().pixel(0, 0)), 255);

    Button(dialog, 3248)->click(); // None
    dialog.accept();
    EXPECT_FALSE(dialog.Mask()) << "OK after None hands back no mask";
}

TEST(ImageMaskDialog, InvertWithoutAMaskIsReported) {
    CImageMaskDlg dialog(nullptr);
    ScopedReportCapture reports;
    Button(dialog, 3455)->click();
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_FALSE(dialog.Mask());
}

TEST(ImageMaskDialog, LoadKeepsTheMaskOnAFailureAndRemembersTheFolder) {
    QTemporaryDir profile;
    // Sends the user's settings to the temporary folder, so the test leaves the real ones alone.
    // It affects only QSettings objects made afterwards and so has to come first.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("masks/logo.png"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("masks")));
    // debconf's logo: a PNG every build machine has.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/pixmaps/debian-logo.png"), picture));
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    // Closing flushes the text to disk, so the dialog finds the whole file when it tries to load
    // it.
    text.close();

    const auto given = RedAndBlue();
    CImageMaskDlg dialog(given);
    ASSERT_TRUE(dialog.Mask());
    EXPECT_NE(dialog.Mask(), given) << "the dialog works on a copy";
    {
        ScopedMaskFileAnswer answer(picture);
        Button(dialog, 3243)->click();
    }
    ASSERT_TRUE(dialog.Mask());
    EXPECT_EQ(dialog.Mask()->width(), QImage(picture).width());
    const auto loaded = dialog.Mask();
    {
        ScopedReportCapture reports;
        ScopedMaskFileAnswer answer(text.fileName());
        Button(dialog, 3243)->click();
        // value(0) gives an empty choice if the dialog never asked, so the check fails instead of
        // reading past the end of the list.
        EXPECT_EQ(answer.m_asked.value(0).folder, dir.filePath(QStringLiteral("masks/")))
                << "the next Load starts where the last one took its file";
        // Must be an ASSERT, because front() on an empty list is undefined.
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_TRUE(reports.Reports().front().text.contains(QStringLiteral("notes.txt")));
    }
    EXPECT_EQ(dialog.Mask(), loaded) << "a file that does not load keeps the mask";

    SavePaths(); // as the program does at exit
    QSettings ini(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"), QStringLiteral("Quenvar"));
    // The folder saved is that of notes.txt, not masks/: a file picked in the dialog sets the
    // folder even when it does not load.
    EXPECT_EQ(ini.value(QStringLiteral("Paths/Image Masks")).toString(), dir.path() + QStringLiteral("/"));
    // The folder is kept outside the dialog, so it is cleared here; otherwise a later test could
    // start in a temporary folder that no longer exists.
    SetSingleFolderPath(SingleFolder::ImageMasks, QString());
}

} // namespace
