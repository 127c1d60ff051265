/*
 * Holds the one runner behind the queue statistics dialog in a shared slot: installing, replacing
 * and running it all go through that slot, so a run calls whatever was installed last, or nothing
 * when the slot is empty.
 */
#include "document/queues/QueueStatisticsDialog.h"

#include "base/ReplaceableRunner.h"

namespace {

// Built on the first call, so a default installed during another file's static initialization
// still finds the slot constructed.
ReplaceableRunner<QueueStatisticsDialogRunner>& Runner() {
    static ReplaceableRunner<QueueStatisticsDialogRunner> runner;
    return runner;
}

} // namespace

void RunQueueStatisticsDialog(CTheDocument& document, const QString& queueId, QWidget* parent) {
    const QueueStatisticsDialogRunner& runner = Runner().Current();
    if (runner)
        runner(document, queueId, parent);
}

QueueStatisticsDialogRunner SetQueueStatisticsDialog(QueueStatisticsDialogRunner runner) {
    return Runner().Set(std::move(runner));
}

void SetDefaultQueueStatisticsDialog(QueueStatisticsDialogRunner runner) {
    Runner().SetDefault(std::move(runner));
}
