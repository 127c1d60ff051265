#pragma once
// ImageMatching: the image store's matching part: the match cache and its
// writes, shifting runs of matches along the match sequence, and the images
// of a folder, subject or family, over its own caches (ImageMatchState). It
// is given the record part, whose lists and numbers it reads; ImageStore
// owns both and answers the image interface's matching operations with it.
#include "document/images/matching/ImageMatchState.h"
#include "document/images/records/ImageRecords.h"

class ImageMatching : protected SqlStore {
public:
    ImageMatching(StoreContext& context, ImageRecords& records);

    // ---- Matching (ImageMatching.cpp, MatchWrites.cpp) ------------------------------------
    bool GetMonitorMismatched() { return m_monitorMismatched; }
    void SetMonitorMismatched(bool flag);
    MatchInfo GetMatchInfo(const QString& imageId);
    IdList GetMatchImages();
    void UnmatchImageAt(int position);
    void MatchFolderAt(int position, const QString& folderId);
    void MatchSubjectAt(int position, const QString& subjectId);
    void MatchFamilyAt(int position, const QString& familyId);
    void MatchMiscellaneousAt(int position, const QString& text);
    bool HasMatchSequenceKey(const QString& imageId);
    bool IsMatched(const QString& imageId);
    bool IsMatchedWithFolder(const QString& imageId);
    bool IsMatchedWithSubject(const QString& imageId);
    bool IsMatchedWithFamily(const QString& imageId);
    bool IsMatchedWithMiscellaneous(const QString& imageId);
    bool IsMatchLocked(const QString& imageId);
    bool IsMatchPrimary(const QString& imageId);
    int GetMatchSequenceNumber(const QString& imageId);
    QString GetMatchSequenceKey(const QString& imageId);
    QString GetMatchedFolder(const QString& imageId);
    QString GetMatchedSubject(const QString& imageId);
    QString GetMatchedFamily(const QString& imageId);
    void SetMatchMiscellaneousText(const QString& imageId, const QString& text);
    QString GetMatchMiscellaneous(const QString& imageId);
    void MatchWithFolder(const QString& imageId, const QString& folderId);
    void MatchWithSubject(const QString& imageId, const QString& subjectId);
    void MatchWithFamily(const QString& imageId, const QString& familyId);
    void MatchWithMiscellaneous(const QString& imageId, const QString& text);
    void ClearMatchSequenceKey(const QString& imageId);
    void Unmatch(const QString& imageId);
    void UnmatchAll();
    void SetMatchLocked(const QString& imageId, bool locked);
    void SetMatchPrimary(const QString& imageId, bool primary);
    // Stores the source's match, primary bit cleared, as the target's; no event.
    void CopyMatch(const QString& targetId, const QString& sourceId);
    // The only way a match changes: cache, indexes, then the write (or the
    // dirty set while batching). A failed write restores the cache.
    void SetMatchInfo(const QString& imageId, const MatchInfo& match);
    // Whether matches wait for the batched write.
    bool HasDirtyMatches() const { return !m_matchState.match.dirty.empty(); }

    // ---- Match shifting (MatchShifting.cpp) ------------------------------------------------
    bool CanShiftMatchesUp(const QString& imageId);
    bool CanShiftFollowingMatchesUp(const QString& imageId);
    bool CanShiftMatchesDown(const QString& imageId);
    bool CanShiftPrecedingMatchesDown(const QString& imageId);
    bool ShiftMatchesUp(const QString& imageId);
    bool ShiftFollowingMatchesUp(const QString& imageId);
    bool ShiftMatchesDown(const QString& imageId);
    bool ShiftPrecedingMatchesDown(const QString& imageId);

    // ---- Images of an object (MatchedObjectImages.cpp) -------------------------------------
    bool IsInMatchSequence(const QString& imageId);
    QString GetMatchImageKey(const QString& imageId);
    bool SubjectHasMatchedImages(const QString& subjectId);
    IdList GetSubjectMatchedImages(const QString& subjectId);
    bool FamilyHasMatchedImages(const QString& familyId);
    IdList GetFamilyMatchedImages(const QString& familyId);
    bool FolderHasMatchedImages(const QString& folderId);
    IdList GetFolderMatchedImages(const QString& folderId);
    void ForgetMatchedObject(int kind, const QString& objectId);
    // The images matched to the object changed: the queue store reads the
    // pages that show one of them again.
    void NoteObjectImagesChanged(int kind, const QString& objectId);

    // ---- Deferred writes (the core's write list runs them) --------------------
    // One unit of the batched match write (at most kMatchBatchSize images);
    // true while more remains.
    bool FlushMatchChanges();
    // Writes everything queued; what fails is reported once and dropped.
    void WriteAllMatchChanges();
    // The open job's "MonitorMismatched" setting, as read or made with it.
    void AdoptMonitorMismatched(bool flag) { m_monitorMismatched = flag; }

    // ---- The caches, for the other parts of the image store --------------------
    // The matches and the image links.
    ImageMatchState& State() { return m_matchState; }
    // The match cache, loaded when stale.
    MatchCache& LoadMatchCache();
    // The images matched to the object, sorted by number.
    IdList MatchedImagesOf(int kind, const QString& objectId);

private:
    ImageRecords& m_records;
    ImageMatchState m_matchState;
    // The job's MonitorMismatched setting (set when a job is made or opened).
    bool m_monitorMismatched;

    // Matching helpers.
    MatchInfo& MatchRecord(const QString& imageId);
    void WriteMatch(const QString& imageId, const MatchInfo& match);
    void MatchImage(const QString& imageId, int kind, const QString& objectId, const QString& text);
    void MatchAt(int position, int kind, const QString& objectId, const QString& text);
    QString MatchedObjectOf(const QString& imageId, int kind);
    const IdList& SortedObjectImages(int kind, const QString& objectId);

    // Shifting helpers: the carried match is (kind, object id, text).
    struct CarriedMatch {
        int Kind = ObjectKindNone;
        QString ObjectKey;
        QString Miscellaneous;
    };
    bool ShiftDown(long long start, CarriedMatch carried);
    bool ShiftUp(long long boundary, CarriedMatch carried);
    // Carries the match along the run from first, one image per step (+1 down
    // the sequence, -1 up), into the first free image; false, with nothing
    // changed, when a locked match or the sequence's end comes first.
    bool ShiftRun(long long first, int step, CarriedMatch carried);
    long long SequenceIndexOf(const QString& imageId);
    bool ShiftDownAt(long long index);
    bool ShiftUpBefore(long long index);
    bool CanShiftDownAt(long long index);
    long long WalkBack(long long index);
    long long WalkForward(long long index);
};
