#pragma once
// CUpDownEdit: a one-line field that holds a whole number. Digits are typed;
// Up and Down (and "*" and "/") step it, so does the wheel; Enter and leaving
// the field bring it into its range (1 to 100, step 1, at first); with
// wrap-around a value past one end comes round from the other. "+" and "-"
// start a signed number where the range allows one, "." clears the field,
// other characters are refused. A text set from outside (setText) is brought
// into the range when it can be, and otherwise kept as it was set.
#include <QLineEdit>

class CUpDownEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CUpDownEdit(QWidget* parent = nullptr);

    void SetDlgCtrlID(int id) { m_id = id; }
    int GetDlgCtrlID() const { return m_id; }

    // The range, which must have minimum <= maximum, turned on.
    void SetRange(int minimum, int maximum, int step);
    // Any value is taken.
    void ClearRange(int step);
    void SetWrapAround(bool on) { m_wrap = on; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }

    // Brings the value into the range (wrapping, or with clamp to the nearer
    // end) and shows it; false, and nothing changes, for a value out of a
    // range that neither wraps nor clamps.
    bool SetValue(int value, bool clamp);
    // Adds count steps to the value shown; false when that is refused.
    bool Step(int count);
    // The value of the text to SetValue.
    void Normalize(bool clamp);
    // Shows the value, whatever the range.
    void ShowValue(int value);
    // The value of the text.
    int GetValue() const { return ParseValue(text()); }

    // "+5" when the minimum is negative and the value positive, else "5".
    virtual QString FormatValue(int value) const;
    // The leading whole number of the text (blanks, a sign, digits); 0 without one.
    virtual int ParseValue(const QString& text) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    // Writes a text of the control's own, which is not brought into the range again.
    void WriteOwnText(const QString& text);

private:
    void OnTextChanged();

    int m_id = 0;
    int m_minimum = 1;
    int m_maximum = 100;
    bool m_rangeOn = true;
    int m_step = 1;
    bool m_wrap = false;
    bool m_normaliseSetText = true;
    bool m_typed = false; // the change being announced was typed
};
