// LoadOrders: the order list's rows read into the order tree in one pass. The
// rows come ordered by order, item and component id (and image sequence), so
// a new entry starts only where an id changes; the columns of an entry are
// read only on the row that starts it. What repeats from row to row (the
// products, packages, jobs, option texts and what is parsed from them) is
// read once per load and shared by the entries.
#include "base/TextUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "document/sql/RowReader.h"
#include "document/orders/OfferRecords.h"
#include "document/orders/OrderCodes.h"
#include "document/orders/OrderTablesReads.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/engine/QuenvarRowTexts.h"

#include <QPair>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The columns of an order row, as the statement lists them.
enum Column {
    cAccountCode = 0,
    cJobKey = 2,
    cJobName = 3,
    cOrderId = 4,
    cOrderKey = 5,
    cOrderCreated = 6,
    cOrderDate = 7,
    cOrderJobId = 8,
    cCurrency = 10,
    cFirstCost = 11, // eight costs, products to card surcharge
    cOrderLastname = 19,
    cOrderFirstname = 20,
    cOrderAddress = 21, // address to notes: nine texts
    cNotes = 29,
    cPaid = 30,
    cPmtMethod = 31,
    cPmtAmount = 35,
    cPmtCurrency = 36,
    cExistence = 37,
    cRetouch = 38,
    cCustomerKey = 39,
    cNoteReadStatus = 51,
    cItemId = 52,
    cSubjectId = 53,
    cFamilyId = 54,
    cFolderId = 55,
    cTicketId = 56,
    cItemJobId = 57,
    cSubjectFolder = 58,
    cFamilyFolder = 59,
    cFolderFolder = 60,
    cItemCopies = 61,
    cPackageQualifier = 62,
    cPackageOptions = 63,
    cItemCost = 64,
    cItemText = 65,
    cIdentifyStatus = 66,
    cContact = 67,         // presence, then name, phone, e-mail, notes
    cIdentifySubject = 72, // presence, then last name, first name, id, folder, extra
    cIdentifyFamily = 78,  // presence, then name, members, id, folder, extra
    cIdentifyFolder = 84,  // presence, then name, id, folder, extra
    cComponentId = 89,
    cProductId = 90,
    cProductOptions = 91,
    cTemplateCode = 92,
    cComponentCopies = 93,
    cDigitalDpi = 94,
    cComponentStatus = 95,
    cImageId = 96,
    cBackgroundId = 97,
    cPackageKey = 98,
    cPackageCode = 99,
    cPackageName = 100,
    cProductKey = 101,
    cProductCode = 102,
    cProductDescription = 103,
    cProductType = 104,
    cProductSubType = 105,
    cProductVersionCode = 106,
    cProductTarget = 107,
    cProductSpecialize = 108,
    cSubjectKey = 109,
    cFamilyKey = 110,
    cFolderKey = 111,
    cTicketKey = 112,
    cTicketName = 113,
    cFirstDetail = 114, // seven per detail table
};

constexpr int kRetouchingProduct = ProductTypeRetouching;
constexpr int kOpenRetouchingStatus = 3;

} // namespace

class QuenvarDetailColumns::RowLoop {
public:
    RowLoop(sql::Result& rows, QuenvarOrderTree& tree) : m_rows(rows), m_row(rows), m_shared(rows), m_tree(tree) {}

    // Reads every row; true when there was one.
    bool Run(bool withClosedRetouching, QuenvarNotesFilter notes) {
        try {
            const bool any = ReadRows(withClosedRetouching, notes);
            FinishItem();
            return any;
        } catch (...) {
            FinishItem();
            throw;
        }
    }

private:
    bool ReadRows(bool withClosedRetouching, QuenvarNotesFilter notes) {
        bool any = false;
        while (m_rows.Next()) {
            any = true;
            const bool retouching = m_row.Int(cProductType) == kRetouchingProduct;
            if (retouching && m_row.Int(cRetouch) == 0 && !withClosedRetouching)
                continue;
            if (!notes.all && m_row.Text(cNotes).isEmpty() == notes.withNotes)
                continue;
            ReadOrder();
            // An order without items, or an item without components, comes
            // with NULL ids from the outer joins: no entry for them.
            if (m_row.IsNull(cItemId))
                continue;
            ReadItem();
            if (!m_row.IsNull(cComponentId))
                ReadComponent();
        }
        return any;
    }

