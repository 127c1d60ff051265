/*
 * Collects what an order's e-mail request is built from: the customer, the delivered components
 * and the sender's texts. The database readers each run one prepared query by order id on the
 * caller's connection, and a query without a result or row gives empty values instead of an error.
 * Shoot names and "@" texts live in a job, so that job is opened through a back-end made on the
 * same connection, read while open, and closed afterwards. ParseJobSettings needs no database,
 * only the XML it is handed.
 */
#include "delivery/EmailSender.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/JobBackend.h"
#include "document/TheDocument.h"
#include "document/details/DetailFields.h"
#include "document/fields/FamilyInfoSource.h"
#include "document/fields/FolderInfoSource.h"
#include "document/fields/ItemInfoSource.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderTablesReads.h"
#include "orders/engine/QuenvarJobBackends.h"

#include <QDomDocument>

namespace {

// NULL becomes an empty text, so callers can test ids with isEmpty(), and toInt() or toUInt() on
// it gives 0, which ShootReader::Read takes as no job.
QString Column(sql::Result& result, int column) {
    sql::Value value;
    result.Get(column, &value);
    return value.IsNull() ? QString() : value.ToString();
}

// bstrVal is meaningful only in a VT_BSTR variant, so a value of another type gives an empty text.
QString TextOf(const VARIANT& value) {
    return value.Type() == VT_BSTR ? value.bstrVal : QString();
}

QString InfoValue(CInfoSource&& source, const QString& field) {
    VARIANT value;
    source.GetValue(nullptr, field, 0, value, 0);
    return TextOf(value);
}

// The job back-end the shoot names are read through, keeping the last job
// open while the next component belongs to it too.
class ShootReader {
public:
    explicit ShootReader(const std::shared_ptr<sql::Server>& connection)
        : m_backend(QuenvarNewBackend(connection)), m_document(QuenvarDocumentOver(m_backend)) {}
    ~ShootReader() {
        if (m_openJob != 0)
            m_backend->Jobs().CloseJob();
    }

    // Item ids as the row holds them (empty for NULL); the job id 0 for none.
    void Read(const QString& subjectId, const QString& familyId, const QString& folderId, const QString& ticketId,
              int jobId, DeliveredComponent& component) {
        // The first id present decides, from subject down to job: a row with both a folder id and
        // a job id is named after the folder. With none, the shoot's key and name stay empty.
        if (!subjectId.isEmpty()) {
            Open(m_backend->Subjects().GetSubjectJobId(subjectId));
            component.shootKey = m_document->GetSubjectKey(subjectId);
            component.shootName = InfoValue(CItemInfoSource(m_document.get(), subjectId), QStringLiteral("name"));
        } else if (!familyId.isEmpty()) {
            Open(GetSqlFamilyJobId(*m_backend, familyId));
            component.shootKey = m_document->GetFamilyKey(familyId);
            component.shootName = InfoValue(CFamilyInfoSource(m_document.get(), familyId), QStringLiteral("name"));
        } else if (!folderId.isEmpty()) {
            Open(GetSqlFolderJobId(*m_backend, folderId));
            component.shootKey = m_document->GetFolderKey(folderId);
            component.shootName = InfoValue(CFolderInfoSource(m_document.get(), folderId), QStringLiteral("folder"));
        } else if (!ticketId.isEmpty()) {
            Open(m_backend->Orders().GetTicketJobId(ticketId));
            // A ticket's key serves as the shoot's name, and shootKey stays empty.
            component.shootName = m_backend->Orders().GetTicket(ticketId).TicketKey;
        } else if (jobId != 0 && Open(jobId)) {
            component.shootKey = m_backend->Jobs().GetJobKey();
            component.shootName = m_backend->Jobs().GetJobName();
        }
    }

private:
    // Makes jobId the open job and tells whether one is open. For components of jobs 5, 5 and 7,
    // job 5 is opened once, then closed before 7 opens; an id of 0 just closes the previous job.
    bool Open(int jobId) {
        if (jobId == m_openJob)
            return jobId != 0;
        if (m_openJob != 0)
            m_backend->Jobs().CloseJob();
        // Cleared before the new job is tried: if opening fails, neither the destructor nor the
        // next call closes the old job a second time.
        m_openJob = 0;
        if (jobId == 0 || !OpenSqlJob(*m_backend, jobId, OpenJobReloadTemplates))
            return false;
        m_openJob = jobId;
        return true;
    }

