// CQuenvar: the lists of the Orders screen's tools bar.
#include "orders/engine/Quenvar.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

QuenvarIdList CQuenvar::ReadIdList(const char* statement) {
    QuenvarIdList list;
    auto rows = m_connection->Execute(statement);
    sql::Value id, text;
    while (rows->Next()) {
        rows->Get(0, &id);
        rows->Get(1, &text);
        list.append({text.ToQString(), id.ToInt()});
    }
    return list;
}

QuenvarIdList CQuenvar::GetAccounts() {
    return ReadIdList("SELECT AccountID,CONCAT(Code, ': ', Description) FROM Accounts ORDER BY Code,Description");
}

QuenvarIdList CQuenvar::GetSeasons() {
    return ReadIdList("SELECT SeasonID,CONCAT(Code, ': ', Description) FROM Seasons ORDER BY Code,Description");
}

QuenvarIdList CQuenvar::GetWorkspaces() {
    return ReadIdList("SELECT WorkspaceID,CONCAT(Code, ': ', Description) FROM Workspaces ORDER BY Code,Description");
}

QuenvarIdList CQuenvar::GetPrinters() {
    return ReadIdList("SELECT PrinterID,Name FROM Printers ORDER BY Name");
}

QuenvarIdList CQuenvar::GetPrinterFamilies() {
    return ReadIdList("SELECT PrinterFamilyID,Name FROM PrinterFamilies ORDER BY Name");
}

QuenvarIdList CQuenvar::GetOffers() {
    return ReadIdList("SELECT OfferID,Description FROM Offers ORDER BY Description");
}

QStringList CQuenvar::GetDeliveryOptionCodes() {
    QStringList codes;
    auto rows = m_connection->Execute("SELECT DISTINCT Code FROM DeliveryOptions ORDER BY Code");
    sql::Value code;
    while (rows->Next()) {
        rows->Get(0, &code);
        codes << code.ToQString();
    }
    return codes;
}
