#pragma once
// Small helpers of the field-source tests: a request's answer as text, and
// the time zone and locale of one test.
#include "base/Locale.h"
#include "document/details/DetailFields.h"
#include "document/fields/InfoSource.h"

#include <QLocale>
#include <QString>

#include <ctime>

// What the source answers as text; "<none>" when it does not answer.
inline QString Ask(CInfoSource& source, const char* object, const char* field, int flags = 0,
                   int kind = FieldKindText) {
    const QString objectName = QString::fromUtf8(object);
    VARIANT result;
    if (!source.GetValue(object ? &objectName : nullptr, QString::fromUtf8(field), flags, result, kind))
        return QStringLiteral("<none>");
    return DetailValueToText(result);
}

// The process's local time zone for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

// The operator's locale (as LANG gives it) for the life of the object.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        ResetLocaleCache();
    }
    ~ScopedLocale() {
        QLocale::setDefault(m_old);
        ResetLocaleCache();
    }

private:
    QLocale m_old;
};
