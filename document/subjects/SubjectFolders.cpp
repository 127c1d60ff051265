// Subjects in folders: the home folder, folder links, relationships to
// folders and the selection of subjects by folders.
//
// Every cache answer equals what its loading statement would give: writes
// update only entries that are loaded and never make one for a key that
// was not.
#include "document/subjects/SubjectStore.h"
#include "document/details/DetailOps.h"
#include "document/families/FamilyOps.h"
#include "document/folders/FolderOps.h"
#include "document/images/ImageOps.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderOps.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/folders/FolderEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/subjects/SubjectEvents.h"
#include "document/subjects/SubjectRelationshipMap.h"

using namespace storesql;

// ---------------------------------------------------------------------------
// Notices from the folder store

void SubjectStore::NoteSubjectsFolderAdded(const QString& folderId) {
    // A new folder has no subjects yet, so its empty sets are already the full answer and the
    // first look-up needs no statement. This holds only if the notice comes before a subject is
    // put into the folder.
    m_subjects.homeMembers.MarkLoadedEmpty(folderId);
    m_subjects.folderSubjects.MarkLoadedEmpty(folderId);
    m_subjects.relationshipsByFolder.MarkLoadedEmpty(folderId);
}

void SubjectStore::NoteSubjectsFolderRemoved(const QString& folderId) {
    // Subjects that had this home folder lose their entry. As homeFoldersRead stays set,
    // GetSubjectHomeFolder reads them again one by one instead of repeating the read of the whole
    // job.
    m_subjects.homeFolder.EraseValue(folderId);
    m_subjects.homeMembers.EraseFirst(folderId);
    // The empty id holds the subjects without a home folder. Those that lived in the removed
    // folder may now belong there, so a loaded list can no longer be relied on.
    m_subjects.homeMembers.EraseFirst(QString());
    m_subjects.subjectFolders.EraseSecond(folderId);
    m_subjects.folderSubjects.EraseFirst(folderId);
    m_subjects.relationshipsBySubject.RemovePartner(folderId);
    m_subjects.relationshipsByFolder.RemoveId(folderId);
}

namespace {

// The partners of one id in its relationship map, loaded on first use from
// the (partner, relationship) rows of a query that takes the id.
IdList LoadRelationships(StatementCache& statements, const QByteArray& query, const QString& id,
                         SubjectRelationshipMap& map) {
    // A loaded id is answered from the map alone. That is why the writers below must not create an
    // entry for an id that is not loaded: it would hold one partner and pass for the complete
    // list.
    if (!map.Has(id)) {
        auto select = statements.Prepare(query);
        BindId(*select, 0, id);
        // Plain links share the table with relationships, so the query's second parameter has to
        // be the type.
        select->BindValue(1, LinkTypeValue(FolderLinkType::Relationship));
        auto rows = select->Execute();
        // Marked before the rows are read, so that an id without any relationship also counts as
        // loaded and is not queried again.
        map.MarkLoadedEmpty(id);
        sql::Value partner;
        sql::Value text;
        while (rows->Next()) {
            if (!rows->Get(0, &partner))
                continue;
            // A NULL relationship becomes empty text, the same value AddSubjectRelationship puts
            // into loaded maps.
            const QString relationship = rows->Get(1, &text) ? text.ToQString() : QString();
            map.Set(id, partner.ToString(), relationship);
        }
    }
    return map.PartnersOf(id);
}

} // namespace

// ---------------------------------------------------------------------------
// Home folder

QString SubjectStore::GetSubjectHomeFolder(const QString& subjectId) {
    if (const QString* loaded = m_subjects.homeFolder.Find(subjectId))
        return *loaded;
    // The bulk read happens at most once per flag setting. Later misses, such as a subject of
    // another job or an entry erased with its folder, go to the single-subject statement further
    // down.
    if (!m_subjects.homeFoldersRead) {
        // Pages ask for one subject's home folder after another's: the first
        // look-up reads them all in one statement.
        m_subjects.homeFoldersRead = true;
        auto select = m_statements->Prepare("SELECT SubjectID,FolderID FROM Subjects WHERE JobID=?");
        select->BindValue(0, sql::Value(JobId()));
        auto rows = select->Execute();
        sql::Value subject;
        sql::Value folder;
        // Entries already in the cache are kept, not overwritten. A NULL folder is stored as an
        // empty id, so that "no home folder" is a known answer and not a miss.
        while (rows->Next())
            if (rows->Get(0, &subject) && !m_subjects.homeFolder.Has(subject.ToString()))
                m_subjects.homeFolder.Assign(subject.ToString(), rows->Get(1, &folder) ? folder.ToString() : QString());
    }
    // Asks by subject alone, without the job, and keeps the result so that the next call finds it.
    if (!m_subjects.homeFolder.Has(subjectId)) {
        auto select = m_statements->Prepare("SELECT FolderID FROM Subjects WHERE SubjectID=?");
        BindId(*select, 0, subjectId);
        m_subjects.homeFolder.Assign(subjectId, select->Execute()->GetScalar(false).ToString());
    }
    return m_subjects.homeFolder.Get(subjectId);
}

