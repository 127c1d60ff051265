// The stored text of solved arrangements and the key of a request: the two
// stamps, the refused texts, rounding to six digits, the locale, and keys
// checked against an independent reading of the key's byte list (python3).
#include "pages/composite/arrangement/ArrangementKey.h"
#include "pages/composite/arrangement/ArrangementText.h"
#include "pages/composite/arrangement/tests/ArrangementTestRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <locale>

using namespace arrangementtest;

namespace {

ArrangementResult TwoCells(bool withOrder) {
    ArrangementResult r;
    r.cellSize = Size(pmvImage::UnitsMillimetre, 30, 40);
    r.cells = {Mm(15, 20, 30, 40), Mm(45, 20, 30, 40)};
    if (withOrder)
        r.order = {1, 0};
    r.hasBoard = true;
    r.boardFrame = pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 1.5, 2, 3, 0.5, 0);
    return r;
}

TEST(ArrangementText, WritesTheStampThatAnnouncesOrderVectors) {
    const ArrangementResults plain = {TwoCells(false), ArrangementResult()};
    EXPECT_EQ(FormatArrangement(plain), QStringLiteral("2455206 2 4 30 40 2 4 15 20 30 40 0 4 45 20 30 40 0 1 3 1.5 2 "
                                                       "3 0.5 0 2 1 1 0 0 2 0 0 1 1 0 "));
    const ArrangementResults read = ParseArrangement(FormatArrangement(plain));
    ASSERT_TRUE(SameResults(read, plain));
    EXPECT_TRUE(read[0].order.empty());

    // One order vector puts every result's order count in the text.
    const ArrangementResults ordered = {TwoCells(true), ArrangementResult()};
    const QString text = FormatArrangement(ordered);
    EXPECT_TRUE(text.startsWith(QStringLiteral("2456500 2 ")));
    EXPECT_TRUE(text.contains(QStringLiteral(" 0 2 1 0 1 3 "))) << text.toStdString();
    EXPECT_TRUE(SameResults(ParseArrangement(text), ordered));
}

TEST(ArrangementText, RoundsToSixDigitsAndDropsTheCellSizeRotation) {
    ArrangementResult r;
    r.cellSize = Size(pmvImage::UnitsInch, 1.0 / 3, 2);
    r.cellSize.rotation = 0.25;
    r.cells = {pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 12.345678, -0.000012345678, 1e-7, 123456789, 0.125)};
    const QString text = FormatArrangement({r});
    EXPECT_TRUE(text.contains(QStringLiteral(" 12.3457 -1.23457e-05 1e-07 1.23457e+08 0.125 "))) << text.toStdString();
    const ArrangementResults read = ParseArrangement(text);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].cells[0].cx, 12.3457);
    EXPECT_EQ(read[0].cellSize.width, 0.333333);
    EXPECT_EQ(read[0].cellSize.rotation, 0);
}

TEST(ArrangementText, RefusesAnythingButTheStoredForm) {
    const QString good = FormatArrangement({TwoCells(true)});
    ASSERT_FALSE(ParseArrangement(good).empty());
    struct Case {
        const char* what;
        QString text;
    } cases[] = {
            {"empty", QString()},
            {"earlier stamp", QString(good).replace(0, 7, QStringLiteral("2456499"))},
            {"negative stamp", QStringLiteral("-1 0 ")},
            {"twips cells", QString(good).replace(QStringLiteral(" 4 15 "), QStringLiteral(" 5 15 "))},
            {"device cell size", QString(good).replace(QStringLiteral("2456500 1 4 "), QStringLiteral("2456500 1 0 "))},
            {"count beyond 16 bits", QStringLiteral("2455206 40000 ")},
            {"negative count", QStringLiteral("2455206 -1 ")},
            {"cut short", good.left(good.size() - 4)},
            {"no number", QString(good).replace(QStringLiteral(" 45 "), QStringLiteral(" x "))},
            {"number with tail", QString(good).replace(QStringLiteral(" 45 "), QStringLiteral(" 45mm "))},
            {"infinite", QString(good).replace(QStringLiteral(" 45 "), QStringLiteral(" inf "))},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ParseArrangement(c.text).empty()) << c.what;
    // Text after the last result is ignored; the board flag is any integer.
    EXPECT_EQ(ParseArrangement(good + QStringLiteral("trailing words")).size(), 1u);
    EXPECT_TRUE(ParseArrangement(QString(good).replace(QStringLiteral(" 1 3 1.5 "), QStringLiteral(" 7 3 1.5 ")))[0]
                        .hasBoard);
}

