// The portal's order list (XML). OnlineOrderListError is the documented
// refusal.
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzTarget.h"
#include "orders/portal/OnlineOrderReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        ReadOnlineOrderList(fuzzBytes(data, size));
    } catch (const OnlineOrderListError&) {
    }
    return 0;
}
