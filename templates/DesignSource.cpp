/*
 * Describes where a design's bytes come from and turns that description into bytes or an open
 * compound file. The factory functions fill only the fields of their kind, and the later functions
 * switch on that kind. OpenDesignStorage opens a file by its path and sends the other kinds
 * through ReadDesignSourceBytes, which in turn uses ReadDesignBlob for database rows. Failures of
 * the file layer pass through one translator, so callers see the template layer's errors.
 * MakeMemberSource derives a member's source from that of its layout.
 */
#include "templates/DesignSource.h"

#include "base/errors/Exception.h"
#include "base/PathUtils.h"
#include "base/errors/SystemMessages.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "imaging/Error.h"
#include "templates/DesignErrors.h"
#include "templates/TemplateFileErrors.h"
#include "templates/file/CompoundFile.h"

#include <QFile>

DesignSource DesignSource::FromFile(const QString& path) {
    DesignSource source;
    source.kind = File;
    source.path = path;
    return source;
}

DesignSource DesignSource::FromBlob(sql::Server* connection, const QString& table, const QString& keyColumn,
                                    const QString& key, const QString& column,
                                    std::shared_ptr<const MemberSourceMaker> memberSources) {
    DesignSource source;
    source.kind = Blob;
    // The connection is a plain pointer that the source does not own, so it must outlive this
    // source and its copies. The member-source maker is shared between them.
    source.connection = connection;
    source.table = table;
    source.keyColumn = keyColumn;
    source.key = key;
    source.column = column;
    source.memberSources = std::move(memberSources);
    return source;
}

DesignSource DesignSource::FromResource(const QString& resourcePath) {
    DesignSource source;
    source.kind = Resource;
    source.resourcePath = resourcePath;
    return source;
}

DesignSource DesignSource::FromBytes(const QByteArray& bytes) {
    DesignSource source;
    source.kind = Memory;
    source.bytes = bytes;
    return source;
}

bool operator==(const DesignSource& a, const DesignSource& b) {
    if (a.kind != b.kind)
        return false;
    const auto same = [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) == 0; };
    switch (a.kind) {
    case DesignSource::File:
        return same(a.path, b.path);
    case DesignSource::Blob:
        // The key is compared exactly, unlike the names around it: keys "a1" and "A1" are
        // different rows, while tables "Plates" and "PLATES" are the same. The member-source maker
        // takes no part.
        return a.connection == b.connection && same(a.table, b.table) && same(a.keyColumn, b.keyColumn) &&
               a.key == b.key && same(a.column, b.column);
    case DesignSource::Resource:
        return a.resourcePath == b.resourcePath;
    case DesignSource::Memory:
        return a.bytes == b.bytes;
    // Kind None lands here, so an empty source does not even equal itself.
    default:
        return false;
    }
}

bool ReadDesignBlob(const DesignSource& source, QByteArray& bytes) {
    if (!source.connection)
        throw CMyException(E_POINTER, "E_POINTER", __FILE__, __LINE__);
    sql::Server& server = *source.connection;
    // Only the key can be a bound value; table and column names have to stand in the statement
    // text, which is why they are quoted. The text has the form SELECT column FROM table WHERE
    // keyColumn = ?.
    const QByteArray statement = "SELECT " + server.QuoteIdentifier(source.column) + " FROM " +
                                 server.QuoteIdentifier(source.table) + " WHERE " +
                                 server.QuoteIdentifier(source.keyColumn) + " = ?";
    auto prepared = server.Prepare(statement, 1);
    prepared->BindValue(0, sql::Value::FromText(source.key));
    auto result = prepared->Execute();
    // With no row, bytes keeps what the caller had in it. Only the first row is read, so keyColumn
    // should identify a single row.
    if (!result || !result->Next())
        return false;
    sql::Value value;
    result->Get(0, &value);
    bytes = value.GetBlob();
    return true;
}

