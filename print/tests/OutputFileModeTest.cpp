// Every kind of output file the program writes gets the permissions a new
// file gets under the user's umask, however it was written (in place, in a
// temporary folder and moved in, reserved and renamed), so that a RIP or a
// shared folder's reader under another account opens it as it opens any
// other file of that user; and no temporary of the writer is left beside it.
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"
#include "print/PrintPageCache.h"
#include "print/backends/PrintToBitmap.h"
#include "print/backends/PrintToPdf.h"
#include "print/backends/PrintToScript.h"
#include "print/backends/ScrCutter.h"
#include "print/tests/BitmapPages.h"
#include "print/tests/FileOutputFixture.h"
#include "templates/DesignSets.h"
#include "templates/DesignsReport.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundWriter.h"
#include "templates/layouts/LayoutFileXml.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using fixtures::DrawnPage;
using fixtures::QuarterPage;

namespace {

// Runs each writer under a given umask in a folder of its own, then compares the number of files
// and their permission bits with what that umask gives a new file. The table holds functions that
// set the global settings and write only when called, so its order matters where a setting
// outlives its case. The mask is in force only during the write and is put back before the checks.
class ScopedUmask {
public:
    // One call both sets the new mask and returns the old one. The mask belongs to the whole
    // process, so it must be restored or later tests would inherit it.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// A run of the pages given, each with its number of copies.
bool PrintRunOf(CPrintTo& backEnd, const std::vector<int>& copies) {
    CBlankInfoSource job;
    // The count is of pages, not copies: {1, 3} announces two pages.
    bool ok = backEnd.Start(QStringLiteral("Run"), nullptr, &job, int(copies.size()));
    // A failed page ends the loop, but End below still runs and is told of it.
    for (std::size_t i = 0; ok && i < copies.size(); ++i) {
        // The shift moves the full byte to the next colour: page 0 is red (0x0000FF), page 1 green
        // (0x00FF00). Titles c0, c1 keep files named by title apart.
        DrawnPage page(QStringLiteral("c%1").arg(i), QuarterPage(2, 1, 0x0000FF << (8 * i)));
        ok = backEnd.PrintPage(&page, copies[i], int(i));
    }
    return backEnd.End(ok) && ok;
}

QStringList OutputEntries(const QString& folder) {
    // Hidden and system entries are listed too, so a leftover temporary with a dot name adds to
    // the count.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

mode_t OutputModeOf(const QString& path) {
    struct stat info {};
    // A file that can't be examined gives 0, which matches neither expected mode and so fails the
    // check. The mask 0777 drops the file type bits.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

class OutputFileMode : public FileOutputFixture, public testing::WithParamInterface<mode_t> {
protected:
    std::function<bool(const QString&)> Bitmaps(int format, const char* extension, bool copies) {
        return [this, format, extension, copies](const QString& folder) {
            UseBitmapFiles(folder, format, extension, copies);
            CPrintToBitmap backEnd(&document);
            // Gives two files without numbered copies, and 1 + 3 = 4 with them.
            return PrintRunOf(backEnd, {1, 3});
        };
    }
    std::function<bool(const QString&)> Pdf(bool filePerPage) {
        return [this, filePerPage](const QString& folder) {
            CPrint& settings = CPrint::Instance();
            settings.OutputType = kOutputPdf;
            settings.FilenamePathPDF = folder;
            CPrintToPdf backEnd(&document);
            if (!filePerPage)
                return PrintRunOf(backEnd, {1, 2});
            // This stays set for the cases further down the table; the bitmap cases come before it
            // and still name files by title. Two runs of one page each must leave two files.
            settings.FilenameUse = kNameBySequence;
            return PrintRunOf(backEnd, {1}) && PrintRunOf(backEnd, {2});
        };
    }
};

TEST_P(OutputFileMode, EveryOutputGetsTheModeOfANewFile) {
    struct Case {
        const char* name;
        // The exact number expected, so both a missing output and a stray temporary fail the test.
        int files;
        std::function<bool(const QString& folder)> write;
    };
    const Case cases[] = {
            {"JPEG files", 2, Bitmaps(pmvImage::FormatJpeg, "jpg", false)},
            {"TIFF files", 2, Bitmaps(3, "tif", false)},
            {"TARGA files", 2, Bitmaps(4, "tga", false)},
            {"PNG files", 2, Bitmaps(75, "png", false)},
            {"BMP files", 2, Bitmaps(6, "bmp", false)},
            {"numbered copies", 4, Bitmaps(pmvImage::FormatJpeg, "jpg", true)},
            {"PDF file", 1, Pdf(false)},
            {"PDF file per page", 2, Pdf(true)},
            {"print-job file", 1,
             [this](const QString& folder) {
                 CPrint::Instance().OutputType = kOutputPrintJobFile;
                 CPrint::Instance().FilenamePathWQD = folder;
                 CPrintToScript backEnd(&document);
                 return PrintRunOf(backEnd, {1, 2});
             }},
            {"cutter file", 1,
             [](const QString& folder) {
                 TheScrCutterSettings().Path = folder;
                 CSCRCutter cutter;
                 const bool ok = cutter.Begin(QStringLiteral("Run"), false) && cutter.BeginOrder(nullptr) &&
                                 cutter.WriteItemLine(QStringLiteral("c1"), 4, 1);
                 return cutter.End(ok) && ok;
             }},
            {"designs report", 1,
             [](const QString& folder) {
                 CDesignSets sets(nullptr);
                 QString error;
                 return DesignsReport(sets, false).Export(folder + QStringLiteral("/designs.csv"), {}, error);
             }},
            {"template and layout", 3,
             [](const QString& folder) {
                 // These three writers work without a print back-end. Nothing they return is
                 // checked here; the count of three files and their modes is the test.
                 cfile::CompoundFile::create(folder + QStringLiteral("/school.qtp"))->save();
                 SaveLayoutText(folder + QStringLiteral("/layouts.xml"), "<?xml version=\"1.0\"?><Layouts/>");
                 auto job = cfile::CompoundWriter::create(folder + QStringLiteral("/job.wqd"));
                 job->root().writeStream(QStringLiteral("Header"), QByteArray(64, 'h'));
                 job->close();
                 return true;
             }},
    };
    const mode_t mask = GetParam();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the mask changes, so that the mask bears only on what the writer creates.
        QTemporaryDir folder;
        {
            // A failed ASSERT leaves the function early, and the destructor restores the mask then
            // too.
            ScopedUmask umask(mask);
            ASSERT_TRUE(c.write(folder.path()));
        }
        const QStringList files = OutputEntries(folder.path());
        EXPECT_EQ(files.size(), c.files) << files.join(QLatin1Char(' ')).toStdString();
        for (const QString& file : files)
            EXPECT_EQ(OutputModeOf(folder.filePath(file)), 0666 & ~mask) << file.toStdString();
    }
}

// The two masks catch opposite mistakes: 022 shows a file left with a temporary's private 0600,
// 077 one given a fixed 0644.
INSTANTIATE_TEST_SUITE_P(Masks, OutputFileMode, testing::Values(mode_t(022), mode_t(077)),
                         [](const testing::TestParamInfo<mode_t>& info) {
                             // Each value needs a distinct name; a third mask would come out as
                             // Umask077 here and clash.
                             return info.param == 022 ? std::string("Umask022") : std::string("Umask077");
                         });

} // namespace
