#pragma once
// The program's delivery units: a component's upload, or (component id 0)
// the order's e-mail. InstallDeliveryTasks makes them the controller's
// task factory.
#include "delivery/DigitalDeliveryTask.h"

std::unique_ptr<CDigitalDeliveryTask> MakeDeliveryTask(const QString& processId, int orderId, int componentId);
void InstallDeliveryTasks();
