// CQuenvar: the Orders screen's filters and the WHERE text they give.
#include "orders/engine/Quenvar.h"

#include "document/orders/OfferRecords.h"

namespace {

// Components still to be printed, with copies and not image products (which
// are always digital): without a job filter only status 1 (to print), with
// one every status but -1 (printed).
QByteArray UnprintedCondition(const char* status) {
    return QByteArray("(OrderComponents.Status ") + status +
           " && IFNULL(OrderComponents.Copies,0) != 0 && Products.Type != " + QByteArray::number(ProductImage) + ")";
}

// Orders dated within the last days, by the server's clock.
QByteArray LastDays(unsigned days) {
    return "Orders.OrderDate > FROM_DAYS(TO_DAYS(NOW())-" + QByteArray::number(days) + ")";
}

// A key column whose text starts with the search text, which is bound.
// "%" and "_" of the text keep their meaning; "!" escapes, so that "\"
// stands for itself whatever the server's SQL mode.
const char* const kSearchColumns[] = {
        "Orders.OrderKey",
        "Customers.CustomerKey",
        "(SELECT SubjectKey FROM Subjects WHERE SubjectID=OrderItems.SubjectID)",
        "(SELECT FamilyKey FROM Families WHERE FamilyID=OrderItems.FamilyID)",
        "(SELECT FolderKey FROM Folders WHERE FolderID=OrderItems.FolderID)",
        "(SELECT TicketKey FROM Tickets WHERE TicketID=OrderItems.TicketID)",
};
const char kSearchEscape = '!';

void Append(QByteArray& where, const QByteArray& part) {
    if (!where.isEmpty())
        where += " AND ";
    where += part;
}

} // namespace

void CQuenvar::SetView(QByteArray withoutJobs, QByteArray withJobs, bool withClosedRetouching) {
    m_search.reset();
    m_viewCondition = std::move(withoutJobs);
    m_jobViewCondition = std::move(withJobs);
    m_withClosedRetouching = withClosedRetouching;
}

bool CQuenvar::SetAllJobs() {
    m_search.reset();
    m_jobId = m_seasonId = m_workspaceId = m_accountId = 0;
    return Refresh();
}

bool CQuenvar::SetJobFilter(unsigned jobId) {
    m_search.reset();
    m_jobId = jobId;
    m_seasonId = m_workspaceId = m_accountId = 0;
    return Refresh();
}

bool CQuenvar::SetJobGroupFilter(unsigned seasonId, unsigned workspaceId, unsigned accountId) {
    m_search.reset();
    m_jobId = 0;
    m_seasonId = seasonId;
    m_workspaceId = workspaceId;
    m_accountId = accountId;
    return Refresh();
}

bool CQuenvar::SetSearch(const QString& text) {
    m_search = text;
    return Refresh();
}

bool CQuenvar::SetDeliveryOptionFilter(const QString& code) {
    m_deliveryOptionCode = code;
    return Refresh();
}

bool CQuenvar::SetOfferFilter(unsigned offerId) {
    m_offerId = offerId;
    return Refresh();
}

bool CQuenvar::SetPrinterFilter(unsigned printerId, unsigned printerFamilyId) {
    m_printerId = printerId;
    m_printerFamilyId = printerFamilyId;
    return Refresh();
}

bool CQuenvar::SetNotesFilter(unsigned word) {
    constexpr unsigned kByte = 0xFF;
    m_notesFilter.all = (word & kByte) != 0;
    m_notesFilter.withNotes = ((word >> 8) & kByte) != 0;
    return Refresh();
}

bool CQuenvar::ShowUnprinted() {
    SetView(UnprintedCondition("= 1"), UnprintedCondition("!= -1"), false);
    return Refresh();
}

bool CQuenvar::ShowToday() {
    SetView(LastDays(1), LastDays(1), true);
    return Refresh();
}

bool CQuenvar::ShowYesterday() {
    const QByteArray yesterday = "Orders.OrderDate > FROM_DAYS(TO_DAYS(NOW())-2) && Orders.OrderDate <= "
                                 "FROM_DAYS(TO_DAYS(NOW())-1)";
    SetView(yesterday, yesterday, true);
    return Refresh();
}

bool CQuenvar::ShowPreviousDays(unsigned days) {
    SetView(LastDays(days), LastDays(days), true);
    return Refresh();
}

QuenvarWhere CQuenvar::BuildWhere() const {
    QuenvarWhere where;
    if (m_search) {
        QString prefix = *m_search;
        prefix.replace(QLatin1Char(kSearchEscape), QString(2, QLatin1Char(kSearchEscape)));
        for (const char* column : kSearchColumns) {
            if (!where.text.isEmpty())
                where.text += " || ";
            where.text += QByteArray(column) + " LIKE CONCAT(?,'%') ESCAPE '" + kSearchEscape + "'";
            where.parameters << prefix;
        }
        return where;
    }
    QByteArray& w = where.text;
    if (m_jobId != 0) {
        w = "Orders.JobID = " + QByteArray::number(m_jobId);
    } else {
        if (m_seasonId != 0)
            Append(w, "Jobs.SeasonID = " + QByteArray::number(m_seasonId));
        if (m_workspaceId != 0)
            Append(w, "Jobs.WorkspaceID = " + QByteArray::number(m_workspaceId));
        if (m_accountId != 0)
            Append(w, "Jobs.AccountID = " + QByteArray::number(m_accountId));
    }
    const bool jobs = m_jobId != 0 || m_seasonId != 0 || m_workspaceId != 0 || m_accountId != 0;
    const QByteArray& view = jobs ? m_jobViewCondition : m_viewCondition;
    if (!view.isEmpty())
        Append(w, view);
    if (m_printerId != 0)
        Append(w, "Printers.PrinterID = " + QByteArray::number(m_printerId));
    else if (m_printerFamilyId != 0)
        Append(w, "PrinterFamilies.PrinterFamilyID = " + QByteArray::number(m_printerFamilyId));
    if (m_offerId != 0)
        Append(w, "Offers.OfferID = " + QByteArray::number(m_offerId));
    if (m_deliveryOptionCode == QLatin1String("\n")) {
        Append(w, "IFNULL(Orders.DeliveryOptionCode,'') = ''");
    } else if (!m_deliveryOptionCode.isEmpty()) {
        Append(w, "Orders.DeliveryOptionCode = ?");
        where.parameters << m_deliveryOptionCode;
    }
    return where;
}
