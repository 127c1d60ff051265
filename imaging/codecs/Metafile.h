#pragma once
// Metafile: a vector drawing kept as its original bytes and format. SVG is
// recognised and kept; WMF and EMF are recognised and refused with a clear
// message (nothing here can draw them).
#include "imaging/Error.h"
#include "imaging/persistence/Persistence.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>

class QIODevice;

namespace pmvImage {

class Metafile : public Persistent {
public:
    static const QUuid ClassId;       // {A572BAD6-E936-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId;   // {A572BAD7-E936-11D0-B5D8-A0332E90214F}
    static const QUuid PersistenceId; // {916CFD03-2A0A-11D3-BD11-00608C84C060}
    QUuid classId() const override { return ClassId; }

    enum Format : std::uint16_t { None = 0, Svg = 1, Wmf = 2, Emf = 3 };

    static std::shared_ptr<Metafile> make() { return std::make_shared<Metafile>(); }

    // S_OK for an SVG drawing; S_FALSE when the file is not a vector file;
    // a failure for an unreadable file or a WMF/EMF drawing. The metafile is
    // unchanged unless the answer is S_OK.
    Status loadFile(const QString& path);
    Status loadBytes(const QByteArray& bytes);
    // What format the bytes are, by signature (None when not vector).
    static Format detect(const QByteArray& bytes);

    Format format() const { return m_format; }
    const QByteArray& bytes() const { return m_bytes; }
    bool isEmpty() const { return m_format == None; }

    // The persistence interface: the stand-alone form.
    QByteArray save() const;
    void save(QIODevice& device) const;
    // Throws Error on a foreign or damaged stream.
    void load(const QByteArray& stream, int reserved = 0);

    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

private:
    Format m_format = None;
    QByteArray m_bytes;
};

} // namespace pmvImage