bool SubjectStore::HasSubjectHomeFolder(const QString& subjectId) {
    return !GetSubjectHomeFolder(subjectId).isEmpty();
}

IdList SubjectStore::GetFolderHomeSubjects(const QString& folderId) {
    // Both home caches are handed over, the members by folder and the folder by subject. An empty
    // folder id asks for the subjects without a home folder, which GetSubjectsWithoutFolder relies
    // on.
    return GetGroupMembers(*m_statements, {"Subjects", "SubjectID", "FolderID"}, JobId(), folderId,
                           m_subjects.homeMembers, m_subjects.homeFolder);
}

IdList SubjectStore::GetSubjectsWithoutFolder() {
    return GetFolderHomeSubjects(QString());
}

void SubjectStore::SetSubjectHomeFolder(const QString& subjectId, const QString& folderId) {
    // The former home folder leaves the loaded folder sets unless it is also
    // linked; the links are read only where a loaded set needs the answer.
    const QString former = GetSubjectHomeFolder(subjectId);
    // Has to be settled before the sets are changed below. With neither set loaded the value stays
    // false, which does no harm because there is then no loaded entry to correct.
    bool formerIsLink = false;
    if (!former.isEmpty() && former != folderId &&
        (m_subjects.subjectFolders.Has(subjectId) || m_subjects.folderSubjects.Has(former)))
        formerIsLink = ListSubjectLinkedFolders(subjectId).contains(former);

    // No home folder is stored as NULL, not as an empty id, hence the separate statement.
    if (folderId.isEmpty()) {
        auto update = m_statements->Prepare("UPDATE Subjects SET FolderID=NULL WHERE SubjectID=?");
        BindId(*update, 0, subjectId);
        update->Execute();
    } else {
        auto update = m_statements->Prepare("UPDATE Subjects SET FolderID=? WHERE SubjectID=?");
        BindId(*update, 0, folderId);
        BindId(*update, 1, subjectId);
        update->Execute();
    }

    // A subject has one home folder, so it is first taken out of whatever member set holds it. It
    // is then added to the new folder's set only if that set is loaded; otherwise a later read
    // finds it in the table.
    m_subjects.homeMembers.EraseSecond(subjectId);
    // Needs no check for a loaded entry, because GetSubjectHomeFolder above has already made one
    // for this subject.
    m_subjects.homeFolder.Assign(subjectId, folderId);
    m_subjects.sortKeys.erase(subjectId);
    if (m_subjects.homeMembers.Has(folderId))
        m_subjects.homeMembers.Link(folderId, subjectId);

    // For example, a subject moves from home folder F1 to F2. With a separate link to F1 it stays
    // in the loaded sets of F1; without one it leaves them. In both cases it joins those of F2.
    if (!former.isEmpty() && former != folderId && !formerIsLink) {
        UnlinkWhereLoaded(m_subjects.subjectFolders, m_subjects.folderSubjects, subjectId, former);
    }
    if (!folderId.isEmpty()) {
        LinkWhereLoaded(m_subjects.subjectFolders, m_subjects.folderSubjects, subjectId, folderId);
    }

    // Fired last, so listeners that ask the store see the new state. It names the new home folder
    // only, with an empty id when it was cleared.
    ItemFolderEvent changed(subjectId, folderId);
    FireEvent(changed);
}

// ---------------------------------------------------------------------------
// Links

