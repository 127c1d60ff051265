// The orders export file as a spreadsheet reads it: python3's csv module
// reads the file back, with the comma and with the semicolon.
#include "orders/engine/Quenvar.h"
#include "orders/engine/tests/db/EngineFixture.h"
#include "orders/export/OrdersExportJobs.h"
#include "orders/export/OrdersExportWriter.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The file's rows as python3's csv reader gives them.
QList<QStringList> ReadCsv(const QString& path, char delimiter) {
    QProcess python;
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n",
                             path, QString(QLatin1Char(delimiter))});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

class OrdersExportDb : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Exec("UPDATE Orders SET Notes='say \"hi\"' WHERE OrderID=5");
        // Every order of the fixture's job, printed or not.
        engine = std::make_unique<CQuenvar>(connection);
        QuenvarOrderTree tree;
        ASSERT_TRUE(QuenvarDetailColumns(connection).LoadOrders(JobOrders(), true, QuenvarNotesFilter(), tree));
        engine->ReplaceTree(std::move(tree));
        ASSERT_TRUE(folder.isValid());
    }

    // The data row of the shoot type and key.
    static QStringList RowOf(const QList<QStringList>& rows, const QString& type, const QString& key) {
        for (const QStringList& row : rows)
            if (row.value(28) == type && row.value(29) == key)
                return row;
        return {};
    }

    std::unique_ptr<CQuenvar> engine;
    QTemporaryDir folder;
};

TEST_F(OrdersExportDb, EveryItemIsOneLineThatCsvReadsBack) {
    const QString path = folder.filePath("orders.txt");
    ASSERT_EQ(ExportOrders(*engine, path, ',').status, OrdersExportStatus::Done);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\"Acccount Code\",\"Acccount Name\",\"Order Key\",")); // no byte order mark
    EXPECT_TRUE(bytes.contains(",12.50,0.00,0.00,0.00,12.50,0,")) << bytes.toStdString();
    EXPECT_EQ(bytes.count("\r\n"), engine->Tree().items.size() + 1);

    const QList<QStringList> rows = ReadCsv(path, ',');
    ASSERT_EQ(rows.size(), static_cast<int>(engine->Tree().items.size()) + 1);
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), 46);
    EXPECT_EQ(rows[0].mid(41, 5),
              QStringList({"Shoot Unique", "Shoot Identifier", "Delivery Option Code", "Package Key", "Notes"}));

    // Order 5's three items: its values on each line, a quote as two
    // apostrophes and the address on one line.
    int order5 = 0;
    for (const QStringList& row : rows.mid(1)) {
        EXPECT_EQ(row[12], "");
        if (row[2] != "O5")
            continue;
        ++order5;
        EXPECT_EQ(row[0], "ACC");
        EXPECT_EQ(row[3], QLocale::system().toString(QDate(2026, 5, 4), QLocale::ShortFormat));
        EXPECT_EQ(row[13], "1 Road, Town");
        EXPECT_EQ(row[19], "20.00");
        EXPECT_EQ(row[21], "1.50");
        EXPECT_EQ(row[23], "21.75"); // tax and the card surcharge added
        EXPECT_EQ(row[45], "say ''hi''");
    }
    EXPECT_EQ(order5, 3);

    // The shoot columns of each kind: type, key, unique id, display name.
    const QStringList shoots[] = {
            {"Subject", "S500", "417", "Ann,  Lee, 417, , "}, // the document's display name, lines joined
            {"Family", "FAM500", "", "Doe family, The Does"},
            {"Folder", "F3A", "", "3A"},
            {"Ticket", "T700", "Ticket", "Ticket"},
            {"Job", "FIXTURE2", "Fixture job", "Fixture job"},
            {"Identify", "FIXTURE2", "Fixture job", "Fixture job"},
    };
    for (const QStringList& shoot : shoots) {
        SCOPED_TRACE(shoot.join('/').toStdString());
        const QStringList row = RowOf(rows, shoot[0], shoot[1]);
        ASSERT_FALSE(row.isEmpty());
        EXPECT_EQ(QStringList({row[28], row[29], row[41], row[42]}), shoot);
    }
}

