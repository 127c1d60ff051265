// The back-end's side of the auxiliary bitmap store: making, finding,
// binding and opening the open job's store, and the job's image sizes.
#include "document/backend/TheDocumentSQL.h"

#include "base/errors/Exception.h"
#include "base/PathUtils.h"
#include "document/schema/JobDatabase.h"
#include "document/job/JobPaths.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/images/auxiliary/AuxiliaryStore.h"
#include "document/images/auxiliary/SharedAuxiliaryRows.h"
#include "document/sql/StatementCache.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace {

// The shared store on the back-end's own connection, in the database named
// after the job database that connection works on.
std::unique_ptr<AuxiliaryStore> OpenSharedAuxiliary(const std::shared_ptr<sql::Server>& connection) {
    QString database;
    if (auto* mysql = dynamic_cast<sql::MySql*>(connection.get()))
        database = mysql->DatabaseName();
    if (database.isEmpty())
        database = sql::OpenDatabaseName();
    if (database.isEmpty())
        throw CMyException(E_FAIL, QStringLiteral("No job database is open for the shared auxiliary store"));
    return std::make_unique<MysqlAuxiliary>(connection, MakeAuxiliaryDatabaseName(database));
}

// A name that stays a file name in the folder it is put in.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && MakeValidFileName(name) == name;
}

struct SizeRow {
    sql::Value Size;
    sql::Value Quality;
};

// Every (Size, Quality) row of an executed statement; read completely before
// anything else runs on the connection.
QList<SizeRow> ReadSizeRows(sql::PreparedStmt& statement) {
    QList<SizeRow> rows;
    auto result = statement.Execute();
    while (result->Next()) {
        SizeRow row;
        result->Get(0, &row.Size);
        result->Get(1, &row.Quality);
        rows.append(row);
    }
    return rows;
}

} // namespace

std::unique_ptr<CTheDocumentSQL::Auxiliary> CTheDocumentSQL::OpenAuxiliary(bool writable, bool create) {
    if (!m_hasAuxiliary)
        return nullptr;
    if (m_auxiliaryName.isEmpty())
        return OpenSharedAuxiliary(Statements().SharedConnection());
    return OpenSqliteAuxiliary(m_auxiliaryPath, writable, create);
}

bool CTheDocumentSQL::CreateAuxiliary(const QString& name, const QString& path, unsigned subSampleId,
                                      bool replaceExisting) {
    // The name becomes the file's name in the job's folder: it must not
    // climb out of it or name another folder.
    if (!name.isEmpty() && !IsPlainFileName(name + GetAuxiliaryExtension())) {
        throw CMyException(E_INVALIDARG,
                           QStringLiteral("The auxiliary file name \"%1\" is not a valid file name").arg(name));
    }
    std::unique_ptr<Auxiliary> store;
    if (name.isEmpty())
        store = OpenSharedAuxiliary(Statements().SharedConnection());
    else
        store = CreateSqliteAuxiliaryFile(path, replaceExisting);
    if (!store)
        return false;

    const auto previousSizes = m_auxiliary.ImageSizes;
    try {
        // The shared store's rows go in together or not at all (a savepoint
        // when the caller runs a transaction of its own).
        std::optional<sql::Transaction> sharedRows;
        if (name.isEmpty())
            sharedRows.emplace(Statements().Connection());
        const int defaultType = Images().GetDefaultImageType();
        SetImageSizes(*store, defaultType, subSampleId);
        for (int type : {-2, -1}) {
            if (type != defaultType)
                SetImageSizes(*store, type, 0);
        }
        if (sharedRows)
            sharedRows->Commit();
    } catch (...) {
        // Nothing half-made stays: the new file goes, the sizes in memory are
        // those of the store still bound.
        store.reset();
        if (!name.isEmpty())
            QFile::remove(ToLocalPath(path));
        m_auxiliary.ImageSizes = previousSizes;
        throw;
    }

    m_auxiliaryName = name;
    m_auxiliaryPath = name.isEmpty() ? QString() : path;
    m_hasAuxiliary = true;
    return true;
}

QString CTheDocumentSQL::FindAuxiliaryFile(const QString& fileName) {
    // The name comes from the job's row: only a plain file name is looked
    // for, never one that reaches into other folders.
    if (!IsPlainFileName(fileName))
        return {};
    const QString& name = fileName;

    const QByteArray sql = "SELECT Path FROM Paths WHERE Type=" + QByteArray::number(JobPathAuxiliary) + " AND (" +
                           MakeScopeFilter(m_storeContext.Scope().SeasonID, m_storeContext.Scope().WorkspaceID,
                                           m_storeContext.Scope().AccountID, 0) +
                           ") ORDER BY AccountID DESC,SeasonID DESC,Sequence";
    QStringList patterns;
    {
        auto statement = Statements().Connection().Prepare(sql, -1);
        auto result = statement->Execute();
        sql::Value path;
        while (result->Next()) {
            result->Get(0, &path);
            patterns.append(path.ToQString());
        }
    }

    for (const QString& pattern : patterns) {
        const QString candidate = AddTrailingSeparator(Jobs().ExpandPathPattern(pattern).Text) + name;
        const QString found = ResolveExistingPath(candidate);
        if (!found.isEmpty() && QFileInfo(found).isFile())
            return found;
    }
    return {};
}

