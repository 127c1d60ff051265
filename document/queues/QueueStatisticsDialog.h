#pragma once
// The queue statistics dialog: the counts of a queue's pages, shown
// modally. The widget comes with the orders screen, which installs it as
// the default; until then, and in tests, whatever is installed here runs.
#include <QString>

#include <functional>

class CTheDocument;
class QWidget;

// The menu command "View queue statistics".
constexpr int ID_QUEUE_STATISTICS = 33116;

// queueId: the queue shown, "" for the default queue.
using QueueStatisticsDialogRunner =
        std::function<void(CTheDocument& document, const QString& queueId, QWidget* parent)>;

// Nothing happens while no dialog is installed.
void RunQueueStatisticsDialog(CTheDocument& document, const QString& queueId, QWidget* parent);
// Replaces the dialog and returns the previous runner; an empty runner
// restores the default.
QueueStatisticsDialogRunner SetQueueStatisticsDialog(QueueStatisticsDialogRunner runner);
void SetDefaultQueueStatisticsDialog(QueueStatisticsDialogRunner runner);