    // Must stay declared before m_document, because members are initialised in declaration order
    // and the document is built over this pointer.
    std::shared_ptr<CTheDocumentImpl> m_backend;
    std::shared_ptr<CTheDocument> m_document;
    int m_openJob = 0;
};

QString NodeText(const QDomElement& root, const QString& name) {
    // "/Job/Settings/<name>": every match's text, one after the other.
    QString text;
    if (root.tagName() != QLatin1String("Job"))
        return text;
    // A missing element comes back as a null element, which ends the loop, so an absent setting
    // gives an empty text.
    for (QDomElement settings = root.firstChildElement(QStringLiteral("Settings")); !settings.isNull();
         settings = settings.nextSiblingElement(QStringLiteral("Settings"))) {
        for (QDomElement value = settings.firstChildElement(name); !value.isNull();
             value = value.nextSiblingElement(name))
            text += value.text();
    }
    return text;
}

} // namespace

OrderCustomer GetOrderCustomer(sql::Server& connection, int orderId) {
    auto statement = connection.Prepare(ordertables::OrderCustomerNames());
    statement->BindValue(0, sql::Value(orderId));
    auto result = statement->Execute();
    OrderCustomer customer;
    if (!result || !result->Next())
        return customer;
    customer.language = Column(*result, 0);
    // Trimming removes the space left by a missing part: "Ann" with an empty column 3 gives "Ann".
    // With both parts missing the text is empty, which lets the order's own name take over.
    const QString customerName = (Column(*result, 4) + QLatin1Char(' ') + Column(*result, 3)).trimmed();
    const QString orderName = (Column(*result, 2) + QLatin1Char(' ') + Column(*result, 1)).trimmed();
    customer.fullName = customerName.isEmpty() ? orderName : customerName;
    customer.email = Column(*result, 5);
    if (customer.fullName.isEmpty())
        customer.fullName = customer.email;
    return customer;
}

QVector<DeliveredComponent> LoadDeliveredComponents(const std::shared_ptr<sql::Server>& connection, int orderId) {
    auto statement = connection->Prepare(ordertables::DeliveredComponents());
    statement->BindValue(0, sql::Value(orderId));
    auto result = statement->Execute();
    QVector<DeliveredComponent> components;
    if (!result)
        return components;
    // One reader serves the whole loop, so neighbouring rows of the same job share one opening;
    // its destructor closes the last job on return.
    ShootReader shoots(connection);
    while (result->Next()) {
        DeliveredComponent component;
        component.componentId = Column(*result, 0).toUInt();
        component.product = Column(*result, 1);
        component.href = Column(*result, 2);
        shoots.Read(Column(*result, 3), Column(*result, 4), Column(*result, 5), Column(*result, 6),
                    Column(*result, 7).toInt(), component);
        components.append(component);
    }
    return components;
}

bool HasOrderDelivery(sql::Server& connection, int orderId) {
    auto statement = connection.Prepare(ordertables::OrderDeliveryRecorded());
    statement->BindValue(0, sql::Value(orderId));
    auto result = statement->Execute();
    // The row's existence is the whole answer; no column is read.
    return result && result->Next();
}

EmailSender ParseJobSettings(const QByteArray& body) {
    QDomDocument document;
    EmailSender sender;
    if (!document.setContent(body))
        return sender;
    const QDomElement root = document.documentElement();
    sender.providerName = NodeText(root, QStringLiteral("ProviderName"));
    sender.replyTo = NodeText(root, QStringLiteral("EmailReplyTo"));
    sender.adviceTo = NodeText(root, QStringLiteral("EmailAdviceTo"));
    return sender;
}

EmailSender LocalEmailSender(const std::shared_ptr<sql::Server>& connection, int orderId, const EmailSender& options) {
    const std::shared_ptr<CTheDocumentImpl> backend = QuenvarNewBackend(connection);
    auto statement = connection->Prepare(ordertables::OrderJob());
    statement->BindValue(0, sql::Value(orderId));
    auto result = statement->Execute();
    sql::Value jobId;
    if (result && result->Next())
        result->Get(0, &jobId);
    // An order without a row, a NULL job id or a job that fails to open all leave this false, and
    // the options' texts are then returned unchanged.
    const bool open = !jobId.IsNull() && OpenSqlJob(*backend, jobId.ToInt(), OpenJobReloadTemplates);
    // For "@Studio" the field "Studio" is read from the open job. If that read fails, the text is
    // kept with its "@".
    const auto expand = [&](const QString& text) {
        if (!open || !text.startsWith(QLatin1Char('@')))
            return text;
        VARIANT value;
        if (!backend->GetFieldValue(nullptr, text.mid(1), 0, value, 0))
            return text;
        return DetailValueToText(value);
    };
    // All three texts must be expanded before CloseJob below, since expand reads fields of the
    // open job.
    EmailSender sender{expand(options.providerName), expand(options.replyTo), expand(options.adviceTo)};
    if (open)
        backend->Jobs().CloseJob();
    return sender;
}
