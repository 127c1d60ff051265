#include "app/ScreenFactories.h"

#include "app/ui/StandInScreens.h"

#include <QCoreApplication>

namespace {

// Free functions have no tr() of their own, so the context "Screens" is given by hand.
QString ScreensTr(const char* text) {
    return QCoreApplication::translate("Screens", text);
}

} // namespace

ScreenFactories StandInScreenFactories() {
    ScreenFactories factories;
    factories.orders = [](CTheDocument&, CQuenvar&) {
        return new StandInScreen(MenuOrders, ScreensTr("Open a job with File > Open job, or create one with "
                                                       "File > New job."));
    };
    factories.delivery = [](CTheDocument&, CQuenvar&, DigitalDeliveryQueueModel&) {
        return new StandInScreen(MenuDelivery, ScreensTr("Digital delivery"));
    };
    factories.designer = [](CTheDocument&) { return new StandInScreen(MenuDesigner, ScreensTr("Template designer")); };
    return factories;
}

ScreenFactories& TheScreenFactories() {
    // Made on the first call, so it is ready however early a registration comes.
    static ScreenFactories factories;
    return factories;
}

ScreenFactories ScreenFactoriesInUse() {
    ScreenFactories factories = TheScreenFactories();
    const ScreenFactories standIns = StandInScreenFactories();
    if (!factories.orders)
        factories.orders = standIns.orders;
    if (!factories.delivery)
        factories.delivery = standIns.delivery;
    if (!factories.designer)
        factories.designer = standIns.designer;
    return factories;
}
