#pragma once
// What the grid tests share: a grid that records its notifications.
#include "controls/grid/GridCtrl.h"

#include <QObject>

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
