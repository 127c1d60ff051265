// Image matching: the match cache, its loading, the one routine every change
// goes through (SetMatchInfo), the matching operations and the job's
// MonitorMismatched setting. The writes are in MatchWrites.cpp.
#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/images/matching/ImageMatching.h"
#include "document/queues/QueueOps.h"
#include "base/options/Options.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <stdexcept>

using namespace storesql;

namespace {

// The sequence type GetMatchImages asks the record part for; the positions in MatchAt and the loop
// of UnmatchAll follow the list it gives.
constexpr int kMatchSequenceType = -2;

// Whether the kind names an object that has an index.
bool IsIndexedKind(int kind) {
    // LoadMatchCache and SetMatchInfo both decide by this test what enters cache.indexes, so the
    // loaded and the updated indexes hold the same kinds. Miscellaneous matches carry text instead
    // of an object id and stay out.
    return kind == ObjectKindFolder || kind == ObjectKindSubject || kind == ObjectKindFamily;
}

} // namespace

// The option's value stands only until AdoptMonitorMismatched or SetMonitorMismatched replaces it
// with the job's own.
ImageMatching::ImageMatching(StoreContext& context, ImageRecords& records)
    : SqlStore(context), m_records(records), m_monitorMismatched(GetOptions().MonitorMismatched) {}

MatchCache& ImageMatching::LoadMatchCache() {
    MatchCache& cache = m_matchState.match;
    if (!cache.stale)
        return cache;
    // A load that threw halfway leaves entries behind while the cache is still stale, so each load
    // starts from empty maps. The dirty set is not touched here.
    cache.matches.clear();
    cache.indexes.clear();
    cache.sorted.clear();
    // The LEFT JOIN keeps images that have no row in ImageMatches, so every image of the job gets
    // a record, matched or not.
    auto select = m_statements->Prepare(
            "SELECT ImageID,m.IsLocked,m.IsPrimary,m.SubjectID,m.FamilyID,m.FolderID,m.Miscellaneous FROM Images AS i "
            "LEFT JOIN ImageMatches AS m USING (ImageID) WHERE JobID=?");
    select->BindValue(0, sql::Value(JobId()));
    auto rows = select->Execute();
    sql::Value value;
    while (rows->Next()) {
        MatchInfo match;
        rows->Get(0, &value);
        const QString imageId = value.ToQString();
        // The key is not read from the database: each load makes an image its own sequence key, so
        // a key emptied by ClearMatchSequenceKey comes back with the next load.
        match.SequenceKey = imageId;
        if (rows->Get(1, &value) && value.ToInt() != 0)
            match.Flags |= MatchInfo::IsLocked;
        if (rows->Get(2, &value) && value.ToInt() != 0)
            match.Flags |= MatchInfo::IsPrimary;
        // The first column that yields a value decides the kind, in the order subject, family,
        // folder, miscellaneous. A row with both a SubjectID and a FolderID loads as a subject
        // match, and its folder is ignored.
        if (rows->Get(3, &value)) {
            match.Kind = ObjectKindSubject;
            match.ObjectKey = value.ToQString();
        } else if (rows->Get(4, &value)) {
            match.Kind = ObjectKindFamily;
            match.ObjectKey = value.ToQString();
        } else if (rows->Get(5, &value)) {
            match.Kind = ObjectKindFolder;
            match.ObjectKey = value.ToQString();
        } else if (rows->Get(6, &value)) {
            match.Kind = ObjectKindMiscellaneous;
            match.Miscellaneous = value.ToQString();
        }
        if (IsIndexedKind(match.Kind))
            cache.indexes[match.Kind][match.ObjectKey].insert(imageId);
        cache.matches[imageId] = match;
    }
    // Cleared only after the last row, so an exception during the read makes the next caller load
    // again instead of using half a cache.
    cache.stale = false;
    return cache;
}

// Gives a reference into the cache. Methods that change a match copy it first and pass the copy to
// SetMatchInfo; an edit in place would bypass the indexes, the queue pages and the write.
MatchInfo& ImageMatching::MatchRecord(const QString& imageId) {
    return LoadMatchCache().matches[imageId];
}

MatchInfo ImageMatching::GetMatchInfo(const QString& imageId) {
    return MatchRecord(imageId);
}

