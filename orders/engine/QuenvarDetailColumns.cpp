// The detail columns of the order list and the text of its statement.
#include "orders/engine/QuenvarDetailColumns.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "document/orders/OrderTablesReads.h"

namespace {

// Field sets of the detail tables, in table order.
constexpr int kFieldSets[QuenvarDetailColumns::kTableCount] = {3, 5, 2};

// The slot of a field's special meaning; -1 for the meanings not read.
int SlotOfSpecial(int special) {
    // These cases repeat the Special list of kFieldsSelect, so a new meaning has to be added in
    // both places. No case gives EmailAddress or Height: their columns stay empty, and ColumnList
    // writes NULL for them.
    switch (special) {
    case 6:
        return QuenvarDetailColumns::UniqueId;
    case 1:
        return QuenvarDetailColumns::FullName;
    case 2:
        return QuenvarDetailColumns::FirstName;
    case 4:
        return QuenvarDetailColumns::MiddleName;
    case 3:
        return QuenvarDetailColumns::LastName;
    default:
        return -1;
    }
}

const char* const kFieldsSelect =
        "SELECT FieldSet,Special,Name FROM Fields WHERE FieldSet IN(2,3,5) AND Special IN(1,2,3,4,6) AND SeasonID IS "
        "NULL AND WorkspaceID IS NULL AND AccountID IS NULL AND JobID IS NULL";

} // namespace

// The parameter has been moved from once the body runs, so the query has to go through
// m_connection.
QuenvarDetailColumns::QuenvarDetailColumns(std::shared_ptr<sql::Server> connection)
    : m_connection(std::move(connection)) {
    // Nothing to bind: a plain query, one round trip.
    auto rows = m_connection->Execute(kFieldsSelect);
    sql::Value fieldSet, special, name;
    while (rows->Next()) {
        rows->Get(0, &fieldSet);
        rows->Get(1, &special);
        rows->Get(2, &name);
        const int slot = SlotOfSpecial(special.ToInt());
        for (int table = 0; table < kTableCount; ++table) {
            // The slot is tested before it is used as an index, since meanings that are not read
            // give -1. A row with field set 5 and meaning 3 lands in table 1, FamilyDetails, at
            // LastName.
            if (slot >= 0 && kFieldSets[table] == fieldSet.ToInt())
                m_tables[table].columns[slot] = name.ToQString();
        }
    }
}

// The names stand in the order of the Table enum, as do the numbers in kFieldSets. The index is
// not checked, so it must lie from 0 to kTableCount - 1.
const char* QuenvarDetailColumns::TableName(int table) {
    static const char* const names[kTableCount] = {"SubjectDetails", "FamilyDetails", "FolderDetails"};
    return names[table];
}

// A slot without a field still takes its place as NULL, so a value's position never depends on
// which fields are defined. In DetailColumnLists it is table * 7 + slot, counted from 0: the
// family's last name is at 1 * 7 + 4 = 11.
QByteArray QuenvarDetailColumns::ColumnList(int table) const {
    QByteArray list;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot > 0)
            list += ',';
        const QString& column = m_tables[table].columns[slot];
        if (column.isEmpty())
            list += "NULL";
        else
            list += QByteArray(TableName(table)) + '.' + m_connection->QuoteIdentifier(column);
    }
    return list;
}

QByteArray QuenvarDetailColumns::DetailColumnLists() const {
    QByteArray lists;
    for (int table = 0; table < kTableCount; ++table) {
        if (table > 0)
            lists += ',';
        lists += ColumnList(table);
    }
    return lists;
}

QByteArray QuenvarDetailColumns::OrderListStatement(const QByteArray& where) const {
    // The namespace is needed here, because the plain name would find this one-argument member
    // instead.
    return ordertables::OrderListStatement(DetailColumnLists(), where);
}
