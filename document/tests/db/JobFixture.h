#pragma once
// The shared fixture of the store tests on the real server: a scratch job
// database with the whole job schema, a job in it opened on a CTheDocumentSQL
// that a CTheDocument owns, and a recorder of the document's events.
//
//   class FolderStoreDb : public JobFixture {};
//   TEST_F(FolderStoreDb, Adds) { backend->Folders().AddFolder(...); EXPECT_EQ(events.Names(), ...); }
#include "base/Event.h"
#include "document/TheDocument.h"
#include "document/backend/TheDocumentSQL.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace sql {
class Server;
class Value;
} // namespace sql

// Records every event fired on the sources it is advised to, by class name
// ("FileOpenEvent"). onEvent, when set, sees each event first (to read a
// payload or set a veto).
class EventRecorder : public EventSink {
public:
    long OnEvent(EventSource* source, Event* event) override;

    QStringList Names() const { return m_names; }
    int Count(const QString& name) const { return m_names.count(name); }
    void Clear() { m_names.clear(); }

    std::function<void(Event*)> onEvent;

private:
    QStringList m_names;
};

// The class name of an event object, without namespaces.
QString EventClassName(const Event& event);

// A SQL back-end with its protected steps open to tests, a failure to
// inject into the auxiliary store's creation, and stand-in queued writes.
class JobTestBackend : public CTheDocumentSQL {
public:
    // The stand-in queued writes are written before the image store's.
    JobTestBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner);
    // What the core writes when it goes is its own.
    ~JobTestBackend() override { m_deferredWriters = m_coreWriters; }
    using JobIdentity = JobStore::JobIdentity;
    void SetOpenJob(const JobIdentity& job) { Jobs().SetOpenJob(job); }

    bool failCreateAuxiliary = false; // CreateAuxiliary answers false
    int queuedWrites = 0;             // units of deferred writing still queued
    int writtenUnits = 0;             // units written so far

    bool CreateAuxiliary(const QString& name, const QString& path, unsigned subSampleId,
                         bool replaceExisting = false) override;
    // One unit of the image store's queued writes each.
    bool WriteMatchBatch() { return Images().Matching().FlushMatchChanges(); }
    bool WriteImageEditUnit() { return Images().Edits().FlushDeferredImageEdits(); }

private:
    std::vector<DeferredWriter> m_coreWriters;
};

// The detail store with field sets the test defines in place of the job's.
class FieldSetDetails : public DetailStore {
public:
    using DetailStore::DetailStore;
    const DetailFieldSets& GetDetailFieldSets() override { return sets; }
    DetailFieldSets sets;
};

// A back-end whose field sets the test defines.
class FieldSetBackend : public JobTestBackend {
public:
    FieldSetBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner)
        : JobTestBackend(std::move(connection), owner), m_fieldDetails(Context()) {}
    DetailStore& Details() override { return m_fieldDetails; }

private:
    FieldSetDetails m_fieldDetails;

public:
    DetailFieldSets& sets = m_fieldDetails.sets;
};

class JobFixture : public ::testing::Test {
protected:
    // prefix: the scratch database's name prefix (letters, digits, "_").
    explicit JobFixture(const QString& prefix = QStringLiteral("job"));
    ~JobFixture() override;

    // Creates the schema and the shared auxiliary database, inserts the job
    // "Fixture job" (key "FIXTURE2"), opens it (without colour-space check)
    // and clears the recorded events.
    void SetUp() override;

    // A further Jobs row; its JobID.
    int InsertJob(const QString& name, const QString& key, int seasonId = 0, int workspaceId = 0);
    // Opens the job of the id on the fixture's back-end (closing the open one).
    void OpenJob(int jobId);

    // The first column of the first row of a query (a null Value without rows).
    sql::Value Scalar(const QByteArray& query);
    int Count(const QByteArray& query);

    // A second back-end on its own connection with the fixture's job open and
    // nothing cached: what a fresh read of the database gives.
    std::shared_ptr<JobTestBackend> FreshBackend();
    // A session status counter of the fixture's connection (e.g. "Com_select");
    // -1 when the server has no such counter.
    int SessionCounter(const char* name);

    testdb::ScratchDatabase db;
    QString auxiliaryDatabase; // db + "_aux", dropped with the fixture
    std::shared_ptr<sql::Server> connection;
    CTheDocument document;
    std::shared_ptr<JobTestBackend> backend;
    EventRecorder events;
    int jobId = 0;
};
