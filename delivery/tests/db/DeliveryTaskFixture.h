#pragma once
// The delivery fixture with the real tasks' surroundings: the portal double
// (HTTPS) and the storage double of the suite, the options pointing at them,
// a 5 x 7 in pack template "D57", and order 80 ("12+34", job of the fixture)
// queued alone, with component 5 (a template product at 300 dpi) for
// subject 500.
#include "delivery/DigitalDeliveryTask.h"
#include "delivery/tests/db/DeliveryFixture.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/storage/StorageDouble.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

extern const QByteArray kStorageAccess;
extern const QByteArray kStorageSecret;
extern const QByteArray kStorageToken;

class DeliveryTaskFixture : public DeliveryFixture {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The portal's storage parameters for the bucket, with the given secret.
    static QByteArray Parameters(const QString& bucket, const QByteArray& secret = kStorageSecret);
    void SetRoutes(const QJsonArray& routes) { portal->SetRoutes(routes); }
    // The requests the portal double took for the path.
    static QList<portaltest::RecordedRequest> RequestsFor(const QByteArray& path) {
        QList<portaltest::RecordedRequest> found;
        for (const portaltest::RecordedRequest& request : portal->Requests())
            if (request.target.startsWith(path))
                found << request;
        return found;
    }
    // The keys of every object in the bucket, sorted, as botocore lists them.
    static QStringList BucketKeys(const QString& bucket);

    // Runs the task on a worker thread until it ends; poll is called every
    // 20 ms meanwhile with the latest progress seen (nothing happens when it
    // is empty). The last record the task published.
    TaskProgress Run(CDigitalDeliveryTask& task, const std::function<void(const TaskProgress&)>& poll = {});

    static portaltest::PortalDouble* portal;
    static storagetest::StorageDouble* storage;

private:
    QTemporaryDir m_templates;
    QStringList m_savedFolders;
    QString m_savedOptions[7];
};
