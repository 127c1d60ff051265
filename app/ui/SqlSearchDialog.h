#pragma once
// The base of the database dialogs that search while the operator types:
// each change runs one query, whose rows are then read on zero-time timer
// ticks, a few milliseconds' worth per tick, so the dialog stays responsive
// while many rows arrive. A new
// search drops the pending result first, so rows of an earlier search never
// reach the list. Database errors of a search are shown and the dialog stays
// open with what its list holds. A server that cannot be reached is said
// once: from then on the dialog runs no further search or list refresh
// (each key typed would only fail again).
#include <QDialog>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>

class CPickList;
class QLineEdit;

namespace sql {
class PreparedStmt;
class Result;
class Server;
} // namespace sql

class SqlSearchDialog : public QDialog {
    Q_OBJECT

public:
    // How long one timer tick reads rows (at least one row per tick).
    static constexpr int kFetchSliceMs = 4;

    // The row list's height: 9 dialog units.
    static int RowHeight(const QWidget& widget);

    // Whether rows of the last search are still being read.
    bool IsSearching() const { return static_cast<bool>(m_pending); }
    // Whether a step found the database server out of reach.
    bool IsServerLost() const { return m_serverLost; }

protected:
    SqlSearchDialog(QWidget* parent, sql::Server& connection);
    ~SqlSearchDialog() override;

    sql::Server& Connection() const { return m_connection; }
    // Runs one step that fills a list from the database and shows what it
    // throws; false when it failed or did not run. Once the server was found
    // out of reach, no step runs.
    bool RunListStep(const std::function<void()>& step);

    // Drops the pending result (and with it any rows not read yet).
    void DropPending();
    // Prepares the statement, binds text + "%" as its one parameter, runs it
    // and reads its rows from the next tick on. Errors are shown.
    void StartSearch(const QByteArray& statement, const QString& text);
    // One row of the pending result.
    virtual void AddRow(sql::Result& row) = 0;
    // After each row, and once more when the rows ended.
    virtual void RowsChanged() {}
    // When the rows ended (the list's single row is then selected).
    virtual void RowsEnded();

    // Page Up/Down and Up/Down typed into a search field move the list;
    // they are not given to the field.
    void WatchSearchField(QLineEdit& field, CPickList& list);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The list's selection changed by the keys above.
    virtual void SelectionMoved() {}

    CPickList* m_list = nullptr;

private:
    void FetchNextRow();
    void ShowFailure(const std::exception& e);

    sql::Server& m_connection;
    std::unique_ptr<sql::PreparedStmt> m_statement;
    std::unique_ptr<sql::Result> m_pending;
    QTimer m_fetch;
    bool m_serverLost = false;
};
