// The engine hears every decision the dialog writes: one
// QuenvarOrderItemIdentifiedEvent per item written, with its order and item.
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/engine/tests/db/EngineFixture.h"
#include "orders/identify/IdentifyRow.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"

#include <QCoreApplication>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// The fixture's own setup is enough here, including the item whose key is I6 that the test looks
// for.
class IdentifyEngineDb : public EngineFixture {};

TEST_F(IdentifyEngineDb, EachWriteIsAnnouncedByTheEngine) {
    CQuenvar engine(connection);
    EventRecorder engineEvents;
    engine.Advise(&engineEvents);
    engine.Start();
    // Events pass in two hops: the document tells the engine about a write, and the engine tells
    // the recorder, whose callback keeps only the identified events as order key, slash, item key.
    document.Advise(&engine);
    QStringList items;
    engineEvents.onEvent = [&items](Event* event) {
        if (auto* identified = EventAs<QuenvarOrderItemIdentifiedEvent>(event))
            items << identified->orderKey + "/" + identified->itemKey;
    };
    engineEvents.Clear();
    {
        OrdersItemsIdentifyDlg dialog(document, nullptr);
        dialog.LoadItems();
        QTableWidget* table = dialog.ItemsTable();
        int row = -1;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (dialog.RowAt(r).itemKey == "I6")
                row = r;
        }
        ASSERT_GE(row, 0);
        table->setCurrentCell(row, OrdersItemsIdentifyDlg::ColumnSupplied);
        dialog.voided();
        dialog.unidentify();
    }
    // Voiding and then unidentifying the same row are two writes to one item, so the same text
    // must appear twice; a lost or doubled announcement would change the list.
    EXPECT_EQ(items, (QStringList{"5/16", "5/16"}));
    // The document outlives the local engine, so it must let go of it before the engine is
    // destroyed.
    document.Unadvise(&engine);
}

} // namespace
