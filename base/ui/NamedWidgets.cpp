#include "base/ui/NamedWidgets.h"

#include <QHash>

namespace {

// Widgets are made on the user-interface thread only, so the table needs no lock.
QHash<QString, NamedWidgetMaker>& Makers() {
    static QHash<QString, NamedWidgetMaker> makers;
    return makers;
}

} // namespace

bool RegisterNamedWidget(const QString& className, NamedWidgetMaker maker) {
    if (!maker || className.isEmpty() || Makers().contains(className))
        return false;
    Makers().insert(className, std::move(maker));
    return true;
}

bool IsNamedWidgetRegistered(const QString& className) {
    return Makers().contains(className);
}

QWidget* CreateNamedWidget(const QString& className, QWidget* parent) {
    const auto maker = Makers().constFind(className);
    return maker == Makers().constEnd() ? nullptr : (*maker)(parent);
}
