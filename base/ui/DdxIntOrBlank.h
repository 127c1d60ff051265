#pragma once
// Dialog data exchange for an integer edit that may be left blank.
#include <QString>

class QLineEdit;

// The value of an edit's text: blanks only give blankValue, anything else its
// leading integer (0 when there is none, saturating at the int range).
int ReadIntOrBlank(const QString& text, int blankValue);
// The edit's text for a value: empty when showBlank and value == blankValue.
QString FormatIntOrBlank(int value, int blankValue, bool showBlank);

// saveAndValidate true reads the edit into value, false fills the edit.
void DDX_IntOrBlank(bool saveAndValidate, QLineEdit* edit, int& value, int blankValue, bool showBlank);