    bool Present(int column) { return m_rows.Get(static_cast<unsigned>(column), nullptr); }

    void ReadOrder() {
        const int orderId = m_row.Int(cOrderId);
        if (m_order && orderId == m_orderId)
            return;
        QuenvarOrderEntry entry;
        entry.OrderID = orderId;
        entry.OrderKey = m_row.Text(cOrderKey);
        entry.JobID = m_row.Int(cOrderJobId);
        QuenvarOrder& order = entry.Order;
        order.AccountCode = m_shared.Text(cAccountCode);
        order.AccountDescription = m_shared.Text(cAccountCode + 1);
        order.JobKey = m_shared.Text(cJobKey);
        order.JobName = m_shared.Text(cJobName);
        order.OrderKey = entry.OrderKey;
        order.OrderCreated = m_row.DateTime(cOrderCreated);
        order.OrderDate = m_row.Date(cOrderDate);
        order.Currency = m_shared.Text(cCurrency);
        double* costs[] = {&order.ProductsCost, &order.OptionsCost, &order.Discount, &order.Deductions,
                           &order.PostageCost,  &order.Surcharge,   &order.Tax,      &order.CcSurcharge};
        for (int i = 0; i < 8; ++i)
            *costs[i] = m_row.Double(cFirstCost + i);
        order.Lastname = m_row.Text(cOrderLastname);
        order.Firstname = m_row.Text(cOrderFirstname);
        QString* texts[] = {&order.Address, &order.City,        &order.State, &order.Postal,
                            &order.Country, &order.CountryCode, &order.Email, &order.DeliveryOptionCode,
                            &order.Notes};
        for (int i = 0; i < 9; ++i)
            *texts[i] = m_row.Text(cOrderAddress + i);
        order.Paid = static_cast<short>(m_row.Int(cPaid));
        QString* payment[] = {&order.PmtMethod, &order.PmtReference, &order.PmtCcType, &order.PmtCcNumber};
        for (int i = 0; i < 4; ++i)
            *payment[i] = m_row.Text(cPmtMethod + i);
        order.PmtAmount = m_row.Double(cPmtAmount);
        order.PmtCurrency = m_shared.Text(cPmtCurrency);
        order.Existence = static_cast<short>(m_row.Int(cExistence));
        entry.NeedsRetouching = m_row.Int(cRetouch) != 0;

        // The customer's texts; its last name comes before its first name.
        QuenvarOrderAddress& customer = entry.Address;
        QString* customerTexts[] = {&customer.CustomerKey, &customer.Username, &customer.Lastname,
                                    &customer.Firstname,   &customer.Address,  &customer.City,
                                    &customer.State,       &customer.Postal,   &customer.Country,
                                    &customer.CountryCode, &customer.Email,    &customer.Phone};
        for (int i = 0; i < 12; ++i)
            *customerTexts[i] = m_row.Text(cCustomerKey + i);

        entry.HasNoteRead = !m_row.IsNull(cNoteReadStatus);
        entry.NotesRead = !entry.HasNoteRead || m_row.Int(cNoteReadStatus) == NoteRead;

        m_orderKey = QuenvarIdText(orderId);
        m_order = &m_tree.orders.emplace_hint(m_tree.orders.end(), m_orderKey, std::move(entry))->second;
        m_orderId = orderId;
        m_itemIndex = 0;
        m_componentIndex = 0;
    }

