/*
 * Answers the fields of a backprint text. GetValue tries OwnText first, but only for a text
 * request that names no object, and hands what is left to the page. An empty text from OwnText
 * stands both for a field it does not know and for a known one without a value, so either goes on
 * to the page.
 */
#include "print/BackprintInfoSource.h"

#include "base/Locale.h"
#include "base/PathUtils.h"
#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"
#include "print/backends/PrintTo.h"
#include "print/PrintablePage.h"

#include <QDateTime>

QString CBackprintInfoSource::OwnText(const QString& field) {
    if (IsFieldName(field, "page"))
        return m_backEnd.GetPageDescription(&m_page);
    if (IsFieldName(field, "description"))
        return m_page.GetCaption();
    // May be null; "owner" and "jobname" then give an empty text.
    CTheDocument* document = m_page.GetDocument();
    if (IsFieldName(field, "owner")) {
        const ObjectRef owner = m_page.GetOwner();
        if (owner.kind == ObjectKindNone || owner.key.isEmpty() || !document)
            return QString();
        return document->GetObjectText(owner);
    }
    if (IsFieldName(field, "unique"))
        return m_page.GetTitle();
    if (IsFieldName(field, "product"))
        return m_page.GetTypeText();
    if (IsFieldName(field, "jobname"))
        return document ? GetFileBaseName(document->GetJobName()) : QString();
    // The clock is read at each request, so the date and the time of one text come from separate
    // readings.
    if (IsFieldName(field, "date"))
        return FormatShortDate(QDateTime::currentDateTime());
    if (IsFieldName(field, "time"))
        return FormatTime(QDateTime::currentDateTime());
    if (IsFieldName(field, "objectnumber"))
        return m_page.GetImageNumber();
    if (IsFieldName(field, "objecttag"))
        return m_page.GetImageTag();
    if (IsFieldName(field, "colorcorrections"))
        return m_page.GetCorrections();
    return QString();
}

bool CBackprintInfoSource::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    if (!object && kind == FieldKindText) {
        const QString text = OwnText(field);
        // For example, an empty image number is not an answer yet: the page is asked for
        // "objectnumber" too.
        if (!text.isEmpty()) {
            return AnswerText(result, text);
        }
    }
    return m_page.GetValue(object, field, flags, result, kind);
}
