#pragma once
// How the main window makes its three screens. Each factory is replaceable:
// the Orders screen, the digital-delivery screen and the template designer
// register their own; until then stand-ins answer with the screens' menus.
#include <functional>

class CChildFrame;
class CQuenvar;
class CTheDocument;
class DigitalDeliveryQueueModel;

struct ScreenFactories {
    std::function<CChildFrame*(CTheDocument& document, CQuenvar& engine)> orders;
    // queue: the delivery controller's model, owned by the main window.
    std::function<CChildFrame*(CTheDocument& document, CQuenvar& engine, DigitalDeliveryQueueModel& queue)> delivery;
    std::function<CChildFrame*(CTheDocument& document)> designer;
};

ScreenFactories& TheScreenFactories();
ScreenFactories StandInScreenFactories();