    void ReadItem() {
        const int itemId = m_row.Int(cItemId);
        if (m_item && itemId == m_itemId)
            return;
        FinishItem();
        QuenvarItemEntry entry;
        entry.OrderItemID = itemId;
        entry.OrderKey = m_orderKey;
        entry.SubjectID = m_shared.UniqueId(cSubjectId);
        entry.FamilyID = m_shared.UniqueId(cFamilyId);
        entry.FolderID = m_shared.Id(cFolderId);
        entry.TicketID = m_shared.UniqueId(cTicketId);
        entry.JobID = m_row.Int(cItemJobId);
        entry.Index = m_itemIndex++;
        QuenvarItemTargets targets;
        targets.subject = !entry.SubjectID.isEmpty();
        targets.family = !entry.FamilyID.isEmpty();
        targets.folder = !entry.FolderID.isEmpty();
        targets.ticket = !entry.TicketID.isEmpty();
        if (targets.subject)
            entry.HomeFolderID = m_shared.Id(cSubjectFolder);
        else if (targets.family)
            entry.HomeFolderID = m_shared.Id(cFamilyFolder);
        else if (targets.folder)
            entry.HomeFolderID = m_shared.Id(cFolderFolder);

        const QString qualifier = m_shared.Text(cPackageQualifier);
        const QPair<QString, QString> elements = QuenvarSharedValue(m_qualifiers, qualifier, [&qualifier] {
            return QPair<QString, QString>(GetXmlElementText(qualifier, QStringLiteral("composite")),
                                           GetXmlElementText(qualifier, QStringLiteral("group")));
        });
        entry.CompositeQualifier = elements.first;
        entry.GroupQualifier = elements.second;
        const QPair<QString, QString> packageOption(m_shared.Text(cPackageOptions), m_shared.Text(cProductKey));
        entry.ProductOption = QuenvarSharedValue(m_packageOptions, packageOption, [&packageOption] {
            return GetXmlElementText(packageOption.first, packageOption.second);
        });
        if (!m_row.IsNull(cItemText))
            entry.Texts = ParseQuenvarItemTexts(m_row.Text(cItemText));

        QuenvarItem& item = entry.Item;
        ReadIdentifyData(item);
        targets.identifyData =
                Present(cContact) || Present(cIdentifySubject) || Present(cIdentifyFamily) || Present(cIdentifyFolder);
        item.Kind = QuenvarItemKindOf(targets);
        switch (item.Kind) {
        case QuenvarItemSubject:
            item.ObjectKey = m_row.Text(cSubjectKey);
            item.ObjectName = DisplayName(SubjectDetails);
            break;
        case QuenvarItemFamily:
            item.ObjectKey = m_row.Text(cFamilyKey);
            item.ObjectName = DisplayName(FamilyDetails);
            break;
        case QuenvarItemFolder:
            item.ObjectKey = m_row.Text(cFolderKey);
            item.ObjectName = DisplayName(FolderDetails);
            break;
        case QuenvarItemTicket:
            item.ObjectKey = m_row.Text(cTicketKey);
            item.ObjectName = m_row.Text(cTicketName);
            break;
        default:
            item.ObjectKey = m_row.Text(cJobKey);
            item.ObjectName = m_row.Text(cJobName);
            break;
        }
        item.PackageKey = m_shared.Text(cPackageKey);
        item.PackageCode = m_shared.Text(cPackageCode);
        item.PackageName = m_shared.Text(cPackageName);
        item.Copies = m_row.Int(cItemCopies);
        item.Cost = m_row.Double(cItemCost);

        m_itemKey = QuenvarIdText(itemId);
        m_item = &m_tree.items.emplace_hint(m_tree.items.end(), m_itemKey, std::move(entry))->second;
        m_order->ItemKeys.append(m_itemKey);
        m_itemId = itemId;
    }

    // The status, contact and identify object of the item's identify data;
    // of the subject, family and folder forms the last present one counts.
    void ReadIdentifyData(QuenvarItem& item) {
        const bool contact = Present(cContact);
        const bool subject = Present(cIdentifySubject);
        const bool family = Present(cIdentifyFamily);
        const bool folder = Present(cIdentifyFolder);
        if (!contact && !subject && !family && !folder)
            return;
        item.IdentifyStatus = m_row.Int(cIdentifyStatus);
        if (contact) {
            item.Contact = {m_row.Text(cContact + 1), m_row.Text(cContact + 2), m_row.Text(cContact + 3),
                            m_row.Text(cContact + 4)};
        }
        auto text = [this](int column) { return m_row.Text(column); };
        if (folder) {
            item.Identify =
                    std::make_shared<COrderItemIdentifiyFolder>(text(cIdentifyFolder + 1), text(cIdentifyFolder + 2),
                                                                text(cIdentifyFolder + 3), text(cIdentifyFolder + 4));
        } else if (family) {
            item.Identify = std::make_shared<COrderItemIdentifiyFamily>(
                    text(cIdentifyFamily + 1), text(cIdentifyFamily + 2), text(cIdentifyFamily + 3),
                    text(cIdentifyFamily + 4), text(cIdentifyFamily + 5));
        } else if (subject) {
            item.Identify = std::make_shared<COrderItemIdentifiySubject>(
                    text(cIdentifySubject + 1), text(cIdentifySubject + 2), text(cIdentifySubject + 3),
                    text(cIdentifySubject + 4), text(cIdentifySubject + 5));
        }
    }

