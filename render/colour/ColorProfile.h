#pragma once
// An ICC profile opened for a colour space: a file named by the colour
// settings, a profile stored in the job, or one made in memory (the
// monitor's, the built-in sRGB). Stored profiles are read into memory and
// never copied to a file. Used by one thread at a time.
#include "document/images/ColorProfileStreams.h"

#include <QByteArray>
#include <QString>

#include <memory>

class CTheDocument;

namespace ColorProfile {

// The four description texts of a profile.
struct Descriptions {
    QString desc; // profile description
    QString dmnd; // device manufacturer
    QString dmdd; // device model
    QString cprt; // copyright
};

// Delivers a stored profile's bytes to a stream.
class ProfileReader {
public:
    virtual ~ProfileReader() = default;
    virtual void stream(ProfileStream& stream) = 0;
};

// The profile a job stores for an image type. Throws CMyException E_FAIL
// when the job has none for it.
class DocumentProfileReader : public ProfileReader {
public:
    DocumentProfileReader(CTheDocument& document, int imageType) : m_document(document), m_imageType(imageType) {}
    void stream(ProfileStream& stream) override;

private:
    CTheDocument& m_document;
    int m_imageType;
};

class Profile {
public:
    // A profile file: a path, or a name in the colour folders
    // (ProfilePaths.h). Throws CMyException HRESULT_FROM_WIN32
    // (ERROR_INVALID_NAME) for a name that cannot name a profile; a file that
    // does not exist fails when its bytes are first needed.
    explicit Profile(const QString& fileName);
    // A stored profile, read at once; `name` says where it comes from in
    // messages.
    Profile(ProfileReader& reader, const QString& name);
    // Bytes in memory.
    Profile(QByteArray bytes, const QString& name);

    // The file; empty for a profile in memory.
    const QString& FullPath() const { return m_fullPath; }
    // The name within the colour folders, a path outside them, or the name
    // given to a profile in memory.
    const QString& ShortName() const { return m_shortName; }

    // The profile's bytes, a file read on first use. Throws CMyException:
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the file is missing,
    // E_FAIL when it cannot be read.
    const QByteArray& Bytes();
    // The description texts, read on first use. Throws CMyException
    // HRESULT_FROM_WIN32(ERROR_INVALID_PROFILE) when they cannot be read.
    const Descriptions& GetDescription();

private:
    QString m_fullPath;
    QString m_shortName;
    QByteArray m_bytes;
    bool m_loaded = false;
    std::unique_ptr<Descriptions> m_descriptions;
};

using ProfilePtr = std::shared_ptr<Profile>;

} // namespace ColorProfile
