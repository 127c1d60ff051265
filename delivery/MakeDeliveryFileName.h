#pragma once
// The name a delivered component's file has: "<order key>-<component id>",
// then "-<suffix>" when there is a suffix, every "+" turned into "~", and
// ".jpg". The download name has no suffix; the object key in the bucket has
// a fresh one (NewObjectKeySuffix), so that a file delivered again never
// takes the place of the one a customer's link points to.
#include <QString>

QString MakeDeliveryFileName(const QString& orderKey, quint32 componentId, const QString& suffix = QString());

// A new GUID's 22 characters, lower-cased.
QString NewObjectKeySuffix();