    // The display name of a table's detail values in this row, made from
    // their bytes when all are texts or NULL.
    QString DisplayName(int table) {
        const int first = cFirstDetail + table * kSlotCount;
        m_detailBytes.clear();
        // The name's slots come first, from UniqueId to LastName.
        std::array<int, LastName + 2> ends{};
        for (int slot = UniqueId; slot <= LastName; ++slot) {
            if (m_shared.AppendUtf8(first + slot, m_detailBytes) == QuenvarRowTexts::Found::Other) {
                return QuenvarDisplayName(m_row.Text(first + FullName), m_row.Text(first + FirstName),
                                          m_row.Text(first + MiddleName), m_row.Text(first + LastName),
                                          m_row.Text(first + UniqueId));
            }
            ends[slot + 1] = m_detailBytes.size();
        }
        const auto part = [&](int slot) {
            return std::string_view(m_detailBytes.constData() + ends[slot],
                                    static_cast<std::size_t>(ends[slot + 1] - ends[slot]));
        };
        return QuenvarDisplayNameFromUtf8(part(FullName), part(FirstName), part(MiddleName), part(LastName),
                                          part(UniqueId), m_nameBytes);
    }

    struct ProductColumns {
        int type = 0;
        int target = 0;
        QString subType, versionCode, specialize, key, code, description;
    };

    ProductColumns ReadProduct() {
        ProductColumns product;
        product.type = m_row.Int(cProductType);
        product.target = m_row.Int(cProductTarget);
        product.subType = m_shared.Text(cProductSubType);
        product.versionCode = m_shared.Text(cProductVersionCode);
        product.specialize = m_shared.Text(cProductSpecialize);
        product.key = m_shared.Text(cProductKey);
        product.code = m_shared.Text(cProductCode);
        product.description = m_shared.Text(cProductDescription);
        return product;
    }

    void ReadComponent() {
        const int componentId = m_row.Int(cComponentId);
        if (m_component && componentId == m_componentId)
            return; // a further image row of the same component
        const QString key = QuenvarIdText(componentId);
        const std::size_t held = m_tree.components.size();
        const auto node = m_tree.components.emplace_hint(m_tree.components.end(), std::piecewise_construct,
                                                         std::forward_as_tuple(key), std::forward_as_tuple());
        if (m_tree.components.size() == held) {
            // Already in the tree from an earlier load: that entry stays.
            QuenvarComponent unused;
            ReadComponent(unused);
        } else {
            try {
                ReadComponent(node->second);
            } catch (...) {
                m_tree.components.erase(node);
                throw;
            }
        }
        m_component = &node->second;
        m_item->ComponentKeys.append(key);
        m_componentId = componentId;
    }

    // Fills the component's entry, made in place in the tree.
    void ReadComponent(QuenvarComponent& component) {
        component.ItemKey = m_itemKey;
        component.ProductID = m_shared.Id(cProductId);
        // The product's columns come from the Products row the component's
        // product id joins: read on the first component of each product.
        const ProductColumns product = m_row.IsNull(cProductId) ? ReadProduct()
                                                                : QuenvarSharedValue(m_products, m_row.Int(cProductId),
                                                                                     [this] { return ReadProduct(); });
        component.ProductType = product.type;
        component.ProductSubType = product.subType;
        component.ProductVersionCode = product.versionCode;
        component.ProductTarget = product.target;
        component.ProductSpecialize = product.specialize;
        const QString options = m_shared.Text(cProductOptions);
        component.ProductOptions = QuenvarSharedValue(m_productOptions, options,
                                                      [&options] { return ParseQuenvarProductOptions(options); });
        component.ProductKey = product.key;
        component.ProductCode = product.code;
        component.ProductDescription = product.description;
        component.Description = component.ProductDescription;
        component.TemplateCode = m_shared.Text(cTemplateCode);
        component.ImageID = m_shared.Id(cImageId);
        component.BackgroundID = m_shared.Id(cBackgroundId);
        component.Copies = m_row.Int(cComponentCopies);
        component.DigitalDPI = m_row.Int(cDigitalDpi);
        component.StoredStatus = m_row.Int(cComponentStatus);
        component.Status = m_order->NeedsRetouching ? kOpenRetouchingStatus : component.StoredStatus;
        component.Index = m_componentIndex++;
        CountProductType(component.ProductType);
    }

