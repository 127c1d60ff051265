#pragma once
// CDesignsReportDlg: the "Template Report" dialog. It lists every folder of
// a catalogue's last scan with the templates recorded in it (type, Key and
// duplicate identifiers or Keys), filters the rows by a search text and two
// switches, and exports the visible rows. A double click on a template ends
// the dialog with that template's path.
#include "templates/DesignsReport.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class CDesignsReportDlg : public QDialog {
    Q_OBJECT

public:
    enum Column : int { ColumnName = 0, ColumnType = 1, ColumnKey = 2, ColumnIssue = 3, ColumnCount = 4 };

    CDesignsReportDlg(const CDesignSets& designs, bool checkDuplicateKeys, QWidget* parent = nullptr);

    // The template double-clicked; empty when the dialog ended otherwise.
    const QString& SelectedPath() const { return m_selectedPath; }

    const DesignsReport& Report() const { return m_report; }
    QTableWidget* Grid() const { return m_grid; }
    QLineEdit* SearchEdit() const { return m_search; }
    QCheckBox* FoldersOnlyBox() const { return m_foldersOnly; }
    QCheckBox* IssuesOnlyBox() const { return m_issuesOnly; }
    QPushButton* ExportButton() const { return m_export; }
    QLabel* SummaryLabel() const { return m_summary; }
    // True while rows are still being refiltered one by one.
    bool IsFiltering() const;

    // Asks for a file and writes the visible rows to it.
    void Export();
    // As a double click on the row.
    void SelectRow(int row);

private:
    void Fill();
    void OnSearchChanged(const QString& text);
    void OnSwitchToggled();
    // Refilters one row, then lets the event loop run before the next.
    void FilterNextRow();
    void ApplyFilter(int row);

    DesignsReport m_report;
    DesignsReportFilter m_filter;
    QString m_selectedPath;
    int m_nextRow = 0;

    QLineEdit* m_search;
    QCheckBox* m_foldersOnly;
    QCheckBox* m_issuesOnly;
    QTableWidget* m_grid;
    QLabel* m_summary;
    QPushButton* m_export;
    QTimer* m_filterTimer;
};
