// The offer record's package index and the text hash.
#include "document/orders/OfferRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(OfferRecords, FindsPackagesByCodeInAnyCase) {
    OfferRecord offer;
    offer.AppendPackage({"P1", "pk9", "", {}});
    offer.AppendPackage({"P2", "PK10", "", {}});
    offer.AppendPackage({"P3", "pk10", "", {}});
    // PK10 at index 1 and pk10 at index 2 differ only in case, and the first one appended wins.
    EXPECT_EQ(offer.FindPackage("pk10"), 1);
    EXPECT_EQ(offer.FindPackage(""), -1);
    // Appended after a look-up, so the index has to take in later packages too.
    offer.AppendPackage({"P4", "new", "", {}});
    EXPECT_EQ(offer.FindPackage("NEW"), 3);
}

TEST(OfferRecords, TextHash) {
    EXPECT_EQ(TextHash(""), 0u);
    // The hash starts at 0 and for each character is multiplied by 33 before the code is added:
    // 97*1089 + 98*33 + 99 = 108966.
    EXPECT_EQ(TextHash("abc"), 108966u);
}

TEST(OfferRecords, CardNumbersKeepTheirLastFourDigits) {
    EXPECT_EQ(MaskCardNumber("4111 1111 1111 1234"), "************1234");
    EXPECT_EQ(MaskCardNumber("12"), "12");
    EXPECT_EQ(MaskCardNumber(""), "");
    // A text without digits becomes four stars.
    EXPECT_EQ(MaskCardNumber("n/a"), "****");
}

} // namespace
