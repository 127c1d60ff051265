// Splitting schema scripts into the single statements sent to the server.
#include "base/sql/SqlScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each statement becomes a std::string so that gtest can compare the list with the table and print
// a mismatch as text.
std::vector<std::string> Split(const char* script) {
    std::vector<std::string> out;
    for (const QByteArray& statement : sql::SplitSqlScript(script))
        out.push_back(statement.toStdString());
    return out;
}

// One script with the statements expected from it, in script order and without their delimiter. An
// empty list means that nothing is left to send.
struct SplitCase {
    const char* name;
    const char* script;
    std::vector<std::string> statements;
};

// gtest finds this by argument-dependent lookup and prints the name. Without it, a failure would
// show the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitSqlScriptTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitSqlScriptTest, GivesTheStatements) {
    EXPECT_EQ(Split(GetParam().script), GetParam().statements);
}

// The lambda turns each name into part of the test name, so names must be unique and hold only
// letters, digits and underscores. The C++ text 'a\\';b' reaches the splitter as 'a\';b', where
// the escaped quote keeps the semicolon inside the literal. In DelimiterForRoutines, $$ is in
// force until the lower-case delimiter line, so "RETURN 1;" does not end the function.
INSTANTIATE_TEST_SUITE_P(
        Cases, SplitSqlScriptTest,
        testing::Values(
                SplitCase{"Empty", "  \n-- only a comment\n", {}},
                SplitCase{"TwoStatements",
                          "CREATE TABLE a (x INT);\n\nINSERT INTO a VALUES (1);",
                          {"CREATE TABLE a (x INT)", "INSERT INTO a VALUES (1)"}},
                SplitCase{"LastWithoutDelimiter", "SELECT 1;SELECT 2", {"SELECT 1", "SELECT 2"}},
                SplitCase{"EmptyStatementsDropped", ";;SELECT 1;;", {"SELECT 1"}},
                SplitCase{"DelimiterInQuotes",
                          "INSERT INTO a VALUES ('x;y', \"p;q\", `c;d`);",
                          {"INSERT INTO a VALUES ('x;y', \"p;q\", `c;d`)"}},
                SplitCase{"EscapedAndDoubledQuotes",
                          "SELECT 'it''s;', 'a\\';b';SELECT 2",
                          {"SELECT 'it''s;', 'a\\';b'", "SELECT 2"}},
                SplitCase{"Comments",
                          "-- head; note\nSELECT 1 # tail; note\n;/* x; y */SELECT 2;",
                          {"SELECT 1", "SELECT 2"}},
                SplitCase{"DoubleDashWithoutBlankIsMinus", "SELECT 5--1;", {"SELECT 5--1"}},
                SplitCase{"CommentMarksInQuotes", "SELECT '-- no', '/* no */';", {"SELECT '-- no', '/* no */'"}},
                SplitCase{
                        "DelimiterForRoutines",
                        "DELIMITER $$\nCREATE FUNCTION f() RETURNS INT BEGIN RETURN 1; END$$\ndelimiter ;\nSELECT f();",
                        {"CREATE FUNCTION f() RETURNS INT BEGIN RETURN 1; END", "SELECT f()"}},
                SplitCase{"DelimiterWordInsideStatement", "SELECT 1 AS delimiter ;", {"SELECT 1 AS delimiter"}}),
        [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

} // namespace
