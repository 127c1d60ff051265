#pragma once
// Pieces the pre-order statements share.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "document/sql/StoreSql.h"

#include <QByteArray>
#include <QString>

// The test that follows "PreOrderSetID": " IS NULL" for the pre-orders of no
// set, "=?" (the set id bound) for those of a set.
inline QByteArray PreOrderSetCondition(const QString& setId) {
    return setId.isEmpty() ? QByteArrayLiteral(" IS NULL") : QByteArrayLiteral("=?");
}

// The parameters of a statement over the subject, family and folder
// pre-orders of a set: the job id and, for a set, its id, three times over.
inline void BindJobAndSetThrice(sql::PreparedStmt& statement, int jobId, const QString& setId) {
    int index = 0;
    for (int i = 0; i < 3; ++i) {
        statement.BindValue(index++, sql::Value(jobId));
        if (!setId.isEmpty())
            storesql::BindId(statement, index++, setId);
    }
}
