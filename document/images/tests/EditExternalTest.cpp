// Editing in an external program: a fake editor script rewrites the file
// given first in the background and exits at once; the session waits for
// the operator (here: for the script's mark), only that file counts as
// edited and is read back, and the session's temporary copies are gone when
// it ends. A picture that cannot be exported is left out.
#include "document/images/EditExternal.h"

#include "base/errors/ErrorReport.h"
#include "imaging/bitmap/Dib.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

namespace {

// A script that notes its arguments (one a line in args.txt) and, in the
// background after it has exited, overwrites its first argument with the
// picture at source and leaves the mark "done".
QString WriteEditor(const QTemporaryDir& dir, const QString& source) {
    const QString script = dir.filePath(QStringLiteral("editor.sh"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n"
                              "(sleep 0.2; cp '%2' \"$1\"; touch '%3') >/dev/null 2>&1 &\nexit 0\n")
                       .arg(dir.filePath(QStringLiteral("args.txt")), source, dir.filePath(QStringLiteral("done")))
                       .toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return script;
}

BitmapPtr ExternalPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    BitmapPtr bitmap = pmvImage::Dib::make();
    EXPECT_TRUE(bitmap->loadBytes([&] {
                          QByteArray bytes;
                          QBuffer buffer(&bytes);
                          buffer.open(QIODevice::WriteOnly);
                          image.save(&buffer, "PNG");
                          return bytes;
                      }())
                        .isOk());
    return bitmap;
}

TEST(EditExternal, OnlyTheChangedFileIsReadBackAndCopiesAreDeleted) {
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("own.png"));
    const QString edited = dir.filePath(QStringLiteral("edited.png"));
    QImage(30, 20, QImage::Format_RGB32).save(own);
    QImage picture(50, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(edited);

    // The operator clicks Continue once the editor is done.
    const EditWaitRunner previous = EditWaitRunners().Set([&] {
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(dir.filePath(QStringLiteral("done"))) && waited.elapsed() < testsupport::kWaitMs)
            QThread::msleep(20);
    });
    QStringList arguments;
    {
        EditExternal session;
        session.SetProgram(WriteEditor(dir, edited));
        session.AddImageFile(QStringLiteral("1"), own);
        session.ExportImage(QStringLiteral("2"), ExternalPicture(8, 6));
        EXPECT_TRUE(session.IsEditable(QStringLiteral("2")));
        EXPECT_FALSE(session.IsEditable(QStringLiteral("3")));
        ASSERT_TRUE(session.Run());
        EXPECT_TRUE(session.IsEdited(QStringLiteral("1")));
        EXPECT_FALSE(session.IsEdited(QStringLiteral("2")));
        EXPECT_EQ(session.Reimport(QStringLiteral("2")), nullptr);
        const BitmapPtr back = session.Reimport(QStringLiteral("1"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width(), 50);
        QFile args(dir.filePath(QStringLiteral("args.txt")));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        arguments = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // In reference order: the own file, then the exported TIFF copy.
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0], own);
    EXPECT_TRUE(arguments[1].endsWith(QLatin1String(".tif")));
    EXPECT_FALSE(QFile::exists(arguments[1]));
    EXPECT_TRUE(QFile::exists(own));
    EditWaitRunners().Set(previous);
}

TEST(EditExternal, APictureThatCannotBeExportedIsLeftOut) {
    EditExternal session;
    EXPECT_FALSE(session.ExportImage(QStringLiteral("1"), pmvImage::Dib::make())); // an empty bitmap
    EXPECT_FALSE(session.ExportImage(QStringLiteral("2"), nullptr));
    EXPECT_FALSE(session.IsEditable(QStringLiteral("1")));
    EXPECT_FALSE(session.IsEditable(QStringLiteral("2")));
    EXPECT_TRUE(session.ExportImage(QStringLiteral("3"), ExternalPicture(4, 4)));
    EXPECT_TRUE(session.IsEditable(QStringLiteral("3")));
}

TEST(EditExternal, WithoutAnEditorTheOperatorLearnsWhereToSetOne) {
    for (const char* program : {"", "  "}) {
        ScopedReportCapture reports;
        EditExternal session;
        session.SetProgram(QString::fromLatin1(program));
        session.AddImageFile(QStringLiteral("1"), QStringLiteral("/tmp/none.png"));
        EXPECT_FALSE(session.Run());
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_EQ(reports.Reports().at(0).text.toStdString(),
                  "No image editing application is set. Choose one under File > Options, on the General page.");
    }
}

TEST(EditExternal, AnEditorThatCannotStartIsReported) {
    ScopedReportCapture reports;
    EditExternal session;
    session.SetProgram(QStringLiteral("/no/such/editor"));
    session.AddImageFile(QStringLiteral("1"), QStringLiteral("/tmp/none.png"));
    EXPECT_FALSE(session.Run());
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports().at(0).text,
              QStringLiteral("Application: /no/such/editor\nError: No such file or directory"));
}

} // namespace
