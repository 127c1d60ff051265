#pragma once
// ImageCollection: named design objects kept in a Storage. Each item is a
// stream "I%05u" holding its stand-alone form, with an optional preview
// "P%05u" (format 17); the stream "@Dir" maps item names (of any length)
// to their numbers. Streams the collection does not list are left alone.
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Image.h"
#include "imaging/persistence/Storage.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <vector>

namespace pmvImage {

class ImageCollection : public Object {
public:
    static const QUuid ClassId;             // {305D0CA6-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId;         // {305D0CA7-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid ReadOnlyInterfaceId; // {916CFD02-2A0A-11D3-BD11-00608C84C060}
    static const QString DirectoryStream;   // "@Dir"
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<ImageCollection> make() { return std::make_shared<ImageCollection>(); }

    // Binds the collection to a storage that outlives it and reads its
    // directory; a damaged directory throws and leaves the collection
    // unattached.
    void attach(Storage& storage);

    // Stores the object (and its preview, or none) under the name,
    // replacing an item of that name.
    void put(const QString& name, const std::shared_ptr<const IImage>& object,
             const std::shared_ptr<const Dib>& preview = nullptr);
    // The same with the object already saved (saveToStream) and the
    // preview's format-17 bytes (empty: none), for callers that pack them
    // on other threads.
    void putSaved(const QString& name, const QByteArray& object, const QByteArray& preview);
    void remove(const QString& name);
    // S_OK when the item is present, S_FALSE when not.
    Status lookup(const QString& name) const;
    // A new, editable object on every call; E_INVALIDARG when absent.
    std::shared_ptr<IImage> get(const QString& name) const;
    // One shared object per item, kept until the item changes. Callers
    // must not change it.
    std::shared_ptr<const IImage> getReadOnly(const QString& name, int reserved1 = 1, int reserved2 = 0);
    // The item's preview, or null.
    std::shared_ptr<Dib> preview(const QString& name) const;
    QStringList names() const;

private:
    struct Entry {
        QString name;
        std::uint32_t number = 0;
        bool hasPreview = false;
    };
    Storage& storage(const char* operation) const;
    const Entry* find(const QString& name) const;
    const Entry& required(const QString& name, const char* operation) const;
    void writeDirectory();
    static std::vector<Entry> readDirectory(const QByteArray& bytes);

    Storage* m_storage = nullptr;
    std::vector<Entry> m_entries;
    QHash<QString, std::shared_ptr<const IImage>> m_shared;
};

QString itemStreamName(std::uint32_t number);
QString previewStreamName(std::uint32_t number);

} // namespace pmvImage
