#pragma once
// CAspectRatiosDlg: edits, in place, the aspect ratios of one image type
// (name, X by Y, colour, on or off), its image trim and whether the ratio
// lines are drawn solid. Ratios inherited from a wider scope (season,
// workspace) are shown but can be neither edited nor moved.
#include "document/job/aspect/AspectRatioSettings.h"

#include <QDialog>
#include <QPair>

class CTheDocument;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CAspectRatiosDlg : public QDialog {
    Q_OBJECT

public:
    enum Column : int {
        ColumnDescription = 0,
        ColumnX = 1,
        ColumnY = 2,
        ColumnColor = 3,
        ColumnOn = 4,
        ColumnCount = 5
    };

    // settings and solidLines are written when the dialog ends with OK.
    CAspectRatiosDlg(AspectRatioSettings& settings, bool& solidLines, QWidget* parent = nullptr);

    QTableWidget* Grid() const { return m_grid; }
    QCheckBox* TrimBox() const { return m_trim; }
    QLineEdit* TrimXEdit() const { return m_trimX; }
    QLineEdit* TrimYEdit() const { return m_trimY; }
    QRadioButton* SolidButton() const { return m_solid; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }
    QPushButton* OkButton() const { return m_ok; }

    bool IsInherited(int row) const;
    // The colour of a row as a COLORREF (red in the lowest byte).
    quint32 RowColor(int row) const;
    // Asks for a new colour of the row (not for inherited rows).
    void PickColor(int row);

public slots:
    void accept() override;

private:
    void AppendRow(const AspectRatio& ratio);
    void SetRowColor(int row, quint32 color);
    void UpdateButtons();
    void OnAdd();
    void OnRemove();
    void MoveFocusRow(int by);
    QPair<int, int> FirstBadSide() const;

    AspectRatioSettings& m_settings;
    bool& m_solidLines;

    QTableWidget* m_grid;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    QCheckBox* m_trim;
    QLineEdit* m_trimX;
    QLineEdit* m_trimY;
    QRadioButton* m_dotted;
    QRadioButton* m_solid;
    QPushButton* m_ok;
};

// The document's aspect-ratio command: the dialog on the settings of the
// default image type; on OK the settings are stored (which announces the
// change) and the line option kept. False when cancelled or no job is open.
bool EditAspectRatios(CTheDocument& document, QWidget* parent);
