#pragma once
// wcSliderButton: an up-down field with a drop button inside it, at its
// right end or, on request, its left. Pressing the button (or Ctrl with the
// period key) opens a slider popup (SliderPopup.h) over the field, whose
// value the field shows as it moves. The owner hears of every value through
// sliderChanged (also of a value typed inside the slider's range) and of the
// popup's closing through sliderClosed; both carry the control id. Derived
// buttons add a unit to the value by overriding FormatValue.
#include "controls/edits/UpDownEdit.h"

#include <QPointer>

class wcSliderPopup;

class wcSliderButton : public CUpDownEdit {
    Q_OBJECT

public:
    // How the drop button is drawn.
    enum ButtonState : int { ButtonNormal = 0, ButtonPushed = 1, ButtonInactive = 2 };

    explicit wcSliderButton(QWidget* parent = nullptr);
    ~wcSliderButton() override;

    // Places the button in the parent with the rectangle and the control id.
    virtual bool Create(bool buttonAtLeft, const QRect& rect, QWidget* parent, int id);
    void SetButtonAtLeft(bool atLeft);

    // The slider's range; enforced, it is the field's range too (step 1),
    // else the field takes any value.
    void SetRange(int minimum, int maximum, bool enforce);
    int GetSliderValue() const { return m_sliderValue; }
    int GetSliderMinimum() const { return m_sliderMinimum; }
    int GetSliderMaximum() const { return m_sliderMaximum; }

    // 3 for a lone sign, 1 for a whole number outside the slider's range, 0
    // for one inside, 2 for any other text.
    virtual int GetInputState() const;

    // Opens the popup under the pointer's screen x (from the keyboard: at
    // the button's middle), first bringing the text into the slider's range.
    void OpenPopup(int pointerX, bool keyboard);
    wcSliderPopup* Popup() const;
    ButtonState GetButtonState() const { return m_buttonState; }
    QRect ButtonRect() const; // in the field's coordinates; empty without a button

signals:
    void sliderChanged(int value, int controlId);
    void sliderClosed(int value, int controlId);

protected:
    // A typed value outside the slider's range; nothing here.
    virtual void OnValueOutOfRange() {}

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class DropButton;
    friend class DropButton;
    friend class wcSliderPopup;

    void PlaceButton();
    void DrawButton(ButtonState state);
    void OnButtonPressed(int pointerX);
    void OnButtonMoved(bool over);
    void OnButtonReleased();
    void OnPopupChanged(int value);
    void OnPopupClosed(int value);
    void OnTextUpdated();

    bool m_buttonAtLeft = false;
    bool m_buttonHeld = false;
    ButtonState m_buttonState = ButtonNormal;
    int m_sliderValue = 0;
    int m_sliderMinimum = 0;
    int m_sliderMaximum = 100;
    DropButton* m_button;
    QPointer<wcSliderPopup> m_popup;
};

// Puts the slider button in the place of the dialog's edit (DialogItem.h),
// keeping the edit's text, once: a button already placed is left alone.
// Throws CMyException when the edit cannot be replaced.
void DDX_SliderButton(QWidget* edit, wcSliderButton& button, int id, bool buttonAtLeft);
