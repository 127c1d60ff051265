// The job's height indicators (two letters of a height chart and the height
// each stands for) and the subjects' heights in the height field.
#include "document/subjects/SubjectStore.h"
#include "document/details/DetailOps.h"
#include "document/families/FamilyOps.h"
#include "document/folders/FolderOps.h"
#include "document/images/ImageOps.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderOps.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Transaction.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/DocumentEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/RowReader.h"

namespace {

// Gives a null QChar both when the column can't be read and when its text is empty, so that
// HeightIndicators::IsComplete sees the code as unset. A longer text counts by its first character
// only: "AB" gives "A".
QChar FirstCharacter(sql::Result& row, unsigned column) {
    sql::Value value;
    if (!row.Get(column, &value))
        return QChar();
    const QString text = value.ToQString();
    return text.isEmpty() ? QChar() : text[0];
}

} // namespace

// Reads the settings only while heightsStale is set and otherwise answers from the copy in
// m_subjects. Each setting is a scalar subquery, so a missing one arrives as NULL in its own
// column and the other three are still read from the same row.
HeightIndicators SubjectStore::GetHeightIndicators() {
    if (m_subjects.heightsStale) {
        auto select = m_statements->Prepare(
                "SELECT (SELECT TextValue FROM JobSettings WHERE JobID=? AND KeyName='IndicatorCode1'),"
                "(SELECT TextValue FROM JobSettings WHERE JobID=? AND KeyName='IndicatorHeight1'),"
                "(SELECT TextValue FROM JobSettings WHERE JobID=? AND KeyName='IndicatorCode2'),"
                "(SELECT TextValue FROM JobSettings WHERE JobID=? AND KeyName='IndicatorHeight2')");
        // All four placeholders are the same JobID, one for each subquery.
        for (int i = 0; i < 4; ++i)
            select->BindValue(i, sql::Value(JobId()));
        auto row = select->Execute();
        HeightIndicators indicators;
        if (row->Next()) {
            indicators.Code1 = FirstCharacter(*row, 0);
            indicators.Height1 = RowReader(*row).Text(1);
            indicators.Code2 = FirstCharacter(*row, 2);
            indicators.Height2 = RowReader(*row).Text(3);
        }
        m_subjects.heights = indicators;
        // Cleared last, so that a read that throws leaves the flag set and the next call queries
        // again.
        m_subjects.heightsStale = false;
    }
    return m_subjects.heights;
}

// An unset indicator is stored as no row at all: an empty value deletes its key, any other value
// is inserted or replaces the one there.
void SubjectStore::SetHeightIndicators(const HeightIndicators& indicators) {
    // A null code has to become an empty string here. QString(QChar()) is one character long, so
    // it would pass the isEmpty test below and be written as a setting.
    const struct {
        const char* key;
        QString value;
    } settings[] = {
            {"IndicatorCode1", indicators.Code1.isNull() ? QString() : QString(indicators.Code1)},
            {"IndicatorHeight1", indicators.Height1},
            {"IndicatorCode2", indicators.Code2.isNull() ? QString() : QString(indicators.Code2)},
            {"IndicatorHeight2", indicators.Height2},
    };
    // All four or none: a failed save leaves the stored indicators whole.
    sql::Transaction transaction(m_statements->Connection());
    for (const auto& setting : settings) {
        if (setting.value.isEmpty()) {
            auto remove = m_statements->Prepare("DELETE FROM JobSettings WHERE JobID=? AND KeyName=?");
            remove->BindValue(0, sql::Value(JobId()));
            remove->BindValue(1, sql::Value::FromText(QString::fromLatin1(setting.key)));
            remove->Execute();
        } else {
            auto write = m_statements->Prepare("INSERT INTO JobSettings (JobID,KeyName,TextValue) VALUES (?,?,?) "
                                               "ON DUPLICATE KEY UPDATE TextValue=VALUES(TextValue)");
            write->BindValue(0, sql::Value(JobId()));
            write->BindValue(1, sql::Value::FromText(QString::fromLatin1(setting.key)));
            write->BindValue(2, sql::Value::FromText(setting.value));
            write->Execute();
        }
    }
    transaction.Commit();
    // The cached copy goes stale only after the commit and before the event, so a listener that
    // calls GetHeightIndicators reads the new rows.
    m_subjects.heightsStale = true;
    FireEvents<HeightSettingsChangeEvent>();
}

// Empty when the subject fields have no height field, as well as when the subject's own value is
// empty.
QString SubjectStore::GetSubjectHeight(const QString& subjectId) {
    const QString field = GetHeightField(m_context.Details().GetDetailFieldSets().Items);
    if (field.isEmpty())
        return QString();
    return DetailValueToText(GetSubjectDetail(subjectId, field));
}

// False means that the job has no height field and nothing was written. The height is stored as
// the text given, with no check of its form.
bool SubjectStore::SetSubjectHeight(const QString& subjectId, const QString& height) {
    const QString field = GetHeightField(m_context.Details().GetDetailFieldSets().Items);
    if (field.isEmpty())
        return false;
    SetSubjectDetail(subjectId, field, VARIANT::FromBstr(height));
    return true;
}
