#pragma once
// Value types shared by the job back-end's entity families.
#include "base/archive/ObjectId.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>

// An ordered list of entity ids (decimal texts).
using IdList = QStringList;
// A shared set of entity ids in object-id order.
using SharedIdSet = std::shared_ptr<const ObjectIdSet>;
// Tags of a record, in ordinal (case-sensitive) order.
using TagSet = std::set<QString>;

// Poses: a text whose leading decimal number is not 0 sorts before every
// other pose, such poses by that number; the others compare as text without
// regard to case. "007" and "7" are the same pose, as are "Side" and "SIDE".
struct PoseLess {
    bool operator()(const QString& a, const QString& b) const;
};
using PoseSet = std::set<QString, PoseLess>;

// Created-at / created-by stamp of folder, subject, family and image records.
// A record added with an absent stamp gets the current UTC time and
// "user@host".
struct CreationStamp {
    bool Absent = true;
    QDateTime CreatedAt; // may be null
    QString CreatedBy;   // may be null
};
// A present stamp of now: the UTC time to the second (a DATETIME column keeps
// no fraction, so the cached stamp reads the same as the stored one) and
// "user@host".
CreationStamp NewCreationStamp();
