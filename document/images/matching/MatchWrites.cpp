// Writing matches: one at once (WriteMatch), in batches of the dirty set
// (FlushMatchChanges, every value bound), and all that is left at a close
// or a freeze, where a batch that cannot be written is reported and dropped.
#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "document/images/matching/ImageMatching.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <vector>

using namespace storesql;

namespace {

// Turns cached matches into ImageMatches rows, where a matched image has a row and an unmatched
// one has none. WriteMatch stores a single match at once, while FlushMatchChanges takes a limited
// number of ids from the dirty set and writes them with at most one delete and one multi-row
// upsert. WriteAllMatchChanges repeats the flush until nothing is dirty, and relies on
// batchInFlight to know which ids to give up after a failure.
constexpr int kMatchColumns = 7;
// Every column but ImageID is overwritten, so an image rematched from a subject to a folder loses
// its old SubjectID instead of keeping both.
const QByteArray kMatchUpsertTail =
        " ON DUPLICATE KEY UPDATE IsLocked=VALUES(IsLocked),IsPrimary=VALUES(IsPrimary),SubjectID=VALUES(SubjectID),"
        "FamilyID=VALUES(FamilyID),FolderID=VALUES(FolderID),Miscellaneous=VALUES(Miscellaneous)";

// Image and object ids are decimal texts; anything else never reaches a
// statement.
void CheckDecimalId(const QString& id) {
    // At least one digit is required, so an empty text is refused as well; callers must test for
    // an absent object key first.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,10}$"));
    if (!decimal.match(id).hasMatch())
        throw CMyException(E_INVALIDARG, QStringLiteral("Not an image or object id: \"%1\"").arg(id));
}

// Gives the key only to the column of the match's own kind and NULL to the others. A subject match
// with key 5 yields 5, NULL, NULL for subject, family and folder.
sql::Value ObjectColumn(const MatchInfo& match, int kind) {
    return match.Kind == kind && !match.ObjectKey.isEmpty() ? sql::Value::FromText(match.ObjectKey) : sql::Value();
}

// The seven values of an ImageMatches row, in column order.
std::vector<sql::Value> MatchRow(const QString& imageId, const MatchInfo& match) {
    return {IdOrNull(imageId),
            sql::Value(match.IsLockedMatch() ? 1 : 0),
            sql::Value(match.IsPrimaryMatch() ? 1 : 0),
            ObjectColumn(match, ObjectKindSubject),
            ObjectColumn(match, ObjectKindFamily),
            ObjectColumn(match, ObjectKindFolder),
            match.Kind == ObjectKindMiscellaneous ? Text(match.Miscellaneous) : sql::Value()};
}

} // namespace

void ImageMatching::WriteMatch(const QString& imageId, const MatchInfo& match) {
    if (match.IsMatched()) {
        auto upsert = m_statements->Prepare("INSERT INTO ImageMatches "
                                            "(ImageID,IsLocked,IsPrimary,SubjectID,FamilyID,FolderID,Miscellaneous) "
                                            "VALUES(?:7)" +
                                            kMatchUpsertTail);
        const std::vector<sql::Value> row = MatchRow(imageId, match);
        for (int i = 0; i < kMatchColumns; ++i)
            upsert->BindValue(i, row[i]);
        upsert->Execute();
        return;
    }
    auto remove = m_statements->Prepare("DELETE FROM ImageMatches WHERE ImageID=?");
    remove->BindValue(0, IdOrNull(imageId));
    remove->Execute();
}

bool ImageMatching::FlushMatchChanges() {
    MatchCache& cache = m_matchState.match;
    // Works on a copy, so the dirty set still holds every id if a check or statement throws.
    ObjectIdSet left = cache.dirty;
    QStringList deletes;
    std::vector<std::pair<QString, MatchInfo>> upserts;
    int handled = 0;
    cache.batchInFlight.clear();
    // Ids without a cached match do not count towards the limit. With 40 dirty matches and a limit
    // of 32, the first call returns true and the second writes the other 8 and returns false.
    while (!left.empty() && handled < kMatchBatchSize) {
        const QString imageId = *left.begin();
        left.erase(left.begin());
        const auto found = cache.matches.find(imageId);
        if (found == cache.matches.end())
            continue; // deleted meanwhile, or the cache was reset
        ++handled;
        // Noted before the checks, so an id that fails them is among those WriteAllMatchChanges
        // drops. The checks all run before the first statement, so a bad key stops the batch with
        // nothing written.
        cache.batchInFlight.insert(imageId);
        CheckDecimalId(imageId);
        if (!found->second.IsMatched()) {
            deletes.append(imageId);
            continue;
        }
        if (!found->second.ObjectKey.isEmpty())
            CheckDecimalId(found->second.ObjectKey);
        upserts.emplace_back(imageId, found->second);
    }

    if (!deletes.isEmpty()) {
        auto remove = m_statements->Prepare(
                "DELETE FROM ImageMatches WHERE ImageID IN (?:" + QByteArray::number(deletes.size()) + ")");
        for (int i = 0; i < deletes.size(); ++i)
            remove->BindValue(i, sql::Value::FromText(deletes[i]));
        remove->Execute();
    }
    if (!upserts.empty()) {
        QByteArray rows;
        // Two matches give (?:7),(?:7), whose parameters are numbered straight through: the second
        // row's ImageID is parameter 7.
        for (std::size_t i = 0; i < upserts.size(); ++i)
            rows += (i ? ",(?:" : "(?:") + QByteArray::number(kMatchColumns) + ")";
        auto insert = m_statements->Prepare(
                "INSERT INTO ImageMatches (ImageID,IsLocked,IsPrimary,SubjectID,FamilyID,FolderID,Miscellaneous) "
                "VALUES " +
                rows + kMatchUpsertTail);
        int parameter = 0;
        for (const auto& upsert : upserts)
            for (const sql::Value& value : MatchRow(upsert.first, upsert.second))
                insert->BindValue(parameter++, value);
        insert->Execute();
    }
    cache.batchInFlight.clear();
    // Only now, with both statements done, do the handled ids stop being dirty.
    cache.dirty = left;
    return !cache.dirty.empty();
}

void ImageMatching::WriteAllMatchChanges() {
    for (;;) {
        try {
            if (!FlushMatchChanges())
                return;
        } catch (...) {
            // A batch that cannot be written (its image deleted by another
            // workstation, a key that is no id) must not stop the close.
            const QString failure = CurrentException().ToQString();
            ObjectIdSet dropped = m_matchState.match.batchInFlight;
            // If the flush failed before it noted any id, one dirty id is given up instead.
            // Without this the loop could meet the same failure forever.
            if (dropped.empty() && !m_matchState.match.dirty.empty())
                dropped.insert(*m_matchState.match.dirty.begin());
            // Only the pending write is abandoned; the cached matches themselves are not touched
            // here.
            for (const QString& id : dropped)
                m_matchState.match.dirty.erase(id);
            m_matchState.match.batchInFlight.clear();
            ErrorReporter::Report(
                    {ErrorReporter::ApplicationTitle(),
                     QCoreApplication::translate("ImageStore", "The matches of %n image(s) could not be saved: %1",
                                                 nullptr, static_cast<int>(dropped.size()))
                             .arg(failure),
                     ReportIcon::Error});
        }
    }
}
