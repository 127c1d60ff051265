#pragma once
// The order list's one query and what it needs: the detail columns that name
// subjects, families and folders (read from the job-independent field
// definitions each time an object is made, so changed fields count at the
// next load), the query text, and LoadOrders, which fills an order tree from
// the query's rows in one pass.
#include "orders/engine/QuenvarOrderTree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <string_view>

namespace sql {
class Server;
}

// Which orders the notes filter keeps: every order, or those whose having
// notes equals withNotes.
struct QuenvarNotesFilter {
    bool all = true;
    bool withNotes = false;
};

class QuenvarDetailColumns {
public:
    enum Table { SubjectDetails, FamilyDetails, FolderDetails, kTableCount };
    // The fields of a special meaning that name an object.
    enum Slot { UniqueId, FullName, FirstName, MiddleName, LastName, EmailAddress, Height, kSlotCount };

    // Reads the column names on the connection; database errors propagate.
    explicit QuenvarDetailColumns(std::shared_ptr<sql::Server> connection);

    static const char* TableName(int table);
    const QString& ColumnName(int table, int slot) const { return m_tables[table].columns[slot]; }
    // The table's seven slots joined by ",": "NULL" for a slot without a
    // field, else the table's column, its name quoted as an identifier.
    QByteArray ColumnList(int table) const;
    // The three tables' lists joined by ",": the order list's last columns.
    QByteArray DetailColumnLists() const;
    // The order list's statement for the WHERE text (UTF-8).
    QByteArray OrderListStatement(const QByteArray& where) const;

    // Runs the order list's statement with the WHERE text and adds its
    // orders, items and components to the tree. True when the query returned
    // a row, also when every row was skipped. Database errors propagate; what
    // was added before stays in the tree.
    bool LoadOrders(const QByteArray& where, bool withClosedRetouching, QuenvarNotesFilter notes,
                    QuenvarOrderTree& tree);
    // The same with the texts bound, in order, to the "?" of the WHERE text.
    bool LoadOrders(const QByteArray& where, const QStringList& parameters, bool withClosedRetouching,
                    QuenvarNotesFilter notes, QuenvarOrderTree& tree);
    // Adds the component of the id with its item and order to the tree,
    // closed retouching counted. True when the component was found.
    bool LoadComponent(quint64 componentId, QuenvarOrderTree& tree);

private:
    struct TableColumns {
        std::array<QString, kSlotCount> columns; // empty: no such field
    };

    std::shared_ptr<sql::Server> m_connection;
    std::array<TableColumns, kTableCount> m_tables;

    class RowLoop;
};

// The name shown for a subject, family or folder from its detail values:
// the full name; else (or followed by ", ") first, middle and last name
// joined by blanks; then ", " and the unique id when there is one. Each part
// is trimmed of blanks first.
QString QuenvarDisplayName(const QString& fullName, const QString& firstName, const QString& middleName,
                           const QString& lastName, const QString& uniqueId);
// The same from the UTF-8 bytes of the five values; buffer is scratch space
// kept between calls.
QString QuenvarDisplayNameFromUtf8(std::string_view fullName, std::string_view firstName, std::string_view middleName,
                                   std::string_view lastName, std::string_view uniqueId, QByteArray& buffer);

// The item texts of the query's text column: "name:value" parts joined by
// "|", ":" in names written "&colon;" and "|" in values "&upright;". A part
// without ":" is ignored; of equal names the first stays.
OrderItemTexts ParseQuenvarItemTexts(const QString& text);

// A component's product options ("name=value" fields separated by ",", a
// field may be quoted): names trimmed and lower-cased, "&comma;" in values
// read as ",". Fields without a name are dropped; of equal names the first
// stays.
QMap<QString, QString> ParseQuenvarProductOptions(const QString& text);
