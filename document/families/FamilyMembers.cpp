// A family's members (subjects with sort order and one responsible member),
// its folder links and home folder, and the images matched to it.
#include "base/sql/Server.h"
#include "document/families/FamilyEvents.h"
#include "document/folders/FolderEvents.h"
#include "document/images/ObjectImages.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/families/FamilyStore.h"
#include "document/details/DetailOps.h"
#include "document/images/ImageOps.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderOps.h"
#include "document/sql/TheDocumentSQLHelpers.h"

using namespace storesql;

// ---- Notices from the folder store -----------------------------------------

void FamilyStore::NoteFamiliesFolderRemoved(const QString& folderId) {
    // Families that had this folder as home lose their cached answer, and GetFamilyHomeFolder
    // reads it again one family at a time, since familyRowsRead stays set.
    m_families.homeFolder.EraseValue(folderId);
    m_families.familiesOfFolder.EraseFirst(folderId);
    // The list under the empty id holds the families without a home folder. The removed folder's
    // families now belong there, so the list has to be read again.
    m_families.familiesOfFolder.EraseFirst(QString());
    m_families.folderLinks.EraseSecond(folderId);
}

// ---- Notices from the subject store ----------------------------------------

void FamilyStore::NoteFamiliesSubjectAdded(const QString& subjectId) {
    // A new subject has no families yet, so an empty but loaded entry is already the full answer.
    // It saves a query in GetSubjectFamilies and lets AddFamilyMember link later families straight
    // into the cache.
    m_families.subjectFamilies.MarkLoadedEmpty(subjectId);
}

// Membership is cached three times: by family, by subject, and as the per-member values in
// memberEntries. All three must drop the subject, or a removed subject would still show up in one
// of the look-ups.
void FamilyStore::NoteFamiliesSubjectRemoved(const QString& subjectId) {
    m_families.members.EraseSecond(subjectId);
    m_families.subjectFamilies.EraseFirst(subjectId);
    // The values are keyed by family first, so each family's map has to be visited to find the
    // subject.
    for (auto& family : m_families.memberEntries)
        family.second.erase(subjectId);
}

// ---- Members ---------------------------------------------------------------

void FamilyStore::LoadFamilyMembers(const QString& familyId) {
    auto statement = m_statements->Prepare(
            "SELECT SubjectID,SortOrder,Responsibility FROM FamilyMembers WHERE FamilyID=? AND SubjectID IS NOT NULL");
    BindAll(*statement, {IdOrNull(familyId)});
    auto row = statement->Execute();
    // Marked as loaded before the rows are read, so that a family without members also counts as
    // loaded and is not queried again on every call.
    m_families.members.MarkLoadedEmpty(familyId);
    auto& entries = m_families.memberEntries[familyId];
    sql::Value value;
    while (row->Next()) {
        if (!row->Get(0, &value))
            continue;
        const QString subject = value.ToString();
        FamilyMember entry;
        if (row->Get(1, &value))
            entry.SortOrder = value.ToString();
        // A missing value counts as not responsible. SetFamilyMember stores NULL, not 0, for the
        // members who are not responsible.
        entry.Responsible = row->Get(2, &value) && value.ToInt() != 0;
        m_families.members.Link(familyId, subject);
        entries[subject] = entry;
    }
}

// Loads the family on first use and then answers from the cache. The ids come in the order of the
// id set; SortOrder is not applied here, so a caller that wants that order reads it through
// GetFamilyMember.
IdList FamilyStore::GetFamilyMembers(const QString& familyId) {
    if (!m_families.members.Has(familyId))
        LoadFamilyMembers(familyId);
    const ObjectIdSet& ids = m_families.members.Get(familyId);
    return IdList(ids.begin(), ids.end());
}

void FamilyStore::AddFamilyMember(const QString& familyId, const QString& subjectId) {
    // IGNORE turns a duplicate key error into a skipped row, so repeating an existing membership
    // does not fail.
    auto statement = m_statements->Prepare("INSERT IGNORE INTO FamilyMembers (FamilyID,SubjectID) VALUES (?,?)");
    BindAll(*statement, {IdOrNull(familyId), IdOrNull(subjectId)});
    statement->Execute();
    // A family that is not loaded is left alone: linking one member would make the list look
    // complete while the others are still only in the database.
    if (m_families.members.Has(familyId)) {
        m_families.members.Link(familyId, subjectId);
        // emplace keeps an entry that is already there, so adding a member twice does not reset
        // the cached sort order or responsibility.
        m_families.memberEntries[familyId].emplace(subjectId, FamilyMember());
    }
    // The reverse direction follows the same rule: only a subject whose families are already
    // loaded gets the new link.
    if (m_families.subjectFamilies.Has(subjectId))
        m_families.subjectFamilies.Link(subjectId, familyId);
    // Fired last, so that a handler asking for the members gets the new list.
    FamilyItemsEvent changed(familyId);
    FireEvent(changed);
    FireEvents<FamilyEvent>();
}

