#pragma once
// The production engine's settings: one process-wide set of values shared by
// every engine, kept in the profile's section "Quenvar". They are read once
// at start-up and written back at exit; the Orders screen's tools bar changes
// them through the setters, which announce a change to every live engine.
// Engines on worker threads read the values without locks.
#include <QList>
#include <QString>

#include <array>

class Event;

// The type of a sort key of the order list.
enum QuenvarSortType {
    QuenvarSortNone = 0,
    QuenvarSortCustomer = 1,
    QuenvarSortJob = 2,
    QuenvarSortOrder = 3,
    QuenvarSortFolder = 4,
    QuenvarSortPackage = 5,
};

struct QuenvarSortKey {
    int type = QuenvarSortNone;
    QString by; // a text placeholder such as "{key}"
    bool ascending = true;
};

struct QuenvarSortKeys {
    static constexpr int kKeyCount = 4;

    QuenvarSortKeys() { keys[0].type = QuenvarSortOrder; }

    int flag = 1; // not kept in the profile
    std::array<QuenvarSortKey, kKeyCount> keys;
};

struct QuenvarSettings {
    static constexpr int kPackageOrderSize = 4;

    // Package kinds in printing order: 1 template packages, 2 composites,
    // 3 group pages, 0 none. Read from the profile, never written.
    std::array<int, kPackageOrderSize> PackageOrder = {1, 2, 3, 0};
    bool IncludePacks = true;
    bool IncludeComposites = true;
    bool IncludeGroups = true;
    bool ViewOrderDetails = false;
    bool ItemStripInclude = false;
    bool ItemStripAll = false;
    bool ItemStripOrder = false; // after the item's pages
    QString ItemStrip;           // template name
    bool OrderHeaderInclude = false;
    bool OrderHeaderAll = false;
    bool OrderHeaderOrder = false; // after the order's pages
    QString OrderHeader;           // template name
    QuenvarSortKeys SortKeys;
    bool DigitalDeliveryEnabled = false;
    bool DigitalDeliveryAutoAdd = true;
    // The engine's cache of open jobs: its capacity, and when a cached job is
    // opened afresh (seconds; the profile holds minutes). Never written.
    int OpenJobCacheSize = 50;
    int OpenJobStale = 900;
    int OpenJobTouched = 60;
};

// The process-wide values.
QuenvarSettings& TheQuenvarSettings();

// Reads every value from the profile; a value the profile lacks, or holds in
// a form that does not read, keeps its current value.
void LoadQuenvarSettings();
// Writes the values that are not read-only.
void SaveQuenvarSettings();

// Each stores its values and, unless they equal the stored ones, raises its
// event and then QuenvarChangeEvent on every live engine. Template names
// compare case-sensitively.
void SetPackageInclude(bool packs, bool composites, bool groups);
void SetItemStripInclude(bool include, bool all);
void SetOrderHeaderInclude(bool include, bool all);
void SetItemStripTemplate(const QString& name);
void SetOrderHeaderTemplate(const QString& name);

// Raises the event on every live engine, in the order they were made.
void BroadcastQuenvarEvent(Event& event);

// The kinds of package pages and products in printing order: the included
// kinds of the package order (a kind listed twice comes twice), then image
// products and retouching products.
QList<int> GetPackageKinds();