void SubjectStore::AddSubjectFolder(const QString& subjectId, const QString& folderId) {
    if (folderId.isEmpty())
        return;
    InsertFolderLink(*m_statements, kSubjectFolderLinks, sql::Value::FromText(subjectId),
                     sql::Value::FromText(folderId));
    LinkWhereLoaded(m_subjects.subjectFolders, m_subjects.folderSubjects, subjectId, folderId);

    FireLinkEvents<ItemFolderEvent, ItemEvent, FolderEvent>(ItemAddFolderEvent(subjectId, folderId), subjectId,
                                                            folderId);
}

void SubjectStore::RemoveSubjectFolder(const QString& subjectId, const QString& folderId) {
    // The link has to go before the home folder is cleared. SetSubjectHomeFolder reads the links
    // again to decide whether the former home folder stays in the loaded sets, and a link still in
    // the table would keep it there.
    DeleteFolderLink(*m_statements, kSubjectFolderLinks, sql::Value::FromText(subjectId),
                     sql::Value::FromText(folderId));
    // The home folder stays a folder of the subject until it is cleared below.
    const bool isHome = GetSubjectHomeFolder(subjectId) == folderId;
    if (!isHome) {
        UnlinkWhereLoaded(m_subjects.subjectFolders, m_subjects.folderSubjects, subjectId, folderId);
    }

    FireLinkEvents<ItemFolderEvent, ItemEvent, FolderEvent>(ItemRemoveFolderEvent(subjectId, folderId), subjectId,
                                                            folderId);

    // Clears the column, takes the folder out of the loaded sets and sends one more
    // ItemFolderEvent, this time with an empty folder id.
    if (isHome)
        SetSubjectHomeFolder(subjectId, QString());
}

IdList SubjectStore::GetSubjectFolders(const QString& subjectId) {
    if (!m_subjects.subjectFolders.Has(subjectId)) {
        // Both parts are read before the entry is marked as loaded, so it does not count as
        // complete while one is still missing. The home folder has to be added separately because
        // it is a column of Subjects and not a link row.
        const QString home = GetSubjectHomeFolder(subjectId);
        const IdList linked = ListSubjectLinkedFolders(subjectId);
        m_subjects.subjectFolders.MarkLoadedEmpty(subjectId);
        if (!home.isEmpty())
            m_subjects.subjectFolders.Link(subjectId, home);
        for (const QString& folder : linked)
            m_subjects.subjectFolders.Link(subjectId, folder);
    }
    return ToIdList(m_subjects.subjectFolders.Get(subjectId));
}

bool SubjectStore::IsSubjectInFolder(const QString& subjectId, const QString& folderId) {
    // Called only to load the entry; the returned list is not needed, as the membership test runs
    // on the cached set.
    GetSubjectFolders(subjectId);
    return m_subjects.subjectFolders.Get(subjectId).count(folderId) != 0;
}

IdList SubjectStore::ListSubjectLinkedFolders(const QString& subjectId) {
    // Reads the table on each call and leaves the home folder out. SetSubjectHomeFolder needs just
    // that, since the cached folder set does not tell a link from the home folder.
    return ReadLinkedFolders(*m_statements, kSubjectFolderLinks, sql::Value::FromText(subjectId));
}

IdList SubjectStore::GetFolderSubjects(const QString& folderId) {
    if (!m_subjects.folderSubjects.Has(folderId)) {
        // UNION drops duplicates, so a subject that has the folder both as home and as a link
        // comes back once. Of the link rows, those with a type of at least Link count.
        auto select = m_statements->Prepare("(SELECT SubjectID FROM Subjects WHERE FolderID=?) UNION "
                                            "(SELECT SubjectID FROM SubjectFolders WHERE FolderID=? AND Type>=?)");
        BindId(*select, 0, folderId);
        BindId(*select, 1, folderId);
        select->BindValue(2, LinkTypeValue(FolderLinkType::Link));
        const QStringList subjects = ReadIds(*select->Execute());
        m_subjects.folderSubjects.MarkLoadedEmpty(folderId);
        for (const QString& subject : subjects)
            m_subjects.folderSubjects.Link(folderId, subject);
    }
    return ToIdList(m_subjects.folderSubjects.Get(folderId));
}

// ---------------------------------------------------------------------------
// Relationships

