#pragma once
// "Text": types and formats a text object, or a curved text through an
// editable copy written back at OK. A toolbar follows the selection of the
// text control: face, size (in the size reference's unit), bold, italic,
// underline, colour, opacity, alignment, and for framed texts fit, wrap and
// vertical alignment; curved texts add kerning. Text-mode changes go to the
// object at once. The scale is 1.0 while the dialog is open; OK and Cancel
// both put the saved scale back. The last size the operator gave any text
// dialog is kept for the next one in this process.
#include "designer/ui/dialogs/LastFormatted.h"
#include "imaging/design/Text.h"

#include <QDialog>
#include <QHash>

#include <map>
#include <memory>
#include <tuple>

class CColourPicker;
class CPmvTextImageCtrl;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class ToolbarChecks;

namespace designer_text_dialog {
class StepEdit;
}

class CDesignEditTextDlg : public QDialog {
    Q_OBJECT
public:
    // Feature flags.
    enum Feature : int { NoFitButton = 1, NoWrapButton = 2, NoVerticalAlignment = 4 };
    // Toolbar commands.
    enum Command : int {
        CmdAlignLeft = 33301,
        CmdAlignRight = 33302,
        CmdAlignCentre = 33303,
        CmdBold = 33304,
        CmdItalic = 33305,
        CmdUnderline = 33306,
        CmdGrow = 33308,
        CmdShrink = 33309,
        CmdFit = 33312,
        CmdWrap = 33315,
        CmdVerticalTop = 33316,
        CmdVerticalBottom = 33317,
        CmdVerticalMiddle = 33318,
    };
    enum ButtonState { Unchecked, Checked, Indeterminate };

    explicit CDesignEditTextDlg(QWidget* parent = nullptr);
    ~CDesignEditTextDlg() override;

    void SetText(std::shared_ptr<pmvImage::Text> text, int features);
    void SetCurvedText(std::shared_ptr<pmvImage::CurvedText> curved, int features);

    void accept() override;
    void reject() override;
    // Remembers the size the dialog closes with for the next one.
    void done(int result) override;

    // What the toolbar shows (for the tests and the benchmark).
    ButtonState State(Command command) const;
    QAction* Action(Command command) const;
    QString SizeText() const;
    QString OpacityText() const;
    QString KerningText() const;
    bool IsSizeEnabled() const;
    CPmvTextImageCtrl* TextControl() const { return m_control; }
    QComboBox* FontList() const { return m_fonts; }
    CColourPicker* ColourButton() const { return m_colour; }
    QLineEdit* SizeEdit() const;
    QLineEdit* OpacityEdit() const;
    QLineEdit* KerningEdit() const;
    void StepSizeBy(int steps);
    void StepOpacityBy(int steps);
    void StepKerningBy(int steps);

    // Brings the toolbar in step with the control's selection.
    void RefreshSelection();

    // The font families the list offers.
    static QStringList FontFamilies();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildToolbar();
    void Initialise();
    QAction* AddToggle(Command command, const QString& text, const QString& tip);
    pmvImage::TextBody& Body() const;
    // The font list's row of a face, -1 when it has none.
    int FaceIndex(const QString& face) const;
    void ApplyFormat(const pmvImage::TextFormat& format);
    void OnCommand(Command command);
    void OnSizeEdited();
    void OnOpacityEdited();
    void OnFontChosen(int index);
    void OnColourChanged();
    void ResetSizeIfEmpty();
    void SetState(Command command, ButtonState state);
    void RestoreScale();

    std::shared_ptr<pmvImage::Text> m_text; // the edited object, or the curved text's copy
    std::shared_ptr<pmvImage::CurvedText> m_curved;
    int m_features = 0;
    double m_savedScale = 1;
    bool m_scaleSaved = false;
    bool m_initialised = false;
    bool m_updating = false; // set while the toolbar is filled from the text

    CPmvTextImageCtrl* m_control;
    QToolBar* m_toolbar = nullptr;
    ToolbarChecks* m_checks = nullptr; // sets the toggles' checks from the text
    QComboBox* m_fonts = nullptr;
    QHash<QString, int> m_faceIndex; // the font list's rows by face, as filled
    designer_text_dialog::StepEdit* m_size = nullptr;
    designer_text_dialog::StepEdit* m_opacity = nullptr;
    designer_text_dialog::StepEdit* m_kerning = nullptr;
    QLabel* m_kerningLabel = nullptr;
    CColourPicker* m_colour = nullptr;
    // A size as shown: the size, whether it has a reference, the
    // reference's units and length.
    using ShownSize = std::tuple<double, bool, int, double>;
    LastFormatted<ShownSize> m_sizeText;
    LastFormatted<std::uint16_t> m_opacityText;
    std::map<int, QAction*> m_actions;
    std::map<int, ButtonState> m_states;
};

// Shows the dialog on a text (or a curved text, the other null); true after
// OK, when the object holds the new text and format.
bool RunEditTextDialog(QWidget* parent, const std::shared_ptr<pmvImage::Text>& text,
                       const std::shared_ptr<pmvImage::CurvedText>& curved, int features = 0);
