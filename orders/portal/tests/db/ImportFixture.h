#pragma once
// The import's tests on the private server with the portal double: the
// fixture job ("FIXTURE2") and a second job ("JOBB2345") with the offer,
// package, products, subjects, family, folder, ticket, image and customer
// that orders.xml names; the options pointed at the double, and a dump of
// every order table through the mariadb client.
#include "base/net/HttpClient.h"
#include "document/tests/db/JobFixture.h"
#include "tests/support/portal/PortalDouble.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

class ImportFixture : public JobFixture {
protected:
    ImportFixture() : JobFixture(QStringLiteral("import")) {}

    void SetUp() override;
    void TearDown() override;

    // The double answers the order list with the document, backgrounds B1
    // B2 and B3 (and any further routes given first), and takes reports.
    void Serve(const QByteArray& document, const QJsonArray& firstRoutes = QJsonArray());
    static QByteArray FixtureDocument(); // orders.xml
    // The portal's client as the options give it.
    static HttpClient MakeClient();

    // The order keys of each report the double received, and its form
    // ("setProcessed" or "setDownloaded").
    QList<QStringList> Reports(QStringList* forms = nullptr) const;
    // How many background images the double sent.
    int BackgroundFetches() const;

    // The rows of every table the import writes, one block per table with
    // keys in place of row ids, as the mariadb client prints them.
    QString Dump();
    // Compares the dump with the golden file of the name; a differing dump
    // is written to the temporary folder as <name>.actual.
    void ExpectGolden(const QString& name);

    // Runs the statement with "{J}" as the fixture job's id and "{B}" as the
    // second job's.
    void Exec(const char* statement);

    portaltest::PortalDouble portal;
    int otherJobId = 0;
    static const QByteArray kBackgroundB1;
    static const QByteArray kBackgroundB2;
    static const QByteArray kBackgroundB3;

private:
    QString m_savedUrl;
    QString m_savedCaFile;
    QString m_savedQuenvarer;
    bool m_savedHoldNotes = false;
    int m_savedTimeoutMs = 0;
};