    // The product types of the item being read are counted here and given
    // to it once its components are read, shared with an earlier item of
    // the same counts.
    void CountProductType(int type) {
        for (auto& count : m_typeCounts) {
            if (count.first == type) {
                ++count.second;
                return;
            }
        }
        m_typeCounts.emplace_back(type, 1);
    }

    void FinishItem() {
        if (!m_item || m_typeCounts.empty())
            return;
        std::sort(m_typeCounts.begin(), m_typeCounts.end());
        const auto shape = std::find_if(m_countShapes.begin(), m_countShapes.end(),
                                        [this](const auto& known) { return known.first == m_typeCounts; });
        if (shape != m_countShapes.end()) {
            m_item->ProductTypeCounts = shape->second;
        } else {
            QMap<int, int> counts;
            for (const auto& [type, count] : m_typeCounts)
                counts.insert(type, count);
            m_item->ProductTypeCounts = counts;
            if (m_countShapes.size() < kCountShapes)
                m_countShapes.emplace_back(m_typeCounts, counts);
        }
        m_typeCounts.clear();
    }

    sql::Result& m_rows;
    RowReader m_row;
    QuenvarRowTexts m_shared;
    QuenvarOrderTree& m_tree;
    // What is parsed from the shared texts: an item's package qualifier
    // (its composite and group elements), its package options with the
    // product key (the product's option), a component's product options.
    QHash<QString, QPair<QString, QString>> m_qualifiers;
    QHash<QPair<QString, QString>, QString> m_packageOptions;
    QHash<QString, QMap<QString, QString>> m_productOptions;
    QHash<int, ProductColumns> m_products;         // by product id
    std::vector<std::pair<int, int>> m_typeCounts; // of the item being read: type, count
    static constexpr std::size_t kCountShapes = 64;
    std::vector<std::pair<std::vector<std::pair<int, int>>, QMap<int, int>>> m_countShapes;
    // Scratch space of the display names.
    QByteArray m_detailBytes;
    QByteArray m_nameBytes;

    QuenvarOrderEntry* m_order = nullptr;
    QString m_orderKey;
    int m_orderId = 0;
    QuenvarItemEntry* m_item = nullptr;
    QString m_itemKey;
    int m_itemId = 0;
    const QuenvarComponent* m_component = nullptr;
    int m_componentId = 0;
    int m_itemIndex = 0;
    int m_componentIndex = 0;
};

bool QuenvarDetailColumns::LoadOrders(const QByteArray& where, bool withClosedRetouching, QuenvarNotesFilter notes,
                                      QuenvarOrderTree& tree) {
    return LoadOrders(where, QStringList(), withClosedRetouching, notes, tree);
}

bool QuenvarDetailColumns::LoadOrders(const QByteArray& where, const QStringList& parameters, bool withClosedRetouching,
                                      QuenvarNotesFilter notes, QuenvarOrderTree& tree) {
    auto statement = m_connection->Prepare(OrderListStatement(where), parameters.size());
    for (int i = 0; i < parameters.size(); ++i)
        statement->BindValue(i, sql::Value::FromText(parameters[i]));
    auto rows = statement->Execute();
    return RowLoop(*rows, tree).Run(withClosedRetouching, notes);
}

bool QuenvarDetailColumns::LoadComponent(quint64 componentId, QuenvarOrderTree& tree) {
    bool found = false;
    ordertables::ReadComponentRow(*m_connection, DetailColumnLists(), componentId, [&](sql::Result& rows) {
        found = RowLoop(rows, tree).Run(true, QuenvarNotesFilter());
    });
    return found;
}
