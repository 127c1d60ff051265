#include "document/job/ColorManagementSwitch.h"

namespace {
bool g_colorManagementEnabled = true;
}

bool IsColorManagementEnabled() {
    return g_colorManagementEnabled;
}

void SetColorManagementEnabled(bool enabled) {
    g_colorManagementEnabled = enabled;
}
