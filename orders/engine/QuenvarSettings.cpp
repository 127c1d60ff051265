#include "orders/engine/QuenvarSettings.h"

#include "document/orders/OfferRecords.h"
#include "orders/engine/QuenvarEvents.h"

#include <QSettings>

#include <tuple>

namespace {

constexpr int kSecondsPerMinute = 60;

// The profile with the engine's section open.
class Profile {
public:
    Profile()
        : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                     QStringLiteral("Quenvar")) {
        m_settings.beginGroup(QStringLiteral("Quenvar"));
    }

    // The stored decimal number, or fallback when the key is missing or holds
    // no number.
    int Int(const QString& key, int fallback) {
        bool ok = false;
        const int value = m_settings.value(key).toString().trimmed().toInt(&ok);
        return ok ? value : fallback;
    }
    bool Bool(const QString& key, bool fallback) { return Int(key, fallback ? 1 : 0) != 0; }
    QString Text(const QString& key, const QString& fallback) { return m_settings.value(key, fallback).toString(); }

    void SetInt(const QString& key, int value) { m_settings.setValue(key, value); }
    void SetBool(const QString& key, bool value) { SetInt(key, value ? 1 : 0); }
    void SetText(const QString& key, const QString& value) { m_settings.setValue(key, value); }

private:
    QSettings m_settings;
};

// "SortType0", "SortBy1", ...
QString SortKeyName(const char* base, int n) {
    return QStringLiteral("%1%2").arg(QLatin1String(base)).arg(n);
}

// Stores the values and, when they changed, tells every live engine.
template <typename Changed, typename Values>
void Store(Values& stored, const Values& values) {
    if (stored == values)
        return;
    stored = values;
    Changed changed;
    BroadcastQuenvarEvent(changed);
    QuenvarChangeEvent change;
    BroadcastQuenvarEvent(change);
}

} // namespace

QuenvarSettings& TheQuenvarSettings() {
    static QuenvarSettings settings;
    return settings;
}

void LoadQuenvarSettings() {
    QuenvarSettings& s = TheQuenvarSettings();
    Profile profile;
    const QString order = profile.Text(QStringLiteral("PackageOrder"), QStringLiteral("123"));
    for (int i = 0; i < QuenvarSettings::kPackageOrderSize && i < order.size(); ++i) {
        const int kind = order[i].digitValue();
        if (kind >= ProductTypeTemplatePackage && kind <= ProductTypeGroup)
            s.PackageOrder[i] = kind;
    }
    s.IncludePacks = profile.Bool(QStringLiteral("IncludePacks"), true);
    s.IncludeComposites = profile.Bool(QStringLiteral("IncludeComposites"), true);
    s.IncludeGroups = profile.Bool(QStringLiteral("IncludeGroups"), true);
    s.ViewOrderDetails = profile.Bool(QStringLiteral("ViewOrderDetails"), false);
    s.ItemStripInclude = profile.Bool(QStringLiteral("ItemStripInclude"), false);
    s.ItemStripAll = profile.Bool(QStringLiteral("ItemStripAll"), false);
    s.ItemStripOrder = profile.Bool(QStringLiteral("ItemStripOrder"), false);
    s.ItemStrip = profile.Text(QStringLiteral("ItemStrip"), QString());
    s.OrderHeaderInclude = profile.Bool(QStringLiteral("OrderHeaderInclude"), false);
    s.OrderHeaderAll = profile.Bool(QStringLiteral("OrderHeaderAll"), false);
    s.OrderHeaderOrder = profile.Bool(QStringLiteral("OrderHeaderOrder"), false);
    s.OrderHeader = profile.Text(QStringLiteral("OrderHeader"), QString());
    for (int n = 0; n < QuenvarSortKeys::kKeyCount; ++n) {
        QuenvarSortKey& key = s.SortKeys.keys[n];
        key.type = profile.Int(SortKeyName("SortType", n), key.type);
        key.by = profile.Text(SortKeyName("SortBy", n), key.by);
        key.ascending = profile.Bool(SortKeyName("SortAscending", n), key.ascending);
    }
    s.DigitalDeliveryEnabled = profile.Bool(QStringLiteral("DigitalDeliveryEnabled"), false);
    s.DigitalDeliveryAutoAdd = profile.Bool(QStringLiteral("DigitalDeliveryAutoAdd"), true);
    s.OpenJobCacheSize = profile.Int(QStringLiteral("OpenJobCacheSize"), s.OpenJobCacheSize);
    s.OpenJobStale =
            profile.Int(QStringLiteral("OpenJobStale"), s.OpenJobStale / kSecondsPerMinute) * kSecondsPerMinute;
    s.OpenJobTouched =
            profile.Int(QStringLiteral("OpenJobTouched"), s.OpenJobTouched / kSecondsPerMinute) * kSecondsPerMinute;
}

