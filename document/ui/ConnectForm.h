#pragma once
// A plain form for the job database's connection settings, the connect
// dialog until the application shell brings its own (see SetConnectDialog).
class QWidget;

namespace sql {

// Shows the stored connection settings modally; on OK stores what was entered
// and returns true.
bool ShowConnectForm(QWidget* parent);

} // namespace sql
