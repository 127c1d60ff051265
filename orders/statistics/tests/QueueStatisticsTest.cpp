// The queue statistics of pack pages on the real server: copies times
// required copies, the four groupings, held and printed pages, and the
// export as python3's csv module reads it back.
#include "orders/statistics/QueueStatistics.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Runs the count against pages queued through the real backend. SetUp saves two layouts that
// differ in what they can be grouped by; Add queues pages of them, Count runs one grouping and
// Show turns the result into one comparable string.
class QueueStatisticsDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        // A 3.5 x 5 in pack with a description and codes, one without codes
        // cut into two 4 x 3 in pieces.
        SavePack(QStringLiteral("Small"), 3.5, 5, {{QStringLiteral("hole"), {}, {}, {}}}, [](CDesignTemplate& design) {
            // The quotes in the description and in the price code carry through to the expected
            // texts, and the one in the price code makes the export double it.
            design.Description = QStringLiteral("Small \"one\"");
            design.PriceCode = QStringLiteral("P\"1");
            design.SizeCode = QStringLiteral("S35");
        });
        SavePack(QStringLiteral("Halves"), 8, 3, {{QStringLiteral("hole"), {}, {}, {}}}, [](CDesignTemplate& design) {
            CCutMarks marks;
            marks.units = pmvImage::UnitsInch;
            marks.marks = {CutMark{4, true, false}};
            design.SetCutMarks(marks);
        });
        Scan();
    }

    // A pack page of subject 500, or a collage listing it twice.
    QString Add(const QString& layout, int copies, const QString& plate = QString(), int type = QueuePagePack) {
        // The type decides which field names the subject: a collage lists it in Content, other
        // types carry it in Object. The id returned is what the tests use to hold a page or mark
        // it printed.
        QueuePageRecord record;
        record.PageType = type;
        record.Layout = layout;
        record.Item = plate;
        record.Copies = copies;
        if (type == QueuePageCollage)
            record.Content = {ObjectKindSubject, {QStringLiteral("500"), QStringLiteral("500")}};
        else
            record.Object = {ObjectKindSubject, QStringLiteral("500")};
        return backend->Queues().AddQueuePage(record);
    }

    QueueStatistics Count(QueueStatisticsGroup group, bool metric = false) {
        QueueStatistics result;
        CountQueueStatistics(document, QString(), false, group, metric, result);
        return result;
    }

    // Writes an entry as "text total/unprinted/held". The entries come in the map's key order, so
    // the expected strings don't depend on the order in which pages were queued.
    static QString Show(const QueueStatistics& statistics) {
        QStringList lines;
        for (const auto& [text, entry] : statistics)
            lines << QStringLiteral("%1 %2/%3/%4").arg(text).arg(entry.Total).arg(entry.Unprinted).arg(entry.Held);
        return lines.join(QLatin1String("; "));
    }
};

TEST_F(QueueStatisticsDb, PagesWithoutRequiredCopiesCountNothing) {
    Add("Small", 0);
    Add("Halves", 0);
    EXPECT_TRUE(Count(QueueStatisticsGroup::Description).empty());
}