// A job's subjects are found by id whether their ids lie close together
// (indexed by number) or far apart (hashed), and no other id is.
TEST_F(OrdersExportDb, SubjectsAreFoundByIdCloseTogetherOrFarApart) {
    const QuenvarItemEntry* item = nullptr;
    for (const auto& entry : engine->Tree().items)
        if (entry.second.Item.ObjectKey == "S500")
            item = &entry.second;
    ASSERT_TRUE(item);
    const auto find = [&](const QString& id) {
        OrdersExportJobs jobs(*engine, ',');
        const OrdersExportJob* job = jobs.Open(jobId);
        EXPECT_TRUE(job);
        const auto fields = job ? job->subjects.Find(id) : std::nullopt;
        return fields ? QByteArray(fields->data(), static_cast<int>(fields->size())) : QByteArray();
    };
    const QByteArray fields = find(item->SubjectID);
    EXPECT_TRUE(fields.startsWith("\"417\",\"Ann,")) << fields.toStdString();
    // A subject added past the job's last leaves one id free among them;
    // one added far away has the job's subjects hashed.
    const int free = Scalar("SELECT MAX(SubjectID) FROM Subjects").ToInt() + 1;
    const QByteArray job = QByteArray::number(jobId);
    Exec("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (" + QByteArray::number(free + 1) + "," + job +
         ",'NEAR')");
    const auto expectFound = [&](bool farHeld) {
        EXPECT_EQ(find(item->SubjectID), fields);
        EXPECT_FALSE(find(QString::number(free + 1)).isNull());
        EXPECT_TRUE(find(QString::number(free)).isNull());
        EXPECT_EQ(find("2000000000").isNull(), !farHeld);
        EXPECT_TRUE(find("S500").isNull());
    };
    expectFound(false);
    Exec("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (2000000000," + job + ",'FAR')");
    expectFound(true);
}

TEST_F(OrdersExportDb, SemicolonsDelimitTheHeaderAndEveryLine) {
    const QString path = folder.filePath("orders.txt");
    ASSERT_EQ(ExportOrders(*engine, path, ';').status, OrdersExportStatus::Done);
    const QList<QStringList> rows = ReadCsv(path, ';');
    ASSERT_EQ(rows.size(), static_cast<int>(engine->Tree().items.size()) + 1);
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), 46);
    EXPECT_EQ(rows[0][0], "Acccount Code");
}

TEST_F(OrdersExportDb, AJobThatCannotBeOpenedStopsAndKeepsTheLinesBefore) {
    const QString path = folder.filePath("orders.txt");
    // The last item in the walk names a subject of a job that is gone.
    QStringList walk;
    struct Collect : PrintItemStream {
        QStringList* keys;
        bool Item(const QString& key) override {
            *keys << key;
            return true;
        }
    } collect;
    collect.keys = &walk;
    engine->EnumItems(collect, QString());
    ASSERT_GE(walk.size(), 2);
    const QString last = walk.last();
    const QString subject = engine->Tree().items.at(last).SubjectID;
    ASSERT_FALSE(subject.isEmpty()) << last.toStdString();
    Exec("SET FOREIGN_KEY_CHECKS=0");
    Exec("UPDATE Subjects SET JobID=9999 WHERE SubjectID=" + subject.toUtf8());
    Exec("SET FOREIGN_KEY_CHECKS=1");

    const OrdersExportResult result = ExportOrders(*engine, path, ',');
    EXPECT_EQ(result.status, OrdersExportStatus::JobNotOpened);
    EXPECT_EQ(result.message, "Export aborted because of a problem opening job for order item #" + last);
    EXPECT_EQ(ReadCsv(path, ',').size(), walk.size()); // the header and every item before it
}

TEST_F(OrdersExportDb, AFileThatCannotBeWrittenIsReportedWithPathAndReason) {
    // A folder that cannot take the file (a plain file in the path also fails
    // for root, who writes into read-only folders), and a full disk.
    QFile plain(folder.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString unwritable = folder.filePath("plain/orders.txt");
    for (const QString& path : {unwritable, QStringLiteral("/dev/full")}) {
        SCOPED_TRACE(path.toStdString());
        const OrdersExportResult result = ExportOrders(*engine, path, ',');
        EXPECT_EQ(result.status, OrdersExportStatus::FileFailed);
        EXPECT_TRUE(result.message.contains(path)) << result.message.toStdString();
    }
    // On a full file system the cause is named and no file is left.
    FullDisk::OnEach([&](const FullDisk& full) {
        const QString path = QDir(full.Path()).filePath(QStringLiteral("orders.txt"));
        const OrdersExportResult result = ExportOrders(*engine, path, ',');
        EXPECT_EQ(result.status, OrdersExportStatus::FileFailed);
        EXPECT_TRUE(result.message.contains(path)) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                << result.message.toStdString();
        EXPECT_EQ(full.Entries(), QStringList());
    });
}

} // namespace
