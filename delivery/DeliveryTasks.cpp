/*
 * Picks the task class for a unit of work by its component id and registers that choice as the
 * factory for delivery tasks.
 */
#include "delivery/DeliveryTasks.h"

#include "delivery/DigitalDeliveryComponentTask.h"
#include "delivery/DigitalDeliveryOrderTask.h"

std::unique_ptr<CDigitalDeliveryTask> MakeDeliveryTask(const QString& processId, int orderId, int componentId) {
    if (componentId != 0)
        return std::make_unique<CDigitalDeliveryComponentTask>(processId, orderId, componentId);
    return std::make_unique<CDigitalDeliveryOrderTask>(processId, orderId);
}

void InstallDeliveryTasks() {
    TheDeliveryTaskFactory() = MakeDeliveryTask;
}
