// The page record loader: the cached record of a page, loaded on first
// use. The pages found by the last FindQueuePages are loaded many at a time
// with the same few statements, however many there are, each record the
// same as a single page's.
#include "document/queues/QueueStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueuePageFold.h"
#include "document/queues/QueuePageStatements.h"
#include "document/sql/StatementCache.h"

#include <QHash>

#include <iterator>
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

} // namespace

QueuePageRecord& QueueStore::LoadQueuePage(const QString& pageId) {
    auto cached = m_queues.pages.find(pageId);
    if (cached != m_queues.pages.end())
        return cached->second;

    IdList batch{pageId};
    const auto found = m_queues.foundPagePositions.find(pageId);
    if (found != m_queues.foundPagePositions.end()) {
        // The page is one of the pages found last: load it with those after it.
        for (int i = found->second + 1; i < m_queues.foundPages.size() && batch.size() < kPageBatch; ++i) {
            const QString& id = m_queues.foundPages.at(i);
            if (!id.isEmpty() && !m_queues.pages.count(id))
                batch.append(id);
        }
    }
    LoadQueuePages(batch);
    return m_queues.pages[pageId];
}

void QueueStore::LoadQueuePages(const IdList& pageIds) {
    const bool single = pageIds.size() == 1;
    std::vector<PageFold> folds(static_cast<std::size_t>(pageIds.size()));
    // A batch's pages by their numbers; an id that is no number names no page.
    QHash<quint32, int> positions;
    if (!single) {
        for (int i = 0; i < pageIds.size(); ++i) {
            bool isNumber = false;
            const quint32 number = pageIds.at(i).toUInt(&isNumber);
            if (isNumber)
                positions.insert(number, i);
        }
    }
    // The fold of a row's page; a single page takes every row, whatever the
    // spelling of the id it was asked by.
    const auto foldOf = [&](const Row& row, unsigned pageColumn) -> PageFold* {
        if (single)
            return &folds.front();
        const auto found = positions.constFind(row.Number(pageColumn));
        return found == positions.constEnd() ? nullptr : &folds[static_cast<std::size_t>(*found)];
    };
    const PageSet pages = PageSet::Of(pageIds);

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
        fold.TakePage(row, pageIds.at(static_cast<int>(&fold - folds.data())));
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

    // Found pages mostly come in id order: each goes in after the one before.
    auto next = m_queues.pages.end();
    for (int i = 0; i < pageIds.size(); ++i) {
        PageFold& fold = folds[static_cast<std::size_t>(i)];
        if (fold.found)
            fold.Finish(m_context.Images());
        next = std::next(m_queues.pages.insert_or_assign(next, pageIds.at(i), std::move(fold.record)));
    }
}