void ImageMatching::SetMatchInfo(const QString& imageId, const MatchInfo& match) {
    MatchCache& cache = LoadMatchCache();
    MatchInfo& current = cache.matches[imageId];
    // A copy, because current is overwritten below while a failed write still needs the old match
    // to go back to.
    const MatchInfo previous = current;
    // A change of flags, text or sequence key alone leaves the image with the same object, so the
    // indexes, sorted lists and queue pages stay valid.
    const bool moves = current.Kind != match.Kind || current.ObjectKey != match.ObjectKey;
    // Moves the image between objects in either direction: (previous, match) applies the change
    // and (match, previous) undoes it. Going from folder A to subject S takes the image out of A's
    // set, drops the cached poses for the folder kind and for the image, then adds it to S's set.
    // Both objects' queue pages are forgotten.
    auto applyObjects = [&](const MatchInfo& from, const MatchInfo& to) {
        if (IsIndexedKind(from.Kind)) {
            cache.DropFromObject(imageId, from);
            m_matchState.links.jobPoses.erase(from.Kind);
            m_matchState.links.jobPosesLoaded.erase(from.Kind);
            m_matchState.links.imagePoses.erase(imageId);
            NoteObjectImagesChanged(from.Kind, from.ObjectKey);
        }
        if (IsIndexedKind(to.Kind)) {
            cache.indexes[to.Kind][to.ObjectKey].insert(imageId);
            // A sorted list made earlier lacks the new image, so it is dropped and not patched.
            cache.DropSorted(to.Kind, to.ObjectKey);
            NoteObjectImagesChanged(to.Kind, to.ObjectKey);
        }
    };
    if (moves)
        applyObjects(previous, match);
    current = match;
    // While batching, the id is queued once however often its match changes, and the new match
    // stays in the cache. The rollback below covers only the direct write.
    if (cache.batching) {
        cache.dirty.insert(imageId);
        return;
    }
    try {
        WriteMatch(imageId, match);
    } catch (...) {
        // The cache must not hold a match the database lacks.
        MatchInfo& restored = cache.matches[imageId];
        if (moves)
            applyObjects(match, previous);
        restored = previous;
        // Rethrown so that callers stop here: their change events come after this call and do not
        // fire for a match that was not stored.
        throw;
    }
}

void ImageMatching::NoteObjectImagesChanged(int kind, const QString& objectId) {
    m_context.Queues().ForgetObjectQueuePages(ObjectRef(kind, objectId));
}

// ---- Matching -------------------------------------------------------------------

void ImageMatching::MatchImage(const QString& imageId, int kind, const QString& objectId, const QString& text) {
    if (imageId.isEmpty())
        throw CMyException(E_UNEXPECTED, QStringLiteral("E_UNEXPECTED"));
    // With the slide option on, a matched image passes its match down the sequence to make room.
    // If images 1 and 2 hold A and B and 3 is free, matching 1 with X gives X, A, B. A locked
    // match or the end of the sequence before a free image makes the shift fail, which is thrown
    // as an error.
    if (GetOptions().MatchTableSlide && IsMatched(imageId)) {
        const long long index = SequenceIndexOf(imageId);
        // An image outside the sequence has no run to shift: it is matched
        // directly below.
        if (index >= 0) {
            if (!ShiftDown(index, CarriedMatch{kind, objectId, text}))
                throw CMyException(E_FAIL,
                                   QStringLiteral("The matches cannot slide: no image after %1 is free").arg(imageId));
            return;
        }
    }
    // Starting from the current record keeps the flags and the sequence key; only the object and
    // the text are replaced.
    MatchInfo match = MatchRecord(imageId);
    match.Kind = kind;
    match.ObjectKey = objectId;
    match.Miscellaneous = text;
    SetMatchInfo(imageId, match);
    // Fired after the change is in the cache, so a handler that asks for the match sees the new
    // one.
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
    MatchedWithEvent matched(imageId);
    FireEvent(matched);
}

void ImageMatching::MatchWithFolder(const QString& imageId, const QString& folderId) {
    MatchImage(imageId, ObjectKindFolder, folderId, QString());
}

void ImageMatching::MatchWithSubject(const QString& imageId, const QString& subjectId) {
    MatchImage(imageId, ObjectKindSubject, subjectId, QString());
}

void ImageMatching::MatchWithFamily(const QString& imageId, const QString& familyId) {
    MatchImage(imageId, ObjectKindFamily, familyId, QString());
}

void ImageMatching::MatchWithMiscellaneous(const QString& imageId, const QString& text) {
    MatchImage(imageId, ObjectKindMiscellaneous, QString(), text);
}