void SubjectStore::AddSubjectRelationship(const QString& subjectId, const QString& folderId) {
    // REPLACE deletes a row with the same unique key before it inserts, so relationship text in
    // such a row is not carried over. The loaded maps therefore get empty text too.
    auto replace = m_statements->Prepare("REPLACE INTO SubjectFolders (SubjectID,FolderID,Type) VALUES (?,?,?)");
    BindId(*replace, 0, subjectId);
    BindId(*replace, 1, folderId);
    replace->BindValue(2, LinkTypeValue(FolderLinkType::Relationship));
    replace->Execute();
    // The two maps hold the same pair from either side and are checked separately, as one may be
    // loaded without the other.
    if (m_subjects.relationshipsBySubject.Has(subjectId))
        m_subjects.relationshipsBySubject.Set(subjectId, folderId, QString());
    if (m_subjects.relationshipsByFolder.Has(folderId))
        m_subjects.relationshipsByFolder.Set(folderId, subjectId, QString());

    FireLinkEvents<ItemRelationshipEvent, ItemEvent, FolderEvent>(ItemAddRelationshipEvent(subjectId, folderId),
                                                                  subjectId, folderId);
}

void SubjectStore::SetSubjectRelationship(const QString& subjectId, const QString& folderId,
                                          const QString& relationship) {
    auto replace = m_statements->Prepare(
            "REPLACE INTO SubjectFolders (SubjectID,FolderID,Type,Relationship) VALUES (?,?,?,?)");
    BindId(*replace, 0, subjectId);
    BindId(*replace, 1, folderId);
    replace->BindValue(2, LinkTypeValue(FolderLinkType::Relationship));
    replace->BindValue(3, sql::Value::FromText(relationship));
    replace->Execute();
    // The text is kept in both maps because GetSubjectRelationship answers from whichever is
    // loaded.
    if (m_subjects.relationshipsBySubject.Has(subjectId))
        m_subjects.relationshipsBySubject.Set(subjectId, folderId, relationship);
    if (m_subjects.relationshipsByFolder.Has(folderId))
        m_subjects.relationshipsByFolder.Set(folderId, subjectId, relationship);

    FireLinkEvents<ItemRelationshipEvent, ItemEvent, FolderEvent>(ItemSetRelationshipEvent(subjectId, folderId),
                                                                  subjectId, folderId);
}

void SubjectStore::RemoveSubjectRelationship(const QString& subjectId, const QString& folderId) {
    // The type in the condition spares a plain link between the same subject and folder.
    auto remove = m_statements->Prepare("DELETE FROM SubjectFolders WHERE SubjectID=? AND FolderID=? AND Type=?");
    BindId(*remove, 0, subjectId);
    BindId(*remove, 1, folderId);
    remove->BindValue(2, LinkTypeValue(FolderLinkType::Relationship));
    remove->Execute();
    m_subjects.relationshipsBySubject.RemovePair(subjectId, folderId);
    m_subjects.relationshipsByFolder.RemovePair(folderId, subjectId);

    FireLinkEvents<ItemFolderEvent, ItemEvent, FolderEvent>(ItemRemoveRelationshipEvent(subjectId, folderId), subjectId,
                                                            folderId);
}

void SubjectStore::RemoveSubjectRelationships(const QString& subjectId) {
    auto remove = m_statements->Prepare("DELETE FROM SubjectFolders WHERE SubjectID=? AND Type=?");
    BindId(*remove, 0, subjectId);
    remove->BindValue(1, LinkTypeValue(FolderLinkType::Relationship));
    remove->Execute();
    // The subject is the id in one map but a partner in the other, where it can appear under many
    // folders, so the two need different calls.
    m_subjects.relationshipsBySubject.RemoveId(subjectId);
    m_subjects.relationshipsByFolder.RemovePartner(subjectId);

    FireLinkEvents<ItemFolderEvent, ItemEvent, FolderEvent>(ItemRemoveRelationshipEvent(subjectId, QString()),
                                                            subjectId, QString());
}

IdList SubjectStore::GetFolderRelationshipSubjects(const QString& folderId) {
    return LoadRelationships(*m_statements,
                             "SELECT SubjectID,Relationship FROM SubjectFolders WHERE FolderID=? AND Type=?", folderId,
                             m_subjects.relationshipsByFolder);
}

IdList SubjectStore::GetSubjectRelationshipFolders(const QString& subjectId) {
    return LoadRelationships(*m_statements,
                             "SELECT FolderID,Relationship FROM SubjectFolders WHERE SubjectID=? AND Type=?", subjectId,
                             m_subjects.relationshipsBySubject);
}

