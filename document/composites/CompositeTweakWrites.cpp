// The composite page store's version tweaks and solved arrangements, both
// kept packed in the job database and cached per back-end.
#include "document/composites/CompositeEvents.h"
#include "document/composites/CompositeStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "imaging/design/Composite.h"

#include <stdexcept>

using storesql::IdOrNull;

namespace {

// Get returns false for a NULL column, which isNull passes on, so callers test isNull before they
// use the bytes. The text becomes UTF-8 because unpacking works on bytes.
QByteArray TextBytes(sql::Result& row, unsigned column, bool& isNull) {
    sql::Value value;
    isNull = !row.Get(column, &value);
    return value.ToQString().toUtf8();
}

} // namespace

// ---------------------------------------------------------------------------
// Version tweaks

QString CompositeStore::FindVersionRow(const QString& pageId, const QString& versionKey) {
    auto select = m_statements->Prepare("SELECT CompositePageVersionID FROM CompositePageVersions WHERE "
                                        "CompositePageID=? AND VersionKey=? LIMIT 1");
    select->BindValue(0, IdOrNull(pageId));
    select->BindValue(1, storesql::Text(versionKey));
    return storesql::ReadFirstText(*select->Execute());
}

// Answers from the cache and queries only on a miss. The result is cached even when no row exists,
// so a version without tweaks costs one query, not one per call. The returned reference points
// into the map: adding other entries leaves it valid, but erasing this pair or resetting the state
// ends it.
const CompositeVersionTweaks& CompositeStore::LoadCompositeVersionTweaks(const QString& pageId,
                                                                         const QString& versionKey) {
    const auto pair = std::make_pair(pageId, versionKey);
    const auto found = m_composites.tweaks.find(pair);
    if (found != m_composites.tweaks.end())
        return found->second;

    CompositeVersionTweaks tweaks;
    // The subquery finds the version's row id. A version with no row gives NULL there, the
    // comparison matches nothing and both maps stay empty.
    auto select = m_statements->Prepare(
            "SELECT Static,Rotated FROM CompositePageVersionTweaks WHERE CompositePageVersionID=(SELECT "
            "CompositePageVersionID FROM CompositePageVersions WHERE CompositePageID=? AND VersionKey=? LIMIT 1) "
            "AND `Grouping`=''");
    select->BindValue(0, IdOrNull(pageId));
    select->BindValue(1, storesql::Text(versionKey));
    auto rows = select->Execute();
    if (rows->Next()) {
        // The two columns are tested apart because WriteTweakColumn may have filled just one of
        // them.
        bool isNull = true;
        const QByteArray staticText = TextBytes(*rows, 0, isNull);
        if (!isNull)
            tweaks.Static = ReadTweakMap(UnpackStoredText(staticText));
        const QByteArray rotatedText = TextBytes(*rows, 1, isNull);
        if (!isNull)
            tweaks.Rotated = ReadTweakMap(UnpackStoredText(rotatedText));
    }
    return m_composites.tweaks.emplace(pair, std::move(tweaks)).first->second;
}

// The column name becomes part of the statement text, since a placeholder cannot stand for a name,
// so it has to be a fixed one such as the callers' Static and Rotated. When the insert meets an
// existing row, just that column is updated: writing Rotated keeps a Static stored earlier.
void CompositeStore::WriteTweakColumn(const QByteArray& column, const QString& versionRow, const TweakMap& map) {
    auto upsert = m_statements->Prepare("INSERT INTO CompositePageVersionTweaks SET CompositePageVersionID=?,"
                                        "`Grouping`=''," +
                                        column + "=? ON DUPLICATE KEY UPDATE " + column + "=VALUES(" + column + ")");
    upsert->BindValue(0, IdOrNull(versionRow));
    upsert->BindValue(1, sql::Value::FromAnsi(PackStoredText(WriteTweakMap(map))));
    upsert->Execute();
}

void CompositeStore::SetCompositeVersionTweak(const QString& pageId, const QString& versionKey,
                                              const CompositeItemGroup&, const CompositeItemGroup& staticSource,
                                              const CompositeItemGroup&, const CompositeItemGroup& rotatedSource) {
    // Tweaks belong to a stored version row; without one nothing is written.
    const QString versionRow = FindVersionRow(pageId, versionKey);
    if (versionRow.isEmpty())
        throw std::invalid_argument("The composite version has no stored row to keep tweaks for");
    const auto pair = std::make_pair(pageId, versionKey);
    // A null source leaves this half alone, while a group without named items gives an empty map
    // and so clears the stored half.
    if (staticSource) {
        const TweakMap map = CollectCompositeTweaks(staticSource.get());
        WriteTweakColumn("Static", versionRow, map);
        // An uncached pair stays uncached. An entry made here would hold Static alone, and the
        // next load would take it for complete and miss a Rotated already in the database.
        const auto cached = m_composites.tweaks.find(pair);
        if (cached != m_composites.tweaks.end())
            cached->second.Static = map;
    }
    if (rotatedSource) {
        const TweakMap map = CollectCompositeTweaks(rotatedSource.get());
        WriteTweakColumn("Rotated", versionRow, map);
        const auto cached = m_composites.tweaks.find(pair);
        if (cached != m_composites.tweaks.end())
            cached->second.Rotated = map;
    }
    // Sent once, after both halves and the cache are up to date, so a listener that asks for the
    // tweaks gets the new ones. It is sent even when both sources are null.
    CompositeChangedEvent changed(pageId);
    FireEvent(changed);
}