bool CTheDocumentSQL::AttachAuxiliary(const QString& name, const QString& path) {
    std::unique_ptr<Auxiliary> store;
    if (name.isEmpty())
        store = OpenSharedAuxiliary(Statements().SharedConnection());
    else
        store = OpenSqliteAuxiliary(path, false, false);
    if (!store)
        return false;

    const bool privateFile = store->IsPrivateFile();
    auto statement =
            store->Prepare(privateFile ? "SELECT Size,Quality FROM ImageSizes WHERE Type=?             ORDER By Size"
                                       : "SELECT Size,Quality FROM ImageSizes WHERE Type=? AND JobID=? ORDER By Size");
    std::map<int, QList<AuxiliaryImageSize>> sizes;
    for (int type : {-2, -1}) {
        statement->BindValue(0, sql::Value(static_cast<short>(type)));
        if (!privateFile)
            statement->BindValue(1, sql::Value(m_storeContext.Scope().JobID));
        QList<AuxiliaryImageSize>& list = sizes[type];
        for (const SizeRow& row : ReadSizeRows(*statement))
            list.append({row.Size.ToInt(), row.Quality.ToInt()});
    }
    statement.reset();
    store.reset();

    // Attaching again replaces the lists rather than adding to them.
    for (auto& entry : sizes)
        m_auxiliary.ImageSizes[entry.first] = entry.second;
    m_auxiliaryName = name;
    m_auxiliaryPath = path;
    m_hasAuxiliary = true;
    return true;
}

void CTheDocumentSQL::SetImageSizes(Auxiliary& store, int type, unsigned subSampleId) {
    // The sizes in memory change only once the store holds them.
    QList<AuxiliaryImageSize> list;
    sql::Transaction transaction(store.Connection());
    const bool privateFile = store.IsPrivateFile();
    const sql::Value typeValue(static_cast<short>(type));
    {
        auto remove = store.Prepare(privateFile ? "DELETE FROM ImageSizes WHERE Type=?"
                                                : "DELETE FROM ImageSizes WHERE Type=? AND JobID=?");
        remove->BindValue(0, typeValue);
        if (!privateFile)
            remove->BindValue(1, sql::Value(m_storeContext.Scope().JobID));
        remove->Execute();
    }

    QList<SizeRow> rows;
    if (subSampleId != 0) {
        auto read = Statements().Connection().Prepare(
                "SELECT Size,Quality FROM SubSampleSizes WHERE SubSampleID=? ORDER BY Size", 1);
        read->BindValue(0, sql::Value(subSampleId));
        rows = ReadSizeRows(*read);
    } else {
        auto read = Statements().Connection().Prepare(
                "SELECT Size,Quality FROM SubSampleSizes WHERE SubSampleID=(SELECT SubSampleID FROM SubSamples WHERE "
                "Type=? ORDER BY IsDefault DESC,SubSampleID LIMIT 1) ORDER BY Size",
                1);
        read->BindValue(0, typeValue);
        rows = ReadSizeRows(*read);
    }

    auto insert = store.Prepare(privateFile ? "INSERT INTO ImageSizes (      Type,Size,Quality) VALUES (  ?,?,?)"
                                            : "INSERT INTO ImageSizes (JobID,Type,Size,Quality) VALUES (?,?,?,?)");
    const int first = privateFile ? 0 : 1;
    if (!privateFile)
        insert->BindValue(0, sql::Value(m_storeContext.Scope().JobID));
    insert->BindValue(first, typeValue);
    for (const SizeRow& row : rows) {
        insert->BindValue(first + 1, row.Size);
        insert->BindValue(first + 2, row.Quality);
        insert->Execute();
        list.append({row.Size.ToInt(), row.Quality.ToInt()});
    }
    transaction.Commit();
    m_auxiliary.ImageSizes[type] = list;
}

bool CTheDocumentSQL::SetBoundImageSizes(int type, unsigned subSampleId) {
    std::unique_ptr<Auxiliary> store = OpenAuxiliary(true, false);
    if (!store)
        return false;
    SetImageSizes(*store, type, subSampleId);
    return true;
}

void CTheDocumentSQL::DeleteJobAuxiliaryRows(int jobId) {
    DeleteSharedAuxiliaryRows(Statements().Connection(), jobId);
}

ImageSizes CTheDocumentSQL::BoundImageSizes(int imageType) {
    const auto found = m_auxiliary.ImageSizes.find(imageType);
    return found != m_auxiliary.ImageSizes.end() ? found->second : ImageSizes();
}

std::unique_ptr<AuxiliaryStore> CTheDocumentSQL::OpenImageAuxiliary(bool writable) {
    return OpenAuxiliary(writable, false);
}

void CTheDocumentSQL::ResetAuxiliaryState() {
    m_hasAuxiliary = false;
    m_auxiliaryName.clear();
    m_auxiliaryPath.clear();
    m_auxiliary.Reset();
}
