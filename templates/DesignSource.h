#pragma once
// Where a design is read from: a file, a blob column of a database row, a Qt
// resource or bytes in memory.
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace sql {
class Server;
}
namespace cfile {
class CompoundFile;
}

struct DesignSource;

// Gives the source of a layout's member in the same place as the layout
// (a database source finds its members in its own table).
class MemberSourceMaker {
public:
    virtual ~MemberSourceMaker() = default;
    virtual DesignSource MakeSource(const QString& memberName) const = 0;
};

struct DesignSource {
    enum Kind : int {
        None = 0,
        File = 1,
        Blob = 2,
        Resource = 3,
        Memory = 4,
    };

    Kind kind = None;
    QString path; // File
    // Blob: the row of table whose keyColumn holds key; the bytes are in column.
    sql::Server* connection = nullptr;
    QString table;
    QString keyColumn;
    QString key;
    QString column;
    QString resourcePath; // Resource: a Qt resource path (":/...")
    QByteArray bytes;     // Memory (shared when copied)
    std::shared_ptr<const MemberSourceMaker> memberSources;

    static DesignSource FromFile(const QString& path);
    static DesignSource FromBlob(sql::Server* connection, const QString& table, const QString& keyColumn,
                                 const QString& key, const QString& column,
                                 std::shared_ptr<const MemberSourceMaker> memberSources = nullptr);
    static DesignSource FromResource(const QString& resourcePath);
    static DesignSource FromBytes(const QByteArray& bytes);
};

// Same kind and place: paths and database names compared without regard to
// case, resources exactly, memory by content. An empty source equals nothing.
bool operator==(const DesignSource& a, const DesignSource& b);
inline bool operator!=(const DesignSource& a, const DesignSource& b) {
    return !(a == b);
}

// Reads the blob of a database source: false when there is no such row.
// Table and columns are quoted identifiers and the key a bound value, so no
// text of the source changes what the statement does. Database errors pass.
bool ReadDesignBlob(const DesignSource& source, QByteArray& bytes);

// The bytes of a blob, resource or memory source. A missing row or
// resource raises CMyException(STG_E_FILENOTFOUND); other kinds E_UNEXPECTED.
QByteArray ReadDesignSourceBytes(const DesignSource& source);

// Opens the compound file of a source; blob, resource and memory sources are
// read-only. Data that is not a compound file raises
// CMyException(E_FILE_INVALID) with throwIfNotCompound and gives null
// without; a missing file raises STG_E_FILENOTFOUND, other failures their code.
std::unique_ptr<cfile::CompoundFile> OpenDesignStorage(const DesignSource& source, bool readWrite,
                                                       bool throwIfNotCompound);
// The bytes of the stream called name in the root of the template file at
// path, read without opening the rest of the file (a catalogue reads the
// headers of many files). nullopt when the file is not a compound file or
// has no such stream; other failures raise as OpenDesignStorage's do.
std::optional<QByteArray> ReadDesignFileStream(const QString& path, const QString& name);

// The source of a layout's member named in a layout file: through the
// layout source's member-source maker for a database source, else the file
// in folder. Names that are absolute or climb out of the folder ("..") raise
// CMyException(E_FILE_INVALID) before any source is made.
DesignSource MakeMemberSource(const DesignSource& layoutSource, const QString& folder, const QString& fileName);
