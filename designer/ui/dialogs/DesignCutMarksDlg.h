#pragma once
// "Cut Marks": the axis the sheet is cut along and the marks, one grid row
// each (offset and Hard box), in inches or millimetres. A mark whose offset
// cell is left alone keeps its exact offset and its flags; OK sorts the
// marks by offset. An offset that is not a number is reported at OK or on a
// change of units, and the dialog stays open. Controls carry their dialog
// ids as object names.
#include "designer/CutMarksEdit.h"

#include <QDialog>

class CDesignTemplate;

class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CDesignCutMarksDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDesignCutMarksDlg(const CCutMarks& marks, QWidget* parent = nullptr);

    // The edited marks; meaningful after OK.
    const CCutMarks& CutMarks() const { return m_marks; }
    // The units the grid shows.
    int ShownUnits() const { return m_units; }

    void accept() override;

private:
    void FillGrid(const QVector<designer::CutMarkRow>& rows);
    void OnCellChanged(int row, int column);
    void OnUnitsChosen();
    void OnNew();
    void OnRemove();
    void UpdateRemove();

    CCutMarks m_marks;
    QVector<designer::CutMarkRow> m_rows; // one per grid row
    int m_units;
    bool m_filling = false;
    QRadioButton* m_horizontal;
    QRadioButton* m_vertical;
    QTableWidget* m_grid;
    QComboBox* m_unitsBox;
    QPushButton* m_new;
    QPushButton* m_remove;
};

// Shows the dialog on the design's cut marks and gives the design the
// edited ones after OK; true then.
bool RunCutMarksDialog(QWidget* parent, CDesignTemplate& design);
