#include "document/fields/FieldAnswers.h"

#include "base/Locale.h"
#include "base/PathUtils.h"
#include "document/TheDocument.h"
#include "document/details/DetailFields.h"
#include "document/fields/InfoSource.h"

#include <QSet>
#include <QStringList>

#include <cmath>

namespace {

// The image type of the job's group images.
constexpr int kAnswerGroupImageType = -2;

} // namespace

bool IsFieldName(const QString& field, const char* name) {
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool IsObjectName(const QString* object, const char* name) {
    return object && IsFieldName(*object, name);
}

bool AnswerText(VARIANT& result, const QString& text) {
    result = VARIANT::FromBstr(text);
    return true;
}

QString JoinFieldList(const FieldValueSet& values) {
    return QStringList(values.begin(), values.end()).join(QLatin1String("; "));
}

QString LocalDateText(const QDateTime& utcStamp) {
    if (!utcStamp.isValid())
        return QString();
    // Stamps are stored as UTC wall clock, whatever spec they were read with.
    const QDateTime utc(utcStamp.date(), utcStamp.time(), Qt::UTC);
    return FormatShortDate(utc.toLocalTime());
}

QString PaddedImageNumber(int number, int groupImageCount) {
    if (groupImageCount <= 0)
        return QString::number(number);
    // The digits of the count, as single-precision log10 gives them.
    const int digits = static_cast<int>(std::floor(std::log10(static_cast<float>(groupImageCount)))) + 1;
    return QString::asprintf("%.*d", digits, number);
}

bool AskRecordForValue(CTheDocument& document, const DetailsRecord& record, const QString& field, int flags,
                       VARIANT& result, int kind) {
    VARIANT value;
    if (!document.GetFieldValue(record, field, flags, value, kind))
        return false;
    if (value.vt == VT_EMPTY || (value.vt == VT_BSTR && value.bstrVal.isEmpty()))
        return false;
    result = value;
    return true;
}

bool AskRecordForName(CTheDocument& document, const DetailsRecord& record, const QString& field, int flags,
                      VARIANT& result, int kind) {
    if (document.GetFieldValue(record, field, flags, result, kind))
        return true;
    if (kind != FieldKindText)
        return false;
    const QString first = GetFirstNameValue(record.Fields, record.Values);
    const QString last = GetLastNameValue(record.Fields, record.Values);
    return AnswerText(result, first.isEmpty() ? last : first + QLatin1Char(' ') + last);
}

bool AskFolderChain(CTheDocument& document, const QString& folderId, const QString& field, int flags, VARIANT& result,
                    int kind) {
    const DetailsFields& fields = document.GetFolderDetailFields();
    QSet<QString> visited; // a parent loop in the stored tree ends the walk
    for (QString folder = folderId; !folder.isEmpty() && !visited.contains(folder);
         folder = document.GetFolderParent(folder)) {
        visited.insert(folder);
        if (AskRecordForValue(document, DetailsRecord(fields, document.GetFolderDetails(folder)), field, flags, result,
                              kind))
            return true;
    }
    return false;
}

bool ImageFieldText(CTheDocument& document, const QString& imageId, const QString& field, QString& text) {
    enum { Number, PaddedNumber, Tag, FileName, PathFileName, Pose, Other } which = Other;
    if (IsFieldName(field, "imageno"))
        which = Number;
    else if (IsFieldName(field, "imageno0"))
        which = PaddedNumber;
    else if (IsFieldName(field, "imagetag"))
        which = Tag;
    else if (IsFieldName(field, "imagefilename"))
        which = FileName;
    else if (IsFieldName(field, "imagepathfilename"))
        which = PathFileName;
    else if (IsFieldName(field, "pose"))
        which = Pose;
    if (which == Other)
        return false;
    text.clear();
    if (imageId.isEmpty())
        return true;
    switch (which) {
    case Number:
        text = QString::number(document.GetImageNumber(imageId));
        break;
    case PaddedNumber:
        text = PaddedImageNumber(document.GetImageNumber(imageId), document.GetImageCount(kAnswerGroupImageType));
        break;
    case Tag:
        text = document.GetImageFileName(imageId, false);
        break;
    case FileName:
        text = GetFileName(document.GetImageFileName(imageId, true));
        break;
    case PathFileName:
        text = document.GetImagePathFileName(imageId);
        break;
    case Pose: {
        QStringList poses;
        for (const QString& pose : document.GetImagePoses(imageId))
            poses << pose;
        text = poses.join(QLatin1String("; "));
        break;
    }
    case Other:
        break;
    }
    return true;
}

bool EntityFieldText(CTheDocument& document, const ObjectRef& entity, const QString& field, QString& text) {
    if (IsFieldName(field, "order")) {
        text = document.UsesOrders() ? document.GetObjectOrdersText(entity, QLatin1String(kEveryPreOrderSet))
                                     : document.GetPreOrdersText(entity, QLatin1String(kEveryPreOrderSet));
        return true;
    }
    if (IsFieldName(field, "retouch")) {
        text = document.IsRetouchPending(entity) ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    return false;
}