// A decimal comma in the program's locale must not reach the stored text.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(ArrangementText, IgnoresTheProgramLocale) {
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const QString text = FormatArrangement({TwoCells(false)});
    const ArrangementResults read = ParseArrangement(text);
    std::locale::global(before);
    EXPECT_TRUE(text.contains(QStringLiteral(" 1.5 "))) << text.toStdString();
    EXPECT_TRUE(SameResults(read, {TwoCells(false)}));
}

// ---------------------------------------------------------------------------
// Keys

ArrangementInput GroupedInput() {
    ArrangementBlock a = Holder(10, 10, 200, 120);
    a.obstacles = {Mm(50, 20, 10, 10)};
    ArrangementBlock b = Holder(10, 140, 200, 60);
    b.grouped = true;
    b.groupNames = {QStringLiteral("Choir")};
    ArrangementInput input = Input({a, b}, 30, RowsPlain | ArrangementScanFromBottomFlag);
    input.request.groups[{QStringLiteral("Choir")}] = ArrangementGroup{1, 8, {1}};
    input.request.groupNames[1] = {QStringLiteral("Choir")};
    input.request.subjectGroup[QStringLiteral("1201")] = 1;
    input.request.blockGroup[1] = 1;
    return input;
}

TEST(ArrangementKey, VersionFollowsTheFirstRuleTheRequestMeets) {
    struct Case {
        const char* what;
        int version;
        void (*change)(ArrangementInput&);
    } cases[] = {
            {"no holders", 1, [](ArrangementInput& in) { in.request.blocks.clear(); }},
            {"centred holders", 3, [](ArrangementInput&) {}},
            {"aligned right", 4,
             [](ArrangementInput& in) {
                 for (auto& b : in.request.blocks)
                     b.align = AlignRight;
             }},
            {"pushed to edges", 4, [](ArrangementInput& in) { in.flags = RowsPlainToEdges; }},
            {"numbered from the middle", 6, [](ArrangementInput& in) { in.request.blocks[1].place = PlaceFromMiddle; }},
            {"bottom aligned", 7, [](ArrangementInput& in) { in.request.blocks[0].vAlign = VAlignBottom; }},
            {"both ends with overlaps", 8,
             [](ArrangementInput& in) {
                 in.request.blocks[0].place = PlaceFromBothEnds;
                 in.flags |= ArrangementOverlapFlag;
             }},
            {"reversed fill", 9, [](ArrangementInput& in) { in.request.blocks[0].fill = kHolderFillReversed; }},
            {"head row", 10, [](ArrangementInput& in) { in.request.blocks[1].placeHead = 3; }},
            {"staggered", 11, [](ArrangementInput& in) { in.flags = RowsStaggered; }},
            {"board", 11, [](ArrangementInput& in) { in.request.blocks[0].boardPlace = BoardTopRow; }},
    };
    for (const Case& c : cases) {
        ArrangementInput input = GroupedInput();
        c.change(input);
        EXPECT_EQ(ArrangementKeyVersion(input), c.version) << c.what;
    }
}

