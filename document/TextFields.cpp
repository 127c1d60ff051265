// The job's own text fields: date and time, the job file fields, the job's
// detail fields and graphics named by a template holder.
#include "document/TheDocumentImpl.h"

#include "base/Locale.h"
#include "base/PathUtils.h"
#include "base/TextUtils.h"
#include "base/sql/Value.h"
#include "document/details/DetailFields.h"
#include "imaging/design/Graphics.h"

#include <QDateTime>

#include <cmath>

namespace {

bool IsTextField(const QString& name, const char* word) {
    return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Leading decimal integer as the C library reads it; 0 when there is none.
int LeadingInt(const QString& text) {
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    bool ok = false;
    const int value = trimmed.left(end).toInt(&ok);
    return ok ? value : 0;
}

constexpr double kHalfSecond = 0.5 / 86400.0;

} // namespace

DATE AddDaysToOleDate(DATE date, double days) {
    // Before day 0 the fraction counts forward while the days count back:
    // make the value linear, add, and turn it back.
    if (!(date > -kHalfSecond))
        date = 2 * std::ceil(date) - date;
    double sum = date + days;
    if (!(sum > -kHalfSecond))
        sum = 2 * std::floor(sum) - sum;
    return sum;
}

DATE GetCurrentVariantTime() {
    return OleDateOf(QDateTime::currentDateTime());
}

bool CTheDocumentImpl::GetDateTimeField(const QString& field, VARIANT& result, int kind) {
    if (kind != 0)
        return false;
    QString rest = field;
    const QString name = NextCsvField(rest, QLatin1Char('('));
    const int n = LeadingInt(rest);
    const DATE now = GetCurrentVariantTime();
    if (IsTextField(name, "date")) {
        result = VARIANT::FromBstr(FormatShortDate(sql::DateTimeFromOleDate(AddDaysToOleDate(now, n))));
        return true;
    }
    if (IsTextField(name, "time")) {
        result = VARIANT::FromBstr(FormatTime(sql::DateTimeFromOleDate(AddDaysToOleDate(now, n / 86400.0))));
        return true;
    }
    return false;
}

bool CTheDocumentImpl::GetFileField(const QString& field, VARIANT& result, int kind) {
    if (kind != 0)
        return false;
    QString text;
    if (IsTextField(field, "filename") || IsTextField(field, "jobfilename")) {
        // A job reference "SQL:name:KEY" ends with its key after the last colon.
        const QString path = Jobs().GetJobPathName();
        const int cut = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                                  path.lastIndexOf(QLatin1Char(':'))});
        text = path.mid(cut + 1);
    } else if (IsTextField(field, "jobname")) {
        text = Jobs().GetJobName();
    } else if (IsTextField(field, "pathfilename") || IsTextField(field, "jobpathfilename")) {
        text = Jobs().GetJobPathName();
    } else {
        return false;
    }
    result = VARIANT::FromBstr(text);
    return true;
}

namespace {

// A graphic's page object as holder content; false when the graphic has
// none. Printing (flag 0x10) asks for the full picture. The page object
// receives the record's object key, which names it in the render caches.
bool GraphicObject(CTheDocumentImpl& backend, const QString& code, int flags, VARIANT& result, bool& found) {
    const GraphicInfo graphic = backend.ImageResources().GetGraphic(code, (flags & 0x10) != 0);
    found = graphic.Kind != ImagingObjectRef::NoGraphic;
    if (!found || !graphic.View)
        return false;
    const ContentKey& key = graphic.Key;
    if (!ImagingObjectRef::IsZero(key))
        graphic.View->setKey(QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size())));
    result = VARIANT::FromUnknown(graphic.View);
    return true;
}

} // namespace

bool GetDetailFieldValue(CTheDocumentImpl& backend, const DetailsRecord& record, const QString& field, int flags,
                         VARIANT& result, int kind) {
    if (kind == 0)
        return record.GetFieldText(field, false, result);
    if (kind != 1)
        return false;
    VARIANT value;
    if (!record.GetFieldValue(field, false, value))
        return false;
    const QString code = DetailValueToText(value);
    if (code.isEmpty())
        return false;
    bool found = false;
    if (GraphicObject(backend, code, flags, result, found))
        return true;
    // A code that names no graphic is answered with no content.
    return !found;
}

bool CTheDocumentImpl::GetFieldValue(const QString* object, const QString& field, int flags, VARIANT& result,
                                     int kind) {
    if (object) {
        if (object->isEmpty() || *object == QLatin1String("*"))
            return GetDateTimeField(field, result, kind);
        if (IsTextField(*object, "file"))
            return GetFileField(field, result, kind);
        return false;
    }
    if (GetDateTimeField(field, result, kind) || GetFileField(field, result, kind))
        return true;

    const DetailsRecord record(Details().GetDetailFieldSets().File, Details().GetJobDetails());
    if (GetDetailFieldValue(*this, record, field, flags, result, kind) && result.vt != VT_EMPTY)
        return true;

    if (kind == 1 && !field.isEmpty()) {
        bool found = false;
        return GraphicObject(*this, field, flags, result, found);
    }
    return false;
}
