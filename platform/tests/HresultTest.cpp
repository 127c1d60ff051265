#include "platform/Hresult.h"
#include <gtest/gtest.h>

TEST(Hresult, StandardCodes) {
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_TRUE(FAILED(E_UNEXPECTED));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
}
