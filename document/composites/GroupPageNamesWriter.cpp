// The group page store's name rows writer: the rows, their names and the
// names' faces, written in one transaction when they differ from the stored
// ones; names beyond the new rows go.
#include "document/composites/GroupPageEvents.h"
#include "document/composites/GroupPageStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using storesql::BindAll;
using storesql::IdOrNull;

namespace {

using storesql::Short;

// Lets a handle without a block be compared and written like one with no rows. The result refers
// into the caller's block, so that handle must outlive it.
const CGroupNames::DATA& OrEmpty(const std::shared_ptr<CGroupNames::DATA>& data) {
    static const CGroupNames::DATA empty;
    return data ? *data : empty;
}

} // namespace

// Compares first, then writes all rows in one transaction, reads them back, and only after the
// commit changes the cached page and fires the events.
void GroupPageStore::SetGroupPageNames(const QString& pageId, const CGroupNames& names) {
    GroupPageDefinition& page = GetGroupPage(pageId);
    const CGroupNames::DATA& next = OrEmpty(names.Share());
    // Equal rows end the call without a write or an event. Landmarks are not part of the
    // comparison, so a change in them alone stops here as well.
    if (OrEmpty(page.Names).SameStored(next))
        return;

    // first: -1 when the head row is written, else 0.
    const int first = next.Head.Entries.empty() ? 0 : kGroupHeadRow;
    const int count = static_cast<int>(next.Rows.size());
    std::shared_ptr<CGroupNames::DATA> stored;
    {
        sql::Transaction transaction(m_statements->Connection());
        auto rowStatement = m_statements->Prepare(
                "INSERT INTO GroupPageRows (GroupPageID,RowNumber,Type,Description) VALUES (?:4) ON DUPLICATE KEY "
                "UPDATE Type=VALUES(Type),Description=VALUES(Description)");
        // When the place already exists, LAST_INSERT_ID(GroupPageRowNameID) in the update makes
        // MySQL report the id of that existing row. Without it the face statements below could not
        // rely on LAST_INSERT_ID() after an update.
        auto nameStatement = m_statements->Prepare(
                "INSERT INTO GroupPageRowNames (GroupPageID,RowNumber,RowPosition,Type,Text,SubjectID,Prefix,Suffix) "
                "VALUES (?:8) ON DUPLICATE KEY UPDATE GroupPageRowNameID=LAST_INSERT_ID(GroupPageRowNameID),"
                "Type=VALUES(Type),Text=VALUES(Text),SubjectID=VALUES(SubjectID),Prefix=VALUES(Prefix),"
                "Suffix=VALUES(Suffix)");
        // The name's id is not bound but taken from LAST_INSERT_ID(), so this must run on the same
        // connection, straight after nameStatement and before another insert that generates an id.
        auto faceStatement = m_statements->Prepare(
                "INSERT INTO GroupPageRowNameFaces (GroupPageRowNameID,FaceID,CaptureX,CaptureY,CaptureCX,CaptureCY,"
                "TemplateType,TemplateValue,SubjectID) VALUES (LAST_INSERT_ID(),?:8) ON DUPLICATE KEY UPDATE "
                "FaceID=VALUES(FaceID),CaptureX=VALUES(CaptureX),CaptureY=VALUES(CaptureY),CaptureCX=VALUES("
                "CaptureCX),CaptureCY=VALUES(CaptureCY),TemplateType=VALUES(TemplateType),TemplateValue=VALUES("
                "TemplateValue),SubjectID=VALUES(SubjectID)");
        // An updated place keeps its id and so its old face row. This removes that face when the
        // new entry has none.
        auto noFace =
                m_statements->Prepare("DELETE FROM GroupPageRowNameFaces WHERE GroupPageRowNameID=LAST_INSERT_ID()");
        // Positions are stored from 1, so the number of entries is also the last position to keep.
        // With 2 entries, positions 3 and up go; with none, the whole row is cleared.
        auto trimRow = m_statements->Prepare(
                "DELETE FROM GroupPageRowNames WHERE GroupPageID=? AND RowNumber=? AND RowPosition>?");

        // RowNumber is the index plus one, which puts the head row at 0. With a head row and two
        // rows, r runs -1, 0, 1 and the numbers are 0, 1, 2. A numbered row is written even
        // without entries, but a head row without entries is skipped, whatever its name.
        for (int r = first; r < count; ++r) {
            const GroupNameRow& row = r == kGroupHeadRow ? next.Head : next.Rows[std::size_t(r)];
            BindAll(*rowStatement,
                    {IdOrNull(pageId), Short(r + 1), Short(row.Type), sql::Value::FromTextOrNull(row.Name)});
            rowStatement->Execute();
            for (int j = 0; j < static_cast<int>(row.Entries.size()); ++j) {
                const GroupNameEntry& entry = row.Entries[std::size_t(j)];
                // The column that does not belong to the type is bound as NULL. As the update
                // copies every value, a place that turns from a written name into a subject loses
                // its old text.
                BindAll(*nameStatement,
                        {IdOrNull(pageId), Short(r + 1), Short(j + 1), Short(entry.Type),
                         entry.Type == GroupNameWritten ? storesql::Text(entry.Text) : sql::Value(),
                         entry.Type == GroupNameSubject ? IdOrNull(entry.SubjectID) : sql::Value(),
                         sql::Value::FromTextOrNull(entry.Prefix), sql::Value::FromTextOrNull(entry.Suffix)});
                nameStatement->Execute();
                if (entry.Face.HasFace()) {
                    const GroupNameFace& face = entry.Face;
                    BindAll(*faceStatement,
                            {sql::Value::FromText(face.FaceID), sql::Value(face.CaptureX), sql::Value(face.CaptureY),
                             sql::Value(face.CaptureCX), sql::Value(face.CaptureCY),
                             sql::Value(static_cast<unsigned>(face.TemplateType)),
                             sql::Value::FromBlob(face.TemplateValue), IdOrNull(face.SubjectID)});
                    faceStatement->Execute();
                } else {
                    noFace->Execute();
                }
            }
            // Names beyond the row's new entries go (their faces with them).
            BindAll(*trimRow, {IdOrNull(pageId), Short(r + 1), Short(static_cast<int>(row.Entries.size()))});
            trimRow->Execute();
        }
        // Rows and names outside the new rows: the head row when it is empty
        // and every row beyond the new count.
        auto rows = m_statements->Prepare(
                "DELETE FROM GroupPageRows WHERE GroupPageID=? AND (RowNumber<? OR RowNumber>=?)");
        // These bounds are the first number kept and the first one past the end. For two rows
        // without a head row they are 1 and 3, so number 0 goes along with 3 and up; with a head
        // row they are 0 and 3.
        BindAll(*rows, {IdOrNull(pageId), Short(first + 1), Short(count + 1)});
        rows->Execute();
        auto orphans = m_statements->Prepare(
                "DELETE FROM GroupPageRowNames WHERE GroupPageID=? AND (RowNumber<? OR RowNumber>=?)");
        BindAll(*orphans, {IdOrNull(pageId), Short(first + 1), Short(count + 1)});
        orphans->Execute();
        // The cache holds the rows as they read back (a head-row name without
        // a face, for one, is not shown).
        stored = ReadGroupPage(pageId).Names;
        transaction.Commit();
    }
    // Assigned after the commit, so an exception on the way leaves the cached page with its former
    // rows. The events come later still, so a handler that asks the store finds the new ones.
    page.Names = stored;

    GroupNamesChangedEvent namesChanged(pageId);
    FireEvent(namesChanged);
    GroupChangedEvent changed(pageId);
    FireEvent(changed);
}
