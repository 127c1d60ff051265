#pragma once
// A command table's explainer of failures: a model that knows why commands
// can fail all at once (the open job deleted on another workstation) tells
// the operator itself instead of the table reporting each raw error.
#include <functional>

class CommandTable;

// Runs inside the failed handler's catch, before anything is reported: true
// when it told the operator what happened (the handler's own error is then
// not shown). The table's failure hook still runs after it. An empty
// explainer removes the table's; a table forgets its explainer when it ends.
using CommandFailureExplainer = std::function<bool()>;
void SetCommandFailureExplainer(const CommandTable& table, CommandFailureExplainer explainer);
