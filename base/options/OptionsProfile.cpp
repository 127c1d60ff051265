// COptions::Load and COptions::Save: every key of OptionList.h read and
// written by the rules of its kind, the image preview sizes, the details
// columns, and the passwords kept apart in the password store.
#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "base/options/PasswordStore.h"

#include <QLocale>
#include <QSettings>
#include <QStringList>

#include <cmath>

namespace {

constexpr double kDefaultViewSize = 11.0;
constexpr int kPercent = 100;
constexpr int kFirstDetailsColumn = 1;
constexpr int kLastDetailsColumn = 22;

const QString kLegacyDatabasePasswordKey = QStringLiteral("SQL/Password");
const QString kLegacyPortalPasswordKey = QStringLiteral("YxoPortalPassword");
const QString kDetailsColumnsKey = QStringLiteral("DetailsColumns");

// The profile with the group of the section open.
class Profile {
public:
    Profile()
        : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                     QStringLiteral("Quenvar")) {}

    QSettings& In(OptionSection section) {
        const QString group = section == OptionSection::QueueStatistics ? QStringLiteral("Queue Statistics")
                                                                        : QStringLiteral("Settings");
        if (m_settings.group() != group) {
            if (!m_settings.group().isEmpty())
                m_settings.endGroup();
            m_settings.beginGroup(group);
        }
        return m_settings;
    }

private:
    QSettings m_settings;
};

// The stored text of a key, null when the key is absent. A text with
// commas that was written without quotes reads as a list: joined again.
QString StoredText(QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.isValid() ? value.toString() : QString();
}

// An integer as the profile's integer read gives it: the stored decimal
// number, or the default when the key is missing or holds no number.
int StoredInt(QSettings& settings, const QString& key, int fallback) {
    const QString text = StoredText(settings, key).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value;
    // Values Qt itself wrote for a bool.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    return fallback;
}

bool Read(option_kind::Bool, QSettings& settings, const QString& key, bool current) {
    return StoredInt(settings, key, current ? 1 : 0) != 0;
}

int Read(option_kind::Int, QSettings& settings, const QString& key, int current) {
    return StoredInt(settings, key, current);
}

template <int N>
int Read(option_kind::UpTo<N>, QSettings& settings, const QString& key, int current) {
    const int value = StoredInt(settings, key, current);
    return static_cast<unsigned>(value) > option_kind::UpTo<N>::kLimit ? 0 : value;
}

QString Read(option_kind::Text, QSettings& settings, const QString& key, const QString& current) {
    return settings.contains(key) ? StoredText(settings, key) : current;
}

double Read(option_kind::Size, QSettings& settings, const QString& key, double current) {
    if (!settings.contains(key))
        return current > 0 ? current : kDefaultViewSize;
    const double value = StoredText(settings, key).trimmed().toDouble(); // 0 when it is no number
    return value > 0 ? value : kDefaultViewSize;
}

QChar Read(option_kind::Char, QSettings& settings, const QString& key, QChar current) {
    const QString text = settings.contains(key) ? StoredText(settings, key) : QString(current);
    return text.isEmpty() ? QChar() : text.at(0);
}

double Read(option_kind::Percent, QSettings& settings, const QString& key, double current) {
    const int stored = StoredInt(settings, key, static_cast<int>(std::trunc(current * kPercent)));
    return static_cast<unsigned>(stored) / double(kPercent);
}

void Write(option_kind::Bool, QSettings& settings, const QString& key, bool value, OptionWrite) {
    settings.setValue(key, value ? 1 : 0);
}

void Write(option_kind::Int, QSettings& settings, const QString& key, int value, OptionWrite write) {
    if (write == OptionWrite::UnlessZero && value == 0)
        settings.remove(key);
    else
        settings.setValue(key, value);
}

template <int N>
void Write(option_kind::UpTo<N>, QSettings& settings, const QString& key, int value, OptionWrite write) {
    Write(option_kind::Int(), settings, key, value, write);
}

void Write(option_kind::Text, QSettings& settings, const QString& key, const QString& value, OptionWrite write) {
    if (write == OptionWrite::UnlessEmpty && value.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, value);
}

