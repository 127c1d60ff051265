#pragma once
// The nine find fields of the identification dialog on their three pages:
// labels, the keys their check state is saved under, the identify object a
// search is made of, and the supplied data copied into them.
#include "document/orders/OrderItemIdentify.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

enum FindPage { FindPageSubject = 0, FindPageFamily = 1, FindPageFolder = 2 };
constexpr int kFindFieldCount = 9;

// "Subject", "Family", "Folder".
QString FindPageName(int page);
// The labels of a page's fields, in field order ("&Last name" ...).
QStringList FindFieldLabels(int page);
// The number of the page's first field (0, 4, 7).
int FirstFindField(int page);
// "Find" + page + label without "&" and blanks ("FindSubjectLastname").
QString FindFieldSettingsKey(int page, const QString& label);

// The text of each field, empty for an unchecked one.
using FindTexts = std::array<QString, kFindFieldCount>;

// The search of a page made of its fields' texts, untrimmed.
std::unique_ptr<COrderItemIdentifiyObject> FindObject(int page, const FindTexts& texts);

// Copies the supplied data into the texts of its kind's fields and answers
// that kind's page; -1 (texts untouched) for data of no kind.
int FillFindTexts(const COrderItemIdentifiyObject& supplied, FindTexts& texts);
