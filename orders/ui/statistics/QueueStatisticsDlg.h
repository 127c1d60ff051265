#pragma once
// CQueueStatisticsDlg: the counts of the open job's production queues by
// description, price code, size code or printed unit, for the selected queue
// or all queues, and their export. The radios start from the options
// "GroupBy" and "All", so the first grid is the one they show; each change
// counts again at once and stores its option. A failing count is reported
// and the grid keeps what was counted until then.
#include "orders/statistics/QueueStatistics.h"

#include <QDialog>
#include <QString>

#include <array>

class CGridCtrl;
class CTheDocument;
class QPushButton;
class QRadioButton;

class CQueueStatisticsDlg : public QDialog {
    Q_OBJECT

public:
    CQueueStatisticsDlg(CTheDocument& document, const QString& queueId, QWidget* parent = nullptr);

    // Counts under the radios and fills the grid; a failure is reported.
    void Recalculate();
    // Asks for the file, then exports; a failure is reported.
    void OnExport();
    // Writes the counts to the file; a failure is reported. True when written.
    bool ExportTo(const QString& path);

    const QueueStatistics& Result() const { return m_result; }
    CGridCtrl* Grid() const { return m_grid; }
    // 0 description, 1 price code, 2 size code, 3 unit.
    QRadioButton* GroupByRadio(int groupBy) const { return m_groupBy[groupBy]; }
    // 0 the selected queue, 1 all queues.
    QRadioButton* QueuesRadio(int queues) const { return m_queues[queues]; }

private:
    void InitGrid();
    void FillGrid();
    int GroupBy() const;
    void OnGroupByChanged();
    void OnQueuesChanged();

    CTheDocument& m_document;
    QString m_queueId;
    CGridCtrl* m_grid = nullptr;
    std::array<QRadioButton*, 4> m_groupBy{};
    std::array<QRadioButton*, 2> m_queues{};
    QPushButton* m_export = nullptr;
    QueueStatistics m_result;
};

// Installs the dialog as the default of RunQueueStatisticsDialog.
void InstallQueueStatisticsDialog();
