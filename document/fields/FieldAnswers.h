#pragma once
// What the field sources share: name comparison, text answers, the list
// answer, dates of stored stamps, the record steps of a source's chain (a
// detail record, a folder and its parents) and the fields every source of an
// entity with an image answers alike.
#include "document/ObjectRef.h"
#include "platform/Variant.h"

#include <QDateTime>
#include <QString>

#include <set>

class CTheDocument;
class DetailsRecord;

// Field and object names compare without regard to case.
bool IsFieldName(const QString& field, const char* name);
bool IsObjectName(const QString* object, const char* name);

// Puts the text into the result; true.
bool AnswerText(VARIANT& result, const QString& text);

// A list answer: the distinct values in ascending order of their UTF-16 code
// units (with case), joined by "; ".
using FieldValueSet = std::set<QString>;
QString JoinFieldList(const FieldValueSet& values);

// The date of a stored stamp (UTC) in local time, in the short date form;
// empty for a null stamp.
QString LocalDateText(const QDateTime& utcStamp);

// The image number padded with zeros to the digits of the number of group
// images (type -2); without group images, no padding.
QString PaddedImageNumber(int number, int groupImageCount);

// The record's answer when it has one that is neither empty nor an empty text;
// false, the result untouched, otherwise.
bool AskRecordForValue(CTheDocument& document, const DetailsRecord& record, const QString& field, int flags,
                       VARIANT& result, int kind);
// "name" of a person's record: its own field of the name when it answers;
// else, for a text, the first name, a blank when there is one, and the last
// name (always answered).
bool AskRecordForName(CTheDocument& document, const DetailsRecord& record, const QString& field, int flags,
                      VARIANT& result, int kind);
// The first such answer of the folder's record and then of each parent
// folder's, read now; false for an empty folder id.
bool AskFolderChain(CTheDocument& document, const QString& folderId, const QString& field, int flags, VARIANT& result,
                    int kind);

// The text of the image fields "imageno", "imageno0", "imagetag",
// "imagefilename", "imagepathfilename" and "pose" of an image (empty id:
// no text); false for any other field.
bool ImageFieldText(CTheDocument& document, const QString& imageId, const QString& field, QString& text);
// The text of "order" (what was ordered or pre-ordered for the entity) and
// "retouch" ("1" while a retouch is pending, else "0"); false for any other
// field.
bool EntityFieldText(CTheDocument& document, const ObjectRef& entity, const QString& field, QString& text);