void FamilyStore::RemoveFamilyMember(const QString& familyId, const QString& subjectId) {
    auto statement = m_statements->Prepare("DELETE FROM FamilyMembers WHERE FamilyID=? AND SubjectID=?");
    BindAll(*statement, {IdOrNull(familyId), IdOrNull(subjectId)});
    statement->Execute();
    // Both directions and the member's values are dropped together; a leftover entry in
    // memberEntries would let GetFamilyMember still answer with the old values.
    m_families.members.Unlink(familyId, subjectId);
    m_families.subjectFamilies.Unlink(subjectId, familyId);
    auto entries = m_families.memberEntries.find(familyId);
    if (entries != m_families.memberEntries.end())
        entries->second.erase(subjectId);
    FamilyItemsEvent changed(familyId);
    FireEvent(changed);
    FireEvents<FamilyEvent>();
}

// A subject that is not a member gets a default record, with an empty SortOrder and Responsible
// false. That looks the same as a member without values, so membership itself has to be checked
// through GetFamilyMembers.
FamilyMember FamilyStore::GetFamilyMember(const QString& familyId, const QString& subjectId) {
    if (!m_families.members.Has(familyId))
        LoadFamilyMembers(familyId);
    const auto& entries = m_families.memberEntries[familyId];
    auto found = entries.find(subjectId);
    return found == entries.end() ? FamilyMember() : found->second;
}

// Replaces both values of a membership: first the sort order, then the responsibility, then the
// cached copy. The statements only update, so a subject that is not a member does not become one
// here.
void FamilyStore::SetFamilyMember(const QString& familyId, const QString& subjectId, const FamilyMember& member) {
    auto order = m_statements->Prepare("UPDATE FamilyMembers SET SortOrder=? WHERE FamilyID=? AND SubjectID=?");
    BindAll(*order, {sql::Value::FromTextOrNull(member.SortOrder), IdOrNull(familyId), IdOrNull(subjectId)});
    order->Execute();

    if (member.Responsible) {
        // The one responsible member of the family.
        auto responsible = m_statements->Prepare(
                "UPDATE FamilyMembers SET Responsibility=IF(SubjectID=?,1,NULL) WHERE FamilyID=?");
        // One statement sets the new responsible member and clears the others. With members A, B
        // and C and A responsible, passing B leaves B at 1 and A and C at NULL, so there are never
        // two at once.
        BindAll(*responsible, {IdOrNull(subjectId), IdOrNull(familyId)});
        responsible->Execute();
    } else {
        // No longer responsible: cleared in the database as in the cache.
        auto clear =
                m_statements->Prepare("UPDATE FamilyMembers SET Responsibility=NULL WHERE FamilyID=? AND SubjectID=?");
        BindAll(*clear, {IdOrNull(familyId), IdOrNull(subjectId)});
        clear->Execute();
    }

    auto entries = m_families.memberEntries.find(familyId);
    // An unloaded family needs no cache update; its next look-up reads the values just written.
    if (entries != m_families.memberEntries.end() && m_families.members.Has(familyId)) {
        if (member.Responsible) {
            // Mirrors the IF in the statement above: all flags are cleared first, and the
            // assignment below then sets the flag of the new responsible member. The other order
            // would clear that one too.
            for (auto& entry : entries->second)
                entry.second.Responsible = false;
        }
        // The check keeps a subject that is not a member from gaining a cached record, as the
        // UPDATE gave it no row either.
        if (m_families.members.Get(familyId).count(subjectId) != 0)
            entries->second[subjectId] = member;
    }
    FamilyItemsEvent changed(familyId);
    FireEvent(changed);
    FireEvents<FamilyEvent>();
}

