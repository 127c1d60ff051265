#include "controls/frames/ProfileSplitter.h"

#include "base/options/ProfileSection.h"

#include <algorithm>

namespace {

QString KeyPrefix(Qt::Orientation orientation, int pane) {
    return (orientation == Qt::Vertical ? QStringLiteral("Row%1") : QStringLiteral("Col%1")).arg(pane);
}

QString SizeKey(Qt::Orientation orientation, int pane) {
    return KeyPrefix(orientation, pane) + QStringLiteral(" Size");
}

QString MinimumKey(Qt::Orientation orientation, int pane) {
    return KeyPrefix(orientation, pane) + QStringLiteral(" Minumum");
}

int PaneMinimum(const QWidget* pane, Qt::Orientation orientation) {
    return orientation == Qt::Vertical ? pane->minimumHeight() : pane->minimumWidth();
}

} // namespace

ProfileSplitter::ProfileSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    connect(this, &QSplitter::splitterMoved, this, &ProfileSplitter::layoutChanged);
}

bool ProfileSplitter::RestoreLayout(const QString& section) {
    const ProfileSection profile(section);
    QList<int> paneSizes = sizes();
    int total = 0;
    for (int size : qAsConst(paneSizes))
        total += size;
    int restored = 0; // panes
    int restoredSize = 0;
    bool complete = true;
    for (int i = 0; i < count(); ++i) {
        const int size = profile.Int(SizeKey(orientation(), i), -1);
        const int minimum = profile.Int(MinimumKey(orientation(), i), -1);
        if (size == -1 || minimum == -1) {
            complete = false;
            break;
        }
        if (orientation() == Qt::Vertical)
            widget(i)->setMinimumHeight(minimum);
        else
            widget(i)->setMinimumWidth(minimum);
        paneSizes[i] = size;
        restoredSize += size;
        ++restored;
    }
    // The panes not restored share what is left, as they shared it before.
    int rest = 0;
    for (int i = restored; i < paneSizes.size(); ++i)
        rest += paneSizes.at(i);
    const int left = std::max(0, total - restoredSize);
    for (int i = restored; i < paneSizes.size(); ++i)
        paneSizes[i] = rest > 0 ? static_cast<int>(static_cast<qint64>(paneSizes.at(i)) * left / rest) : 0;
    setSizes(paneSizes);
    return complete;
}

void ProfileSplitter::SaveLayout(const QString& section) const {
    ProfileSection profile(section);
    const QList<int> paneSizes = sizes();
    for (int i = 0; i < count(); ++i) {
        profile.SetInt(SizeKey(orientation(), i), paneSizes.at(i));
        profile.SetInt(MinimumKey(orientation(), i), PaneMinimum(widget(i), orientation()));
    }
}

void ProfileSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    emit layoutChanged();
}
