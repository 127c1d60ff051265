/*
 * Moves a composite version between its object and a run of 53 table columns. One table of names
 * gives the column list of an insert and the assignments of an upsert, while the binder and the
 * reader walk the fields by hand in that same order. Values are matched by position alone, so
 * adding, removing or moving a column means changing the table, the binder and the reader
 * together. The reader also turns some out-of-range numbers into defaults, so a version read back
 * may differ from its row.
 */
#include "document/composites/CompositeVersionColumns.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/sql/StoreSql.h"

#include <QStringList>

#include <vector>

namespace {

using storesql::Flag;
using storesql::Short;

// A name's position here is its offset from the first parameter or result column: Code is 0,
// ImagePose 2, Sort1Type 35. PageReSize is the column's spelling; the field is PageResize.
const char* const kColumns[] = {"Code",
                                "Description",
                                "ImagePose",
                                "ImagePoseMain",
                                "ImageView",
                                "ImageViewMain",
                                "TopRowImagePose",
                                "TopRowImageView",
                                "TopRowImageGroup",
                                "BottomRowImagePose",
                                "BottomRowImageView",
                                "BottomRowImageGroup",
                                "ExcludeOnline",
                                "PageLayout",
                                "PageReSize",
                                "BlockLayout",
                                "MainBlockLayout",
                                "BoardLayout",
                                "BoardPlace",
                                "ForceNonRotated",
                                "KeepRotatedWithRest",
                                "PlaceBottomUp",
                                "NoImageBackground",
                                "RowType",
                                "GroupType",
                                "OverlapX",
                                "OverlapY",
                                "SameSizeText",
                                "RelativeHeights",
                                "PlaceHead",
                                "PlaceFeet",
                                "Randomize",
                                "RandomizeSeed",
                                "RandomizeMaxX",
                                "RandomizeMaxY",
                                "Sort1Type",
                                "Sort1By",
                                "Sort1Field",
                                "Sort1Ascending",
                                "Sort2Type",
                                "Sort2By",
                                "Sort2Field",
                                "Sort2Ascending",
                                "Sort3Type",
                                "Sort3By",
                                "Sort3Field",
                                "Sort3Ascending",
                                "Sort4Type",
                                "Sort4By",
                                "Sort4Field",
                                "Sort4Ascending",
                                "UnmatchedWhat",
                                "UnmatchedGetCopy"};
// This catches a wrong count but not a wrong order: two swapped names still compile.
static_assert(sizeof(kColumns) / sizeof(kColumns[0]) == kCompositeVersionColumnCount, "one name per column");

// Reads the columns in order, as their write order gives them.
class ColumnReader {
public:
    // Keeps a reference to the row and steps one column per read, so a skipped or doubled read
    // shifts the fields after it.
    ColumnReader(sql::Result& row, unsigned first) : m_row(row), m_column(first) {}

    // Null when the column is NULL.
    const sql::Value& Next() {
        // Cleared first so that a NULL column cannot show the value of the column before it.
        m_value = sql::Value();
        m_isNull = !m_row.Get(m_column++, &m_value);
        return m_value;
    }
    // Speaks of the latest read, so it has to be asked before the next one.
    bool WasNull() const { return m_isNull; }
    QString Text() { return Next().ToQString(); }
    int Int() { return Next().ToInt(); }
    bool Flag() { return Next().ToInt() != 0; }
    double Double() { return Next().ToDouble(); }

private:
    sql::Result& m_row;
    unsigned m_column;
    sql::Value m_value;
    bool m_isNull = true;
};

} // namespace

QByteArray CompositeVersionColumnList() {
    QByteArray list;
    for (const char* column : kColumns) {
        if (!list.isEmpty())
            list += ',';
        list += column;
    }
    return list;
}

QByteArray CompositeVersionUpdateList() {
    // Sequence is not in the table because WriteVersionRows binds it itself, ahead of these
    // columns, yet an upsert has to store a changed position too. VALUES(x) takes the value the
    // insert would have stored, so nothing is bound twice.
    QByteArray list = "Sequence=VALUES(Sequence)";
    for (const char* column : kColumns)
        list += QByteArray(",") + column + "=VALUES(" + column + ")";
    return list;
}