bool SubjectStore::HasSubjectRelationship(const QString& subjectId, const QString& folderId) {
    // A loaded map is complete for its id, so a pair missing from it means no relationship and the
    // other map need not be asked. Only when neither side is loaded is the folder's side read,
    // which also serves later questions about other subjects of that folder.
    if (m_subjects.relationshipsByFolder.Has(folderId))
        return m_subjects.relationshipsByFolder.Find(folderId, subjectId);
    if (m_subjects.relationshipsBySubject.Has(subjectId))
        return m_subjects.relationshipsBySubject.Find(subjectId, folderId);
    GetFolderRelationshipSubjects(folderId);
    return m_subjects.relationshipsByFolder.Find(folderId, subjectId);
}

QString SubjectStore::GetSubjectRelationship(const QString& subjectId, const QString& folderId) {
    // Stays empty when there is no relationship as well as when one has no text;
    // HasSubjectRelationship tells the two apart.
    QString text;
    if (m_subjects.relationshipsByFolder.Has(folderId)) {
        m_subjects.relationshipsByFolder.Find(folderId, subjectId, &text);
    } else if (m_subjects.relationshipsBySubject.Has(subjectId)) {
        m_subjects.relationshipsBySubject.Find(subjectId, folderId, &text);
    } else {
        GetFolderRelationshipSubjects(folderId);
        m_subjects.relationshipsByFolder.Find(folderId, subjectId, &text);
    }
    return text;
}

IdList SubjectStore::ListSubjectRelationshipFolders(const QString& subjectId) {
    // Goes to the table each time and neither uses nor fills the maps, unlike
    // GetSubjectRelationshipFolders.
    auto select = m_statements->Prepare("SELECT FolderID FROM SubjectFolders WHERE SubjectID=? AND Type=?");
    BindId(*select, 0, subjectId);
    select->BindValue(1, LinkTypeValue(FolderLinkType::Relationship));
    return ReadIds(*select->Execute());
}

IdList SubjectStore::FindSubjectsByRelationship(const QString& folderId, const QString& relationship) {
    IdList found;
    // The call loads the folder's side of the relationships, so the text look-ups in the loop are
    // answered from the map without a statement per subject.
    for (const QString& subject : GetFolderRelationshipSubjects(folderId)) {
        if (QString::compare(GetSubjectRelationship(subject, folderId), relationship, Qt::CaseInsensitive) == 0)
            found.append(subject);
    }
    if (!found.isEmpty())
        return found;
    // With no relationship of that text, it is tried as a subject label. Say the label fits S1 and
    // S2 and only S2 has its home in the folder: the result is S2. If neither has, both are
    // returned, so the result may hold subjects from outside the folder.
    const IdList labelled = FindSubjectsByLabel(relationship);
    for (const QString& subject : labelled) {
        if (GetSubjectHomeFolder(subject) == folderId)
            found.append(subject);
    }
    return found.isEmpty() ? labelled : found;
}

// ---------------------------------------------------------------------------
// Selection

SubjectSelection SubjectStore::ResolveSubjectSelection(const IdList& foldersIn, const IdList& foldersOut,
                                                       const IdList& subjectsIn, const IdList& subjectsOut) {
    // Exclusions are applied after all inclusions and so win. With folder A holding 1 and 2 and
    // subject 3 included, and folder B holding 2 and subject 3 excluded, only 1 is left.
    auto all = std::make_shared<ObjectIdSet>();
    for (const QString& folder : foldersIn) {
        // An empty id among the included folders stands for all subjects, and an id that is no
        // folder adds nothing.
        const IdList subjects = folder.isEmpty()                       ? GetSubjects()
                                : m_context.Folders().IsFolder(folder) ? GetFolderSubjects(folder)
                                                                       : IdList();
        all->insert(subjects.begin(), subjects.end());
    }
    for (const QString& subject : subjectsIn) {
        // Ids that are not subjects are dropped here, so they cannot reach the selection.
        if (IsSubject(subject))
            all->insert(subject);
    }
    for (const QString& folder : foldersOut) {
        for (const QString& subject : GetFolderSubjects(folder))
            all->erase(subject);
    }
    for (const QString& subject : subjectsOut)
        all->erase(subject);

    // Built from the final set, so it is always a part of the selection and no excluded subject is
    // checked for an image.
    auto withoutImage = std::make_shared<ObjectIdSet>();
    for (const QString& subject : *all) {
        if (!HasSubjectMatchedImage(subject))
            withoutImage->insert(subject);
    }
    return SubjectSelection(all, withoutImage);
}
