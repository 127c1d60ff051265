#include "pages/composite/arrangement/ArrangementCache.h"

#include "document/TheDocument.h"

QString DocumentArrangementCache::Load(const QString& key) {
    return m_document ? m_document->LoadCompositeArrangement(key) : QString();
}

void DocumentArrangementCache::Store(const QString& key, const QString& text) {
    if (m_document)
        m_document->StoreCompositeArrangement(key, text);
}
