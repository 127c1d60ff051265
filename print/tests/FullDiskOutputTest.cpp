// Every back-end and file print output writes, on a full disk: the run
// fails with a message that names the file and the system's cause, and no
// file is left under a final name (nor any other) in the output folder.
#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"
#include "print/PrintPageCache.h"
#include "print/backends/PrintToBitmap.h"
#include "print/backends/PrintToPdf.h"
#include "print/backends/PrintToScript.h"
#include "print/backends/ScrCutter.h"
#include "print/tests/BitmapPages.h"
#include "print/tests/FileOutputFixture.h"
#include "tests/support/FullDisk.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using fixtures::DrawnPage;
using fixtures::QuarterPage;

namespace {

// Runs each file writer against a folder on a full disk and checks how the failure comes out. A
// case points the global settings at the folder, drives one writer from its start to its end call
// and returns an Outcome. The failure text can arrive three ways: as an exception, from the
// back-end's own error text after End, or in a message box that the test captures and appends. The
// test then looks at the combined text and at what is left on the disk.
struct Outcome {
    bool ok = true;
    QString error;
};

// One document of two pages, the second with three copies. A page's
// failure may be thrown, as the print driver expects: it takes the text.
Outcome PrintTwoPages(CPrintTo& backEnd) {
    // The two blocks differ in colour: 0x0000FF is red and 0x00FF00 green in COLORREF order.
    DrawnPage first(QStringLiteral("c1"), QuarterPage(2, 1, 0x0000FF));
    DrawnPage second(QStringLiteral("c2"), QuarterPage(2, 1, 0x00FF00));
    CBlankInfoSource job;
    Outcome outcome;
    try {
        // The chain stops at the first step that returns false. Start is told 2 pages; the last
        // argument of PrintPage is the page's index from 0, the one before it the copies.
        outcome.ok = backEnd.Start(QStringLiteral("Run"), nullptr, &job, 2) && backEnd.PrintPage(&first, 1, 0) &&
                     backEnd.PrintPage(&second, 3, 1);
    } catch (...) {
        // The text is read inside the handler, while the exception is still the current one.
        CurrentException().GetMessage(outcome.error);
        outcome.ok = false;
    }
    // End stands left of the && so that it runs after a failure too and learns of it; with the
    // operands swapped a failed run would never be ended. A failure in End itself also turns the
    // outcome to false.
    outcome.ok = backEnd.End(outcome.ok) && outcome.ok;
    // Asked only after End, so that a failure on closing the file is covered; a thrown text takes
    // precedence.
    if (outcome.error.isEmpty())
        outcome.error = backEnd.GetErrorText();
    return outcome;
}

class FullDiskOutput : public FileOutputFixture, public testing::WithParamInterface<FullDisk::Kind> {
protected:
};

TEST_P(FullDiskOutput, EveryWriterFailsWholeAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<Outcome(const QString& folder)> write;
    };
    const auto bitmaps = [this](int format, const char* extension, bool copies) {
        // Captures by value, because the function runs in the loop below, long after the arguments
        // of this call are gone.
        return [this, format, extension, copies](const QString& folder) {
            UseBitmapFiles(folder, format, extension, copies);
            CPrintToBitmap backEnd(&document);
            return PrintTwoPages(backEnd);
        };
    };
    // Building the table writes nothing: each entry sets its own output type and folder when it is
    // called.
    const Case cases[] = {
            {"JPEG files", bitmaps(pmvImage::FormatJpeg, "jpg", false)},
            {"TIFF files", bitmaps(3, "tif", false)},
            {"TARGA files", bitmaps(4, "tga", false)},
            {"PNG files", bitmaps(75, "png", false)},
            {"BMP files", bitmaps(6, "bmp", false)},
            {"numbered copies", bitmaps(pmvImage::FormatJpeg, "jpg", true)},
            {"PDF file",
             [this](const QString& folder) {
                 CPrint::Instance().OutputType = kOutputPdf;
                 CPrint::Instance().FilenamePathPDF = folder;
                 CPrintToPdf backEnd(&document);
                 return PrintTwoPages(backEnd);
             }},
            {"print-job file",
             [this](const QString& folder) {
                 CPrint::Instance().OutputType = kOutputPrintJobFile;
                 CPrint::Instance().FilenamePathWQD = folder;
                 CPrintToScript backEnd(&document);
                 return PrintTwoPages(backEnd);
             }},
            {"cutter file",
             [](const QString& folder) {
                 // The cutter is not driven through PrintTwoPages, so this case repeats the same
                 // pattern by hand: begin, write, and end with the result so far.
                 TheScrCutterSettings().Path = folder;
                 CSCRCutter cutter;
                 Outcome outcome;
                 outcome.ok = cutter.Begin(QStringLiteral("Run"), false);
                 try {
                     // A step that returns false leaves the error text empty here, so the cause
                     // must then come from a captured report.
                     outcome.ok = outcome.ok && cutter.BeginOrder(nullptr) &&
                                  cutter.WriteItemLine(QStringLiteral("header"), 0, 1) &&
                                  cutter.WriteItemLine(QStringLiteral("c1"), 4, 1);
                 } catch (const std::exception& error) {
                     outcome.error = QString::fromUtf8(error.what());
                     outcome.ok = false;
                 }
                 outcome.ok = cutter.End(outcome.ok) && outcome.ok;
                 return outcome;
             }},
    };
    // The system's wording depends on platform and locale, so the expected text is asked for
    // rather than written out.
    const QString cause = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new disk for each case, so the entries counted at the end belong to that case alone.
        FullDisk full(GetParam());
        // The skip returns from the whole test, not just from this case.
        if (!full.IsReady())
            GTEST_SKIP() << "no tmpfs can be mounted here";
        // Some writers show their failure in a message box at once.
        ScopedReportCapture reports;
        Outcome outcome = c.write(full.Path());
        // Joined to the returned text, so the checks below hold whichever way a writer reports.
        for (const auto& report : reports.Reports())
            outcome.error += QLatin1Char('\n') + report.text;
        EXPECT_FALSE(outcome.ok) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.error.contains(cause)) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.error.contains(QLatin1Char('/'))) << "names the file: " << outcome.error.toStdString();
        EXPECT_EQ(full.Entries(), QStringList());
    }
}

// Each kind of disk is a test of its own, so skipping the mounted one still leaves the injected
// one to run.
INSTANTIATE_TEST_SUITE_P(Disks, FullDiskOutput, testing::Values(FullDisk::Kind::Mounted, FullDisk::Kind::Injected),
                         [](const testing::TestParamInfo<FullDisk::Kind>& info) { return FullDisk::Name(info.param); });

} // namespace
