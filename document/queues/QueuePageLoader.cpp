// The page record loader: the cached record of a page, loaded on first
// use. The pages found by the last FindQueuePages are loaded many at a time
// with the same few statements, however many there are, each record the
// same as a single page's.
#include "document/queues/QueueStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "document/queues/PagePositions.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueuePageFold.h"
#include "document/queues/QueuePageStatements.h"
#include "document/sql/StatementCache.h"

#include <algorithm>
#include <vector>

using namespace queuepage;

namespace {

// Pages loaded by one set of statements when they come from a list of
// found pages.
constexpr int kPageBatch = 4096;

// Announces a delivery code, printer or printer family met for the first time
// since the reset.
void AnnounceFirstMet(const Row& row, QueueStoreState& state, const StoreContext& context) {
    if (row.Has(oDeliveryOptionCode)) {
        const QString code = row.Text(oDeliveryOptionCode);
        if (state.deliveryCodes.insert(code).second) {
            OrderDeliveryCodeEvent event(code);
            context.FireEvent(event);
        }
    }
    if (row.Has(oPrinterID)) {
        const QString id = row.Id(oPrinterID);
        if (!state.printers.count(id)) {
            const QString name = row.Text(oPrinterName);
            state.printers.emplace(id, name);
            ProductPrinterEvent event(id, name);
            context.FireEvent(event);
        }
    }
    if (row.Has(oPrinterFamilyID)) {
        const QString id = row.Id(oPrinterFamilyID);
        if (!state.printerFamilies.count(id)) {
            const QString name = row.Text(oPrinterFamilyName);
            state.printerFamilies.emplace(id, name);
            ProductPrinterFamilyEvent event(id, name);
            context.FireEvent(event);
        }
    }
}

// The page's id as an integer, as QString::toInt reads it: a plain number
// of up to nine digits is the number its key read already.
int PageIdNumberOf(const QString& id, const ObjectIdKey& key) {
    constexpr int kPlainDigits = 9;
    if (key.IsNumber() && id.size() <= kPlainDigits && id.at(0) >= QLatin1Char('0') && id.at(0) <= QLatin1Char('9'))
        return static_cast<int>(key.Number());
    return id.toInt();
}

} // namespace

QueuePageRecord& QueueStore::LoadQueuePage(const QString& pageId) {
    std::shared_ptr<QueuePageRecord>& record = CachedQueuePage(pageId);
    if (record.use_count() > 1)
        record = std::make_shared<QueuePageRecord>(*record);
    return *record;
}

std::shared_ptr<QueuePageRecord>& QueueStore::CachedQueuePage(const QString& pageId) {
    const ObjectIdKey key(pageId);
    const auto cached = m_queues.pages.find(key);
    if (cached != m_queues.pages.end())
        return cached->second;

    std::vector<PageToLoad> batch{{pageId, key}};
    const auto found = m_queues.foundPagePositions.find(key);
    if (found != m_queues.foundPagePositions.end()) {
        // The page is one of the pages found last: load it with those after it.
        const int count = m_queues.foundPages.size();
        batch.reserve(static_cast<std::size_t>(std::min(count - found->second, kPageBatch)));
        for (int i = found->second + 1; i < count && batch.size() < std::size_t(kPageBatch); ++i) {
            const QString& id = m_queues.foundPages.at(i);
            if (id.isEmpty())
                continue;
            ObjectIdKey idKey(id);
            if (!m_queues.pages.count(idKey))
                batch.push_back({id, std::move(idKey)});
        }
    }
    LoadQueuePages(batch);
    return m_queues.pages.at(key);
}

void QueueStore::LoadQueuePages(const std::vector<PageToLoad>& batch) {
    const bool single = batch.size() == 1;
    // A batch's pages by their numbers; an id that is no number names no
    // page: its fold takes no row.
    std::vector<PageFold> folds(batch.size());
    std::vector<PageFold*> numbered;
    std::vector<quint32> numbers;
    if (!single) {
        numbered.reserve(batch.size());
        numbers.reserve(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (batch[i].key.IsNumber()) {
                numbered.push_back(&folds[i]);
                numbers.push_back(batch[i].key.Number());
            }
        }
    }
    const PagePositions positions(numbers);
    // The fold of a row's page; a single page takes every row, whatever the
    // spelling of the id it was asked by.
    const auto foldOf = [&](const Row& row, unsigned pageColumn) -> PageFold* {
        if (single)
            return &folds.front();
        const int position = positions.Find(row.Number(pageColumn));
        return position < 0 ? nullptr : numbered[static_cast<std::size_t>(position)];
    };
    const PageSet pages = single ? PageSet::OfPage(batch.front().id) : PageSet::OfNumbers(numbers);

    // Each statement's rows in turn, each row to its page's fold.
    const auto read = [&](StatementKind kind, unsigned pageColumn, const auto& take) {
        auto statement = m_statements->Prepare(pages.Statement(kind));
        pages.Bind(*statement, kind);
        auto rows = statement->Execute();
        const Row row(*rows);
        while (rows->Next())
            if (PageFold* fold = foldOf(row, pageColumn))
                take(row, *fold);
    };
    bool anyComponent = false;
    read(PageRows, pPageID, [&](const Row& row, PageFold& fold) {
        const PageToLoad& page = batch[static_cast<std::size_t>(&fold - folds.data())];
        fold.TakePage(row, page.id, PageIdNumberOf(page.id, page.key));
        anyComponent = anyComponent || fold.hasComponent;
    });
    // Most pages are made without an order: their batch reads no order rows
    // and no item texts.
    if (anyComponent) {
        read(OrderRows, oPageID, [&](const Row& row, PageFold& fold) {
            if (!fold.found)
                return;
            AnnounceFirstMet(row, m_queues, m_context);
            fold.TakeOrder(row);
        });
    }
    read(anyComponent ? PartRowsWithItemTexts : PartRows, tPageID, [](const Row& row, PageFold& fold) {
        if (fold.found)
            fold.TakePart(row);
    });

    m_queues.pages.reserve(m_queues.pages.size() + batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        PageFold& fold = folds[i];
        if (fold.found)
            fold.Finish(m_context.Images());
        m_queues.pages.insert_or_assign(batch[i].key, std::make_shared<QueuePageRecord>(std::move(fold.record)));
    }
}