// Collects the values in column order first and then binds them in one run, so no parameter number
// is written by hand. The order of the pushes is therefore what counts: two texts, ten more texts,
// a flag and so on up to 53, of which the four sort keys give 16.
void BindCompositeVersion(sql::PreparedStmt& statement, int first, const CompositeVersion& v, bool isDefault) {
    std::vector<sql::Value> values;
    values.reserve(kCompositeVersionColumnCount);
    const auto textOrNull = [&](const QString& text) { values.push_back(sql::Value::FromTextOrNull(text)); };
    // The reader reports a NULL Code as the default version's row, so NULL has to stay reserved
    // for that version.
    values.push_back(isDefault ? sql::Value() : sql::Value::FromText(v.Code));
    values.push_back(isDefault ? sql::Value() : sql::Value::FromText(v.Description));
    for (const QString* text :
         {&v.ImagePose, &v.ImagePoseMain, &v.ImageView, &v.ImageViewMain, &v.TopRowImagePose, &v.TopRowImageView,
          &v.TopRowImageGroup, &v.BottomRowImagePose, &v.BottomRowImageView, &v.BottomRowImageGroup})
        textOrNull(*text);
    values.push_back(Flag(v.ExcludeOnline));
    for (const QString* text : {&v.PageLayout, &v.PageResize, &v.BlockLayout, &v.MainBlockLayout, &v.BoardLayout})
        textOrNull(*text);
    // Zero and negative places are stored as NULL.
    values.push_back(v.BoardPlace > 0 ? Short(v.BoardPlace) : sql::Value());
    for (bool flag : {v.ForceNonRotated, v.KeepRotatedWithRest, v.PlaceBottomUp, v.NoImageBackground})
        values.push_back(Flag(flag));
    values.push_back(Short(v.RowType()));
    values.push_back(Short(v.GroupType()));
    values.push_back(sql::Value(v.OverlapX));
    values.push_back(sql::Value(v.OverlapY));
    values.push_back(Flag(v.SameSizeText()));
    values.push_back(Flag(v.RelativeHeights));
    values.push_back(sql::Value(v.PlaceHead));
    values.push_back(sql::Value(v.PlaceFeet));
    values.push_back(Flag(v.Randomize));
    values.push_back(sql::Value(static_cast<int>(v.RandomizeSeed)));
    values.push_back(sql::Value(v.RandomizeMaxX));
    values.push_back(sql::Value(v.RandomizeMaxY));
    for (const ObjectsSortKey& key : v.Sort.keys) {
        values.push_back(Short(key.type));
        values.push_back(Short(key.by));
        // A null QString is swapped for an empty one, so FromText is not handed a null string.
        values.push_back(sql::Value::FromText(key.field.isNull() ? QStringLiteral("") : key.field));
        values.push_back(Flag(key.ascending));
    }
    values.push_back(Short(v.UnmatchedWhat));
    values.push_back(Flag(v.UnmatchedGetCopy));
    // With first at 2, Code goes to parameter 2 and UnmatchedGetCopy to 54.
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        statement.BindValue(first + i, values[std::size_t(i)]);
}

CompositeVersion ReadCompositeVersion(sql::Result& row, unsigned first, bool& codeIsNull) {
    CompositeVersion v;
    ColumnReader in(row, first);
    v.Code = in.Text();
    // Taken right after Code, while WasNull still refers to that column.
    codeIsNull = in.WasNull();
    v.Description = in.Text();
    for (QString* text :
         {&v.ImagePose, &v.ImagePoseMain, &v.ImageView, &v.ImageViewMain, &v.TopRowImagePose, &v.TopRowImageView,
          &v.TopRowImageGroup, &v.BottomRowImagePose, &v.BottomRowImageView, &v.BottomRowImageGroup})
        *text = in.Text();
    v.ExcludeOnline = in.Flag();
    for (QString* text : {&v.PageLayout, &v.PageResize, &v.BlockLayout, &v.MainBlockLayout, &v.BoardLayout})
        *text = in.Text();
    const int boardPlace = in.Int();
    // A place out of range becomes 0: -1 does, and so does a number above kMaxCompositeBoardPlace.
    v.BoardPlace = boardPlace >= 0 && boardPlace <= kMaxCompositeBoardPlace ? boardPlace : 0;
    for (bool* flag : {&v.ForceNonRotated, &v.KeepRotatedWithRest, &v.PlaceBottomUp, &v.NoImageBackground})
        *flag = in.Flag();
    v.SetRowType(in.Int());
    v.SetGroupType(in.Int());
    v.OverlapX = in.Double();
    v.OverlapY = in.Double();
    const bool sameSize = in.Flag();
    // A stored 0 gives false; 1 and NULL both give true.
    v.SetSameSizeText(sameSize || in.WasNull()); // a missing value counts as set
    v.RelativeHeights = in.Flag();
    v.PlaceHead = in.Double();
    v.PlaceFeet = in.Double();
    v.Randomize = in.Flag();
    v.RandomizeSeed = in.Int();
    v.RandomizeMaxX = in.Double();
    v.RandomizeMaxY = in.Double();
    for (ObjectsSortKey& key : v.Sort.keys) {
        const int type = in.Int();
        // A type that is not offered becomes ObjectsSortNone, yet the key's other three columns
        // are still read to keep the reader in step.
        key.type = v.Sort.IsOfferedType(type) ? type : ObjectsSortNone;
        const int by = in.Int();
        key.by = by == 0 || by == 1 ? by : 0;
        key.field = in.Text();
        key.ascending = in.Flag();
    }
    const int unmatched = in.Int();
    v.UnmatchedWhat = unmatched >= 0 && unmatched <= static_cast<int>(CompositeUnmatched::LeaveOut) ? unmatched : 0;
    v.UnmatchedGetCopy = in.Flag();
    v.MarkStored();
    return v;
}
