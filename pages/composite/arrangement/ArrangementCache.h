#pragma once
// Where solved arrangements are kept between pages: a text per key. The
// job document keeps them in the job database; a page without a document
// solves every time.
#include <QString>

class CTheDocument;

class ArrangementCache {
public:
    virtual ~ArrangementCache() = default;
    // The text stored under the key; empty when there is none.
    virtual QString Load(const QString& key) = 0;
    virtual void Store(const QString& key, const QString& text) = 0;
};

// The cache over the open job; a null document stores nothing.
class DocumentArrangementCache : public ArrangementCache {
public:
    explicit DocumentArrangementCache(CTheDocument* document) : m_document(document) {}

    QString Load(const QString& key) override;
    void Store(const QString& key, const QString& text) override;

private:
    CTheDocument* m_document;
};
