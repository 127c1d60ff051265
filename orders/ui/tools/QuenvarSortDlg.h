#pragma once
// CQuenvarSortDlg: up to three sort keys of the Orders screen, each a type
// (job, order, folder or package), a field of that type and a direction.
// It edits a copy of the keys; the flag and the fourth key pass through
// unchanged. A row whose type is "[none]" disables the rows below it.
#include "orders/engine/QuenvarSettings.h"

#include <QDialog>

#include <array>

class CMenuList;
class CQuenvar;
class QRadioButton;

class CQuenvarSortDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRows = 3;

    CQuenvarSortDlg(const QuenvarSortKeys& keys, QWidget* parent = nullptr);

    // The edited keys, complete after OK.
    const QuenvarSortKeys& Keys() const { return m_keys; }

    // What the operator's pick in a row's type picker does.
    void SelectType(int row, int type);

    CMenuList* TypePicker(int row) const { return m_rows[row].type; }
    CMenuList* FieldPicker(int row) const { return m_rows[row].field; }
    QRadioButton* Ascending(int row) const { return m_rows[row].ascending; }
    QRadioButton* Descending(int row) const { return m_rows[row].descending; }

    void accept() override;

private:
    struct Row {
        CMenuList* type = nullptr;
        CMenuList* field = nullptr;
        QRadioButton* ascending = nullptr;
        QRadioButton* descending = nullptr;
        int chosenType = -1;
    };

    void FillFields(int row, int type);
    void EnableRow(int row, bool typeOn, bool restOn);
    void ClearRow(int row);

    QuenvarSortKeys m_keys;
    std::array<Row, kRows> m_rows;
};

// Ctrl+J of the Orders screen: the dialog over the program-wide keys; on OK
// the engine sorts by the edited keys. False when cancelled.
bool RunQuenvarSortDialog(CQuenvar& engine, QWidget* parent);