// Answers in three steps: the cache, then one bulk read for the whole job, then a query for this
// subject alone. Each step leaves the result in the cache, so later calls stop at the first.
IdList FamilyStore::GetSubjectFamilies(const QString& subjectId) {
    if (const ObjectIdSet* loaded = m_families.subjectFamilies.Find(subjectId))
        return IdList(loaded->begin(), loaded->end());
    if (!m_families.subjectFamiliesRead) {
        // Pages ask for one subject's families after another's: the first
        // look-up reads those of every subject of the job at once. Subjects
        // loaded before keep their entries, which the writes kept current.
        m_families.subjectFamiliesRead = true;
        // The LEFT JOIN also returns subjects without a family, with a NULL FamilyID. They get an
        // empty loaded entry below and need no query of their own.
        auto statement = m_statements->Prepare(
                "SELECT s.SubjectID,m.FamilyID FROM Subjects AS s LEFT JOIN FamilyMembers AS m USING (SubjectID) "
                "WHERE s.JobID=?");
        BindAll(*statement, {sql::Value(JobId())});
        auto rows = statement->Execute();
        // The rows are grouped by subject before the cache is touched. If S1 has families F1 and
        // F2 and each row were tested against the cache by itself, linking F1 would make S1 look
        // loaded and F2 would be skipped.
        ObjectIdMap<QStringList> read;
        sql::Value subject;
        sql::Value family;
        while (rows->Next()) {
            if (!rows->Get(0, &subject))
                continue;
            // The entry is created even when the family is NULL; that is how a subject without
            // families gets into the map.
            QStringList& families = read[subject.ToString()];
            if (rows->Get(1, &family))
                families.append(family.ToString());
        }
        for (const auto& entry : read) {
            if (m_families.subjectFamilies.Has(entry.first))
                continue;
            m_families.subjectFamilies.MarkLoadedEmpty(entry.first);
            for (const QString& id : entry.second)
                m_families.subjectFamilies.Link(entry.first, id);
        }
    }
    // Reached by a subject the bulk read did not return or one that was dropped from the cache
    // since. It is marked as loaded even when no row is found.
    if (!m_families.subjectFamilies.Has(subjectId)) {
        auto statement = m_statements->Prepare("SELECT FamilyID FROM FamilyMembers WHERE SubjectID=?");
        BindAll(*statement, {IdOrNull(subjectId)});
        const QStringList ids = ReadIds(*statement->Execute());
        m_families.subjectFamilies.MarkLoadedEmpty(subjectId);
        for (const QString& id : ids)
            m_families.subjectFamilies.Link(subjectId, id);
    }
    const ObjectIdSet& ids = m_families.subjectFamilies.Get(subjectId);
    return IdList(ids.begin(), ids.end());
}

// ---- Folder links and the home folder --------------------------------------

void FamilyStore::AddFamilyFolder(const QString& familyId, const QString& folderId) {
    if (folderId.isEmpty())
        return;
    InsertFolderLink(*m_statements, kFamilyFolderLinks, IdOrNull(familyId), IdOrNull(folderId));
    // Only a loaded link set is extended, since a set holding just this folder would make
    // IsFamilyFolder deny the family's other links.
    if (m_families.folderLinks.Has(familyId))
        m_families.folderLinks.Link(familyId, folderId);
    FireLinkEvents<FamilyFolderEvent, FamilyEvent, FolderEvent>(FamilyAddFolderEvent(familyId, folderId), familyId,
                                                                folderId);
}

// The first question about a family reads all its links, and later ones are answered from the set.
// A family without links is kept as loaded and empty.
bool FamilyStore::IsFamilyFolder(const QString& familyId, const QString& folderId) {
    if (!m_families.folderLinks.Has(familyId)) {
        const QStringList ids = ReadLinkedFolders(*m_statements, kFamilyFolderLinks, IdOrNull(familyId));
        m_families.folderLinks.MarkLoadedEmpty(familyId);
        for (const QString& id : ids)
            m_families.folderLinks.Link(familyId, id);
    }
    return m_families.folderLinks.Get(familyId).count(folderId) != 0;
}

// Removes the link and reports it, then clears the home folder if it was this one, so that no
// family keeps a home it is no longer linked to. In that case listeners get a second notice, a
// FamilyFolderEvent with an empty folder id.
void FamilyStore::RemoveFamilyFolder(const QString& familyId, const QString& folderId) {
    DeleteFolderLink(*m_statements, kFamilyFolderLinks, IdOrNull(familyId), IdOrNull(folderId));
    m_families.folderLinks.Unlink(familyId, folderId);
    FireLinkEvents<FamilyFolderEvent, FamilyEvent, FolderEvent>(FamilyRemoveFolderEvent(familyId, folderId), familyId,
                                                                folderId);
    if (GetFamilyHomeFolder(familyId) == folderId)
        SetFamilyHomeFolder(familyId, QString());
}

// Reads the links from the database on each call; the cached set serves IsFamilyFolder.
IdList FamilyStore::GetFamilyFolders(const QString& familyId) {
    return ReadLinkedFolders(*m_statements, kFamilyFolderLinks, IdOrNull(familyId));
}

// The braces name the table, its id column and the column to group by. GetFamiliesOfSet uses the
// same helper with FamilySetID. An empty folderId asks for the families without a home folder.
IdList FamilyStore::GetFamiliesOfFolder(const QString& folderId) {
    return GetGroupMembers(*m_statements, {"Families", "FamilyID", "FolderID"}, JobId(), folderId,
                           m_families.familiesOfFolder, m_families.homeFolder);
}

IdList FamilyStore::GetFamiliesWithoutFolder() {
    return GetFamiliesOfFolder(QString());
}