void SaveQuenvarSettings() {
    const QuenvarSettings& s = TheQuenvarSettings();
    Profile profile;
    profile.SetBool(QStringLiteral("IncludePacks"), s.IncludePacks);
    profile.SetBool(QStringLiteral("IncludeComposites"), s.IncludeComposites);
    profile.SetBool(QStringLiteral("IncludeGroups"), s.IncludeGroups);
    profile.SetBool(QStringLiteral("ViewOrderDetails"), s.ViewOrderDetails);
    profile.SetBool(QStringLiteral("ItemStripInclude"), s.ItemStripInclude);
    profile.SetBool(QStringLiteral("ItemStripAll"), s.ItemStripAll);
    profile.SetBool(QStringLiteral("ItemStripOrder"), s.ItemStripOrder);
    profile.SetText(QStringLiteral("ItemStrip"), s.ItemStrip);
    profile.SetBool(QStringLiteral("OrderHeaderInclude"), s.OrderHeaderInclude);
    profile.SetBool(QStringLiteral("OrderHeaderAll"), s.OrderHeaderAll);
    profile.SetBool(QStringLiteral("OrderHeaderOrder"), s.OrderHeaderOrder);
    profile.SetText(QStringLiteral("OrderHeader"), s.OrderHeader);
    for (int n = 0; n < QuenvarSortKeys::kKeyCount; ++n) {
        const QuenvarSortKey& key = s.SortKeys.keys[n];
        profile.SetInt(SortKeyName("SortType", n), key.type);
        profile.SetText(SortKeyName("SortBy", n), key.by);
        profile.SetBool(SortKeyName("SortAscending", n), key.ascending);
    }
    profile.SetBool(QStringLiteral("DigitalDeliveryEnabled"), s.DigitalDeliveryEnabled);
    profile.SetBool(QStringLiteral("DigitalDeliveryAutoAdd"), s.DigitalDeliveryAutoAdd);
}

void SetPackageInclude(bool packs, bool composites, bool groups) {
    QuenvarSettings& s = TheQuenvarSettings();
    auto flags = std::tie(s.IncludePacks, s.IncludeComposites, s.IncludeGroups);
    Store<QuenvarPackageIncludeEvent>(flags, std::tie(packs, composites, groups));
}

void SetItemStripInclude(bool include, bool all) {
    QuenvarSettings& s = TheQuenvarSettings();
    auto flags = std::tie(s.ItemStripInclude, s.ItemStripAll);
    Store<QuenvarIncludeItemStripsEvent>(flags, std::tie(include, all));
}

void SetOrderHeaderInclude(bool include, bool all) {
    QuenvarSettings& s = TheQuenvarSettings();
    auto flags = std::tie(s.OrderHeaderInclude, s.OrderHeaderAll);
    Store<QuenvarIncludeOrderHeadersEvent>(flags, std::tie(include, all));
}

void SetItemStripTemplate(const QString& name) {
    Store<QuenvarItemStripEvent>(TheQuenvarSettings().ItemStrip, name);
}

void SetOrderHeaderTemplate(const QString& name) {
    Store<QuenvarOrderHeaderEvent>(TheQuenvarSettings().OrderHeader, name);
}

QList<int> GetPackageKinds() {
    const QuenvarSettings& s = TheQuenvarSettings();
    QList<int> kinds;
    for (const int kind : s.PackageOrder) {
        const bool included = (kind == ProductTypeTemplatePackage && s.IncludePacks) ||
                              (kind == ProductTypeComposite && s.IncludeComposites) ||
                              (kind == ProductTypeGroup && s.IncludeGroups);
        if (included)
            kinds << kind;
    }
    kinds << ProductTypeImage << ProductTypeRetouching;
    return kinds;
}
