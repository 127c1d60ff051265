// CQuenvar: walking the tree for its consumers, the items grouped by the sort
// keys and each item's due components in package-kind order.
#include "orders/engine/Quenvar.h"

#include "orders/engine/QuenvarSettings.h"

#include <utility>
#include <vector>

namespace {

// Whether a component is reported, and how.
struct ComponentDue {
    bool due = false;
    bool digital = false;
    bool print = false;
};

ComponentDue Assess(const QuenvarComponent& component, int kind, int mode, int options) {
    ComponentDue result;
    const bool digitalProduct = component.DigitalDPI != 0 || kind == kProductImage;
    bool hasPrintCopies = true;
    if (digitalProduct) {
        result.digital = (mode & kWalkDigital) != 0;
        hasPrintCopies = component.Copies != 0 && kind != kProductImage;
    }
    result.print = hasPrintCopies && (mode & kWalkPrint) != 0 &&
                   ((options & kWalkReprint) != 0 || component.Status != kStatusPrinted);
    result.due = kind == kProductRetouching ? (options & kWalkRetouching) != 0 : result.digital || result.print;
    return result;
}

} // namespace

bool CQuenvar::EnumItems(ITEM_STREAM& stream, const QString& orderKey) {
    if (m_sortNeeded) {
        SortItems();
        m_sortNeeded = false;
    }
    if (orderKey.isEmpty())
        return WalkItemGroups(stream, m_sortedItems, 0, QString());
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    if (!order)
        return true;
    const QStringList items = order->ItemKeys; // the stream may change the tree
    if (!stream.Order(orderKey, QString()))
        return false;
    for (const QString& item : items)
        if (!stream.Item(item))
            return false;
    return true;
}

bool CQuenvar::WalkItemGroups(ITEM_STREAM& stream, const QStringList& run, int depth, const QString& path) {
    if (run.isEmpty())
        return true;
    const int type = depth < QuenvarSortKeys::kKeyCount ? TheQuenvarSettings().SortKeys.keys[depth].type : 0;
    if (type == QuenvarSortOrder || type == QuenvarSortJob || type == QuenvarSortFolder) {
        // The group value of an item at this level.
        auto value = [&](const QString& itemKey) {
            const QuenvarItemEntry& item = m_tree.items.at(itemKey);
            if (type == QuenvarSortOrder)
                return item.OrderKey;
            if (type == QuenvarSortJob)
                return QString::number(m_tree.orders.at(item.OrderKey).JobID);
            return item.HomeFolderID;
        };
        int begin = 0;
        while (begin < run.size()) {
            const QString group = value(run[begin]);
            int end = begin + 1;
            while (end < run.size() && value(run[end]) == group)
                ++end;
            bool go = false;
            QString inner = path;
            if (type == QuenvarSortOrder) {
                go = stream.Order(group, path);
                inner += QLatin1Char('O') + group;
            } else if (type == QuenvarSortJob) {
                go = stream.Job(group.toInt(), path);
                inner += QLatin1Char('J') + group;
            } else {
                const int jobId = m_tree.orders.at(m_tree.items.at(run[begin]).OrderKey).JobID;
                go = stream.Folder(jobId, group, path);
                inner += QLatin1Char('F') + group;
            }
            if (!go || !WalkItemGroups(stream, run.mid(begin, end - begin), depth + 1, inner))
                return false;
            begin = end;
        }
        return true;
    }
    for (const QString& item : run)
        if (!stream.Item(item))
            return false;
    return true;
}

bool CQuenvar::EnumComponents(const QString& itemKey, PACKAGE_STREAM& stream, int mode, int options) {
    const QuenvarItemEntry* found = FindItem(itemKey);
    if (!found)
        return false;
    // What the consumer changes while it prints does not change this walk:
    // the item's components are copied first.
    std::vector<std::pair<QString, QuenvarComponent>> components;
    for (const QString& key : found->ComponentKeys) {
        const auto component = m_tree.components.find(key);
        if (component != m_tree.components.end())
            components.emplace_back(key, component->second);
    }
    for (const int kind : GetPackageKinds()) {
        for (const auto& [key, c] : components) {
            if (c.ProductType != kind)
                continue;
            const ComponentDue due = Assess(c, kind, mode, options);
            if (due.due &&
                !stream.Component(kind, key, c.Copies, due.digital, due.print ? c.Status : kStatusNotReported))
                return false;
        }
    }
    return true;
}

bool CQuenvar::ItemHasPrintableComponents(const QString& itemKey, int mode, int options) const {
    const QuenvarItemEntry* item = FindItem(itemKey);
    if (!item)
        return false;
    for (const int kind : GetPackageKinds()) {
        for (const QString& key : item->ComponentKeys) {
            const auto component = m_tree.components.find(key);
            if (component != m_tree.components.end() && component->second.ProductType == kind &&
                Assess(component->second, kind, mode, options).due)
                return true;
        }
    }
    return false;
}
