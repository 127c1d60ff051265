#pragma once
// What the grid tests share: a grid that records its notifications, and one
// shown in an active window for input.
#include "base/Locale.h"
#include "controls/grid/GridCtrl.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QObject>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <vector>

struct RecordedNotify {
    int code;
    int row;
    int column;
    int row2;
    int column2;
    bool operator==(const RecordedNotify& o) const {
        return code == o.code && row == o.row && column == o.column && row2 == o.row2 && column2 == o.column2;
    }
};

// Records every GRID_NOTIFY the grid sends (codes other than drawing and keys);
// the log must outlive the grid, which reports its rows' deletion as it goes.
inline void RecordNotifications(CGridCtrl& grid, std::vector<RecordedNotify>& log) {
    QObject::connect(&grid, &CGridCtrl::notify, [&log](const NMHDR& header) {
        if (header.code == GRIDN_DRAWCELL || header.code == GRIDN_KEYDOWN)
            return;
        const auto& record = static_cast<const GRID_NOTIFY&>(header);
        log.push_back({record.code, record.row, record.column, record.row2, record.column2});
    });
}

// The notifications of one kind, in order.
inline std::vector<RecordedNotify> Only(const std::vector<RecordedNotify>& log, std::initializer_list<int> codes) {
    std::vector<RecordedNotify> kept;
    for (const RecordedNotify& n : log)
        if (std::find(codes.begin(), codes.end(), n.code) != codes.end())
            kept.push_back(n);
    return kept;
}

// A grid in its own active window, rows of 24 and columns of 100 pixels with
// one heading row, recording its notifications; for keys, clicks and editing.
class ShownGrid : public ::testing::Test {
protected:
    void Make(int rows, int columns, int fixedColumns = 0) {
        grid.setFrameShape(QFrame::NoFrame);
        grid.resize(100 * columns + 20, 24 * rows + 20);
        grid.SetColumnCount(columns);
        grid.SetRowCount(rows);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(fixedColumns);
        for (int column = 0; column < columns; ++column)
            grid.SetColumnWidth(column, 100);
        for (int row = 0; row < rows; ++row)
            grid.SetRowHeight(row, 24);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
        QApplication::processEvents();
        RecordNotifications(grid, log);
    }
    QPoint Centre(int row, int column) const {
        QRect rect;
        grid.GetCellRect(row, column, rect);
        return rect.center();
    }
    void Click(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, Centre(row, column));
    }
    // A move of the pointer over the grid with the buttons held.
    void MoveMouse(const QPoint& point, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
    }
    // A double click as the system delivers it: a click, then the double click.
    void DoubleClick(const QPoint& point) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, point);
    }
    std::set<int> SelectedRows() const {
        std::set<int> rows;
        for (int row = grid.GetNextSelectedRow(-1); row >= 0; row = grid.GetNextSelectedRow(row))
            rows.insert(row);
        return rows;
    }
    // The widget that has the focus (an editor while one is open).
    static QWidget* Focus() { return QApplication::focusWidget(); }
    // Deletes the editors that ended.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    GridCellId FocusCell() const { return grid.GetFocusCell(); }

    std::vector<RecordedNotify> log; // outlives the grid, which reports its rows' deletion
    CGridCtrl grid;
};

// The default locale for one test (German: day-month-year; US English:
// month-day-year); the previous one comes back at the end.
class PinnedLocale {
public:
    explicit PinnedLocale(const QLocale& locale) { Use(locale); }
    ~PinnedLocale() { Use(m_saved); }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;
    static void Use(const QLocale& locale) {
        QLocale::setDefault(locale);
        ResetLocaleCache();
    }

private:
    QLocale m_saved;
};
inline QLocale German() {
    return QLocale(QLocale::German, QLocale::Germany);
}
inline QLocale UsEnglish() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
