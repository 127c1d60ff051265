#pragma once
// A formatter's last answer, kept with the value it was given: a toolbar
// that follows a selection formats the same few values again and again.
// The formatter must give one text for one value.
#include <QString>

#include <optional>

template <class Value>
class LastFormatted {
public:
    template <class Format>
    const QString& Text(const Value& value, Format format) {
        if (!m_value || !(*m_value == value)) {
            m_text = format(value);
            m_value = value;
        }
        return m_text;
    }

private:
    std::optional<Value> m_value;
    QString m_text;
};
