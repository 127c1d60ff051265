#pragma once
// What one copy of the program changed in the profile it shares with other
// copies and tools. At start-up the copy notes every key as it read it; at
// exit its settings write everything they hold, and then every key the copy
// left as it read it gets back the value the profile had just before (an
// edit of another copy or of a script made meanwhile), so that only the
// copy's own changes replace what is there.
#include <QMap>
#include <QString>
#include <QVariant>

using ProfileValues = QMap<QString, QVariant>;

// Every key of the program's profile with its value, as the file holds it.
ProfileValues ReadProfile();

// After a save that wrote over the profile: every key whose saved value is
// the one in loaded (or that is missing from both) takes its value from
// beforeSave again, or goes when beforeSave has none. A key that loaded did
// not hold keeps a value another wrote meanwhile over this copy's.
void KeepChangesMadeElsewhere(const ProfileValues& loaded, const ProfileValues& beforeSave);
