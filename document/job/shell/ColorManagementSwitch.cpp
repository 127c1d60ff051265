#include "document/job/shell/ColorManagementSwitch.h"

#include <atomic>

namespace {
// Read by renders on worker threads while the settings may change it.
std::atomic<bool> g_colorManagementEnabled{false};
} // namespace

bool IsColorManagementEnabled() {
    return g_colorManagementEnabled.load();
}

void SetColorManagementEnabled(bool enabled) {
    g_colorManagementEnabled.store(enabled);
}
