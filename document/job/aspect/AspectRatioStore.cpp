// Aspect ratios, image trims and head guides per image type: loaded on first
// use from every scope that applies to the open job, saved at job level.
#include "document/job/aspect/AspectRatioStore.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/DocumentEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

namespace {

// Starts from a fresh value, so nothing of an earlier column can carry over.
sql::Value Column(sql::Result& row, unsigned index) {
    sql::Value value;
    row.Get(index, &value);
    return value;
}

} // namespace

AspectRatioStore::AspectRatioStore(StoreContext& context) : SqlStore(context) {}

void AspectRatioStore::ResetState() {
    // Dropping the entries makes the next request for a type load again; references handed out by
    // GetAspectRatioSettings end here.
    m_aspectRatios.Reset();
}

const AspectRatioSettings& AspectRatioStore::GetAspectRatioSettings(int imageType) {
    // A type not seen before gets a default entry with NeedsLoad set, which triggers the load. Map
    // entries keep their address, so the reference returned stays valid while other types are
    // added.
    AspectRatioSettings& entry = m_aspectRatios.ByImageType[imageType];
    if (entry.NeedsLoad) {
        LoadAspectRatioSettings(imageType, entry, Scope().SeasonID, Scope().WorkspaceID, Scope().AccountID, JobId());
        // Cleared only after the load returns, so one that throws is tried again on the next
        // request.
        entry.NeedsLoad = false;
    }
    return entry;
}

void AspectRatioStore::SetAspectRatioSettings(int imageType, const AspectRatioSettings& settings) {
    // Written from a copy: the cache takes the settings only once they are
    // stored, so a failed save leaves it as the database is.
    AspectRatioSettings written = GetAspectRatioSettings(imageType);
    if (!written.Ratios.IsSharedWith(settings.Ratios))
        written.Ratios = settings.Ratios;
    written.ImageTrim = settings.ImageTrim;
    written.HeadGuide = settings.HeadGuide;
    // The wider scopes are passed as 0, so only the job's own ratios are written.
    SaveAspectRatioSettings(imageType, written, 0, 0, 0, JobId());
    // The copy came from a loaded entry, so its NeedsLoad is false and the next request does not
    // read the database again.
    m_aspectRatios.ByImageType[imageType] = written;
    AspectRatiosChangeEvent changed;
    FireEvent(changed);
}

void AspectRatioStore::LoadAspectRatioSettings(int imageType, AspectRatioSettings& settings, int seasonId,
                                               int workspaceId, int accountId, int jobId) {
    // A load that failed half-way may have appended entries: start afresh so a
    // retry never lists them twice.
    settings.Ratios = AspectRatioList();

    auto ratios = m_statements->Prepare("SELECT JobID,Description,X,Y,Color,IsOn FROM AspectRatios WHERE (" +
                                        MakeScopeFilter(seasonId, workspaceId, accountId, jobId) +
                                        ") AND ImageType=? ORDER BY SeasonID,WorkspaceID,JobID,Sequence");
    // The scope ids went into the filter text, which leaves the image type as the only bound
    // parameter.
    ratios->BindValue(0, sql::Value(imageType));
    auto rows = ratios->Execute();
    while (rows->Next()) {
        // Get with no target reports whether the column has a value; a row without a JobID comes
        // from a wider scope and is marked as inherited.
        AspectRatio entry(!rows->Get(0, nullptr));
        entry.Description = Column(*rows, 1).ToQString();
        entry.X = Column(*rows, 2).ToInt();
        entry.Y = Column(*rows, 3).ToInt();
        // Stored 0x00FF8000, red FF in bits 16 to 23, becomes 0x000080FF with red in the lowest
        // byte.
        entry.Color = SwapRedBlue(static_cast<quint32>(Column(*rows, 4).ToInt()));
        entry.IsOn = Column(*rows, 5).ToInt() != 0;
        settings.Ratios.Append(entry);
    }

    // The job's trim and head guide, each at most one row, in one row of
    // their own: a missing one's columns are NULL (its id tells).
    auto settingsRow = m_statements->Prepare(
            "SELECT t.ImageTrimID,t.IsOn,t.X,t.Y,g.HeadGuideID,g.IsOn,g.X,g.Y,g.Top,g.Bottom,g.Center FROM (SELECT 1) "
            "AS one "
            "LEFT JOIN ImageTrims AS t ON t.JobID=? AND t.ImageType=? "
            "LEFT JOIN HeadGuides AS g ON g.JobID=? AND g.ImageType=?");
    // Both joins take the same pair: parameters 0 and 1 serve the trim, 2 and 3 the head guide.
    for (unsigned table = 0; table < 2; ++table) {
        settingsRow->BindValue(2 * table, sql::Value(static_cast<unsigned>(jobId)));
        settingsRow->BindValue(2 * table + 1, sql::Value(imageType));
    }
    auto row = settingsRow->Execute();
    // Defaults go in first, so that a missing row leaves them standing and not the values of an
    // earlier load.
    settings.ImageTrim = ImageTrimSetting();
    settings.HeadGuide = HeadGuideSetting();
    if (!row->Next())
        return;
    if (row->Get(0, nullptr)) {
        settings.ImageTrim.IsOn = Column(*row, 1).ToInt() != 0;
        settings.ImageTrim.X = Column(*row, 2).ToInt();
        settings.ImageTrim.Y = Column(*row, 3).ToInt();
    }
    if (row->Get(4, nullptr)) {
        HeadGuideSetting& g = settings.HeadGuide;
        g.IsOn = Column(*row, 5).ToInt() != 0;
        g.X = Column(*row, 6).ToInt();
        g.Y = Column(*row, 7).ToInt();
        // The inverse of HeadGuidePercent: a stored 8 becomes 0.08.
        g.Top = static_cast<float>(Column(*row, 8).ToInt() / 100.0);
        g.Bottom = static_cast<float>(Column(*row, 9).ToInt() / 100.0);
        g.Center = static_cast<float>(Column(*row, 10).ToInt() / 100.0);
    }
}

