#pragma once
// The final-image state of a document, shared by all its pages: the modes
// that a print run or a delivery task switches on for its time
// (FinalImageModeScope), the content keys that final renditions share, and
// the process-wide cache of recent final images.
//
// The registry of states and the cache are process-wide because digital
// delivery renders on a worker thread while the main thread prints: one
// read-write lock guards both. The modes, scope count and memo of one
// state are changed only by the thread that owns the scope.
#include "pages/Page.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <map>
#include <memory>
#include <tuple>

class CPage::FinalImages {
public:
    // The document's state, made on first use and shared while any page or
    // scope of the document holds it.
    static std::shared_ptr<FinalImages> Of(CTheDocument* document);
    ~FinalImages();
    FinalImages(const FinalImages&) = delete;
    FinalImages& operator=(const FinalImages&) = delete;

    CTheDocument* Document() const { return m_document; }

    // Object kind of the match -> mode; kind 0 is the default of every kind.
    using ModeMap = std::map<int, int>;
    const ModeMap& Modes() const { return m_modes; }
    // The mode for an object kind: its own entry, else kind 0's, else 0.
    int ModeFor(int objectKind) const;

    // The key the first final rendition of {image, view, background} got;
    // the memo takes `key` when it has none yet and answers what it holds.
    QByteArray SharedContentKey(const QString& imageKey, const QString& viewCode, const QString& backgroundKey,
                                const QByteArray& key);

    // The final-image cache (mode 2 only). Lookup answers whether an entry
    // exists; its image may be null (a remembered miss); a remembered
    // failure is thrown again.
    bool Lookup(const QString& backgroundKey, const QString& imageKey, const QString& viewCode,
                std::shared_ptr<pmvImage::IImage>& image);
    void Store(const QString& backgroundKey, const QString& imageKey, const QString& viewCode,
               std::shared_ptr<pmvImage::IImage> image, std::exception_ptr failure = nullptr);
    void ClearCache();

    // How many final images the cache holds at most.
    static constexpr int kCacheCapacity = 8;
    // Entries of all documents in the cache (for tests).
    static int CachedEntryCount();

private:
    friend class CPage::FinalImageModeScope;
    explicit FinalImages(CTheDocument* document) : m_document(document) {}

    CTheDocument* m_document;
    int m_activeScopes = 0;
    ModeMap m_modes;
    bool m_hasCacheEntries = false;
    std::map<std::tuple<QString, QString, QString>, QByteArray> m_keyMemo;
};

// Made by CPage::MakeFinalImageModeScope: installs {0: mode} on the
// document's state and puts back what was there when it ends; the last
// active scope (mode above 0) to end empties the document's cache entries.
class CPage::FinalImageModeScope {
public:
    FinalImageModeScope(CTheDocument* document, int mode);
    ~FinalImageModeScope();
    FinalImageModeScope(const FinalImageModeScope&) = delete;
    FinalImageModeScope& operator=(const FinalImageModeScope&) = delete;

private:
    std::shared_ptr<FinalImages> m_state;
    FinalImages::ModeMap m_saved;
    bool m_active;
};