// The shortest decimal text that reads back as the same number: a size
// entered in millimetres is held to the hundredth of an inch, which one
// decimal would round to another millimetre. Texts of one decimal that an
// earlier program wrote read as before.
void Write(option_kind::Size, QSettings& settings, const QString& key, double value, OptionWrite) {
    settings.setValue(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void Write(option_kind::Char, QSettings& settings, const QString& key, QChar value, OptionWrite) {
    settings.setValue(key, QString(value));
}

void Write(option_kind::Percent, QSettings& settings, const QString& key, double value, OptionWrite) {
    settings.setValue(key, static_cast<int>(std::trunc(value * kPercent)));
}

// "id,visible;id,visible;...": the first entry of an id in 1 to 22 wins;
// parts without two pieces are skipped. (The built-in column set, whose
// columns a stored list lacks, is empty.)
QMap<int, bool> ParseDetailsColumns(const QString& text) {
    QMap<int, bool> columns;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QStringList pieces = part.split(QLatin1Char(','));
        if (pieces.size() < 2)
            continue;
        const int id = pieces.at(0).trimmed().toInt();
        if (id < kFirstDetailsColumn || id > kLastDetailsColumn || columns.contains(id))
            continue;
        columns.insert(id, pieces.at(1).trimmed().toInt() != 0);
    }
    return columns;
}

QString FormatDetailsColumns(const QMap<int, bool>& columns) {
    QStringList parts;
    for (auto entry = columns.cbegin(); entry != columns.cend(); ++entry)
        parts << QStringLiteral("%1,%2").arg(entry.key()).arg(entry.value() ? 1 : 0);
    return parts.join(QLatin1Char(';'));
}

QString PreviewSizeKey(int imageType) {
    return imageType == COptions::kGroupImageType ? QStringLiteral("ImagePreviewSizeGroup")
                                                  : QStringLiteral("ImagePreviewSizeIndividual");
}

void WritePasswordStore(const COptions& options) {
    StoredPasswords passwords;
    if (options.RememberPasswords)
        passwords = {options.SqlPassword, options.YxoPortalPassword};
    QString error;
    if (!PasswordStore::Program().Write(passwords, error))
        ShowMessage(error, ReportIcon::Warning);
}

// The passwords go to their own store, and only while they are remembered;
// keys an earlier program left in the profile go.
void SavePasswords(Profile& profile, const COptions& options) {
    QSettings& settings = profile.In(OptionSection::Settings);
    settings.remove(kLegacyDatabasePasswordKey);
    settings.remove(kLegacyPortalPasswordKey);
    WritePasswordStore(options);
}

// Whether the profile holds the text as writing it would leave it.
bool Holds(option_kind::Text, QSettings& settings, const QString& key, const QString& value, OptionWrite write) {
    if (write == OptionWrite::UnlessEmpty && value.isEmpty())
        return !settings.contains(key);
    const QVariant stored = settings.value(key);
    return stored.type() == QVariant::String && stored.toString() == value;
}

} // namespace

#define QUENVAR_LOAD_OPTION(kind, member, section, key, value, write)                                                  \
    member = Read(option_kind::kind(), profile.In(OptionSection::section), QStringLiteral(key), member);
#define QUENVAR_SAVE_OPTION(kind, member, section, key, value, write)                                                  \
    if (OptionWrite::write != OptionWrite::Never)                                                                      \
        Write(option_kind::kind(), profile.In(OptionSection::section), QStringLiteral(key), member, OptionWrite::write);

void COptions::Load() {
    Profile profile;
    QUENVAR_SHEET_OPTIONS(QUENVAR_LOAD_OPTION)
    QUENVAR_CONNECTION_OPTIONS(QUENVAR_LOAD_OPTION)
    QUENVAR_OPTIONS(QUENVAR_LOAD_OPTION)

    QSettings& settings = profile.In(OptionSection::Settings);
    for (int type : {kGroupImageType, kIndividualImageType})
        SetImagePreviewSize(type, StoredInt(settings, PreviewSizeKey(type), GetImagePreviewSize(type)));
    DetailsColumns = ParseDetailsColumns(StoredText(settings, kDetailsColumnsKey));

    // Passwords an earlier program kept in the profile count as remembered.
    const StoredPasswords stored = PasswordStore::Program().Read();
    const QString legacyDatabase = StoredText(settings, kLegacyDatabasePasswordKey);
    const QString legacyPortal = StoredText(settings, kLegacyPortalPasswordKey);
    SqlPassword = !stored.database.isEmpty() ? stored.database : legacyDatabase;
    YxoPortalPassword = !stored.portal.isEmpty() ? stored.portal : legacyPortal;
    RememberPasswords = !SqlPassword.isEmpty() || !YxoPortalPassword.isEmpty();
}

void COptions::Save() const {
    Profile profile;
    QUENVAR_SHEET_OPTIONS(QUENVAR_SAVE_OPTION)
    QUENVAR_CONNECTION_OPTIONS(QUENVAR_SAVE_OPTION)
    QUENVAR_OPTIONS(QUENVAR_SAVE_OPTION)

    QSettings& settings = profile.In(OptionSection::Settings);
    for (int type : {kGroupImageType, kIndividualImageType})
        Write(option_kind::Int(), settings, PreviewSizeKey(type), GetImagePreviewSize(type), OptionWrite::UnlessZero);
    settings.setValue(kDetailsColumnsKey, FormatDetailsColumns(DetailsColumns));
    SavePasswords(profile, *this);
}

#define QUENVAR_HOLDS_OPTION(kind, member, section, key, value, write)                                                 \
    held = held && Holds(option_kind::kind(), profile.In(OptionSection::section), QStringLiteral(key), member,         \
                         OptionWrite::write);

void COptions::SaveConnection() const {
    Profile profile;
    // Each start saves the connection that worked, mostly the one it read:
    // a profile that holds it already (and no password of an earlier
    // program) is not written again.
    QSettings& settings = profile.In(OptionSection::Settings);
    bool held = !settings.contains(kLegacyDatabasePasswordKey) && !settings.contains(kLegacyPortalPasswordKey);
    QUENVAR_CONNECTION_OPTIONS(QUENVAR_HOLDS_OPTION)
    if (held) {
        WritePasswordStore(*this);
        return;
    }
    QUENVAR_CONNECTION_OPTIONS(QUENVAR_SAVE_OPTION)
    SavePasswords(profile, *this);
}