void AspectRatioStore::SaveAspectRatioSettings(int imageType, const AspectRatioSettings& settings, int seasonId,
                                               int workspaceId, int accountId, int jobId) {
    // One transaction spans ratios, trim and head guide, so that they are committed together at
    // the end.
    sql::Transaction transaction(m_statements->Connection());

    auto upsert = m_statements->Prepare(
            "INSERT INTO AspectRatios (SeasonID,WorkspaceID,JobID,ImageType,Sequence,Description,X,Y,Color,IsOn) "
            "VALUES (?:10) ON DUPLICATE KEY UPDATE Description=VALUES(Description),X=VALUES(X),Y=VALUES(Y),"
            "Color=VALUES(Color),IsOn=VALUES(IsOn)");
    storesql::BindId(*upsert, 0, seasonId);
    storesql::BindId(*upsert, 1, workspaceId);
    storesql::BindId(*upsert, 2, jobId);
    upsert->BindValue(3, sql::Value(imageType));
    // Numbers just the rows written, from 1 without gaps: at job level, two inherited entries
    // followed by three of the job give 1, 2, 3. An existing row with the same key is updated in
    // place.
    short sequence = 0;
    for (const AspectRatio& entry : settings.Ratios.Entries()) {
        // At job level the wider scopes' entries are only shown, never written.
        if (jobId != 0 && entry.Inherited)
            continue;
        ++sequence;
        upsert->BindValue(4, sql::Value(sequence));
        upsert->BindValue(5, sql::Value::FromQString(entry.Description));
        upsert->BindValue(6, sql::Value(entry.X));
        upsert->BindValue(7, sql::Value(entry.Y));
        upsert->BindValue(8, sql::Value(static_cast<unsigned>(SwapRedBlue(entry.Color))));
        upsert->BindValue(9, sql::Value(static_cast<short>(entry.IsOn ? 1 : 0)));
        upsert->Execute();
    }

    // Removes what a longer earlier list left behind: after three rows were written, those
    // numbered above 3 go; with none written, sequence stays 0 and the scope's rows from 1 up go
    // for this image type.
    auto remove =
            m_statements->Prepare("DELETE FROM AspectRatios WHERE (" +
                                  MakeScopeCondition(seasonId != 0, workspaceId != 0, accountId != 0, jobId != 0) +
                                  ") AND ImageType=? AND Sequence > ?");
    // Only non-zero ids have a placeholder, so the index advances with them and their order must
    // follow that of the condition. A job-level save binds the job at 0, the type at 1 and the
    // sequence at 2.
    int index = 0;
    for (int id : {seasonId, workspaceId, accountId, jobId}) {
        if (id != 0)
            remove->BindValue(index++, sql::Value(static_cast<unsigned>(id)));
    }
    remove->BindValue(index++, sql::Value(imageType));
    remove->BindValue(index, sql::Value(sequence));
    remove->Execute();

    // Trim and head guide are stored by job and image type, so the season, workspace and account
    // ids play no part from here on.
    auto trim = m_statements->Prepare(
            "INSERT INTO ImageTrims (JobID,ImageType,IsOn,X,Y) VALUES(?:5) ON DUPLICATE KEY UPDATE IsOn=VALUES(IsOn),"
            "X=VALUES(X),Y=VALUES(Y)");
    trim->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
    trim->BindValue(1, sql::Value(imageType));
    trim->BindValue(2, sql::Value(static_cast<short>(settings.ImageTrim.IsOn ? 1 : 0)));
    trim->BindValue(3, sql::Value(static_cast<short>(settings.ImageTrim.X)));
    trim->BindValue(4, sql::Value(static_cast<short>(settings.ImageTrim.Y)));
    trim->Execute();

    // Individual images (type -1) have no head guide.
    if (imageType != -1) {
        const HeadGuideSetting& g = settings.HeadGuide;
        auto guide = m_statements->Prepare("INSERT INTO HeadGuides (JobID,ImageType,IsOn,X,Y,Top,Bottom,Center) "
                                           "VALUES(?:8) ON DUPLICATE KEY UPDATE "
                                           "IsOn=VALUES(IsOn),X=VALUES(X),Y=VALUES(Y),Top=VALUES(Top),Bottom=VALUES("
                                           "Bottom),Center=VALUES(Center)");
        guide->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
        guide->BindValue(1, sql::Value(imageType));
        guide->BindValue(2, sql::Value(static_cast<short>(g.IsOn ? 1 : 0)));
        guide->BindValue(3, sql::Value(g.X));
        guide->BindValue(4, sql::Value(g.Y));
        // Finer fractions are lost in the database: 0.333 is stored as 33 and loads as 0.33.
        guide->BindValue(5, sql::Value(HeadGuidePercent(g.Top)));
        guide->BindValue(6, sql::Value(HeadGuidePercent(g.Bottom)));
        guide->BindValue(7, sql::Value(HeadGuidePercent(g.Center)));
        guide->Execute();
    }

    transaction.Commit();
}
