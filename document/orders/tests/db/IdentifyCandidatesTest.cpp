// The identify candidate search on the real server: the detail fields it
// finds (global ones in their column, a job's own in its extras row), the
// statement it builds and the iterator's walk.
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class IdentifyCandidatesDb : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        // Last name in a column whose name holds a backtick, first name a
        // global column, the unique id a field of the job itself.
        Exec("ALTER TABLE SubjectDetails ADD `Last``Name` VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL");
        Exec("INSERT INTO Fields (FieldSet,Name,Type,Special) VALUES (3,'Last`Name',0,3),(3,'FirstName',0,2)");
        Exec("INSERT INTO Fields (FieldID,JobID,FieldSet,Name,Type,Special) VALUES (77,{J},3,'Student ID',0,6)");
        Exec("INSERT INTO SubjectDetails (SubjectID,`Last``Name`,FirstName) VALUES (500,'Doe','John'),"
             "(501,'Dorn','Jo\\\\hn')");
        Exec("INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue) VALUES (500,77,'123'),(501,77,'456')");
    }

    QStringList Walk(const COrderItemIdentifiyObject& identify) {
        auto candidates = backend->Orders().FindIdentifyCandidates(identify);
        QStringList found;
        while (candidates->Next())
            found << candidates->GetObject().key + "=" + candidates->GetText();
        EXPECT_EQ(candidates->GetObject(), ObjectRef());
        return found;
    }
};

TEST_F(IdentifyCandidatesDb, Subjects) {
    const struct {
        COrderItemIdentifiySubject identify;
        QStringList found;
    } cases[] = {
            {{"Do", "", "", "", ""}, {"500=Doe, John (123) [3A]", "501=Dorn, Jo\\hn (456)"}},
            {{"", "", "12", "", ""}, {"500=Doe, John (123) [3A]"}}, // the job's own id field
            {{"", "", "", "3", ""}, {"500=Doe, John (123) [3A]"}},
            {{"D_e", "", "", "", ""}, {}}, // "_" typed is no wildcard
            {{"%", "", "", "", ""}, {}},
            {{"", "Jo\\h", "", "", ""}, {"501=Dorn, Jo\\hn (456)"}}, // a backslash matches itself
            {{"Dorn'); DROP TABLE Subjects; --", "", "", "", ""}, {}},
            {{"", "", "", "", "extra only"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.identify), c.found) << c.identify.GetDisplayText().toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Subjects"), 2);
}

// "%", "_", "\\" and the escape character typed by a customer match only
// themselves, whatever the session's quoting mode.
void ExpectLiteralMatches(const std::function<QStringList(const QString&)>& walk) {
    const struct {
        const char* firstName;
        QStringList found;
    } cases[] = {
            {"A", {"500=Doe, A%B (123) [3A]", "501=Dorn, A_B!\\x (456)"}},
            {"A%", {"500=Doe, A%B (123) [3A]"}},
            {"A_", {"501=Dorn, A_B!\\x (456)"}},
            {"A_B!", {"501=Dorn, A_B!\\x (456)"}},
            {"A_B!\\", {"501=Dorn, A_B!\\x (456)"}},
            {"A_B!\\%", {}},
            {"%B", {}},
            {"_", {}},
            {"\\", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(QString::fromUtf8(c.firstName)), c.found) << c.firstName;
}

TEST_F(IdentifyCandidatesDb, TypedWildcardsMatchOnlyThemselves) {
    Exec("UPDATE SubjectDetails SET FirstName=IF(SubjectID=500,'A%B',CONCAT('A_B!',CHAR(92),'x'))");
    ExpectLiteralMatches(
            [this](const QString& first) { return Walk(COrderItemIdentifiySubject("", first, "", "", "")); });
}

TEST_F(IdentifyCandidatesDb, TypedWildcardsMatchOnlyThemselvesWithoutBackslashEscapes) {
    Exec("UPDATE SubjectDetails SET FirstName=IF(SubjectID=500,'A%B',CONCAT('A_B!',CHAR(92),'x'))");
    Exec("SET SESSION sql_mode=CONCAT(@@sql_mode,',NO_BACKSLASH_ESCAPES')");
    ASSERT_EQ(Text("SELECT @@sql_mode LIKE '%NO_BACKSLASH_ESCAPES%'"), "1");
    ExpectLiteralMatches(
            [this](const QString& first) { return Walk(COrderItemIdentifiySubject("", first, "", "", "")); });
}

TEST_F(IdentifyCandidatesDb, AJobLevelLastNameField) {
    // The job's own last-name field replaces the global one: its values are
    // extras rows, not a details column.
    Exec("INSERT INTO Fields (FieldID,JobID,FieldSet,Name,Type,Special) VALUES (78,{J},3,'Surname',0,3)");
    Exec("INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue) VALUES (500,78,'Smith'),(501,78,'Smythe')");
    EXPECT_EQ(Walk(COrderItemIdentifiySubject("Sm", "", "", "", "")),
              (QStringList{"500=Smith, John (123) [3A]", "501=Smythe, Jo\\hn (456)"}));
    EXPECT_TRUE(Walk(COrderItemIdentifiySubject("Doe", "", "", "", "")).isEmpty());
}

TEST_F(IdentifyCandidatesDb, FamiliesFoldersAndNone) {
    Exec("INSERT INTO FamilyMembers (FamilyID,SubjectID) VALUES (500,500),(500,501)");
    EXPECT_EQ(Walk(COrderItemIdentifiyFamily("Doe", "", "", "", "")), QStringList{"500=Doe family - S500 / S501"});
    EXPECT_EQ(Walk(COrderItemIdentifiyFolder("3", "", "", "")), QStringList{"300=3A"});
    EXPECT_TRUE(Walk(COrderItemIdentifiyNone()).isEmpty());
}

TEST_F(IdentifyCandidatesDb, TheWalkSkipsRepeatsAndRowsWithoutAnId) {
    auto rows = connection->Execute("SELECT 7,'a' UNION ALL SELECT 7,'a' UNION ALL SELECT NULL,'x' UNION ALL "
                                    "SELECT 0,'y' UNION ALL SELECT 9,NULL");
    CMyOrderItemIdentifyIterator candidates(ObjectKindSubject, nullptr, std::move(rows), {"<%>"});
    QStringList found;
    while (candidates.Next())
        found << candidates.GetObject().key + candidates.GetText();
    EXPECT_EQ(found, (QStringList{"7<a>", "9"}));
    EXPECT_FALSE(candidates.Next());
    EXPECT_EQ(candidates.GetText(), "");
}

} // namespace
