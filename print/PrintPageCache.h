#pragma once
// PrintPageCache: the files of pages already rendered by the file outputs
// (bitmap files, printer plug-ins), kept so that a later print command that
// makes the same page under the same output settings copies the file
// instead of rendering again. One process-wide cache, least recently used
// first out, bounded by a number of pages (the Qt setting
// "Print/PageCacheSize", default 100; 0 turns it off). The files are made
// exclusively, mode 0600, in the process's private temporary folder.
// User-interface thread only.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>

// A page key: 16 bytes digesting a page's content and frame.
// Its text: the registry form of a GUID without braces, upper-case.
QString PageKeyText(const QByteArray& key);
// Ordered by the first 32-bit word, the two 16-bit words, then the eight
// remaining bytes, all unsigned.
bool ComparePageKeys(const QByteArray& a, const QByteArray& b);

class PrintPageCache {
public:
    static constexpr int kDefaultLimit = 100;

    // The cache, made on the first call with the limit of the settings.
    static PrintPageCache& Instance();
    // At exit: deletes every cached file and the cache itself.
    static void Release();

    explicit PrintPageCache(int limit);
    ~PrintPageCache();
    PrintPageCache(const PrintPageCache&) = delete;
    PrintPageCache& operator=(const PrintPageCache&) = delete;

    // The text every key starts with: the text form of a digest of the
    // outputs' settings, so files made under other settings never match.
    void SetKeyPrefix(const QByteArray& digest);
    bool Contains(const QByteArray& key) const;
    // The entry's file, empty when there is none; a hit makes it the newest.
    QString GetFile(const QByteArray& key);
    // A new empty file entered under the key; the caller copies its output
    // over it. Empty when the limit is 0 or no file can be made.
    QString NewFile(const QByteArray& key);
    // Removes the entry and deletes its file; false when there was none.
    bool Remove(const QByteArray& key);

    int Limit() const { return m_limit; }
    int Total() const { return m_total; }

private:
    struct Entry {
        QString key;
        QString file;
        int size = 0;
    };
    using Entries = std::list<Entry>;

    QString KeyText(const QByteArray& key) const { return m_prefix + PageKeyText(key); }
    bool Add(const QString& keyText, const QString& file, int size);
    void TrimTo(int total);
    void Erase(Entries::iterator entry);

    QString m_prefix;
    Entries m_entries; // oldest first
    QHash<QString, Entries::iterator> m_index;
    int m_limit;
    int m_total = 0;
};