QByteArray ReadDesignSourceBytes(const DesignSource& source) {
    switch (source.kind) {
    case DesignSource::Blob: {
        QByteArray bytes;
        if (!ReadDesignBlob(source, bytes))
            throw CMyException(STG_E_FILENOTFOUND, "STG_E_FILENOTFOUND", __FILE__, __LINE__);
        return bytes;
    }
    case DesignSource::Resource: {
        QFile resource(source.resourcePath);
        // QFile would also open an ordinary disk path, so the leading colon is required to keep
        // this to Qt resources. An empty resource counts as missing.
        if (!source.resourcePath.startsWith(QLatin1Char(':')) || !resource.open(QIODevice::ReadOnly) ||
            resource.size() == 0)
            throw CMyException(STG_E_FILENOTFOUND, "STG_E_FILENOTFOUND", __FILE__, __LINE__);
        return resource.readAll();
    }
    case DesignSource::Memory:
        return source.bytes;
    // File and None end here; OpenDesignStorage opens files by path and never asks for their
    // bytes.
    default:
        throw CMyException(E_UNEXPECTED, "hr", __FILE__, __LINE__);
    }
}

namespace {

// The file layer's failure as the template layer raises it.
[[noreturn]] void ThrowDesignStorageError(const pmvImage::Error& error, const QString& path) {
    // Both callers test for this code first, because it can mean an empty result instead of an
    // error. What reaches this point is a failure to raise.
    if (error.hr() == cfile::STG_E_INVALIDHEADER)
        throw TemplateDamage(E_FILE_INVALID, QStringLiteral("is not a template file: it is not a compound file"));
    if (error.hr() == STG_E_FILENOTFOUND) {
        QString text;
        FormatSystemMessage(text, static_cast<std::uint32_t>(error.hr()), path);
        throw CMyException(error.hr(), text);
    }
    throw CMyException(error.hr(), error.text());
}

} // namespace

std::unique_ptr<cfile::CompoundFile> OpenDesignStorage(const DesignSource& source, bool readWrite,
                                                       bool throwIfNotCompound) {
    try {
        if (source.kind == DesignSource::File)
            return cfile::CompoundFile::open(source.path,
                                             readWrite ? cfile::OpenMode::ReadWrite : cfile::OpenMode::Read);
        return cfile::CompoundFile::openBytes(ReadDesignSourceBytes(source));
    } catch (const pmvImage::Error& error) {
        // Only data that is not a compound file can give null. A missing file or another failure
        // of the file layer raises whatever the flag says.
        if (error.hr() == cfile::STG_E_INVALIDHEADER && !throwIfNotCompound)
            return nullptr;
        ThrowDesignStorageError(error, source.path);
    }
}

std::optional<QByteArray> ReadDesignFileStream(const QString& path, const QString& name) {
    try {
        return cfile::CompoundFile::readRootStream(path, name);
    } catch (const pmvImage::Error& error) {
        if (error.hr() == cfile::STG_E_INVALIDHEADER)
            return std::nullopt;
        ThrowDesignStorageError(error, path);
    }
}

DesignSource MakeMemberSource(const DesignSource& layoutSource, const QString& folder, const QString& fileName) {
    // Absolute names ("/x", "\x", "C:x") and any ".." are refused.
    const bool rooted = fileName.startsWith(QLatin1Char('/')) || fileName.startsWith(QLatin1Char('\\'));
    // The test must come before the join below, which would hide a leading slash behind the
    // folder. Two dots are refused anywhere in the name, so "a..b" fails as well as "../b".
    if (rooted || IsAbsolutePath(fileName) || fileName.contains(QLatin1String("..")))
        throw CMyException(E_FILE_INVALID,
                           QStringLiteral("The layout names a member outside its folder: %1").arg(fileName));
    // No separator is added, so folder must end with its own: "sets/" and "a.dat" give
    // "sets/a.dat".
    const QString name = folder + fileName;
    // A database layout without a maker yields a source of kind None, which fails with
    // E_UNEXPECTED when it is opened. Layouts of the other kinds, resource and memory included,
    // look for their members on disk.
    if (layoutSource.kind == DesignSource::Blob)
        return layoutSource.memberSources ? layoutSource.memberSources->MakeSource(name) : DesignSource();
    return DesignSource::FromFile(name);
}
