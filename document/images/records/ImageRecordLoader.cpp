// Image records and loading: the per-type image lists and the record of each
// image, read from Images and its per-image tables. A type's records are
// read in one go (one statement per table) when the first of them is asked
// for after the type was listed; any other record is read on its own.
#include "base/errors/ErrorReport.h"
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/details/DetailOps.h"
#include "document/details/DetailValueStore.h"
#include "document/images/records/ChromaText.h"
#include "document/images/records/ImageRecords.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <map>
#include <vector>

namespace {

// The columns after the ImageID and the detail columns, in this order.
constexpr const char* kRecordColumns =
        "Images.CreatedAt,Images.CreatedBy,Images.Type,Images.ImageGID,Images.ImageKey,Images.Path,Images.Filename,"
        "Images.Orientation,Images.FlipVertical,Images.FlipHorizontal,Images.Rotate,Images.TrimX,Images.TrimY,"
        "Images.Scale,Images.CropX,Images.CropY,Images.SharpenOn,Images.SharpenKernel,Images.SharpenStrength,"
        "Images.CcRed,Images.CcGreen,Images.CcBlue,Images.CcIntensity,Images.CcContrast,Images.CcSaturation,"
        "ck.IsOn,ck.Profile,ck.Opaque,ck.Garbage,Images.IsOff,Images.IsTagged,Images.IsDuplicate,Images.IsInLab,"
        "Images.Preference,Images.MaskOn,Images.MaskID,Images.BackgroundOn,Images.BackgroundID,"
        "ISNULL(ImageBitmaps.Thumbnail),MID(ImageBitmaps.Thumbnail,1,26),ImageMasks.Filename";
// All are LEFT JOINs, so an image with no detail, chroma key, bitmap or mask row still gives its
// main row, with NULLs in those columns. The aliases details and ck are relied on by LoaderText
// and kRecordColumns.
constexpr const char* kRecordJoins =
        " FROM Images LEFT JOIN ImageDetails AS details USING (ImageID) LEFT JOIN ImageChromaKeys AS ck USING "
        "(ImageID) LEFT JOIN ImageBitmaps USING (ImageID) LEFT JOIN ImageMasks USING (ImageID)";

// Positions within kRecordColumns, counted from 0, so both must be changed together: a column put
// into one but not the other shifts every value after it without an error. ColMaskFilename comes
// out as 40 and must stay last, because TypeColumn goes on from it.
enum RecordColumn : unsigned {
    ColCreatedAt,
    ColCreatedBy,
    ColType,
    ColGid,
    ColKey,
    ColPath,
    ColFilename,
    ColOrientation,
    ColFlipVertical,
    ColFlipHorizontal,
    ColRotate,
    ColTrimX,
    ColTrimY,
    ColScale,
    ColCropX,
    ColCropY,
    ColSharpenOn,
    ColSharpenKernel,
    ColSharpenStrength,
    ColCcRed,
    ColCcGreen,
    ColCcBlue,
    ColCcIntensity,
    ColCcContrast,
    ColCcSaturation,
    ColChromaOn,
    ColChromaProfile,
    ColChromaOpaque,
    ColChromaGarbage,
    ColIsOff,
    ColIsTagged,
    ColIsDuplicate,
    ColIsInLab,
    ColPreference,
    ColMaskOn,
    ColMaskId,
    ColBackgroundOn,
    ColBackgroundId,
    // ISNULL is also 1 when the image has no ImageBitmaps row at all, since the join then supplies
    // NULL.
    ColThumbnailIsNull,
    ColThumbnailPrefix,
    ColMaskFilename,
};

// What the loader by type reads besides: the marks (one row per image) and
// whether the image has faces set, extras and views, so that those tables
// are read only when some image of the type has rows in them.
constexpr const char* kTypeColumns = ",ImageMarks.Head,ImageMarks.Feet,ImageMarks.Navel,fc.ImageID IS NOT NULL,"
                                     "EXISTS(SELECT 1 FROM ImageExtras AS x WHERE x.ImageID=Images.ImageID),"
                                     "EXISTS(SELECT 1 FROM ImageViews AS v WHERE v.ImageID=Images.ImageID)";
// Marks and face controls are joined, while extras and views are tested with EXISTS in the column
// list: joining tables that can hold several rows per image would repeat the main row.
constexpr const char* kTypeJoins =
        " LEFT JOIN ImageMarks USING (ImageID) LEFT JOIN ImageFaceControls AS fc USING (ImageID)";
// Goes on where RecordColumn ends: Head is 41, Feet 42 and Navel 43 (reached as ColHead + i), then
// faces 44, extras 45 and views 46, in the order of kTypeColumns.
enum TypeColumn : unsigned { ColHead = ColMaskFilename + 1, ColHasFaces = ColHead + 3, ColHasExtras, ColHasViews };

// A PNG starts with an 8-byte signature, then the IHDR chunk: length 4, name 4, width 4, height 4,
// bit depth 1, colour type 1. That makes 26 bytes with the colour type at index 25. The MID in
// kRecordColumns fetches the same 26 and must grow with this constant.
constexpr int kPngPrefixLength = 26;
constexpr int kPngColourTypeByte = 25;
constexpr int kPngGreyAlpha = 4;
constexpr int kPngColourAlpha = 6;

// The per-image tables, each read by ImageID (the first column) for one
// image or for every image of a type.
constexpr const char* kExtrasColumns =
        "SELECT ImageExtras.ImageID,FieldID,FieldName,TextValue,IntegerValue,FloatValue,DateValue,BlobValue FROM "
        "ImageExtras";
// ReadViewRow counts from the column after the ImageID: view ID 0, scale 1, crop X 2, crop Y 3.
constexpr const char* kViewsColumns =
        "SELECT ImageViews.ImageID,ImageViews.ImageViewID,ImageViews.Scale,ImageViews.CropX,ImageViews.CropY FROM "
        "ImageViews";
// Starts from the control table, so an image with a control row but no faces still gives one row,
// whose ImageFaces.ImageID is NULL. ReadFaceRow tells the two cases apart by that second column.
constexpr const char* kFacesColumns =
        "SELECT ImageFaceControls.ImageID,ImageFaces.ImageID,CaptureX,CaptureY,CaptureCX,CaptureCY,Landmarks,"
        "PitchAngle,YawAngle,RollAngle,LeftEyeEstimate,RightEyeEstimate,TemplateType,TemplateValue FROM "
        "ImageFaceControls LEFT JOIN ImageFaces USING (ImageID)";
// Used when one record is read; the loader by type gets the marks with the main row through
// kTypeColumns.
constexpr const char* kMarksColumns = "SELECT ImageMarks.ImageID,Head,Feet,Navel FROM ImageMarks";

// A reader over one result row whose columns start at an offset.
class Row {
public:
    // The offset skips the ImageID and the detail columns. With 3 detail columns it is 1 + 3 = 4,
    // so ColType (2) reads result column 6.
    Row(sql::Result& result, unsigned offset) : m_result(result), m_offset(offset) {}
    // Each call overwrites m_value, so what Value() refers to must be used or copied before the
    // next Get, Int, Text or similar call. The typed getters turn a NULL into 0, false or empty;
    // callers that must tell NULL apart call Get themselves.
    bool Get(unsigned column) { return m_result.Get(m_offset + column, &m_value); }
    const sql::Value& Value() const { return m_value; }
    int Int(unsigned column) { return Get(column) ? m_value.ToInt() : 0; }
    bool Flag(unsigned column) { return Get(column) && m_value.ToInt() != 0; }
    double Double(unsigned column) { return Get(column) ? m_value.ToDouble() : 0.0; }
    QString Text(unsigned column) { return Get(column) ? m_value.ToQString() : QString(); }
    QByteArray Bytes(unsigned column) { return Get(column) ? m_value.ToAnsi() : QByteArray(); }

private:
    sql::Result& m_result;
    unsigned m_offset;
    sql::Value m_value;
};

// A colour-correction value read as a double and truncated toward zero;
// NaN and values beyond int count as out of range.
int CorrectionValue(Row& row, unsigned column) {
    const double value = row.Double(column);
    // Written as a negated range test because every comparison with NaN is false, which sends NaN
    // into this branch too. Values of 1e6 or more and of -1e6 or less both become 1000000; inside
    // the range 3.9 gives 3 and -3.9 gives -3.
    if (!(value > -1e6 && value < 1e6))
        return 1000000;
    return static_cast<int>(value);
}

// A stored chroma-key text that does not decode (damaged, or one that would
// inflate beyond the bound) is left out and the record loads without it. The
// operator hears of it once a run: a job may hold many such records.
QByteArray DecodeStoredChromaText(const QByteArray& stored, const QString& imageKey) {
    const QByteArray text = DecodeChromaText(stored);
    // Failure shows as an empty result from non-empty input. Empty input, as for a NULL column,
    // passes through with no report.
    if (text.isEmpty() && !stored.isEmpty()) {
        static std::atomic<bool> told{false};
        // exchange hands back the old value in one atomic step, so with several threads loading
        // records just one of them sees false and reports.
        if (!told.exchange(true))
            ErrorReporter::Report(
                    {ErrorReporter::ApplicationTitle(),
                     QCoreApplication::translate("CTheDocumentSQL",
                                                 "The chroma key settings of image %1 are damaged and were left out.")
                             .arg(imageKey),
                     ReportIcon::Warning});
    }
    return text;
}

// Expects the column layout made by LoaderText: ImageID, one column per entry of detailKeys in the
// same order, then kRecordColumns. Fields whose column is NULL mostly keep the default that
// ImageInfo came with.
void ReadMainRow(sql::Result& result, const QStringList& detailKeys, ImageInfo& info) {
    sql::Value value;
    const unsigned n = static_cast<unsigned>(detailKeys.size());
    for (unsigned i = 0; i < n; ++i)
        if (result.Get(1 + i, &value))
            info.Details.SetAt(detailKeys[static_cast<int>(i)], DetailValueStore::ToDetailVariant(value));

    // From here columns are addressed by RecordColumn, whatever the number of detail columns.
    Row row(result, 1 + n);
    info.Created.Absent = false;
    if (row.Get(ColCreatedAt))
        info.Created.CreatedAt = row.Value().ToDateTime();
    if (row.Get(ColCreatedBy))
        info.Created.CreatedBy = row.Value().ToQString();
    if (row.Get(ColGid))
        info.GID = NormaliseImageGid(row.Value().ToAnsi());
    info.Type = row.Int(ColType);
    info.Key = row.Text(ColKey);
    // Kept apart from the text because a NULL name and an empty one differ: an empty stored name
    // still sets PathFileName and the has-file flag, but counts as no file in the no-picture test
    // below.
    const bool hasFile = row.Get(ColFilename);
    // Copied now, since reading ColPath next overwrites the value held by row.
    const QString fileName = hasFile ? row.Value().ToQString() : QString();
    const QString folder = AddTrailingSeparator(row.Text(ColPath));
    if (hasFile)
        info.PathFileName = folder + fileName;
    // The mask name is stored without a folder of its own and is taken to lie in the image's
    // folder.
    if (row.Get(ColMaskFilename))
        info.MaskFileName = folder + row.Value().ToQString();

    ImageAdjustments adjustments;
    const int orientation = row.Int(ColOrientation);
    // Orientation is accepted from 0 to 3; anything else, say 5 or -1, loads as 0.
    adjustments.Rotation = orientation >= 0 && orientation <= 3 ? orientation : 0;
    adjustments.MirrorVertically = row.Flag(ColFlipVertical);
    adjustments.MirrorHorizontally = row.Flag(ColFlipHorizontal);
    adjustments.Sharpen.Enabled = row.Flag(ColSharpenOn);
    // Kernel and strength are set just when stored, so a NULL leaves the defaults of
    // ImageAdjustments instead of 0.
    if (row.Get(ColSharpenKernel))
        adjustments.Sharpen.Kernel = static_cast<std::int16_t>(row.Value().ToInt());
    if (row.Get(ColSharpenStrength))
        adjustments.Sharpen.Strength = static_cast<std::int16_t>(row.Value().ToInt());
    info.SetAdjustments(adjustments);

    // A NULL scale must become 1.0; row.Double would turn it into 0.
    info.Crop.Normalise(row.Double(ColCropX), row.Double(ColCropY), row.Get(ColScale) ? row.Value().ToDouble() : 1.0);
    // Trim counts as present when both sizes are stored. HasTrim thus tells a stored 0 from no
    // trim, and one size alone is ignored.
    if (row.Get(ColTrimX) && row.Get(ColTrimY)) {
        info.Crop.HasTrim = true;
        info.Crop.TrimWidth = row.Int(ColTrimX);
        info.Crop.TrimHeight = row.Int(ColTrimY);
    }

    info.ColorCorrection =
            ImageColorCorrection(CorrectionValue(row, ColCcRed), CorrectionValue(row, ColCcGreen),
                                 CorrectionValue(row, ColCcBlue), CorrectionValue(row, ColCcIntensity),
                                 CorrectionValue(row, ColCcContrast), CorrectionValue(row, ColCcSaturation));

    info.ChromaKey.Method = 1;
    info.ChromaKey.IsOn = row.Flag(ColChromaOn) ? 1 : 0;
    info.ChromaKey.Profile = DecodeStoredChromaText(row.Bytes(ColChromaProfile), info.Key);
    // A damaged region text reaches the parser as empty bytes, while a NULL column skips the
    // parser and leaves the default regions.
    if (row.Get(ColChromaOpaque))
        info.ChromaKey.Opaque = ParseChromaRegions(DecodeStoredChromaText(row.Value().ToAnsi(), info.Key));
    if (row.Get(ColChromaGarbage))
        info.ChromaKey.Garbage = ParseChromaRegions(DecodeStoredChromaText(row.Value().ToAnsi(), info.Key));

    // A separate column from Orientation, which went into adjustments.Rotation above; the two must
    // not be mixed up.
    info.Rotate = row.Int(ColRotate);

    // Bits are added to the flags the record already has, so defaults set by ImageInfo survive.
    std::uint32_t flags = info.Flags;
    const bool noThumbnail = row.Int(ColThumbnailIsNull) == 1;
    // An image has no picture when both sources are missing. A file name without a stored
    // thumbnail is enough to clear the case.
    if (noThumbnail && fileName.isEmpty())
        flags |= ImageFlagNoPicture;
    if (row.Flag(ColIsOff))
        flags |= ImageFlagIsOff;
    if (row.Flag(ColIsTagged))
        flags |= ImageFlagIsTagged;
    if (row.Flag(ColIsDuplicate))
        flags |= ImageFlagIsDuplicate;
    // The mask keeps an oversized or negative preference from spilling into neighbouring flag
    // bits; the cast to unsigned comes first so that the shift is done on an unsigned value.
    flags |= (static_cast<std::uint32_t>(row.Int(ColPreference)) << kImagePreferenceShift) & ImageFlagPreferenceMask;
    if (row.Flag(ColIsInLab))
        flags |= ImageFlagIsInLab;
    if (row.Flag(ColMaskOn))
        flags |= ImageFlagMaskOn;
    if (row.Flag(ColBackgroundOn))
        flags |= ImageFlagBackgroundOn;
    if (!(flags & ImageFlagNoPicture)) {
        const QByteArray prefix = row.Bytes(ColThumbnailPrefix);
        static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
        // The length test comes first because byte 25 is read below. A thumbnail in another
        // format, or none at all (empty prefix), leaves the alpha flag unset.
        if (prefix.size() >= kPngPrefixLength && prefix.startsWith(kPngSignature)) {
            const int colourType = static_cast<unsigned char>(prefix[kPngColourTypeByte]);
            if (colourType == kPngGreyAlpha || colourType == kPngColourAlpha)
                flags |= ImageFlagAlphaThumbnail;
        }
    }
    if (hasFile)
        flags |= ImageFlagHasFile;
    info.Flags = flags;
}

// Column 0 is the ImageID in every per-image reader.
void ReadExtrasRow(sql::Result& result, const DetailsFields& fields, ImageInfo& info) {
    sql::Value value;
    if (result.Get(1, &value)) {
        const QString key = value.ToQString();
        // A FieldID that the field set does not have is dropped; the return below keeps it from
        // being taken as a free field by its name.
        if (fields.Contains(key)) {
            const VARIANT typed = DetailValueStore::ReadTypedValue(result, 3);
            // Stored under the key as the field set gives it, not as the row spells it.
            if (typed.vt != VT_EMPTY)
                info.Details.SetAt(fields.Lookup(key).Key, typed);
        }
        return;
    }
    if (!result.Get(2, &value))
        return;
    const QString name = value.ToQString();
    if (name.isEmpty())
        return;
    // The field is defined once per record and even when its value turns out empty, so the record
    // can list a free field that has no value.
    if (!info.ExtraFields.Contains(name)) {
        DetailField field;
        field.Scope = 2;
        field.Key = name;
        field.Name = name;
        field.Type = 0;
        info.ExtraFields.Add(field);
    }
    const VARIANT typed = DetailValueStore::ReadTypedValue(result, 3);
    if (typed.vt != VT_EMPTY)
        info.ExtraValues.SetAt(name, typed);
}

void ReadViewRow(sql::Result& result, std::map<QString, ImageCropScale>& views) {
    Row row(result, 1);
    ImageCropScale crop;
    // As in the main row, a NULL scale means 1.0.
    crop.Normalise(row.Double(2), row.Double(3), row.Get(1) ? row.Value().ToDouble() : 1.0);
    views[row.Text(0)] = crop;
}

EyeEstimate ReadEye(Row& row, unsigned column) {
    // NULL is passed on as its own argument, so that a missing estimate is not confused with a
    // stored 0.0.
    const bool isNull = !row.Get(column);
    return EyeEstimate::FromStored(isNull, isNull ? 0.0 : row.Value().ToDouble());
}

// False for the control row of an image without faces.
bool ReadFaceRow(sql::Result& result, ImageFace& face) {
    Row row(result, 1);
    // This is ImageFaces.ImageID, NULL when the LEFT JOIN found no face. face is then left
    // untouched.
    if (!row.Get(0))
        return false;
    face.CaptureX = row.Double(1);
    face.CaptureY = row.Double(2);
    face.CaptureCX = row.Double(3);
    face.CaptureCY = row.Double(4);
    face.Landmarks = ReadLandmarks(row.Bytes(5));
    face.Pitch = row.Double(6);
    face.Yaw = row.Double(7);
    face.Roll = row.Double(8);
    face.LeftEye = ReadEye(row, 9);
    face.RightEye = ReadEye(row, 10);
    // Goes through double, which holds every 32-bit unsigned value exactly, whereas int ends at
    // 2147483647.
    face.TemplateType = static_cast<std::uint32_t>(row.Get(11) ? row.Value().ToDouble() : 0.0);
    face.TemplateValue = row.Bytes(12);
    return true;
}

void ReadMarksRow(sql::Result& result, ImageMarks& marks) {
    Row row(result, 1);
    // Same order as the columns of kMarksColumns. A NULL mark leaves its target as it was.
    ImageMark* targets[] = {&marks.Head, &marks.Feet, &marks.Navel};
    for (unsigned i = 0; i < 3; ++i)
        if (row.Get(i))
            *targets[i] = {row.Value().ToDouble(), false};
}

// The per-image tables of the records in `records`, read by `select` (bound
// by the caller); rows of other images are skipped.
template <typename ReadRow>
void ReadPerImageRows(sql::PreparedStmt& select, ObjectIdMap<ImageInfo*>& records, ReadRow readRow) {
    auto result = select.Execute();
    sql::Value id;
    while (result->Next()) {
        if (!result->Get(0, &id))
            continue;
        // The map holds plain pointers, so the records they point to must stay in place until the
        // last row is read.
        const auto found = records.find(id.ToQString());
        if (found != records.end())
            readRow(*result, *found->second);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Lists

const KeyIndex& ImageRecords::GetImageIdsByType(int imageType) {
    // The first request for a type creates its entry here with stale set, which leads straight
    // into the query. The reference returned points into the cache and ends when Reset clears the
    // lists.
    ImageTypeList& list = m_recordState.lists[imageType];
    if (!list.stale)
        return list.index;
    list.index.Clear();
    // A list read anew may hold images without records, so the load in one go is allowed again;
    // LoadTypeRecords skips those already cached.
    list.recordsLoaded = false;
    auto select = m_statements->Prepare("SELECT ImageID FROM Images WHERE JobID=? AND Type=? ORDER BY Number,ImageID");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value(static_cast<std::int16_t>(imageType)));
    auto result = select->Execute();
    for (const QString& id : storesql::ReadIds(*result))
        list.index.Add(id);
    // Cleared last: if the query throws, the list stays stale and the next call reads it again.
    list.stale = false;
    return list.index;
}

// ---------------------------------------------------------------------------
// Records

QStringList ImageRecords::ImageDetailColumnKeys(DetailsFields& fields) {
    // fields is an output: callers build the statement text and sort the extras rows from this
    // same set, so that its columns match the keys returned.
    fields = m_context.Details().GetDetailFieldSets().Images;
    QStringList keys;
    // Fields of scope 0 are the ones stored as ImageDetails columns. LoaderText applies the same
    // test in the same order; if the two differed, values would land under the wrong keys.
    for (int i = 0; i < fields.GetCount(); ++i)
        if (fields.GetAt(i).Scope == 0)
            keys.append(fields.GetAt(i).Key);
    return keys;
}

const ImageInfo& ImageRecords::GetImageInfo(const QString& imageId) {
    auto found = m_recordState.records.find(imageId);
    if (found != m_recordState.records.end())
        return found->second;
    // The first record asked for of a listed type brings the whole type.
    for (auto& entry : m_recordState.lists) {
        ImageTypeList& list = entry.second;
        // Stale lists are passed over, as their index may be out of date, and so are types already
        // loaded, which keeps a single missing record from reading the whole type again.
        if (!list.stale && !list.recordsLoaded && list.index.Contains(imageId)) {
            // Uses the list entry that already exists, so the map being walked here does not
            // change.
            LoadTypeRecords(entry.first);
            found = m_recordState.records.find(imageId);
            if (found != m_recordState.records.end())
                return found->second;
            // Listed, but the load by type brought no record for it: the single read below
            // decides.
            break;
        }
    }
    // An ID without an Images row also ends up cached, as a record holding little more than its
    // reference, so asking again does not reach the database.
    ImageInfo info = LoadOneRecord(imageId);
    return m_recordState.records.emplace(imageId, std::move(info)).first->second;
}

namespace {

QByteArray LoaderText(sql::Server& connection, const DetailsFields& fields, const char* where, bool byType) {
    QByteArray text = "SELECT Images.ImageID,";
    // Column names are quoted because they come from the field set and need not be plain SQL
    // identifiers.
    for (int i = 0; i < fields.GetCount(); ++i)
        if (fields.GetAt(i).Scope == 0)
            text += "details." + connection.QuoteIdentifier(fields.GetAt(i).Name) + ",";
    if (!byType)
        return text + kRecordColumns + kRecordJoins + where;
    // The type columns must follow the record columns directly, since ColHead counts on from
    // ColMaskFilename. The WHERE text comes last, after both sets of joins.
    return text + kRecordColumns + kTypeColumns + kRecordJoins + kTypeJoins + where;
}

} // namespace

ImageInfo ImageRecords::LoadOneRecord(const QString& imageId) {
    ImageInfo info;
    info.Reference = imageId;
    DetailsFields fields;
    const QStringList keys = ImageDetailColumnKeys(fields);
    sql::Server& connection = m_statements->Connection();
    // Made again when the column fields change or the connection was re-made.
    sql::PreparedStmt& load = m_context.Keep(
            m_recordState.loadOne, keys,
            [&] { return LoaderText(connection, fields, " WHERE Images.ImageID=? ORDER BY Number", false); }, 1);
    const sql::Value id = sql::Value::FromText(imageId);
    load.BindValue(0, id);
    {
        // The block ends the life of the result before the per-image statements run.
        auto result = load.Execute();
        // With no row, info keeps its defaults and its reference; the per-image tables are still
        // asked.
        if (result->Next())
            ReadMainRow(*result, keys, info);
    }

    // A map of one entry lets the single read share ReadPerImageRows with the load by type.
    ObjectIdMap<ImageInfo*> one{{imageId, &info}};
    std::map<QString, ImageCropScale> views;
    std::vector<ImageFace> faces;
    auto readPerImage = [&](const QByteArray& text, auto readRow) {
        auto select = m_statements->Prepare(text);
        select->BindValue(0, id);
        ReadPerImageRows(*select, one, readRow);
    };
    readPerImage(QByteArray(kExtrasColumns) + " WHERE ImageID=?",
                 [&](sql::Result& row, ImageInfo& record) { ReadExtrasRow(row, fields, record); });
    readPerImage(QByteArray(kViewsColumns) + " WHERE ImageID=?",
                 [&](sql::Result& row, ImageInfo&) { ReadViewRow(row, views); });
    // Faces are appended as the rows come, so this ORDER BY sets their order in the record.
    readPerImage(QByteArray(kFacesColumns) + " WHERE ImageFaceControls.ImageID=? ORDER BY FaceIndex",
                 [&](sql::Result& row, ImageInfo& record) {
                     // Any row here proves that a control row exists, even one without faces. The
                     // record can thus say "known to have no faces" as opposed to "unknown".
                     record.FacesUnknown = false;
                     ImageFace face;
                     if (ReadFaceRow(row, face))
                         faces.push_back(std::move(face));
                 });
    readPerImage(QByteArray(kMarksColumns) + " WHERE ImageID=?",
                 [&](sql::Result& row, ImageInfo& record) { ReadMarksRow(row, record.Marks); });
    // Without views or faces the pointers stay as ImageInfo made them. When set they point to
    // const data, which copies of the record can share without copying it.
    if (!views.empty())
        info.ViewCrops = std::make_shared<const std::map<QString, ImageCropScale>>(std::move(views));
    if (!faces.empty())
        info.Faces = std::make_shared<const std::vector<ImageFace>>(std::move(faces));
    return info;
}

void ImageRecords::LoadTypeRecords(int imageType) {
    // The list must have been read already: its index decides below which rows are kept.
    // GetImageInfo checks that before calling.
    ImageTypeList& list = m_recordState.lists[imageType];
    DetailsFields fields;
    const QStringList keys = ImageDetailColumnKeys(fields);
    sql::Server& connection = m_statements->Connection();
    // Kept apart from loadOne, as the text has more columns and two parameters, job and then type.
    sql::PreparedStmt& load = m_context.Keep(
            m_recordState.loadType, keys,
            [&] { return LoaderText(connection, fields, " WHERE Images.JobID=? AND Images.Type=?", true); }, 2);
    const sql::Value job(JobId());
    const sql::Value type(static_cast<std::int16_t>(imageType));
    load.BindValue(0, job);
    load.BindValue(1, type);

    // Only listed images without a cached record are read; a cached record is
    // never replaced behind its writers' backs.
    std::vector<std::pair<QString, ImageInfo>> loaded;
    loaded.reserve(static_cast<std::size_t>(list.index.Count()));
    bool anyFaces = false;
    bool anyExtras = false;
    bool anyViews = false;
    {
        auto result = load.Execute();
        sql::Value id;
        while (result->Next()) {
            if (!result->Get(0, &id))
                continue;
            const QString reference = id.ToQString();
            // An image that joined the type after the list was read is skipped here too, and is
            // read on its own if asked for.
            if (m_recordState.records.count(reference) || !list.index.Contains(reference))
                continue;
            loaded.emplace_back(reference, ImageInfo());
            // Good for this pass of the loop only, as a later emplace_back may move the elements.
            ImageInfo& info = loaded.back().second;
            info.Reference = reference;
            ReadMainRow(*result, keys, info);
            Row row(*result, 1 + static_cast<unsigned>(keys.size()));
            // The marks come with the main row here, so there is no separate marks query as in
            // LoadOneRecord.
            ImageMark* marks[] = {&info.Marks.Head, &info.Marks.Feet, &info.Marks.Navel};
            for (unsigned i = 0; i < 3; ++i)
                if (row.Get(ColHead + i))
                    *marks[i] = {row.Value().ToDouble(), false};
            if (row.Flag(ColHasFaces)) {
                info.FacesUnknown = false;
                anyFaces = true;
            }
            // Gathered over the rows kept: one image with extras is enough to run the extras query
            // for the type, and none means it is left out.
            anyExtras |= row.Flag(ColHasExtras);
            anyViews |= row.Flag(ColHasViews);
        }
    }
    // Filled after the loop, when loaded no longer grows, so the pointers to its elements hold
    // during the reads below.
    ObjectIdMap<ImageInfo*> targets;
    if (anyExtras || anyViews || anyFaces)
        for (auto& entry : loaded)
            targets.emplace(entry.first, &entry.second);

    // Keyed by record.Reference, the same string as entry.first, so the exact text comparison of
    // std::map finds them again at the end.
    std::map<QString, std::map<QString, ImageCropScale>> views;
    std::map<QString, std::vector<ImageFace>> faces;
    auto readPerImage = [&](const QByteArray& text, auto readRow) {
        auto select = m_statements->Prepare(text);
        select->BindValue(0, job);
        select->BindValue(1, type);
        ReadPerImageRows(*select, targets, readRow);
    };
    // Appended after the FROM part of each per-image query; its two parameters are bound as job
    // and type, as in the main statement.
    const QByteArray byType = " JOIN Images USING (ImageID) WHERE Images.JobID=? AND Images.Type=?";
    if (anyExtras)
        readPerImage(kExtrasColumns + byType,
                     [&](sql::Result& row, ImageInfo& record) { ReadExtrasRow(row, fields, record); });
    if (anyViews)
        readPerImage(kViewsColumns + byType,
                     [&](sql::Result& row, ImageInfo& record) { ReadViewRow(row, views[record.Reference]); });
    // Sorting by image and then FaceIndex gives each image's faces in the same order as the single
    // read.
    if (anyFaces)
        readPerImage(kFacesColumns + byType + " ORDER BY ImageFaceControls.ImageID,FaceIndex",
                     [&](sql::Result& row, ImageInfo& record) {
                         record.FacesUnknown = false;
                         ImageFace face;
                         if (ReadFaceRow(row, face))
                             faces[record.Reference].push_back(std::move(face));
                     });

    // The rows come in list order, which mostly follows the ids: each goes in
    // at the end of the records, found with a comparison or two.
    for (auto& entry : loaded) {
        ImageInfo& info = entry.second;
        auto view = views.find(entry.first);
        if (view != views.end())
            info.ViewCrops = std::make_shared<const std::map<QString, ImageCropScale>>(std::move(view->second));
        auto face = faces.find(entry.first);
        if (face != faces.end())
            info.Faces = std::make_shared<const std::vector<ImageFace>>(std::move(face->second));
        // Moves the record into the cache, so the pointers in targets must not be used from here
        // on.
        m_recordState.records.emplace_hint(m_recordState.records.end(), entry.first, std::move(info));
    }
    // Set once all records are in: if a query above throws, the type is not marked as loaded and a
    // later request tries again.
    list.recordsLoaded = true;
}
