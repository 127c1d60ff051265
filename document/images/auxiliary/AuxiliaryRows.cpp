/*
 * Replaces and reads the single picture that an id has in one auxiliary table. The SQL is put
 * together from the table's constant names, since a parameter can stand for a value but not for a
 * table or column, and ids and contents are bound. Both functions go through the store's Prepare,
 * which may adapt the text to its database.
 */
#include "document/images/auxiliary/AuxiliaryRows.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Transaction.h"
#include "document/sql/StoreSql.h"

void ReplaceAuxiliaryPicture(AuxiliaryStore& store, const AuxiliaryPictureTable& table, const QString& id,
                             const QByteArray& otherColumns, std::initializer_list<sql::Value> values) {
    sql::Transaction transaction(store.Connection());
    auto remove = store.Prepare(QByteArray("DELETE FROM ") + table.table + " WHERE " + table.idColumn + "=?");
    remove->BindValue(0, sql::Value::FromTextOrNull(id));
    remove->Execute();
    // With no values the deletion alone is committed, which removes the picture.
    if (values.size() != 0) {
        QByteArray marks = "?";
        // Two values give "?,?,?": the id and one mark for each value. otherColumns must name as
        // many columns, in the same order.
        for (std::size_t i = 0; i < values.size(); ++i)
            marks += ",?";
        auto insert = store.Prepare(QByteArray("INSERT INTO ") + table.table + " (" + table.idColumn + "," +
                                    otherColumns + ") VALUES(" + marks + ")");
        insert->BindValue(0, sql::Value::FromTextOrNull(id));
        int index = 1;
        for (const sql::Value& value : values)
            insert->BindValue(index++, value);
        insert->Execute();
    }
    transaction.Commit();
}

bool ReadAuxiliaryPicture(AuxiliaryStore& store, const AuxiliaryPictureTable& table, const QString& id,
                          const QByteArray& columns, QList<sql::Value>& row) {
    auto select = store.Prepare(QByteArray("SELECT ") + columns + " FROM " + table.table + " WHERE " + table.idColumn +
                                "=? ORDER BY " + table.rowId + " DESC LIMIT 1");
    select->BindValue(0, sql::Value::FromTextOrNull(id));
    auto result = select->Execute();
    if (!result->Next())
        return false;
    // Cleared only once a row is found, so the caller's list is untouched when the result is
    // false.
    row.clear();
    for (int column = 0; column < result->ColumnCount(); ++column) {
        sql::Value value;
        result->Get(static_cast<unsigned>(column), &value);
        row.append(value);
    }
    return true;
}
