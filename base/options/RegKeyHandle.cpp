#include "base/options/RegKeyHandle.h"

#include "imaging/persistence/ClassNames.h"

#include <QSettings>
#include <QStringList>

#include <optional>

namespace {

const QString kProfileRoot = QStringLiteral("Software\\Brevamont\\Quenvar");
const QString kClsid = QStringLiteral("CLSID");
const QString kProgId = QStringLiteral("ProgID");

QStringList PartsOf(const QString& path) {
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- the profile settings ----

// The settings group of a path below HKEY_CURRENT_USER ("Print/BmpDump"),
// empty for the profile's own key; nothing for a path outside the profile.
std::optional<QString> ProfileGroup(const QString& path) {
    const QStringList root = PartsOf(kProfileRoot);
    QStringList parts = PartsOf(path);
    for (int i = 0; i < root.size(); ++i)
        if (i >= parts.size() || !Same(parts[i], root[i]))
            return std::nullopt;
    return parts.mid(root.size()).join(QLatin1Char('/'));
}

struct UserProfileSettings : QSettings {
    UserProfileSettings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                    QStringLiteral("Quenvar")) {}
};

// The stored spelling of name among names, or nothing.
std::optional<QString> Find(const QStringList& names, const QString& name) {
    for (const QString& candidate : names)
        if (Same(candidate, name))
            return candidate;
    return std::nullopt;
}

// The group as the settings spell it, when it exists ("" for the profile).
std::optional<QString> ExistingGroup(const QString& group) {
    UserProfileSettings profile;
    QString spelled;
    for (const QString& part : group.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const std::optional<QString> found = Find(profile.childGroups(), part);
        if (!found)
            return std::nullopt;
        profile.beginGroup(*found);
        spelled += (spelled.isEmpty() ? QString() : QStringLiteral("/")) + *found;
    }
    return spelled;
}

std::int32_t QueryProfile(const QString& group, const QString* name, QString& out) {
    if (!name)
        return ERROR_FILE_NOT_FOUND; // the profile's keys have no default value
    UserProfileSettings profile;
    profile.beginGroup(group);
    const std::optional<QString> key = Find(profile.childKeys(), *name);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    const QVariant value = profile.value(*key);
    if (value.userType() != QMetaType::QString)
        return ERROR_INVALID_DATA;
    out = value.toString();
    return ERROR_SUCCESS;
}

// ---- the class names ----

const pmvImage::ClassName* ClassById(const QString& text) {
    for (const pmvImage::ClassName& c : pmvImage::classNames())
        if (Same(c.classId.toString(QUuid::WithBraces), text))
            return &c;
    return nullptr;
}

const pmvImage::ClassName* ClassByProgId(const QString& text) {
    for (const pmvImage::ClassName& c : pmvImage::classNames())
        if (Same(c.progId, text))
            return &c;
    return nullptr;
}

// The default value of a key below HKEY_CLASSES_ROOT; an empty optional
// when there is no such key, an empty text for a key without a value.
std::optional<QString> ClassesDefault(const QStringList& parts) {
    if (parts.isEmpty())
        return QString();
    if (Same(parts[0], kClsid)) {
        if (parts.size() == 1)
            return QString();
        const pmvImage::ClassName* c = ClassById(parts[1]);
        if (!c || parts.size() > 3 || (parts.size() == 3 && !Same(parts[2], kProgId)))
            return std::nullopt;
        return parts.size() == 2 ? c->name : c->progId;
    }
    const pmvImage::ClassName* c = parts.size() == 1 ? ClassByProgId(parts[0]) : nullptr;
    return c ? std::optional<QString>(c->name) : std::nullopt;
}

} // namespace

std::int32_t CRegKeyHandle::Open(const RegKey& parent, const QString& subKey) {
    Close();
    const QStringList parts = PartsOf(parent.path + QLatin1Char('\\') + subKey);
    const RegKey key{parent.root, parts.join(QLatin1Char('\\'))};
    bool exists = false;
    if (key.root == RegKey::CurrentUser) {
        // The keys on the way to the profile exist, and the profile's groups.
        const QStringList root = PartsOf(kProfileRoot);
        const std::optional<QString> group = ProfileGroup(key.path);
        exists =
                group ? ExistingGroup(*group).has_value()
                      : parts.size() < root.size() && Same(root.mid(0, parts.size()).join(QLatin1Char('\\')), key.path);
    } else {
        exists = ClassesDefault(parts).has_value();
    }
    if (!exists)
        return ERROR_FILE_NOT_FOUND;
    m_key = key;
    m_open = true;
    return ERROR_SUCCESS;
}

std::int32_t CRegKeyHandle::QueryString(const QString* valueName, QString& out) const {
    if (!m_open)
        return ERROR_INVALID_HANDLE;
    if (m_key.root == RegKey::CurrentUser) {
        const std::optional<QString> group = ProfileGroup(m_key.path);
        const std::optional<QString> spelled = group ? ExistingGroup(*group) : std::nullopt;
        return spelled ? QueryProfile(*spelled, valueName, out) : ERROR_FILE_NOT_FOUND;
    }
    if (valueName && !valueName->isEmpty())
        return ERROR_FILE_NOT_FOUND; // class keys hold only their default value
    const std::optional<QString> value = ClassesDefault(PartsOf(m_key.path));
    if (!value || value->isEmpty())
        return ERROR_FILE_NOT_FOUND;
    out = *value;
    return ERROR_SUCCESS;
}
