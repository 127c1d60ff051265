/*
 * Runs a typed search as a prepared statement and hands its rows to the subclass in short slices
 * of the event loop. StartSearch leaves a statement, an open result and a running timer;
 * FetchNextRow works through the rows until they end or fail, and DropPending clears all three. A
 * lost server noted in m_serverLost makes RunListStep refuse later steps. WatchSearchField has to
 * come before the first search, since the end of the rows and the arrow keys use m_list.
 */
#include "app/ui/SqlSearchDialog.h"

#include "base/errors/ErrorReport.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/ServerUnreachable.h"
#include "base/sql/Value.h"
#include "controls/lists/PickList.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

// Multiplying before dividing keeps the fraction: a font height of 15 gives 135 / 8 = 16, where
// dividing first would give 9.
int SqlSearchDialog::RowHeight(const QWidget& widget) {
    // A dialog unit is an eighth of the font's height.
    return widget.fontMetrics().height() * 9 / 8;
}

SqlSearchDialog::SqlSearchDialog(QWidget* parent, sql::Server& connection) : QDialog(parent), m_connection(connection) {
    m_fetch.setInterval(0);
    connect(&m_fetch, &QTimer::timeout, this, &SqlSearchDialog::FetchNextRow);
}

SqlSearchDialog::~SqlSearchDialog() {
    DropPending();
}

void SqlSearchDialog::DropPending() {
    m_fetch.stop();
    // The result goes before the statement that produced it.
    m_pending.reset();
    m_statement.reset();
}

void SqlSearchDialog::ShowFailure(const std::exception& e) {
    if (dynamic_cast<const sql::ServerUnreachable*>(&e))
        m_serverLost = true;
    ShowException(e);
}

bool SqlSearchDialog::RunListStep(const std::function<void()>& step) {
    if (m_serverLost)
        return false;
    return RunReported([&] {
        try {
            step();
        } catch (const sql::ServerUnreachable&) {
            // Noted here and rethrown, so RunReported still gets the error to show.
            m_serverLost = true;
            throw;
        }
    });
}

void SqlSearchDialog::StartSearch(const QByteArray& statement, const QString& text) {
    // Outside the step, so old rows are dropped even when a lost server makes RunListStep refuse
    // the new search.
    DropPending();
    RunListStep([&] {
        m_statement = m_connection.Prepare(statement, 1);
        // Typing ab binds ab%, and an empty field binds % alone.
        m_statement->BindValue(0, sql::Value::FromText(text + QLatin1Char('%')));
        m_pending = m_statement->Execute();
        m_fetch.start();
    });
}

void SqlSearchDialog::FetchNextRow() {
    if (!m_pending) {
        m_fetch.stop();
        return;
    }
    // Rows for a few milliseconds per tick, at least one: the dialog stays
    // responsive, and a long list does not pay a timer tick for every row.
    QElapsedTimer tick;
    tick.start();
    bool more = false;
    try {
        do {
            more = m_pending->Next();
            if (more)
                AddRow(*m_pending);
        } while (more && tick.elapsed() < kFetchSliceMs);
    } catch (const std::exception& e) {
        more = false; // the rest of this search is given up
        ShowFailure(e);
    }
    if (!more) {
        // Dropped first, so IsSearching() is already false in RowsEnded and in the last
        // RowsChanged; a failed search ends the same way.
        DropPending();
        RowsEnded();
    }
    // The list does not repaint for rows added to it: the slice's rows show now.
    if (m_list)
        m_list->update();
    RowsChanged();
}

void SqlSearchDialog::RowsEnded() {
    if (m_list->GetCount() == 1)
        m_list->SetCurSel(0);
}

void SqlSearchDialog::WatchSearchField(QLineEdit& field, CPickList& list) {
    m_list = &list;
    field.installEventFilter(this);
}

bool SqlSearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !qobject_cast<QLineEdit*>(watched))
        return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_PageUp:
        m_list->ScrollPageUp();
        break;
    case Qt::Key_PageDown:
        m_list->ScrollPageDown();
        break;
    case Qt::Key_Up:
        m_list->SelectPrevious();
        break;
    case Qt::Key_Down:
        m_list->SelectNext();
        break;
    default:
        return QDialog::eventFilter(watched, event);
    }
    // Runs after each of the four keys, whether or not the selection moved.
    SelectionMoved();
    return true;
}