// The two "Small" pages add up to 2 + 3 = 5, of which the held one gives 2. The "Halves" page is
// marked printed, so its unprinted count is 0 while its total stays.
TEST_F(QueueStatisticsDb, EachGroupingCountsCopiesHeldAndUnprinted) {
    const QString first = Add("Small", 2);
    Add("Small", 3);
    const QString halves = Add("Halves", 1);
    backend->Queues().SetQueuePageHeld(first, true);
    backend->Queues().SetQueuePageStatus(halves, true);
    // "Halves" has no codes, so its price and size code entries have an empty text, which sorts
    // first. By unit it counts 2 for 1 copy, as it is cut in two. In millimetres 3.5 x 5 in is
    // 88.9 x 127, shown as 89x127, and 3 x 4 in is 76.2 x 101.6, shown as 76x102.
    const struct {
        QueueStatisticsGroup group;
        bool metric;
        const char* expected;
    } cases[] = {
            {QueueStatisticsGroup::Description, false, "Halves layout 1/0/0; Small \"one\" 5/5/2"},
            {QueueStatisticsGroup::PriceCode, false, " 1/0/0; P\"1 5/5/2"},
            {QueueStatisticsGroup::SizeCode, false, " 1/0/0; S35 5/5/2"},
            {QueueStatisticsGroup::Unit, false, "3.5x5 5/5/2; 3x4 2/0/0"},
            {QueueStatisticsGroup::Unit, true, "76x102 2/0/0; 89x127 5/5/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Show(Count(c.group, c.metric)), c.expected);
    }
}

TEST_F(QueueStatisticsDb, PackPagesCollagesAndGroupPagesCountByTheirOwnRules) {
    // A pack page of an unknown layout or plate layout is not valid; a
    // collage of them is, under its layout's description or none; a group
    // page without a layout is not valid.
    Add("Small", 2);
    Add("Small", 3, QString(), QueuePageCollage);
    Add("Gone", 1);
    Add("Gone", 4, QString(), QueuePageCollage);
    Add("Small", 1, "NoPlate");
    Add("Small", 5, "NoPlate", QueuePageCollage);
    Exec("INSERT INTO GroupPages (GroupPageID,GroupPageKey,JobID,Description) VALUES (1,'G1',{J},'Class')");
    QueuePageRecord group;
    group.PageType = QueuePageGroup;
    group.GroupPageId = QStringLiteral("1");
    group.Copies = 6;
    backend->Queues().AddQueuePage(group);
    // "Small" gets 2 from the pack page, 3 from its collage and 5 from the collage with the
    // unknown plate layout, 10 in all. The collage of the unknown layout gives the 4 under an
    // empty text. The two pack pages that are not valid and the group page with its 6 copies add
    // nothing.
    EXPECT_EQ(Show(Count(QueueStatisticsGroup::Description)), QStringLiteral(" 4/4/0; Small \"one\" 10/10/0"));
}

TEST_F(QueueStatisticsDb, TheExportHasAByteOrderMarkAndDoubledQuotes) {
    Add("Small", 2);
    Add("Halves", 1);
    QTemporaryDir folder;
    const QString path = folder.filePath("statistics.txt");
    ExportQueueStatistics(Count(QueueStatisticsGroup::PriceCode), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte by byte, so the mark, the line ends and the order of the entries are all fixed
    // here: the empty price code comes before P"1.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF\"\",1,1,0\r\n\"P\"\"1\",2,2,0\r\n"));

    // A second reader checks the format independently: utf-8-sig drops the byte order mark, and
    // newline='' leaves the line ends to the csv module.
    QProcess python;
    python.start("python3", {"-c",
                             "import csv, sys\n"
                             "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig')))\n"
                             "print(rows == [['', '1', '1', '0'], ['P\"1', '2', '2', '0']])\n",
                             path});
    // Fails as well when python3 cannot be started, so the test needs it on the path.
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "True") << python.readAllStandardError().toStdString();
}

// The error has to name the path wherever the export fails, be it a folder that does not exist or
// a device that takes no data.
TEST_F(QueueStatisticsDb, AnExportThatCannotBeWrittenNamesThePathAndReason) {
    const QueueStatistics statistics{{QStringLiteral("x"), {1, 1, 0}}};
    for (const QString& path : {QStringLiteral("/nonexistent-folder/statistics.txt"), QStringLiteral("/dev/full")}) {
        SCOPED_TRACE(path.toStdString());
        try {
            ExportQueueStatistics(statistics, path);
            // Without this an export that returned quietly would pass, since the checks on the
            // message run in the handler alone.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
        }
    }
    // On a full file system the cause is named and no file is left.
    FullDisk::OnEach([&](const FullDisk& full) {
        const QString path = QDir(full.Path()).filePath(QStringLiteral("statistics.txt"));
        try {
            ExportQueueStatistics(statistics, path);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            const QString text = QString::fromUtf8(e.what());
            // The reason is compared with the system's own text for a full disk, so the check
            // holds in whatever language that text comes.
            EXPECT_TRUE(text.contains(path) && text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                    << e.what();
        }
        // A failed export must leave neither the target nor a partly written file behind.
        EXPECT_EQ(full.Entries(), QStringList());
    });
}

TEST(QueueStatisticsUnits, TheSmallerSideComesFirst) {
    // 127 is the larger side, so the two are swapped before 88.9 is rounded to 89. The inch case
    // swaps too but keeps 3.5 as it is.
    EXPECT_EQ(QueueStatisticsUnitText(127, 88.9, true), "89x127");
    EXPECT_EQ(QueueStatisticsUnitText(5, 3.5, false), "3.5x5");
    EXPECT_EQ(QueueStatisticsUnitText(10.5, 20.4, true), "11x20"); // halves round up
}

} // namespace
