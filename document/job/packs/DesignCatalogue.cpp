/*
 * Keeps one replaceable factory and creates template catalogues through it; a factory must be set
 * before the first Create.
 */
#include "document/job/packs/DesignCatalogue.h"

#include "base/errors/Exception.h"

namespace {

CDesigns::Factory& RegisteredFactory() {
    // Built on first use, so it is ready even for a registration made during static
    // initialisation.
    static CDesigns::Factory factory;
    return factory;
}

} // namespace

CDesigns::~CDesigns() = default;

CDesigns::Factory CDesigns::SetFactory(Factory factory) {
    Factory previous = std::move(RegisteredFactory());
    RegisteredFactory() = std::move(factory);
    return previous;
}

std::unique_ptr<CDesigns> CDesigns::Create() {
    const Factory& factory = RegisteredFactory();
    if (!factory)
        throw CMyException(E_UNEXPECTED, QStringLiteral("No template catalogue is registered."));
    return factory();
}