TEST(ArrangementKey, TakesWhatTheSolveReadsAndNothingElse) {
    const ArrangementInput base = GroupedInput();
    const QString key = ArrangementKey(base);
    EXPECT_EQ(key.size(), 22);

    // Fill values other than 1 leave the version and the key alone; so does
    // the case of group and subject names.
    ArrangementInput same = base;
    same.request.blocks[0].fill = 2;
    EXPECT_EQ(ArrangementKey(same), key);
    same = base;
    same.request.blocks[1].groupNames = {QStringLiteral("CHOIR")};
    same.request.groups.clear();
    same.request.groups[{QStringLiteral("choir")}] = ArrangementGroup{1, 8, {1}};
    same.request.groupNames[1] = {QStringLiteral("cHoIr")};
    EXPECT_EQ(ArrangementKey(same), key);

    struct Case {
        const char* what;
        void (*change)(ArrangementInput&);
    } changes[] = {
            {"item count", [](ArrangementInput& in) { in.itemCount = 31; }},
            {"holder moved", [](ArrangementInput& in) { in.request.blocks[0].frame.cx += 0.001; }},
            {"obstacle", [](ArrangementInput& in) { in.request.blocks[0].obstacles.clear(); }},
            {"group count", [](ArrangementInput& in) { in.request.groups.begin()->second.count = 9; }},
            {"group holders", [](ArrangementInput& in) { in.request.groups.begin()->second.holders.insert(0); }},
            {"own group", [](ArrangementInput& in) { in.ownGroup = {QStringLiteral("Choir")}; }},
            {"transform", [](ArrangementInput& in) { in.request.offsetY = 5; }},
            {"cell aspect", [](ArrangementInput& in) { in.cellAspect.height = 1.25; }},
            {"board size", [](ArrangementInput& in) { in.boardSize.width = 3; }},
            {"flags", [](ArrangementInput& in) { in.flags = RowsPlain; }},
            {"overlap", [](ArrangementInput& in) { in.overlapY = 0.1; }},
    };
    for (const Case& c : changes) {
        ArrangementInput changed = base;
        c.change(changed);
        EXPECT_NE(ArrangementKey(changed), key) << c.what;
    }
}

QJsonArray FrameJson(const pmvImage::TPmvFrame& f) {
    return {f.units, f.cx, f.cy, f.width, f.height, f.rotation};
}
QJsonArray SizeJson(const pmvImage::MeasuredSize& s) {
    return {s.units, s.width, s.height, s.rotation};
}
QJsonArray NamesJson(const ArrangementNames& names) {
    QJsonArray out;
    // Reversed: the script sorts sets itself.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        out.append(*it);
    return out;
}

// The input as the script reads it.
QJsonObject InputJson(const ArrangementInput& in) {
    QJsonArray blocks;
    for (const ArrangementBlock& b : in.request.blocks) {
        QJsonArray obstacles;
        for (const auto& o : b.obstacles)
            obstacles.append(FrameJson(o));
        blocks.append(QJsonObject{{"frame", FrameJson(b.frame)},
                                  {"obstacles", obstacles},
                                  {"boardPlace", b.boardPlace},
                                  {"grouped", b.grouped},
                                  {"groupNames", NamesJson(b.groupNames)},
                                  {"align", b.align},
                                  {"place", b.place},
                                  {"placeBottomUp", b.placeBottomUp},
                                  {"vAlign", b.vAlign},
                                  {"placeHead", b.placeHead},
                                  {"placeFeet", b.placeFeet},
                                  {"fill", b.fill}});
    }
    QJsonArray groupNames, groups, blockGroup, subjectGroup;
    for (const auto& e : in.request.groupNames)
        groupNames.append(QJsonArray{e.first, NamesJson(e.second)});
    for (const auto& e : in.request.groups) {
        QJsonArray holders;
        for (int h : e.second.holders)
            holders.prepend(h);
        groups.prepend(QJsonObject{{"names", NamesJson(e.first)},
                                   {"number", e.second.number},
                                   {"count", e.second.count},
                                   {"holders", holders}});
    }
    for (const auto& e : in.request.blockGroup)
        blockGroup.prepend(QJsonArray{e.first, e.second});
    for (const auto& e : in.request.subjectGroup)
        subjectGroup.prepend(QJsonArray{e.first, e.second});
    const ArrangementRequest& r = in.request;
    return {{"blocks", blocks},
            {"groupNames", groupNames},
            {"groups", groups},
            {"blockGroup", blockGroup},
            {"subjectGroup", subjectGroup},
            {"transform", QJsonArray{r.scaleX, r.scaleY, r.offsetX, r.offsetY}},
            {"cellAspect", SizeJson(in.cellAspect)},
            {"itemCount", in.itemCount},
            {"flags", in.flags},
            {"ownGroup", NamesJson(in.ownGroup)},
            {"boardSize", SizeJson(in.boardSize)},
            {"overlap", QJsonArray{in.overlapX, in.overlapY}}};
}

