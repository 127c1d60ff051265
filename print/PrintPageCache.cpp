/*
 * Keeps a process-wide list of page files, with a hash from key text to list position for direct
 * lookup. A page's key becomes text, goes behind the current prefix and is looked up in the index;
 * a hit moves the entry to the list's end, and a new file evicts from the front. The list, the
 * index and m_total must change together, which is why entries leave only through Erase or with
 * the whole cache.
 */
#include "print/PrintPageCache.h"

#include "base/FileUtils.h"

#include <QFile>
#include <QSettings>
#include <QtEndian>

#include <memory>

namespace {

const QString kTempPrefix = QStringLiteral("~qj");
const QString kLimitSetting = QStringLiteral("Print/PageCacheSize");
constexpr int kFileSize = 1; // every file counts as one page

std::unique_ptr<PrintPageCache>& TheCache() {
    static std::unique_ptr<PrintPageCache> cache;
    return cache;
}

// The key's 16 bytes padded with zeros (or cut) to 16.
QByteArray Key16(const QByteArray& key) {
    QByteArray bytes = key.left(16);
    bytes.append(QByteArray(16 - bytes.size(), '\0'));
    return bytes;
}

} // namespace

QString PageKeyText(const QByteArray& key) {
    // The three leading groups are read as little-endian numbers, so bytes 00 to 0F in order give
    // 03020100-0504-0706-0809-0A0B0C0D0E0F.
    const QByteArray k = Key16(key);
    const auto* b = reinterpret_cast<const uchar*>(k.constData());
    return QString::asprintf("%.8X-%.4X-%.4X-%.2X%.2X-%.2X%.2X%.2X%.2X%.2X%.2X", qFromLittleEndian<quint32>(b),
                             qFromLittleEndian<quint16>(b + 4), qFromLittleEndian<quint16>(b + 6), b[8], b[9], b[10],
                             b[11], b[12], b[13], b[14], b[15]);
}

bool ComparePageKeys(const QByteArray& a, const QByteArray& b) {
    const QByteArray x = Key16(a), y = Key16(b);
    const auto* p = reinterpret_cast<const uchar*>(x.constData());
    const auto* q = reinterpret_cast<const uchar*>(y.constData());
    const quint32 p1 = qFromLittleEndian<quint32>(p), q1 = qFromLittleEndian<quint32>(q);
    if (p1 != q1)
        return p1 < q1;
    // Numbers decide, not bytes in memory order: 01 00 sorts before 00 01, as 1 is below 256.
    for (int offset : {4, 6}) {
        const quint16 p2 = qFromLittleEndian<quint16>(p + offset), q2 = qFromLittleEndian<quint16>(q + offset);
        if (p2 != q2)
            return p2 < q2;
    }
    for (int i = 8; i < 16; ++i)
        if (p[i] != q[i])
            return p[i] < q[i];
    return false;
}

PrintPageCache& PrintPageCache::Instance() {
    auto& cache = TheCache();
    if (!cache) {
        bool ok = false;
        const int limit = QSettings().value(kLimitSetting, kDefaultLimit).toInt(&ok);
        cache = std::make_unique<PrintPageCache>(ok ? limit : kDefaultLimit);
    }
    return *cache;
}

void PrintPageCache::Release() {
    TheCache().reset();
}

PrintPageCache::PrintPageCache(int limit) : m_limit(limit) {
    TrimTo(m_limit);
}

PrintPageCache::~PrintPageCache() {
    for (const Entry& entry : m_entries)
        QFile::remove(entry.file);
}

void PrintPageCache::SetKeyPrefix(const QByteArray& digest) {
    // Entries under the former prefix stay and still count against the limit until evicted;
    // setting the same digest again makes them match again.
    m_prefix = PageKeyText(digest);
}

bool PrintPageCache::Contains(const QByteArray& key) const {
    return m_index.contains(KeyText(key));
}

QString PrintPageCache::GetFile(const QByteArray& key) {
    const auto found = m_index.find(KeyText(key));
    if (found == m_index.end())
        return QString();
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    m_entries.splice(m_entries.end(), m_entries, found.value());
    return found.value()->file;
}

QString PrintPageCache::NewFile(const QByteArray& key) {
    if (m_limit <= 0)
        return QString();
    // Made exclusively under a fresh name in the private folder: nobody can
    // plant a link that the later copy would write through.
    const QString file = MakeTempFileName(QString(), kTempPrefix);
    // The entry counts as present at once, before the caller has filled the file; Remove takes it
    // out again.
    if (file.isEmpty() || !Add(KeyText(key), file, kFileSize))
        return QString();
    return file;
}

bool PrintPageCache::Remove(const QByteArray& key) {
    const auto found = m_index.find(KeyText(key));
    if (found == m_index.end())
        return false;
    Erase(found.value());
    return true;
}

bool PrintPageCache::Add(const QString& keyText, const QString& file, int size) {
    const auto found = m_index.find(keyText);
    if (found != m_index.end())
        Erase(found.value());
    // Takes over the file even when it refuses it. Past this test the target below cannot be
    // negative: limit 100 and size 1 trim to 99, so a full cache loses its oldest entry.
    if (m_limit < size) {
        QFile::remove(file);
        return false;
    }
    TrimTo(m_limit - size);
    m_entries.push_back(Entry{keyText, file, size});
    m_index.insert(keyText, std::prev(m_entries.end()));
    m_total += size;
    return true;
}

void PrintPageCache::TrimTo(int total) {
    while (m_total > total && !m_entries.empty())
        Erase(m_entries.begin());
}

void PrintPageCache::Erase(Entries::iterator entry) {
    m_total -= entry->size;
    m_index.remove(entry->key);
    QFile::remove(entry->file);
    // Last, because the steps above still read the entry.
    m_entries.erase(entry);
}
