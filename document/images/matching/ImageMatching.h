#pragma once
// ImageMatching: the image store's matching part: the match cache and its
// writes, shifting runs of matches along the match sequence, and the images
// of a folder, subject or family, over its own caches (ImageMatchState). It
// is given the record part, whose lists and numbers it reads; ImageStore
// owns both and hands it out as the family's matching operations
// (ImageMatchOps). The links of images to folders, poses and view sets are
// cached with the matches and read here; the edit part asks for them.
#include "document/images/matching/ImageMatchState.h"
#include "document/images/records/ImageRecords.h"

class ImageMatching : public ImageMatchOps, protected SqlStore {
public:
    ImageMatching(StoreContext& context, ImageRecords& records);

    // ---- Matching (ImageMatching.cpp, MatchWrites.cpp) ------------------------------------
    bool GetMonitorMismatched() override { return m_monitorMismatched; }
    void SetMonitorMismatched(bool flag) override;
    MatchInfo GetMatchInfo(const QString& imageId) override;
    IdList GetMatchImages() override;
    void UnmatchImageAt(int position) override;
    void MatchFolderAt(int position, const QString& folderId) override;
    void MatchSubjectAt(int position, const QString& subjectId) override;
    void MatchFamilyAt(int position, const QString& familyId) override;
    void MatchMiscellaneousAt(int position, const QString& text) override;
    bool HasMatchSequenceKey(const QString& imageId) override;
    bool IsMatched(const QString& imageId) override;
    bool IsMatchedWithFolder(const QString& imageId) override;
    bool IsMatchedWithSubject(const QString& imageId) override;
    bool IsMatchedWithFamily(const QString& imageId) override;
    bool IsMatchedWithMiscellaneous(const QString& imageId) override;
    bool IsMatchLocked(const QString& imageId) override;
    bool IsMatchPrimary(const QString& imageId) override;
    int GetMatchSequenceNumber(const QString& imageId) override;
    QString GetMatchSequenceKey(const QString& imageId) override;
    QString GetMatchedFolder(const QString& imageId) override;
    QString GetMatchedSubject(const QString& imageId) override;
    QString GetMatchedFamily(const QString& imageId) override;
    void SetMatchMiscellaneousText(const QString& imageId, const QString& text) override;
    QString GetMatchMiscellaneous(const QString& imageId) override;
    void MatchWithFolder(const QString& imageId, const QString& folderId) override;
    void MatchWithSubject(const QString& imageId, const QString& subjectId) override;
    void MatchWithFamily(const QString& imageId, const QString& familyId) override;
    void MatchWithMiscellaneous(const QString& imageId, const QString& text) override;
    void ClearMatchSequenceKey(const QString& imageId) override;
    void Unmatch(const QString& imageId) override;
    void UnmatchAll() override;
    void SetMatchLocked(const QString& imageId, bool locked) override;
    void SetMatchPrimary(const QString& imageId, bool primary) override;
    // Stores the source's match, primary bit cleared, as the target's; no event.
    void CopyMatch(const QString& targetId, const QString& sourceId);
    // The only way a match changes: cache, indexes, then the write (or the
    // dirty set while batching). A failed write restores the cache.
    void SetMatchInfo(const QString& imageId, const MatchInfo& match);
    // Whether matches wait for the batched write.
    bool HasDirtyMatches() const { return !m_matchState.match.dirty.empty(); }

    // ---- Match shifting (MatchShifting.cpp) ------------------------------------------------
    bool CanShiftMatchesUp(const QString& imageId) override;
    bool CanShiftFollowingMatchesUp(const QString& imageId) override;
    bool CanShiftMatchesDown(const QString& imageId) override;
    bool CanShiftPrecedingMatchesDown(const QString& imageId) override;
    bool ShiftMatchesUp(const QString& imageId) override;
    bool ShiftFollowingMatchesUp(const QString& imageId) override;
    bool ShiftMatchesDown(const QString& imageId) override;
    bool ShiftPrecedingMatchesDown(const QString& imageId) override;

    // ---- Images of an object (MatchedObjectImages.cpp) -------------------------------------
    bool IsInMatchSequence(const QString& imageId) override;
    QString GetMatchImageKey(const QString& imageId) override;
    bool SubjectHasMatchedImages(const QString& subjectId) override;
    IdList GetSubjectMatchedImages(const QString& subjectId) override;
    bool FamilyHasMatchedImages(const QString& familyId) override;
    IdList GetFamilyMatchedImages(const QString& familyId) override;
    bool FolderHasMatchedImages(const QString& folderId) override;
    IdList GetFolderMatchedImages(const QString& folderId) override;
    void ForgetMatchedObject(int kind, const QString& objectId) override;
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

    // ---- The caches in step with the image store's other writes (CachedMatchWrites.cpp) ----
    // Empties the matches and the links (the job-state reset).
    void Reset();
    // A deleted image: its match leaves the cache and its object's images.
    void ForgetImageMatch(const QString& imageId);
    // A deleted image: its folder and pose links go, and the job's poses are
    // read again (its poses may have been the only ones of their name).
    void ForgetImageLinks(const QString& imageId);
    // A new image: unmatched, the key of its own place in the match sequence.
    void NoteNewImage(const QString& imageId);
    // A deleted image's match waits for no write.
    void DropPendingMatchWrite(const QString& imageId);
    // The view sets are read again on their next use.
    void DropViewSets();
    // The image's folder link went from current to folderId.
    void NoteImageFolder(const QString& imageId, const QString& current, const QString& folderId);
    // The folder's own image went from previous to imageId (empty: none).
    void NoteFolderOwnImage(const QString& folderId, const QString& previous, const QString& imageId);
    // The poses of the images changed: theirs and the job's are read again.
    void DropPoses(const QStringList& imageIds);

    // ---- Image links, read on first use (ImageLinkLookups.cpp) ----------------------------
    // The job's view sets: code to view key.
    const ImageViewSetMap& ImageViewSets();
    PoseSet ImagePoses(const QString& imageId);
    // The poses of the job's objects of the kind (subject, family or folder).
    const PoseSet& JobPoses(int kind);
    QString ImageFolder(const QString& imageId);
    // The images linked to the folder (empty id: those linked to none).
    IdList FolderLinkedImages(const QString& folderId);
    QString FolderOwnImage(const QString& folderId);
    QString ImageOwnFolder(const QString& imageId);

    // ---- The caches, for the other parts of the image store --------------------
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
    void NoteFolderImageRow(const QString& folderId, const QString& imageId);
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
