#include "document/tests/db/JobFixture.h"

#include "document/schema/JobSchema.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

QString EventClassName(const Event& event) {
    const char* mangled = typeid(event).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    const int colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

long EventRecorder::OnEvent(EventSource*, Event* event) {
    if (onEvent)
        onEvent(event);
    m_names.append(EventClassName(*event));
    return 0;
}

bool JobTestBackend::CreateAuxiliary(const QString& name, const QString& path, unsigned subSampleId,
                                     bool replaceExisting) {
    if (failCreateAuxiliary)
        return false;
    return CTheDocumentSQL::CreateAuxiliary(name, path, subSampleId, replaceExisting);
}

JobTestBackend::JobTestBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner)
    : CTheDocumentSQL(std::move(connection), owner), m_coreWriters(m_deferredWriters) {
    DeferredWriter& first = m_deferredWriters.front();
    first.writeUnit = [this, unit = first.writeUnit] {
        if (queuedWrites > 0) {
            --queuedWrites;
            ++writtenUnits;
            return queuedWrites > 0;
        }
        return unit();
    };
    first.writeAll = [this, all = first.writeAll] {
        writtenUnits += queuedWrites;
        queuedWrites = 0;
        all();
    };
}

JobFixture::JobFixture(const QString& prefix)
    : db(prefix), auxiliaryDatabase(db.Name() + QStringLiteral("_aux")), connection(db.Connect()),
      document(std::shared_ptr<CTheDocumentImpl>()) {}

JobFixture::~JobFixture() {
    document.Unadvise(&events);
    // The back-end goes before the document that it raises events through.
    document.SetBackend(nullptr);
    backend.reset();
    try {
        connection->Execute("DROP DATABASE IF EXISTS " + connection->QuoteIdentifier(auxiliaryDatabase));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

void JobFixture::SetUp() {
    ASSERT_TRUE(sql::CreateJobSchema(*connection));
    // The shared auxiliary store of jobs without a private file: only its
    // image sizes matter here.
    const QByteArray aux = connection->QuoteIdentifier(auxiliaryDatabase);
    connection->Execute("CREATE DATABASE " + aux);
    connection->Execute("CREATE TABLE " + aux +
                        ".ImageSizes (ImageSizeID INT AUTO_INCREMENT PRIMARY KEY, JobID INT NOT NULL, Type INT NOT "
                        "NULL, Size INT UNSIGNED NOT NULL, Quality INT UNSIGNED NOT NULL)");

    backend = std::make_shared<JobTestBackend>(connection, &document);
    ASSERT_TRUE(document.SetBackend(backend));
    document.Advise(&events);
    jobId = InsertJob(QStringLiteral("Fixture job"), QStringLiteral("FIXTURE2"));
    ASSERT_NE(jobId, 0);
    OpenJob(jobId);
    ASSERT_TRUE(backend->Jobs().IsJobOpen());
    events.Clear();
}

int JobFixture::InsertJob(const QString& name, const QString& key, int seasonId, int workspaceId) {
    auto insert = connection->Prepare("INSERT INTO Jobs (JobKey,Name,SeasonID,WorkspaceID) VALUES (?,?,?,?)");
    insert->BindValue(0, sql::Value::FromQString(key));
    insert->BindValue(1, sql::Value::FromQString(name));
    insert->BindValue(2, sql::Value(static_cast<unsigned>(seasonId)), seasonId != 0);
    insert->BindValue(3, sql::Value(static_cast<unsigned>(workspaceId)), workspaceId != 0);
    insert->Execute();
    return static_cast<int>(connection->LastInsertId());
}

void JobFixture::OpenJob(int id) {
    ASSERT_TRUE(backend->Jobs().OpenJob(id, OpenJobNoColorSpaceCheck)) << "no job " << id;
}

sql::Value JobFixture::Scalar(const QByteArray& query) {
    return connection->Execute(query)->GetScalar(false);
}

int JobFixture::Count(const QByteArray& query) {
    return Scalar(query).ToInt();
}

std::shared_ptr<JobTestBackend> JobFixture::FreshBackend() {
    auto fresh = std::make_shared<JobTestBackend>(std::shared_ptr<sql::Server>(db.Connect()), nullptr);
    JobTestBackend::JobIdentity job;
    job.JobID = jobId;
    job.Name = QStringLiteral("Fixture job");
    job.Key = QStringLiteral("FIXTURE2");
    fresh->SetOpenJob(job);
    return fresh;
}

int JobFixture::SessionCounter(const char* name) {
    auto rows = connection->Execute(QByteArray("SHOW SESSION STATUS LIKE '") + name + "'");
    sql::Value value;
    return rows->Next() && rows->Get(1, &value) ? value.ToInt() : -1;
}
