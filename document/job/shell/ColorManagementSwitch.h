#pragma once
// The workstation's colour-management switch (the first flag of its colour
// settings). When it is off, opening a job skips the colour-space check.
// Program-wide; off until the colour-management settings turn it on.
bool IsColorManagementEnabled();
void SetColorManagementEnabled(bool enabled);
