#pragma once
// The "pmvButtonListCtl" entry of the named-widget factory: a plain area,
// made beside the grid's entry, that a control object later takes over
// (DialogItem.h).
#include <QString>

inline const QString kButtonListCtlClassName = QStringLiteral("pmvButtonListCtl");

// Registers the entry once the grid's ("kvbGridCtl") is there: false while
// it is missing; true when the entry is (or already was) registered.
bool RegisterButtonListClass();
