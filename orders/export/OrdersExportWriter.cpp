/*
 * Streams the engine's items into the export file. ExportOrders writes the header and starts the
 * walk, which calls Item for each item; Item adds a line to the buffer, and WriteOut hands the
 * buffer to the device once it is large enough. An item that returns false has set either the
 * failed key or the write error, and ExportOrders tells the two outcomes apart by these.
 */
#include "orders/export/OrdersExportWriter.h"

#include "orders/engine/Quenvar.h"
#include "platform/WholeFile.h"

namespace {

// Lines reach the file in writes of about this many bytes.
constexpr int kWriteSize = 1 << 20;

// The two-argument arg() fills both places in one pass, so a "%2" within the path is left as it
// is.
QString FileFailure(const QString& path, const QString& reason) {
    return QStringLiteral("The orders export file \"%1\" could not be written: %2").arg(path, reason);
}

} // namespace

OrdersExportWriter::OrdersExportWriter(CQuenvar& engine, QIODevice& file, char delimiter)
    : m_file(file), m_delimiter(delimiter), m_locale(QLocale::system()), m_engine(engine), m_jobs(engine, delimiter) {
    // The buffer is written only after a line has taken it to kWriteSize or beyond; the extra
    // quarter leaves room for that last line without growing.
    m_buffer.reserve(kWriteSize + kWriteSize / 4);
}

OrdersExportWriter::~OrdersExportWriter() = default;

// The entry's address stands for the order, so the engine's entries must stay in place during the
// walk. The returned fields are overwritten when another order comes.
const OrdersExportOrderFields& OrdersExportWriter::OrderFields(const QuenvarOrderEntry& order) {
    if (m_order != &order) {
        // Orders of one day mostly come together: the locale formats each
        // day once for them.
        if (m_dateText.isNull() || order.Order.OrderDate != m_date) {
            m_date = order.Order.OrderDate;
            m_dateText = FormatOrdersExportDate(m_date, m_locale);
        }
        FormatOrdersExportOrder(order.Order, order.Address, m_delimiter, m_dateText, m_orderFields);
        m_order = &order;
    }
    return m_orderFields;
}

// An order that was not found is not remembered: the same key is looked up again.
const QuenvarOrderEntry* OrdersExportWriter::FindOrder(const QString& orderKey) {
    if (!m_foundOrder || orderKey != m_foundOrderKey) {
        m_foundOrder = m_engine.FindOrder(orderKey);
        m_foundOrderKey = orderKey;
    }
    return m_foundOrder;
}

// An unknown item, an unknown order and a job that cannot be opened all end in the same failure.
// Nothing is appended before all three are found, so the buffer holds whole lines only.
bool OrdersExportWriter::Item(const QString& itemKey) {
    const QuenvarItemEntry* entry = m_engine.FindItem(itemKey);
    const QuenvarOrderEntry* order = entry ? FindOrder(entry->OrderKey) : nullptr;
    OrdersExportJob* job = order ? m_jobs.JobOf(itemKey, *entry) : nullptr;
    if (!job) {
        m_failedItemKey = itemKey;
        return false;
    }
    const OrdersExportShoot shoot = OrdersExportShootOf(entry->Item);
    AppendOrdersExportLine(m_buffer, OrderFields(*order), entry->Item, shoot.type,
                           m_jobs.ShootFields(*job, *entry, shoot), m_delimiter);
    return m_buffer.size() < kWriteSize || WriteOut();
}

// A short write counts as a failure too, and the buffer is then left uncleared.
bool OrdersExportWriter::WriteOut() {
    if (m_file.write(m_buffer) != m_buffer.size()) {
        m_writeError = m_file.errorString();
        return false;
    }
    m_buffer.resize(0); // keeps its reserved capacity
    return true;
}

bool OrdersExportWriter::Finish() {
    return m_buffer.isEmpty() || WriteOut();
}

OrdersExportResult ExportOrders(CQuenvar& engine, const QString& path, char delimiter) {
    WholeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {OrdersExportStatus::FileFailed, FileFailure(path, file.errorString())};
    const QByteArray header = FormatOrdersExportHeader(delimiter);
    OrdersExportWriter writer(engine, file, delimiter);
    QString writeError;
    if (file.write(header) != header.size())
        writeError = file.errorString();
    else if (!engine.EnumItems(writer, QString()) && !writer.WriteError().isEmpty())
        writeError = writer.WriteError();
    // The lines before a job that could not be opened stay: write them too.
    else if (!writer.Finish())
        writeError = writer.WriteError();
    // A stop at a job that could not be opened is no write error, so the file is committed in that
    // case as well.
    if (writeError.isEmpty() && !file.Commit())
        writeError = file.errorString();
    if (!writeError.isEmpty())
        return {OrdersExportStatus::FileFailed, FileFailure(path, writeError)};
    // File errors are reported first: if a job cannot be opened and the remaining lines then
    // cannot be written, the result is FileFailed.
    if (!writer.FailedItemKey().isEmpty())
        return {OrdersExportStatus::JobNotOpened,
                QStringLiteral("Export aborted because of a problem opening job for order item #%1")
                        .arg(writer.FailedItemKey())};
    return {};
}
