#include "base/Progress.h"

#include "base/ReplaceableRunner.h"

namespace {

ReplaceableRunner<BusyFactory>& Factories() {
    static ReplaceableRunner<BusyFactory> factories;
    return factories;
}

} // namespace

std::unique_ptr<CProgress> BeginBusy(const QString& text, int delaySeconds) {
    const BusyFactory& factory = Factories().Current();
    return factory ? factory(text, delaySeconds) : std::make_unique<CProgress>();
}

BusyFactory SetBusyFactory(BusyFactory factory) {
    return Factories().Set(std::move(factory));
}

void SetDefaultBusyFactory(BusyFactory factory) {
    Factories().SetDefault(std::move(factory));
}
