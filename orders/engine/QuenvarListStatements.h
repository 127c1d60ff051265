#pragma once
// The statements of the Orders screen's tools-bar lists: each row an id and
// its text, but the delivery options' list only their distinct codes.
#include <array>

namespace quenvarlists {

inline constexpr const char kSeasons[] =
        "SELECT SeasonID,CONCAT(Code, ': ', Description) FROM Seasons ORDER BY Code,Description";
inline constexpr const char kWorkspaces[] =
        "SELECT WorkspaceID,CONCAT(Code, ': ', Description) FROM Workspaces ORDER BY Code,Description";
inline constexpr const char kAccounts[] =
        "SELECT AccountID,CONCAT(Code, ': ', Description) FROM Accounts ORDER BY Code,Description";
inline constexpr const char kPrinters[] = "SELECT PrinterID,Name FROM Printers ORDER BY Name";
inline constexpr const char kPrinterFamilies[] = "SELECT PrinterFamilyID,Name FROM PrinterFamilies ORDER BY Name";
inline constexpr const char kOffers[] = "SELECT OfferID,Description FROM Offers ORDER BY Description";
inline constexpr const char kDeliveryOptionCodes[] = "SELECT DISTINCT Code FROM DeliveryOptions ORDER BY Code";

// Every list, in the order the tools bar fills them.
inline constexpr std::array<const char*, 7> kAll = {kSeasons,         kWorkspaces, kAccounts,           kPrinters,
                                                    kPrinterFamilies, kOffers,     kDeliveryOptionCodes};

} // namespace quenvarlists