IdList ImageMatching::GetMatchImages() {
    return m_records.GetImageKeys(kMatchSequenceType);
}

// Matches by place in the sequence and overwrites what is there, without sliding even when
// MatchTableSlide is on. In a sequence of 5, position 3 reads index 2, while 0 and 6 throw.
void ImageMatching::MatchAt(int position, int kind, const QString& objectId, const QString& text) {
    const IdList sequence = GetMatchImages();
    if (position < 1 || position > sequence.size())
        ThrowNoSuchPosition("match sequence (counted from 1)", position, sequence.size());
    const QString& imageId = sequence.at(position - 1);
    MatchInfo match = MatchRecord(imageId);
    // A lock does not stop this call; it is removed along with the old match.
    match.Flags &= ~MatchInfo::IsLocked;
    match.Kind = kind;
    match.ObjectKey = objectId;
    match.Miscellaneous = text;
    SetMatchInfo(imageId, match);
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
}

void ImageMatching::UnmatchImageAt(int position) {
    // Goes the way of MatchAt, so UnmatchingWithEvent is not fired here as it is in Unmatch.
    MatchAt(position, ObjectKindNone, QString(), QString());
}

void ImageMatching::MatchFolderAt(int position, const QString& folderId) {
    MatchAt(position, ObjectKindFolder, folderId, QString());
}

void ImageMatching::MatchSubjectAt(int position, const QString& subjectId) {
    MatchAt(position, ObjectKindSubject, subjectId, QString());
}

void ImageMatching::MatchFamilyAt(int position, const QString& familyId) {
    MatchAt(position, ObjectKindFamily, familyId, QString());
}

void ImageMatching::MatchMiscellaneousAt(int position, const QString& text) {
    MatchAt(position, ObjectKindMiscellaneous, QString(), text);
}

void ImageMatching::Unmatch(const QString& imageId) {
    // Fired before anything changes, so handlers can still read the match that is about to go.
    UnmatchingWithEvent unmatching(imageId);
    FireEvent(unmatching);
    MatchInfo match = MatchRecord(imageId);
    // The sequence key is left alone, so the image keeps its place in the sequence.
    match.Flags &= ~(MatchInfo::IsLocked | MatchInfo::IsPrimary);
    match.Kind = ObjectKindNone;
    match.ObjectKey.clear();
    match.Miscellaneous.clear();
    SetMatchInfo(imageId, match);
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
}

void ImageMatching::UnmatchAll() {
    // Each image is changed and announced on its own. If one throws, those before it stay
    // unmatched and the rest keep their matches.
    for (const QString& imageId : GetMatchImages())
        Unmatch(imageId);
}

void ImageMatching::ClearMatchSequenceKey(const QString& imageId) {
    MatchInfo match = MatchRecord(imageId);
    match.Flags &= ~(MatchInfo::IsLocked | MatchInfo::IsPrimary);
    // The object stays matched; only the place is lost, after which HasMatchSequenceKey is false
    // and GetMatchSequenceNumber gives -1.
    match.SequenceKey.clear();
    SetMatchInfo(imageId, match);
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
}

void ImageMatching::SetMatchMiscellaneousText(const QString& imageId, const QString& text) {
    MatchInfo match = MatchRecord(imageId);
    match.Miscellaneous = text;
    SetMatchInfo(imageId, match);
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
}

void ImageMatching::SetMatchLocked(const QString& imageId, bool locked) {
    MatchInfo match = MatchRecord(imageId);
    if (match.IsLockedMatch() == locked)
        return;
    // Toggling sets the right value only because the return above has ruled out a bit that is
    // already as wanted.
    match.Flags ^= MatchInfo::IsLocked;
    SetMatchInfo(imageId, match);
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
}

void ImageMatching::SetMatchPrimary(const QString& imageId, bool primary) {
    MatchInfo match = MatchRecord(imageId);
    // An object keeps one primary image, so the others lose the bit first, each with its own write
    // and event. If image 7 is primary for a subject and 4 is to be, 7 is cleared and then 4 is
    // set. Matches without an object id have no such group.
    if (primary && match.IsMatched() && !match.ObjectKey.isEmpty()) {
        for (const QString& other : MatchedImagesOf(match.Kind, match.ObjectKey)) {
            if (other == imageId)
                continue;
            MatchInfo otherMatch = MatchRecord(other);
            if (!otherMatch.IsPrimaryMatch())
                continue;
            otherMatch.Flags &= ~MatchInfo::IsPrimary;
            SetMatchInfo(other, otherMatch);
            MatchChangedEvent changed(other);
            FireEvent(changed);
        }
    }
    // Tested after the loop, so calling this for an image that is already primary still clears the
    // bit on the object's other images.
    if (match.IsPrimaryMatch() == primary)
        return;
    match.Flags ^= MatchInfo::IsPrimary;
    SetMatchInfo(imageId, match);
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
}