TEST(ArrangementKey, EqualsTheKeysOfAnIndependentReadingOfTheByteList) {
    // Version 1: no holders, but groups and subjects.
    ArrangementInput v1 = GroupedInput();
    v1.request.blocks.clear();
    v1.request.groups.begin()->second.holders.clear();
    v1.cellAspect = Size(pmvImage::UnitsInch, 3.5, 5);
    // Version 3: the grouped request, with a transform and several names.
    ArrangementInput v3 = GroupedInput();
    v3.request.blocks[1].groupNames = {QStringLiteral("Choir"), QStringLiteral("Band"), QStringLiteral("Überflieger")};
    v3.request.groups[{QStringLiteral("Band"), QStringLiteral("Überflieger")}] = ArrangementGroup{2, 3, {1, 0}};
    v3.request.subjectGroup[QStringLiteral("98")] = 2;
    v3.request.scaleX = 0.5;
    v3.request.offsetX = -12.75;
    v3.ownGroup = {QStringLiteral("Choir"), QStringLiteral("Band")};
    // Version 11: staggered overlapping rows, a board and every holder setting.
    ArrangementInput v11 = GroupedInput();
    v11.flags = RowsStaggered | ArrangementOverlapFlag | ArrangementScanFromTopFlag;
    v11.overlapX = 0.25;
    v11.overlapY = 0.1;
    v11.request.blocks[0].boardPlace = BoardSecondFromBottom;
    v11.request.blocks[0].frame.rotation = 0.125;
    v11.request.blocks[1].align = AlignLeft;
    v11.request.blocks[1].vAlign = VAlignTop;
    v11.request.blocks[1].place = PlaceFromMiddle;
    v11.request.blocks[1].placeBottomUp = 1;
    v11.request.blocks[1].fill = kHolderFillReversed;
    v11.request.blocks[1].placeHead = 4;
    v11.request.blocks[1].placeFeet = 70000; // fed as its low 16 bits
    v11.boardSize = Size(pmvImage::UnitsMillimetre, 80, 15);
    v11.itemCount = -3;

    const ArrangementInput inputs[] = {v1, v3, v11};
    QJsonArray requests;
    QByteArray expected;
    for (const ArrangementInput& in : inputs) {
        requests.append(InputJson(in));
        expected += QByteArray::number(ArrangementKeyVersion(in)) + ' ' + ArrangementKey(in).toLatin1() + '\n';
    }
    ASSERT_EQ(expected.left(2), "1 ");
    ASSERT_TRUE(expected.contains("\n3 ") && expected.contains("\n11 "));

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(QUENVAR_SOURCE_DIR "/pages/composite/arrangement/tests/arrangement_key.py")});
    ASSERT_TRUE(python.waitForStarted());
    python.write(QJsonDocument(requests).toJson());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished());
    EXPECT_EQ(python.readAllStandardError(), QByteArray());
    EXPECT_EQ(python.readAllStandardOutput(), expected);
}

} // namespace