void CompositeStore::GetCompositeVersionTweaks(const QString& pageId, const QString& versionKey,
                                               const CompositeItemGroup& staticTarget,
                                               const CompositeItemGroup& rotatedTarget) {
    const CompositeVersionTweaks& tweaks = LoadCompositeVersionTweaks(pageId, versionKey);
    if (staticTarget)
        ApplyCompositeTweaks(staticTarget.get(), tweaks.Static);
    if (rotatedTarget)
        ApplyCompositeTweaks(rotatedTarget.get(), tweaks.Rotated);
}

bool CompositeStore::HasCompositeVersionTweaks(const QString& pageId, const QString& versionKey) {
    const CompositeVersionTweaks& tweaks = LoadCompositeVersionTweaks(pageId, versionKey);
    return !tweaks.Static.empty() || !tweaks.Rotated.empty();
}

void CompositeStore::RemoveCompositeVersionTweaks(const QString& pageId, const QString& versionKey) {
    // Besides saving the delete, the early return keeps a version without tweaks from firing a
    // change event.
    if (!HasCompositeVersionTweaks(pageId, versionKey))
        return;
    auto remove = m_statements->Prepare(
            "DELETE FROM CompositePageVersionTweaks WHERE CompositePageVersionID=(SELECT CompositePageVersionID "
            "FROM CompositePageVersions WHERE CompositePageID=? AND VersionKey=? LIMIT 1)");
    remove->BindValue(0, IdOrNull(pageId));
    remove->BindValue(1, storesql::Text(versionKey));
    remove->Execute();
    m_composites.tweaks.erase(std::make_pair(pageId, versionKey));
    CompositeChangedEvent changed(pageId);
    FireEvent(changed);
}

// ---------------------------------------------------------------------------
// Arrangements

// Use stamps come from a per-store counter: they order uses exactly and do
// not wrap within any run.
ArrangementEntry& CompositeStore::ArrangementCacheEntry(const QString& key) {
    // Finds or creates the entry and stamps it as the latest use, so merely asking for a key
    // delays its eviction. The reference holds until a later call for an uncached key evicts the
    // entry or the state is reset.
    auto& cache = m_composites.arrangements;
    auto found = cache.find(key);
    if (found == cache.end()) {
        if (cache.size() >= kMaxCachedArrangements) {
            // Entries sit in key order, so finding the oldest takes a full scan: with stamps 7, 3
            // and 9 the entry stamped 3 goes. Removing one before adding one keeps the cache at
            // 512 entries at most.
            auto oldest = cache.begin();
            for (auto it = cache.begin(); it != cache.end(); ++it)
                if (it->second.lastUse <= oldest->second.lastUse)
                    oldest = it;
            cache.erase(oldest);
        }
        found = cache.emplace(key, ArrangementEntry()).first;
    }
    found->second.lastUse = ++m_composites.tick;
    return found->second;
}

QString CompositeStore::LoadCompositeArrangement(const QString& key) {
    // Tested with find, because ArrangementCacheEntry would create the entry and make a miss look
    // like a hit.
    if (m_composites.arrangements.find(key) == m_composites.arrangements.end()) {
        auto select = m_statements->Prepare("SELECT Arrangement FROM CompositePageArrangements WHERE JobID=? AND "
                                            "CompositePageArrangementKey=?");
        select->BindValue(0, sql::Value(JobId()));
        select->BindValue(1, sql::Value::FromText(key));
        const QByteArray stored = select->Execute()->GetScalar(false).ToQString().toUtf8();
        const QString text = QString::fromUtf8(UnpackStoredText(stored));
        // Cached even when the text is empty, so a key with nothing stored is not queried again
        // while its entry lasts.
        ArrangementCacheEntry(key).text = text;
    }
    return ArrangementCacheEntry(key).text;
}

void CompositeStore::StoreCompositeArrangement(const QString& key, const QString& text) {
    if (ArrangementCacheEntry(key).text == text)
        return;
    auto insert = m_statements->Prepare("INSERT IGNORE INTO CompositePageArrangements SET "
                                        "CompositePageArrangementKey=?,JobID=?,Arrangement=?");
    insert->BindValue(0, sql::Value::FromText(key));
    insert->BindValue(1, sql::Value(JobId()));
    insert->BindValue(2, sql::Value::FromAnsi(PackStoredText(text.toUtf8())));
    insert->Execute();
    ArrangementCacheEntry(key).text = text;
}
