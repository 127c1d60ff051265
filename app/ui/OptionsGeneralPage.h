#pragma once
// COptionsGeneralPpg: the General page of the Options sheet: units, the
// size pages are viewed at, and the external image editor. The sizes show
// in the chosen unit, millimetres as whole numbers and inches with one
// decimal, and switching the unit converts what the fields show.
#include <QWidget>

struct SheetOptions;
class QLineEdit;
class QRadioButton;

class COptionsGeneralPpg : public QWidget {
    Q_OBJECT

public:
    COptionsGeneralPpg(SheetOptions& values, QWidget* parent = nullptr);

    // Takes the page's values into the sheet's; false (after a beep, with the
    // focus on the field) when a size is not above 0: nothing is taken and
    // the sheet stays open.
    bool Apply();

    QRadioButton* Imperial() const { return m_imperial; }
    QRadioButton* Metric() const { return m_metric; }
    QLineEdit* WidthField() const { return m_width; }
    QLineEdit* HeightField() const { return m_height; }
    QLineEdit* EditorField() const { return m_editor; }

private:
    void ShowSizes(double width, double height);
    // The fields' sizes in inches, read in the unit they show.
    double ReadSize(const QLineEdit* field) const;
    void OnUnitChosen(bool metric);
    void Browse();

    SheetOptions& m_values;
    QRadioButton* m_imperial;
    QRadioButton* m_metric;
    QLineEdit* m_width;
    QLineEdit* m_height;
    QLineEdit* m_editor;
    bool m_showsMetric = false;
};
