#pragma once
// The texts of a result's rows that repeat from row to row: product, package
// and job names, option texts, the ids of products, images and folders. Each
// distinct value of a column is decoded once per result and shared after
// that (QString's implicit sharing), so that an order tree of 100,000
// components holds a few hundred such strings instead of a million copies,
// and reading a row allocates only for the values that are new. A column
// with more distinct values than kLimit is decoded row by row past that.
#include "base/sql/Result.h"
#include "base/sql/Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

class QuenvarRowTexts {
public:
    explicit QuenvarRowTexts(sql::Result& result);

    // The column's text as RowReader::Text reads it: a null string for NULL.
    QString Text(int column);
    // The column's decimal id text as RowReader::Id reads it: a null string
    // for NULL. UniqueId is the same for a column whose ids seldom repeat
    // (the row's own id): nothing is kept for it.
    QString Id(int column);
    QString UniqueId(int column);

    // How AppendUtf8 found a column.
    enum class Found { Null, Utf8, Other };
    // Appends the column's UTF-8 bytes to the buffer when it is a text
    // column (Utf8); a NULL (Null) or a column of another type (Other) adds
    // nothing.
    Found AppendUtf8(int column, QByteArray& buffer);

    static constexpr int kLimit = 4096;

private:
    // The integer of an id column into number; false (value left in
    // m_value) for a column of another type.
    bool ReadNumber(qint64& number);

    sql::Result& m_result;
    sql::Value m_value;
    std::vector<QHash<QByteArray, QString>> m_texts; // by column
    QHash<qint64, QString> m_ids;                    // of any column: the text depends on the number alone
};

// The decimal text of an id, as QString::number writes it.
QString QuenvarIdText(qint64 id);

// The value made from key, shared from the cache when the key was seen
// before; at most QuenvarRowTexts::kLimit values are kept.
template <class Key, class T, class Make>
T QuenvarSharedValue(QHash<Key, T>& cache, const Key& key, Make make) {
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    T value = make();
    if (cache.size() < QuenvarRowTexts::kLimit)
        cache.insert(key, value);
    return value;
}
