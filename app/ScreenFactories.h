#pragma once
// How the main window makes its three screens. The start-up registers one
// factory per screen (the Orders screen, the digital-delivery screen, the
// template designer); a screen with none registered (tests, tools) gets a
// stand-in that answers with the screen's menus.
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

// The registered factories: none until the start-up registers them.
ScreenFactories& TheScreenFactories();
ScreenFactories StandInScreenFactories();
// The registered factories, with a stand-in for each screen none is
// registered for.
ScreenFactories ScreenFactoriesInUse();
