#include "document/job/WorkstationOptions.h"

#include "document/images/BitmapRoutines.h"

#include <QSettings>

WorkstationOptions& GetWorkstationOptions() {
    static WorkstationOptions options;
    return options;
}

void LoadWorkstationOptions() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                       QStringLiteral("Quenvar"));
    settings.beginGroup(QStringLiteral("Settings"));
    WorkstationOptions& options = GetWorkstationOptions();
    options.PrimaryIsFirst = settings.value(QStringLiteral("PrimaryIsFirst"), false).toBool();
    options.MonitorMismatched = settings.value(QStringLiteral("MonitorMismatched"), false).toBool();
    options.FileOnNew = settings.value(QStringLiteral("FileOnNew"), false).toBool();
    options.ResizeDraftOnly = settings.value(QStringLiteral("ResizeDraftOnly"), false).toBool();
    options.UseMetricUnits = settings.value(QStringLiteral("UseMetricUnits"), false).toBool();
    options.MatchTableSlide = settings.value(QStringLiteral("MatchTableSlide"), false).toBool();
    // The bitmap routines keep their own switch.
    SetResizeDraftOnly(options.ResizeDraftOnly);
}
