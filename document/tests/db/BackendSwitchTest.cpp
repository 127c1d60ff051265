// Switching the document to the SQL back-end needs the main thread's
// connection to be up.
#include "document/TheDocument.h"

#include "document/tests/TestBackend.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>

namespace {

struct SqlFactoryGuard {
    ~SqlFactoryGuard() { CTheDocument::SetBackendFactory(1, nullptr); }
};

TEST(BackendSwitchTest, SwitchToTheSqlKindKeepsTheOldBackendUntilTheNewOneIsInstalled) {
    SqlFactoryGuard guard;
    ASSERT_TRUE(sql::InitLibrary());
    auto& ui = dynamic_cast<sql::MySql&>(*sql::GetConnection());
    ASSERT_TRUE(ui.Connect("127.0.0.1", testdb::Port(), testdb::User(), testdb::Password(), QString()));

    auto old = std::make_shared<TestBackend>(nullptr, 0);
    CTheDocument document(old);
    QSignalSpy closed(&document, &TheDocumentSignals::fileClosed);

    CTheDocument::SetBackendFactory(1, [](CTheDocument*) -> std::shared_ptr<CTheDocumentImpl> {
        throw std::runtime_error("cannot make the back-end");
    });
    EXPECT_FALSE(document.SwitchBackendKind(1));
    EXPECT_EQ(document.GetBackend(), old);

    std::shared_ptr<TestBackend> made;
    CTheDocument::SetBackendFactory(1, [&made](CTheDocument* owner) {
        made = std::make_shared<TestBackend>(owner, 1);
        return made;
    });
    EXPECT_TRUE(document.SwitchBackendKind(1));
    EXPECT_EQ(document.GetBackend(), made);
    EXPECT_EQ(document.GetBackendKind(), 1);
    emit made->fileClosed();
    emit old->fileClosed();
    EXPECT_EQ(closed.count(), 1);

    ui.Close();
}

} // namespace
