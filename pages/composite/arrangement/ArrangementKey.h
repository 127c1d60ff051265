#pragma once
// The key under which a solved arrangement is stored: the 22-character key
// text of an MD5 digest over everything the solve reads. The bytes fed grow
// with the key version, so that requests that use none of the later holder
// settings keep the keys they had before those settings existed.
#include "pages/composite/arrangement/ArrangementRecords.h"

#include <QByteArray>
#include <QString>

// 1 (no holders) to 11 (staggered rows or a name board): the first rule of
// the version table that the input meets.
int ArrangementKeyVersion(const ArrangementInput& input);

// The bytes digested for the key (exposed for tests).
QByteArray ArrangementKeyBytes(const ArrangementInput& input);

QString ArrangementKey(const ArrangementInput& input);