void ImageMatching::CopyMatch(const QString& targetId, const QString& sourceId) {
    MatchInfo match = MatchRecord(sourceId);
    // Source and target now share an object, which may have only one primary image. The lock bit,
    // text and sequence key are copied along.
    match.Flags &= ~MatchInfo::IsPrimary;
    SetMatchInfo(targetId, match);
}

// ---- Questions ----------------------------------------------------------------------

bool ImageMatching::HasMatchSequenceKey(const QString& imageId) {
    return !MatchRecord(imageId).SequenceKey.isEmpty();
}

bool ImageMatching::IsMatched(const QString& imageId) {
    return MatchRecord(imageId).IsMatched();
}

bool ImageMatching::IsMatchedWithFolder(const QString& imageId) {
    return MatchRecord(imageId).Kind == ObjectKindFolder;
}

bool ImageMatching::IsMatchedWithSubject(const QString& imageId) {
    return MatchRecord(imageId).Kind == ObjectKindSubject;
}

bool ImageMatching::IsMatchedWithFamily(const QString& imageId) {
    return MatchRecord(imageId).Kind == ObjectKindFamily;
}

bool ImageMatching::IsMatchedWithMiscellaneous(const QString& imageId) {
    return MatchRecord(imageId).Kind == ObjectKindMiscellaneous;
}

bool ImageMatching::IsMatchLocked(const QString& imageId) {
    return MatchRecord(imageId).IsLockedMatch();
}

bool ImageMatching::IsMatchPrimary(const QString& imageId) {
    return MatchRecord(imageId).IsPrimaryMatch();
}

int ImageMatching::GetMatchSequenceNumber(const QString& imageId) {
    const QString sequenceKey = MatchRecord(imageId).SequenceKey;
    return sequenceKey.isEmpty() ? -1 : m_records.GetImageNumber(sequenceKey);
}

QString ImageMatching::GetMatchSequenceKey(const QString& imageId) {
    return MatchRecord(imageId).SequenceKey;
}

QString ImageMatching::MatchedObjectOf(const QString& imageId, int kind) {
    const MatchInfo& match = MatchRecord(imageId);
    // Throws instead of returning an empty id, so callers ask IsMatchedWithFolder or its siblings
    // first. GetMatchMiscellaneous makes no such check.
    if (match.Kind != kind)
        throw CMyException(E_FAIL, QStringLiteral("Image %1 is not matched with an object of kind %2")
                                           .arg(imageId, QString::number(kind)));
    return match.ObjectKey;
}

QString ImageMatching::GetMatchedFolder(const QString& imageId) {
    return MatchedObjectOf(imageId, ObjectKindFolder);
}

QString ImageMatching::GetMatchedSubject(const QString& imageId) {
    return MatchedObjectOf(imageId, ObjectKindSubject);
}

QString ImageMatching::GetMatchedFamily(const QString& imageId) {
    return MatchedObjectOf(imageId, ObjectKindFamily);
}

QString ImageMatching::GetMatchMiscellaneous(const QString& imageId) {
    return MatchRecord(imageId).Miscellaneous;
}

// ---- The job's MonitorMismatched setting -----------------------------------------------

void ImageMatching::SetMonitorMismatched(bool flag) {
    // One statement covers both the first write and later ones; the update branch depends on a
    // unique key in JobSettings that spans the job and the key name.
    auto write = m_statements->Prepare("INSERT INTO JobSettings (JobID,KeyName,IntegerValue) VALUES (?,?,?) ON "
                                       "DUPLICATE KEY UPDATE IntegerValue=VALUES(IntegerValue)");
    BindAll(*write,
            {sql::Value(JobId()), sql::Value::FromText(QStringLiteral("MonitorMismatched")), sql::Value(flag ? 1 : 0)});
    write->Execute();
    // Set after the write, so if Execute throws, the member keeps its old value and no event is
    // fired.
    m_monitorMismatched = flag;
    FireEvents<MonitorMismatchedChanged>();
}
