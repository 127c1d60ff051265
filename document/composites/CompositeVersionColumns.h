#pragma once
// The setting columns of CompositePageVersions, in the one order every
// statement lists them, with the rules that bind a version to them and read
// it back.
#include "document/composites/CompositeRecords.h"

#include <QByteArray>

namespace sql {
class PreparedStmt;
class Result;
} // namespace sql

constexpr int kCompositeVersionColumnCount = 53;

// "Code,Description,...,UnmatchedGetCopy" (with PageReSize).
QByteArray CompositeVersionColumnList();
// ",Sequence=VALUES(Sequence),Code=VALUES(Code),..." for an upsert.
QByteArray CompositeVersionUpdateList();

// Binds the setting columns from parameter first on. The default version
// stores NULL Code and Description; other versions store them as texts.
void BindCompositeVersion(sql::PreparedStmt& statement, int first, const CompositeVersion& version, bool isDefault);

// The version of the setting columns from column first on, by the read
// rules; it carries the stored mark. codeIsNull: the row of the default
// version.
CompositeVersion ReadCompositeVersion(sql::Result& row, unsigned first, bool& codeIsNull);
