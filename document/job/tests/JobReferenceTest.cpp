// Job reference texts: building, recognising and splitting.
#include "document/job/references/JobReference.h"

#include <gtest/gtest.h>

namespace {

TEST(JobReference, MakesAndRecognises) {
    EXPECT_EQ(MakeJobReference("Spring 2026", "ABCD2345"), "SQL:Spring 2026:ABCD2345");
    EXPECT_EQ(MakeJobReference("Spring 2026", ""), "SQL:Spring 2026");
    EXPECT_TRUE(IsJobReference("SQL:x"));
    EXPECT_FALSE(IsJobReference("sql:x"));
    EXPECT_FALSE(IsJobReference("/home/lab/job.qvj"));
}

TEST(JobReference, Splits) {
    struct Case {
        const char* reference;
        const char* name;
        const char* key; // "?" when the key output must stay untouched
    };
    const Case cases[] = {
            {"SQL:Spring:ABCD2345", "Spring", "ABCD2345"},
            {"SQL:Team: A:B:ABCD2345", "Team: A:B", "ABCD2345"}, // colons stay in the name
            {"SQL:Spring", "Spring", "?"},
            {"SQL:ABCDEFGH", "ABCDEFGH", "?"}, // 8 characters or fewer: no key
            {"SQL::ABCDEFG", ":ABCDEFG", "?"},
            {"SQL::ABCDEFGH", "", "ABCDEFGH"},                       // empty name, key
            {"SQL:Class of:2026-27", "Class of:2026-27", "?"},       // a 7-character tail is no key
            {"SQL:School 2026:12345678", "School 2026", "12345678"}, // any ":" + 8 reads as a key
            {"Spring:ABCD2345", "Spring", "ABCD2345"},               // no prefix: split from the name on
            {"SQL:", "", "?"},
    };
    for (const Case& c : cases) {
        QString name = "unset";
        QString key = "?";
        SplitJobReference(c.reference, name, key);
        EXPECT_EQ(name, c.name) << c.reference;
        EXPECT_EQ(key, c.key) << c.reference;
    }
}

TEST(JobReference, RoundTrips) {
    QString name, key;
    SplitJobReference(MakeJobReference("A:B:C", "XYZW2345"), name, key);
    EXPECT_EQ(name, "A:B:C");
    EXPECT_EQ(key, "XYZW2345");
}

} // namespace
