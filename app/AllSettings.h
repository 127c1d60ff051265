#pragma once
// Every module's profile settings, read once at start-up and written once at
// exit, in one fixed order: the window state, the options, colour
// management, the print settings, the index line, the paths, the extra
// layout sizes, the designer's settings, the template catalogues and the
// production engine's settings; at exit the look-up-table lists are emptied
// last, after the catalogues were emptied and before nothing else.
#include <functional>
#include <vector>

struct SettingsStep {
    const char* name;
    std::function<void()> load; // none: the step only saves
    std::function<void()> save; // none: the step only loads
};

// The steps in order; replaceable as a whole (tests record the order).
std::vector<SettingsStep>& SettingsSteps();
std::vector<SettingsStep> DefaultSettingsSteps();

// The designer's settings (registered at start-up; none until then).
void SetDesignerSettingsHandlers(std::function<void()> load, std::function<void()> save);

void LoadAllSettings();
// Writes only what this copy changed since LoadAllSettings: an option
// another copy or a tool changed meanwhile, and this copy did not, keeps
// their value.
void SaveAllSettings();
