#include "document/orders/OrderItemIdentifyIterator.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"

CMyOrderItemIdentifyIterator::CMyOrderItemIdentifyIterator(int kind, std::shared_ptr<sql::PreparedStmt> statement,
                                                           std::unique_ptr<sql::Result> result, QStringList formats)
    : m_kind(kind), m_statement(std::move(statement)), m_result(std::move(result)), m_formats(std::move(formats)) {}

CMyOrderItemIdentifyIterator::CMyOrderItemIdentifyIterator() = default;
CMyOrderItemIdentifyIterator::~CMyOrderItemIdentifyIterator() = default;

void CMyOrderItemIdentifyIterator::Release() {
    m_result.reset();
    m_statement.reset();
}

bool CMyOrderItemIdentifyIterator::Next() {
    while (m_result) {
        if (!m_result->Next()) {
            Release();
            return false;
        }
        const ObjectRef candidate = GetObject();
        // A row without an id, or one more row of the same entity (a search
        // that joins several rows per entity), is no new candidate.
        if (candidate.kind == ObjectKindNone || candidate == m_previous)
            continue;
        m_previous = candidate;
        return true;
    }
    return false;
}

ObjectRef CMyOrderItemIdentifyIterator::GetObject() {
    if (!m_result)
        return {};
    sql::Value id;
    if (!m_result->Get(0, &id) || id.ToInt() == 0)
        return {};
    return ObjectRef(m_kind, id.ToQString());
}

QString CMyOrderItemIdentifyIterator::GetText() {
    QString text;
    if (!m_result)
        return text;
    const int columns = m_result->ColumnCount();
    for (int i = 0; i < m_formats.size() && i + 1 < columns; ++i) {
        sql::Value value;
        if (!m_result->Get(static_cast<unsigned>(i + 1), &value) || value.IsNull())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        QString piece = m_formats[i];
        text += piece.replace(QLatin1Char('%'), value.ToQString());
    }
    return text;
}
