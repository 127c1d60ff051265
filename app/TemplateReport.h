#pragma once
// The template report of the Help menu: the catalogue of the one job that
// the selected orders and items belong to.
#include <QStringList>

#include <functional>
#include <set>

class CQuenvar;
class QWidget;

// The job ids of the orders and items; a key whose job cannot be told (the
// engine no longer holds it) is left out.
std::set<int> SelectedJobIds(const QStringList& orderKeys, const QStringList& itemKeys,
                             const std::function<int(const QString&)>& orderJob,
                             const std::function<int(const QString&)>& itemJob);

// Opens the report for the engine's selection, or says to select items of
// one job.
void RunTemplateReport(CQuenvar& engine, QWidget* parent);
