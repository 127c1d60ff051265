#pragma once
// Writing the orders export file: the header, then one line per order item
// of the engine's tree in the tree's walk order.
//
// The file is opened before the walk; one that cannot be opened stops the
// export before anything is walked. Each item's job is opened once per
// export (OrdersExportJobs.h); an item that names no job is of its order's
// job. An item whose job cannot be opened stops the walk there: the lines
// written before it stay in the file, which is closed normally. A
// failed write or close (a full disk) is a failure of the export, never a
// finished file.
#include "orders/export/OrdersExportJobs.h"
#include "orders/export/OrdersExportLine.h"
#include "print/PrintEngine.h"

#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QLocale>
#include <QString>

class CQuenvar;

// The item-stream consumer that writes the lines. Its order, job and folder
// calls answer "go on"; Item writes one line, or stops at an item whose job
// cannot be opened (FailedItemKey then names it). Lines gather in memory and
// reach the device in large writes; Finish writes the rest.
class OrdersExportWriter : public PrintItemStream {
public:
    OrdersExportWriter(CQuenvar& engine, QIODevice& file, char delimiter);
    ~OrdersExportWriter() override;

    bool Item(const QString& itemKey) override;
    // Writes the lines not yet written; false when that failed.
    bool Finish();

    const QString& FailedItemKey() const { return m_failedItemKey; }
    // The device's error when a write failed (the walk stops then too).
    const QString& WriteError() const { return m_writeError; }

private:
    // The engine's order, looked up again only when the key changes.
    const QuenvarOrderEntry* FindOrder(const QString& orderKey);
    const OrdersExportOrderFields& OrderFields(const QuenvarOrderEntry& order);
    bool WriteOut();

    QIODevice& m_file;
    char m_delimiter;
    QLocale m_locale; // the system's, asked once per file
    QDate m_date;     // the last order's date and its text
    QString m_dateText;
    CQuenvar& m_engine;
    OrdersExportJobs m_jobs;
    // The last order and its columns: an order's items mostly follow each
    // other.
    QString m_foundOrderKey;
    const QuenvarOrderEntry* m_foundOrder = nullptr;
    const QuenvarOrderEntry* m_order = nullptr;
    OrdersExportOrderFields m_orderFields;
    QByteArray m_buffer;
    QString m_failedItemKey;
    QString m_writeError;
};

enum class OrdersExportStatus {
    Done,
    JobNotOpened, // stopped at an item whose job could not be opened
    FileFailed,   // the file could not be opened, written or closed
};

struct OrdersExportResult {
    OrdersExportStatus status = OrdersExportStatus::Done;
    QString message; // what to show the operator; empty when done
};

// Writes the file at path (replacing it) with ';' or ',' between fields.
OrdersExportResult ExportOrders(CQuenvar& engine, const QString& path, char delimiter);
