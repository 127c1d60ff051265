#include "base/ui/DdxIntOrBlank.h"

#include "base/SaturatingAtoi.h"

#include <QLineEdit>

int ReadIntOrBlank(const QString& text, int blankValue) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? blankValue : SaturatingAtoi(trimmed);
}

QString FormatIntOrBlank(int value, int blankValue, bool showBlank) {
    if (showBlank && value == blankValue)
        return QString();
    return QString::number(value);
}

void DDX_IntOrBlank(bool saveAndValidate, QLineEdit* edit, int& value, int blankValue, bool showBlank) {
    if (saveAndValidate)
        value = ReadIntOrBlank(edit->text(), blankValue);
    else
        edit->setText(FormatIntOrBlank(value, blankValue, showBlank));
}
