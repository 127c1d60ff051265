// The template and layout files and the designs report on a full disk: each
// fails with the file's name and the system's cause and leaves no file.
#include "base/errors/CurrentException.h"
#include "imaging/Error.h"
#include "templates/DesignSets.h"
#include "templates/DesignsReport.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundWriter.h"
#include "templates/layouts/LayoutFileXml.h"
#include "tests/support/FullDisk.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// The parameter is the kind of full disk, so the one test body below runs once for a mounted one
// and once for an injected one.
class FullDiskWriters : public testing::TestWithParam<FullDisk::Kind> {};

// The failure text reaches the checks by two ways: as the string a writer hands back, or as the
// message of the exception it throws.
TEST_P(FullDiskWriters, EachFailsWholeAndSaysWhy) {
    struct Case {
        const char* file;
        // The failure's text; empty when the writer reported none.
        std::function<QString(const QString& path)> write;
    };
    // Only the report returns its error. The other three return an empty string, so if one of them
    // finished without throwing, the text would stay empty and the checks for path and cause would
    // fail.
    const Case cases[] = {
            {"layout.xml",
             [](const QString& path) {
                 SaveLayoutText(path, QByteArray("<?xml version=\"1.0\"?><Layouts/>"));
                 return QString();
             }},
            {"report.csv",
             [](const QString& path) {
                 CDesignSets sets(nullptr);
                 DesignsReport report(sets, false);
                 QString error;
                 EXPECT_FALSE(report.Export(path, DesignsReportFilter(), error));
                 return error;
             }},
            {"template.qtp",
             [](const QString& path) {
                 cfile::CompoundFile::create(path)->save();
                 return QString();
             }},
            {"job.wqd",
             [](const QString& path) {
                 auto writer = cfile::CompoundWriter::create(path);
                 writer->root().writeStream(QStringLiteral("Header"), QByteArray(64, 'h'));
                 writer->close();
                 return QString();
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Made anew for each case, so the entries counted at the end can only come from this
        // case's writer.
        FullDisk full(GetParam());
        // GTEST_SKIP returns from the test body, so the cases after this one are left out too.
        if (!full.IsReady())
            GTEST_SKIP() << "no tmpfs can be mounted here";
        const QString path = QDir(full.Path()).filePath(QString::fromLatin1(c.file));
        QString failure;
        try {
            failure = c.write(path);
        } catch (...) {
            CurrentException().GetMessage(failure);
        }
        EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
        // The expected cause is asked of the system at run time, because its wording may differ
        // between platforms and locales.
        EXPECT_TRUE(failure.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << failure.toStdString();
        EXPECT_EQ(full.Entries(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskWriters, testing::Values(FullDisk::Kind::Mounted, FullDisk::Kind::Injected),
                         [](const testing::TestParamInfo<FullDisk::Kind>& info) { return FullDisk::Name(info.param); });

} // namespace
