#pragma once
// The shared fixture of the background, mask, graphic and colour-profile
// tests on the real server: the fixture's job with folders of its own, a
// private auxiliary file on request, pictures, and the command-line tools
// that check what was written (sqlite3, md5sum, ImageMagick).
#include "document/tests/db/JobFixture.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "document/job/JobPaths.h"
#include "document/schema/JobSchema.h"
#include "imaging/bitmap/Dib.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

class ResourceFixture : public JobFixture {
protected:
    explicit ResourceFixture(const QString& prefix) : JobFixture(prefix) {}

    // The job starts on the shared auxiliary store, made with its real tables.
    void SetUp() override {
        JobFixture::SetUp();
        connection->Execute("DROP DATABASE " + connection->QuoteIdentifier(auxiliaryDatabase));
        ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, db.Name()));
    }

    // A folder of the given path type made under the fixture's folder and
    // listed for the job (the job's paths are read again).
    QString AddJobFolder(JobPathType type, const QString& name) {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        auto insert = connection->Prepare("INSERT INTO Paths (Type,Path) VALUES (?,?)", 2);
        insert->BindValue(0, sql::Value(static_cast<int>(type)));
        insert->BindValue(1, sql::Value::FromText(QStringLiteral("@") + folder));
        insert->Execute();
        backend->Jobs().LoadJobPaths(false);
        return folder;
    }

    // Gives the job a private auxiliary file; its path.
    QString AttachPrivateStore() {
        const QString path = m_dir.filePath(QStringLiteral("Fixture.auxiliary"));
        EXPECT_TRUE(backend->CreateAuxiliary(QStringLiteral("Fixture"), path, 0));
        return path;
    }

    // The output of a tool, trimmed; empty when it fails.
    static QString Run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // What the sqlite3 tool answers to a query on a file.
    static QString Sqlite(const QString& path, const QString& query) {
        return Run(QStringLiteral("sqlite3"), {path, query});
    }

    static BitmapPtr Picture(int width, int height, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
        QImage image(width, height, format);
        image.fill(colour);
        for (int x = 0; x < width; x += 3)
            image.setPixel(x, x % height, format == QImage::Format_Grayscale8 ? 200 : qRgb(x % 256, 7, 99));
        auto dib = pmvImage::Dib::make();
        dib->attachBitmap(image);
        return dib;
    }

    QTemporaryDir m_dir;
};
