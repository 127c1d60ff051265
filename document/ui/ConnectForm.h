#pragma once
// A plain form for the job database's connection settings, the connect
// dialog until the application shell brings its own (see SetConnectDialog).
class QWidget;

namespace sql {

struct ConnectionSettings;

// Shows the settings modally; on OK puts what was entered into them and
// returns true.
bool ShowConnectForm(QWidget* parent, ConnectionSettings& settings);

} // namespace sql
