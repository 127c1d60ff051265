#pragma once
// "Look Up Table (LUT) Editor": the LUTs of a list, one row each, created,
// named, ordered, edited as curves and removed. The rows hold copies of the
// entries (their LUTs copied too), so Cancel leaves the list as it was; OK
// writes the rows back in their order with the names typed.
#include "document/images/LutEntry.h"

#include <QDialog>

#include <memory>
#include <vector>

class LutCurveEditor;
class LutList;
class QPushButton;
class QStandardItemModel;
class QTableView;

class CLUTsDlg : public QDialog {
    Q_OBJECT

public:
    // newMode: new LUTs get mode 1 (else 0); selectId: the row chosen first.
    CLUTsDlg(LutList& list, bool newMode, const QString& selectId, QWidget* parent = nullptr);
    ~CLUTsDlg() override;

    // After OK: the id of the row that was current, empty when none.
    const QString& SelectedId() const { return m_selectedId; }

    // The controls, for the program's own tests.
    QTableView* Grid() const { return m_grid; }
    QPushButton* NewButton() const { return m_new; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }
    LutCurveEditor* Editor() const { return m_editor; }

    void accept() override;

private:
    void OnNew();
    void OnRemove();
    void OnMove(int step);
    void OnCurrentRowChanged();
    // The editor's curves into the current row's entry.
    void StoreEditor();
    void ShowRow(int row);
    void UpdateButtons();
    int FocusedRow() const;
    void AppendRow(std::shared_ptr<LutEntry> entry);

    LutList& m_list;
    bool m_newMode;
    QString m_selectedId;
    // One entry per grid row, in row order.
    std::vector<std::shared_ptr<LutEntry>> m_rows;
    int m_current = -1;

    QStandardItemModel* m_model;
    QTableView* m_grid;
    QPushButton* m_new;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    LutCurveEditor* m_editor;
};