// An empty folderId clears the home folder. The family then moves to the list kept under the empty
// id.
void FamilyStore::SetFamilyHomeFolder(const QString& familyId, const QString& folderId) {
    if (folderId.isEmpty()) {
        auto statement = m_statements->Prepare("UPDATE Families SET FolderID=NULL WHERE FamilyID=?");
        BindAll(*statement, {IdOrNull(familyId)});
        statement->Execute();
    } else {
        auto statement = m_statements->Prepare("UPDATE Families SET FolderID=? WHERE FamilyID=?");
        BindAll(*statement, {IdOrNull(folderId), IdOrNull(familyId)});
        statement->Execute();
    }
    // Takes the family out of the cached lists without having to know its old home folder. It must
    // come before the Link below, which would otherwise be undone.
    m_families.familiesOfFolder.EraseSecond(familyId);
    m_families.homeFolder.Assign(familyId, folderId);
    if (m_families.familiesOfFolder.Has(folderId))
        m_families.familiesOfFolder.Link(folderId, familyId);
    // The home folder counts among the family's folder links from now on.
    if (!folderId.isEmpty() && m_families.folderLinks.Has(familyId))
        m_families.folderLinks.Link(familyId, folderId);
    // Only this event is fired here, without the FamilyEvent that member changes send as well.
    FamilyFolderEvent changed(familyId, folderId);
    FireEvent(changed);
}

void FamilyStore::ReadJobFamilyRows() {
    // Pages and lists ask for one family's home folder and set after
    // another's: the first look-up reads them all in one statement.
    m_families.familyRowsRead = true;
    // Home folder and set sit in the same row, so this one read serves both GetFamilyHomeFolder
    // and GetFamilySet, whichever is called first.
    auto statement = m_statements->Prepare("SELECT FamilyID,FolderID,FamilySetID FROM Families WHERE JobID=?");
    BindAll(*statement, {sql::Value(JobId())});
    auto rows = statement->Execute();
    sql::Value family;
    sql::Value value;
    while (rows->Next()) {
        if (!rows->Get(0, &family))
            continue;
        const QString id = family.ToQString();
        // Values cached earlier are kept. A family without a home folder is stored with an empty
        // id, which counts as a known answer and is not asked for again.
        if (!m_families.homeFolder.Has(id))
            m_families.homeFolder.Assign(id, rows->Get(1, &value) ? value.ToQString() : QString());
        if (!m_families.setOfFamily.Has(id))
            m_families.setOfFamily.Assign(id, rows->Get(2, &value) ? value.ToString() : QString());
    }
}

QString FamilyStore::GetFamilyHomeFolder(const QString& familyId) {
    if (const QString* loaded = m_families.homeFolder.Find(familyId))
        return *loaded;
    if (!m_families.familyRowsRead)
        ReadJobFamilyRows();
    // Still needed after the bulk read, because entries can be dropped later, as when a folder is
    // removed, and the bulk read is not repeated.
    if (!m_families.homeFolder.Has(familyId)) {
        auto statement = m_statements->Prepare("SELECT FolderID FROM Families WHERE FamilyID=?");
        BindAll(*statement, {IdOrNull(familyId)});
        m_families.homeFolder.Assign(familyId, ReadFirstText(*statement->Execute()));
    }
    return m_families.homeFolder.Get(familyId);
}

bool FamilyStore::HasFamilyHomeFolder(const QString& familyId) {
    return !GetFamilyHomeFolder(familyId).isEmpty();
}

// ---- Images ----------------------------------------------------------------

IdList FamilyStore::GetFamilyImages(const QString& familyId) {
    // The matches belong to the image side and are not cached here. The other image look-ups below
    // all start from this list, so they agree on which images count as the family's.
    return m_context.Images().Matching().GetFamilyMatchedImages(familyId);
}

bool FamilyStore::HasFamilyMatchedImage(const QString& familyId) {
    return HasMatchedImage(m_context.Images(), GetFamilyImages(familyId));
}

FamilyImageStatus FamilyStore::GetFamilyImageStatus(const QString& familyId) {
    return GetMatchedImageStatusAs<FamilyImageStatus>(m_context.Images(), GetFamilyImages(familyId));
}

// Which of the matched images is primary also depends on the job's setting for whether the primary
// image comes first.
QString FamilyStore::GetFamilyPrimaryImage(const QString& familyId) {
    return GetPrimaryImageOf(m_context.Images(), GetFamilyImages(familyId), m_context.Jobs().IsPrimaryImageFirst());
}

PoseSet FamilyStore::GetFamilyPoses(const QString& familyId) {
    return GetPosesOf(m_context.Images(), GetFamilyImages(familyId));
}

QString FamilyStore::GetFamilyImageForPose(const QString& familyId, const QString& pose) {
    return GetImageForPoseOf(m_context.Images(), GetFamilyImages(familyId), pose);
}
