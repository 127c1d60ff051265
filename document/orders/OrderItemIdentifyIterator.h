#pragma once
// The candidates of an identify search: per candidate its reference and a
// one-line description. Call Next first; read GetObject and GetText only
// while the last Next answered true.
#include "document/ObjectRef.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace sql {
class PreparedStmt;
class Result;
} // namespace sql

class COrderItemIdentifyIterator {
public:
    virtual ~COrderItemIdentifyIterator() = default;
    virtual bool Next() = 0;
    virtual ObjectRef GetObject() = 0;
    virtual QString GetText() = 0;
};

// The iterator over a search's result: column 0 the entity's row id, then
// one display column per format ("%" stands for the column's text). Rows
// that repeat the previous candidate or have no id (NULL or 0) are skipped.
class CMyOrderItemIdentifyIterator : public COrderItemIdentifyIterator {
public:
    // The empty iterator: no candidates.
    CMyOrderItemIdentifyIterator();
    // statement: kept alive while its result is read.
    CMyOrderItemIdentifyIterator(int kind, std::shared_ptr<sql::PreparedStmt> statement,
                                 std::unique_ptr<sql::Result> result, QStringList formats);
    ~CMyOrderItemIdentifyIterator() override;

    bool Next() override;
    ObjectRef GetObject() override;
    QString GetText() override;

private:
    void Release();

    int m_kind = ObjectKindNone;
    std::shared_ptr<sql::PreparedStmt> m_statement;
    std::unique_ptr<sql::Result> m_result;
    QStringList m_formats;
    ObjectRef m_previous;
};
