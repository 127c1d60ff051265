#include "base/options/ProfileChanges.h"

#include <QSettings>
#include <QStringList>

namespace {

QSettings Profile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                     QStringLiteral("Quenvar"));
}

// A value written by this process may still be held with its own type
// (an int, a one-element list) where the file read back gives text.
bool SameValue(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid() || a == b)
        return true;
    const auto text = [](const QVariant& v) {
        return v.userType() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    };
    return a.canConvert<QString>() && b.canConvert<QString>() && text(a) == text(b);
}

} // namespace

ProfileValues ReadProfile() {
    QSettings profile = Profile();
    profile.sync();
    ProfileValues values;
    for (const QString& key : profile.allKeys())
        values.insert(key, profile.value(key));
    return values;
}

void KeepChangesMadeElsewhere(const ProfileValues& loaded, const ProfileValues& beforeSave) {
    const ProfileValues saved = ReadProfile();
    QSettings profile = Profile();
    QStringList keys = saved.keys() + beforeSave.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        const QVariant mine = saved.value(key);
        const QVariant theirs = beforeSave.value(key);
        const bool unchanged = SameValue(mine, loaded.value(key));
        // A key missing at start holds what this copy's settings write for
        // a default; another's value written since is the better one.
        const bool newHere = !loaded.contains(key) && theirs.isValid();
        if ((!unchanged && !newHere) || SameValue(mine, theirs))
            continue;
        if (theirs.isValid())
            profile.setValue(key, theirs);
        else
            profile.remove(key);
    }
    profile.sync();
}
