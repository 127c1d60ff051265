#pragma once
// CDesignToolsDlg: the bar under the designer's toolbars that shows, as
// numbers in a chosen unit, the position, size and angle of the one object
// selected on the canvas, or the page size when the page is selected, and
// applies what the operator types (Apply, Enter, or any angle change). It
// also edits the arrow-key nudge steps. It follows the canvas through the
// design's ImageCtlSet and ImageCtlSelectionChange events. A field that is
// empty or no number is reported and nothing is applied.
#include "designer/DesignProxy.h"
#include "designer/SelectionModel.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CDesignToolsDlg : public QWidget, public CDesignUser {
    Q_OBJECT
public:
    enum Mode : int { ModeNone = 0, ModeObject = 1, ModePage = 2 };

    explicit CDesignToolsDlg(QWidget* parent = nullptr);

    Mode CurrentMode() const { return m_mode; }
    int Units() const { return m_units; }
    bool IsDirty() const { return m_dirty; }
    QLineEdit* Field(int index) const { return m_fields[index]; } // x, y, width, height
    QLineEdit* NudgeField(int index) const { return m_nudges[index]; }
    QSpinBox* Angle() const { return m_angle; }
    QComboBox* UnitsPicker() const { return m_unitsPicker; }

    long OnEvent(EventSource* source, Event* event) override;
    // Applies the fields: the object's frame or the page size. Failures are
    // reported.
    void Apply();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnSelectionChange(const ParseItems& selection);
    void OnImageSet(const std::shared_ptr<pmvImage::IImage>& image);
    void SelectObject(const std::shared_ptr<pmvImage::IImage>& child,
                      const std::shared_ptr<pmvImage::Composite>& parent);
    void SelectPage(const std::shared_ptr<pmvImage::IImage>& page);
    void FillFromFrame(const pmvImage::TPmvFrame& frame);
    void ShowNudges(int units);
    void SetPickerUnits(bool abstract, int units);
    void OnUnitsPicked();
    void OnNudgeEdited();
    void EnableControls();
    void ApplyObjectFrame();
    void ApplyPageSize();

    QComboBox* m_unitsPicker;
    QLineEdit* m_fields[4];
    QLineEdit* m_nudges[2];
    QSpinBox* m_angle;
    QPushButton* m_apply;
    std::shared_ptr<pmvImage::IImage> m_object;
    std::shared_ptr<pmvImage::Composite> m_parent;
    std::shared_ptr<pmvImage::IImage> m_page;
    Mode m_mode = ModeNone;
    int m_units = -1;
    int m_nudgeUnits = 0;
    bool m_dirty = false;
    bool m_filling = false; // refilling: the fields' change signals are ignored
};
