// Detail field definitions, the job's details, extras and tags, and tag-code
// settings on the real server.
#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/details/DetailValueStore.h"
#include "document/tests/db/JobFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Adds to the job fixture the means to write field definitions straight into the tables. The store
// does not learn of such rows, so a test calls Reload after AddField before it expects to see
// them. The helpers work on the current jobId, which some tests replace with a job of their own.
class DetailsStoreDb : public JobFixture {
protected:
    DetailsStoreDb() : JobFixture(QStringLiteral("details")) {}

    // A Fields row; its FieldID text.
    QString AddField(int fieldSet, const QString& name, int type, int special = 0, int seasonId = 0, int job = 0,
                     int sequence = 0) {
        // The last argument of BindValue tells whether the column gets a value at all. A field
        // with neither season nor job is a general one, with a season it belongs to that season,
        // and with a job to that job.
        auto insert = connection->Prepare(
                "INSERT INTO Fields (SeasonID,JobID,FieldSet,Sequence,Name,Type,Special) VALUES (?,?,?,?,?,?,?)");
        insert->BindValue(0, sql::Value(static_cast<unsigned>(seasonId)), seasonId != 0);
        insert->BindValue(1, sql::Value(static_cast<unsigned>(job)), job != 0);
        insert->BindValue(2, sql::Value(fieldSet));
        insert->BindValue(3, sql::Value(sequence));
        insert->BindValue(4, sql::Value::FromText(name));
        insert->BindValue(5, sql::Value(type));
        insert->BindValue(6, sql::Value(special), special != 0);
        insert->Execute();
        return QString::number(connection->LastInsertId());
    }

    // Which typed columns of the job's extras row of a field are set, as
    // "T", "I", "F", "D" letters; "-" for no row.
    QString TypedColumns(const QString& fieldId) {
        // The order of these five columns must match the letters "TIFDB" below, B standing for
        // BlobValue.
        auto row = connection->Execute("SELECT TextValue IS NOT NULL,IntegerValue IS NOT NULL,FloatValue IS NOT NULL,"
                                       "DateValue IS NOT NULL,BlobValue IS NOT NULL FROM JobExtras WHERE JobID=" +
                                       QByteArray::number(jobId) + " AND FieldID=" + fieldId.toLatin1());
        // A row with no typed column set gives an empty text, so it cannot be mistaken for an
        // absent row.
        if (!row->Next())
            return QStringLiteral("-");
        QString letters;
        sql::Value set;
        for (unsigned i = 0; i < 5; ++i) {
            if (row->Get(i, &set) && set.ToInt() != 0)
                letters += QLatin1Char("TIFDB"[i]);
        }
        return letters;
    }

    // Opens the job again with nothing cached.
    void Reload() {
        // Events are cleared last, so that what opening and resetting may have raised does not
        // count in a test's later event checks.
        OpenJob(jobId);
        backend->Details().ResetDetailState();
        events.Clear();
    }

    QStringList Names(const DetailsFields& fields) {
        QStringList names;
        for (int i = 0; i < fields.GetCount(); ++i)
            names << fields.GetAt(i).Name;
        return names;
    }
};

TEST_F(DetailsStoreDb, AJobsFieldReplacesTheGeneralOneOfTheSameName) {
    // Two seasons are needed: the job belongs to 3, and the field of season 4 must stay out of its
    // set.
    connection->Execute("INSERT INTO Seasons (SeasonID,Code,Description) VALUES (3,'S26','Spring'),(4,'S27','Fall')");
    const int other = InsertJob(QStringLiteral("Other"), QStringLiteral("OTHER234"), 3);
    // From here on the fixture's helpers, Reload included, work on this job instead of the one
    // they started with.
    jobId = InsertJob(QStringLiteral("Spring job"), QStringLiteral("SPRING23"), 3);
    // Global fields are columns that the administrator adds.
    connection->Execute(
            "ALTER TABLE JobDetails ADD COLUMN Grade VARCHAR(254) NULL, ADD COLUMN Email VARCHAR(254) NULL");
    AddField(FieldSetFile, QStringLiteral("Grade"), DetailTypeText, 0, 0, 0, 1);
    AddField(FieldSetFile, QStringLiteral("Email"), DetailTypeText, DetailSpecialEmail, 0, 0, 2);
    AddField(FieldSetFile, QStringLiteral("Teacher"), 9, 0, 3, 0, 1); // type out of range
    AddField(FieldSetFile, QStringLiteral("Mail"), DetailTypeText, DetailSpecialEmail, 3, 0, 2);
    // "GRADE" equals the general "Grade" apart from case, so it takes its place for this job, with
    // another type and another key.
    const QString jobGrade = AddField(FieldSetFile, QStringLiteral("GRADE"), DetailTypeInteger, 0, 0, jobId, 1);
    AddField(FieldSetFile, QStringLiteral("Room"), DetailTypeText, 0, 0, other, 1); // another job's
    AddField(FieldSetFolders, QStringLiteral("Grade"), DetailTypeText, 0, 0, 0, 1); // another set
    AddField(FieldSetFile, QStringLiteral("Coach"), DetailTypeText, 0, 4, 0, 1);    // another season
    Reload();

    const DetailsFields fields = backend->Details().GetDetailFieldSets().File;
    // Fields are gathered from general to season to job. The job's "GRADE" removes the general
    // "Grade" and is appended, so it comes last although its sequence is 1.
    EXPECT_EQ(Names(fields), QStringList({"Email", "Teacher", "Mail", "GRADE"}));
    const DetailField& grade = fields.GetByName(QStringLiteral("grade"));
    EXPECT_EQ(grade.Key, jobGrade);
    // Scope tells where a definition comes from: 2 for the job, and 1 for the season as checked
    // below.
    EXPECT_EQ(grade.Scope, 2);
    EXPECT_EQ(grade.Type, DetailTypeInteger);
    // The stored type 9 is read as text, so one bad row does not prevent the set from loading.
    EXPECT_EQ(fields.GetByName(QStringLiteral("Teacher")).Type, DetailTypeText);
    EXPECT_EQ(fields.GetByName(QStringLiteral("Teacher")).Scope, 1);
    EXPECT_EQ(fields.GetByName(QStringLiteral("Email")).Special, DetailSpecialEmail);
    EXPECT_EQ(fields.GetByName(QStringLiteral("Mail")).Special, 0); // the special was taken
    EXPECT_EQ(Names(backend->Details().GetDetailFieldSets().Folders), QStringList({"Grade"}));

    // The job's Grade is a typed extras row, not a details column.
    backend->Details().SetJobDetail(jobGrade, VARIANT::FromI4(7));
    EXPECT_EQ(TypedColumns(jobGrade), "I");
    // Dropping the cache forces the next read to come from the table, which proves that the
    // integer was stored and keeps its type.
    Reload();
    const VARIANT read = backend->Details().GetJobDetails().Lookup(jobGrade);
    ASSERT_EQ(read.vt, VT_I4);
    EXPECT_EQ(read.lVal, 7);
}

TEST_F(DetailsStoreDb, ExtrasFillTheOneTypedColumnOfTheirFieldAndEmptyValuesDeleteTheRow) {
    const QString text = AddField(FieldSetFile, "Motto", DetailTypeText, 0, 0, jobId, 1);
    const QString count = AddField(FieldSetFile, "Pupils", DetailTypeInteger, 0, 0, jobId, 2);
    const QString ratio = AddField(FieldSetFile, "Ratio", DetailTypeFloat, 0, 0, jobId, 3);
    const QString day = AddField(FieldSetFile, "Day", DetailTypeDate, 0, 0, jobId, 4);
    const QString paid = AddField(FieldSetFile, "Paid", DetailTypeBoolean, 0, 0, jobId, 5);
    const QString price = AddField(FieldSetFile, "Price", DetailTypeCurrency, 0, 0, jobId, 6);
    Reload();

    DATE june = 0;
    ASSERT_TRUE(OleDateFromParts(2026, 6, 15, 0, 0, 0, &june));
    CY cy{};
    cy.int64 = 125000; // 12.50
    // Six field types share four typed columns: a boolean is kept as an integer and a currency
    // amount as text. The quote and the backslash in the text value check that it reaches the
    // table unchanged.
    const struct {
        QString key;
        VARIANT value;
        const char* columns;
    } cases[] = {
            {text, VARIANT::FromBstr("O'Brien \\ co"), "T"},
            {count, VARIANT::FromI4(28), "I"},
            {ratio, VARIANT::FromR8(0.25), "F"},
            {day, VARIANT::FromDate(june), "D"},
            {paid, VARIANT::FromBool(true), "I"},
            {price, VARIANT::FromCy(cy), "T"},
    };
    for (const auto& c : cases) {
        backend->Details().SetJobDetail(c.key, c.value);
        // The whole letter string is compared, so a value written to a second column as well would
        // fail.
        EXPECT_EQ(TypedColumns(c.key), c.columns) << c.key.toStdString();
    }

    // A date given as text is stored as a date.
    backend->Details().SetJobDetail(day, VARIANT::FromBstr(DetailValueToText(VARIANT::FromDate(june))));
    EXPECT_EQ(TypedColumns(day), "D");

    Reload();
    const DetailsValues values = backend->Details().GetJobDetails();
    EXPECT_EQ(values.Lookup(text).bstrVal, QStringLiteral("O'Brien \\ co"));
    EXPECT_EQ(values.Lookup(count).lVal, 28);
    EXPECT_DOUBLE_EQ(values.Lookup(ratio).dblVal, 0.25);
    ASSERT_EQ(values.Lookup(day).vt, VT_DATE);
    EXPECT_DOUBLE_EQ(values.Lookup(day).date, june);
    // Boolean and currency values are coerced before the comparison because their columns hold an
    // integer and a text, so the value read back need not have the field's own type.
    EXPECT_NE(CoerceDetailValue(values.Lookup(paid), DetailTypeBoolean).boolVal, 0);
    EXPECT_EQ(CoerceDetailValue(values.Lookup(price), DetailTypeCurrency).cyVal.int64, 125000);

    // The cached value again asks nothing of the database.
    connection->Execute("RENAME TABLE JobExtras TO JobExtrasAway");
    // With the table renamed away any statement on it fails. Setting 28 again must therefore
    // return before reaching the database, while 29 has to be written and throws.
    EXPECT_NO_THROW(backend->Details().SetJobDetail(count, VARIANT::FromI4(28)));
    EXPECT_ANY_THROW(backend->Details().SetJobDetail(count, VARIANT::FromI4(29)));
    // The checks in between are EXPECT and not ASSERT, so a failed one still lets the table get
    // its name back for the steps below.
    connection->Execute("RENAME TABLE JobExtrasAway TO JobExtras");
    EXPECT_EQ(backend->Details().GetJobDetails().Lookup(count).lVal, 28); // a failed write leaves the cache

    backend->Details().SetJobDetail(count, VARIANT());
    // An empty value is not stored as a blank row: the row goes, and so does the cached entry.
    EXPECT_EQ(TypedColumns(count), "-");
    EXPECT_FALSE(backend->Details().GetJobDetails().Contains(count));

    // A key that is no field of the job is ignored.
    backend->Details().SetJobDetail(QStringLiteral("999"), VARIANT::FromI4(1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JobExtras WHERE FieldID=999"), 0);
}

// Coercion turns text that is no date into an empty value, and an empty value means delete. A bad
// date thus clears the earlier one instead of raising an error.
TEST_F(DetailsStoreDb, AnUnparsableDateDeletesTheRowAndIsCachedEmpty) {
    const QString day = AddField(FieldSetFile, "Day", DetailTypeDate, 0, 0, jobId, 1);
    Reload();
    DATE june = 0;
    ASSERT_TRUE(OleDateFromParts(2026, 6, 15, 0, 0, 0, &june));
    backend->Details().SetJobDetail(day, VARIANT::FromDate(june));
    // The row must exist first, or the check that it is gone would prove nothing.
    ASSERT_EQ(TypedColumns(day), "D");

    backend->Details().SetJobDetail(day, VARIANT::FromBstr("next Tuesday-ish"));
    EXPECT_EQ(TypedColumns(day), "-");
    EXPECT_EQ(backend->Details().GetJobDetails().Lookup(day).vt, VT_EMPTY);

    // The same through SetJobDetails.
    backend->Details().SetJobDetail(day, VARIANT::FromDate(june));
    // The date was stored again just before, so this call has a row to delete and the path for
    // several values is checked on its own.
    backend->Details().SetJobDetails(DetailsValues().With(day, VARIANT::FromBstr("soon")));
    EXPECT_EQ(TypedColumns(day), "-");
    EXPECT_EQ(backend->Details().GetJobDetails().Lookup(day).vt, VT_EMPTY);
}

TEST_F(DetailsStoreDb, GlobalFieldsAreDetailsColumnsWrittenWithTheExtrasInOneTransaction) {
    // A general field is stored in a JobDetails column that bears its name, so the columns must
    // exist before values are written. The space in "Photo day" checks that the store quotes
    // column names.
    connection->Execute(
            "ALTER TABLE JobDetails ADD COLUMN `School` VARCHAR(254) NULL, ADD COLUMN `Photo day` DATE NULL");
    const QString school = AddField(FieldSetFile, "School", DetailTypeText, 0, 0, 0, 1);
    const QString photoDay = AddField(FieldSetFile, "Photo day", DetailTypeDate, 0, 0, 0, 2);
    const QString motto = AddField(FieldSetFile, "Motto", DetailTypeText, 0, 0, jobId, 1);
    Reload();

    DATE june = 0;
    ASSERT_TRUE(OleDateFromParts(2026, 6, 15, 0, 0, 0, &june));
    // Two of these values go to columns of the details row and the third, being the job's own
    // field, goes to an extras row. One call covers both tables.
    backend->Details().SetJobDetails(DetailsValues()
                                             .With(school, VARIANT::FromBstr("North High"))
                                             .With(photoDay, VARIANT::FromDate(june))
                                             .With(motto, VARIANT::FromBstr("Onwards")));
    // Three values changed but one event is raised, because the call counts as a single change.
    EXPECT_EQ(events.Names().join(','), "ChangeFileEvent");
    EXPECT_EQ(Scalar("SELECT School FROM JobDetails WHERE JobID=" + QByteArray::number(jobId)).ToQString(),
              QStringLiteral("North High"));
    // The query names no job, so it relies on JobDetails holding a single row.
    EXPECT_EQ(Scalar("SELECT `Photo day` FROM JobDetails").ToDate(), QDate(2026, 6, 15));
    EXPECT_EQ(TypedColumns(motto), "T");
    // The written values are the cache: reading them asks nothing.
    connection->Execute("RENAME TABLE JobDetails TO JobDetailsAway");
    EXPECT_EQ(backend->Details().GetJobDetails().Lookup(school).bstrVal, QStringLiteral("North High"));
    connection->Execute("RENAME TABLE JobDetailsAway TO JobDetails");

    // One column alone.
    backend->Details().SetJobDetail(school, VARIANT::FromBstr("South High"));
    // The reload makes the next two checks read from the table: the new school is there, and
    // writing one column left the date in the other untouched.
    Reload();
    EXPECT_EQ(backend->Details().GetJobDetails().Lookup(school).bstrVal, QStringLiteral("South High"));
    EXPECT_DOUBLE_EQ(backend->Details().GetJobDetails().Lookup(photoDay).date, june);

    // An extras value that cannot be stored rolls the column back as well, and
    // the cache forgets what it took on.
    std::shared_ptr<SafeArray> array = SafeArrayCreateVector(VT_I4, 0, 2);
    // Cleared so that the check after the failure sees just the events of the failing call.
    events.Clear();
    // The array has no typed column to go to, so the extras write throws while the same call also
    // carries a new school. Both writes must share one transaction, or "West High" would stay
    // behind in the details row.
    EXPECT_ANY_THROW(backend->Details().SetJobDetails(
            DetailsValues().With(school, VARIANT::FromBstr("West High")).With(motto, VARIANT::FromArray(array))));
    // A call that is rolled back announces nothing.
    EXPECT_EQ(events.Names().join(','), "");
    EXPECT_EQ(Scalar("SELECT School FROM JobDetails").ToQString(), QStringLiteral("South High"));
    // The cache may already have taken "West High" when the write failed. Reading the old values
    // here shows that it was dropped and filled again from the tables.
    EXPECT_EQ(backend->Details().GetJobDetails().Lookup(school).bstrVal, QStringLiteral("South High"));
    EXPECT_EQ(backend->Details().GetJobDetails().Lookup(motto).bstrVal, QStringLiteral("Onwards"));
}

TEST_F(DetailsStoreDb, SavingDefinitionsNumbersTheJobsAndDropsTheRemovedOnes) {
    connection->Execute("INSERT INTO Seasons (SeasonID,Code,Description) VALUES (3,'S26','Spring')");
    jobId = InsertJob(QStringLiteral("Spring job"), QStringLiteral("SPRING23"), 3);
    // The general and the season field start with sequences 5 and 1. They are part of the set that
    // is saved below, yet their rows must keep these numbers.
    const QString global = AddField(FieldSetItems, "Grade", DetailTypeText, 0, 0, 0, 5);
    const QString season = AddField(FieldSetItems, "Teacher", DetailTypeText, 0, 3, 0, 1);
    const QString keep = AddField(FieldSetItems, "Room", DetailTypeText, 0, 0, jobId, 1);
    const QString drop = AddField(FieldSetItems, "Locker", DetailTypeText, 0, 0, jobId, 2);
    Reload();

    // This is a copy, so the edits below change nothing in the store until the set is handed back.
    DetailsFields fields = backend->Details().GetDetailFieldSets().Items;
    fields.RemoveByKey(drop);
    DetailField added;
    // The key is left empty, which marks the field as new; saving inserts a row and gives the
    // field its FieldID as key.
    added.Name = QStringLiteral("Bus");
    added.Type = DetailTypeInteger;
    added.Special = DetailSpecialOrder;
    added.Scope = 2;
    fields.Add(added);
    // The definition is copied before its removal, since a lookup of the removed key would throw.
    // Adding it again puts it behind "Bus" with its old key, so saving renames and moves the
    // existing row instead of making a new one.
    DetailField room = fields.Lookup(keep);
    fields.RemoveByKey(keep);
    room.Name = QStringLiteral("Homeroom");
    fields.Add(room);
    backend->Details().SetItemDetailFields(fields);

    EXPECT_EQ(events.Names().join(','), "DetailItemsFieldsChangedEvent");
    // Rows are listed by FieldID and not by sequence, so the result also shows which rows were
    // kept: "Homeroom" still stands before "Bus" because it has the older id. The literal 3 must
    // be the number of FieldSetItems.
    const QString numbered =
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Name,'=',IFNULL(Sequence,'-')) ORDER BY FieldID) "
                           "FROM Fields WHERE FieldSet=3");
    // The saved order is Grade, Teacher, Bus, Homeroom, counted from 0, so the job's two fields
    // get 2 and 3. "Locker" is gone because it was no longer in the set.
    EXPECT_EQ(Scalar(numbered.toLatin1()).ToQString(), QStringLiteral("Grade=5,Teacher=1,Homeroom=3,Bus=2"));
    EXPECT_EQ(Names(backend->Details().GetDetailFieldSets().Items),
              QStringList({"Grade", "Teacher", "Bus", "Homeroom"}));
    EXPECT_EQ(backend->Details().GetDetailFieldSets().Items.GetByName("Bus").Special, DetailSpecialOrder);
    // The set read after saving carries the new row's id, so the field can be used as a key for
    // values at once.
    EXPECT_FALSE(backend->Details().GetDetailFieldSets().Items.GetByName("Bus").Key.isEmpty());
    Q_UNUSED(global);
    Q_UNUSED(season);

    // A save must name exactly one owner. The first call passes both 3 and the job, the second
    // passes neither, and both are refused.
    EXPECT_THROW(backend->Details().SaveDetailFields(fields, FieldSetItems, 3, 0, 0, jobId), std::invalid_argument);
    EXPECT_THROW(backend->Details().SaveDetailFields(fields, FieldSetItems, 0, 0, 0, 0), std::invalid_argument);
}

TEST_F(DetailsStoreDb, JobTagsAreKeptExactlyAsGivenAndNeverTouchAnotherJob) {
    const int other = InsertJob(QStringLiteral("Other"), QStringLiteral("OTHER234"));
    // The other job's tag "x" is also how the awkward tag below begins, so a statement that cut
    // that tag at its quote could hit this row.
    connection->Execute("INSERT INTO JobTags (JobID,Tag) VALUES (" + QByteArray::number(other) + ",'keep'),(" +
                        QByteArray::number(other) + ",'x')");
    // The backslash, quote and bracket would end a quoted list in a statement if the text were
    // pasted in as it is, and the rest would then match the rows of other jobs.
    const QString injection = QStringLiteral("x\\') OR 1=1 -- ");

    // "Tag" and "tag" differ only in case and are passed together, so the store has to accept both
    // in one set.
    backend->Details().SetJobTags({QStringLiteral("O'Brien"), QStringLiteral("a\\'"), injection, QStringLiteral("Tag"),
                                   QStringLiteral("tag")});
    // The second call replaces the whole set, so three tags must be deleted, the awkward one among
    // them. The first call had to insert that same text.
    backend->Details().SetJobTags({QStringLiteral("O'Brien"), QStringLiteral("a\\'")});
    EXPECT_EQ(backend->Details().GetJobTags(), TagSet({QStringLiteral("O'Brien"), QStringLiteral("a\\'")}));
    Reload();
    // The check before the reload reads what the store holds in memory; this one reads the table,
    // and both must agree.
    EXPECT_EQ(backend->Details().GetJobTags(), TagSet({QStringLiteral("O'Brien"), QStringLiteral("a\\'")}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JobTags WHERE JobID=" + QByteArray::number(other)), 2);

    backend->Details().SetJobTags({injection});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JobTags WHERE JobID=" + QByteArray::number(other)), 2);
    // An empty set is a valid value and removes the job's remaining tags.
    backend->Details().SetJobTags({});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JobTags WHERE JobID=" + QByteArray::number(jobId)), 0);
    // Counting without a job filter shows that nothing is left but the two rows of the other job.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JobTags"), 2);
    // Reload cleared the events halfway, so this covers the tag changes after it: they raise none.
    EXPECT_EQ(events.Names().join(','), "");
}

TEST_F(DetailsStoreDb, TagSettingsAreStoredPerSetAndTheDefaultDeletesTheRow) {
    AsTagsSettings settings;
    // The quote in the code checks that the setting is passed to the database unharmed.
    settings.Code.Value = QStringLiteral("G'");
    // A null setting is stored as NULL, while CodeMatching, which is not touched, is stored as an
    // empty text. The count below relies on this difference.
    settings.CodeSorting.IsNull = true;
    settings.CodeFriendly.Value = QStringLiteral("Grade");
    backend->Details().SetFolderTagSettings(settings);
    backend->Details().SetFamilyTagSettings(settings);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AsTags WHERE CodeSorting IS NULL AND CodeMatching=''"), 2);

    Reload();
    const AsTagsSettings& loaded = backend->Details().GetDetailFieldSets().FolderTags;
    EXPECT_EQ(loaded.Code.Value, QStringLiteral("G'"));
    // CodeCopy was not set above, yet it reads back with the value of Code.
    EXPECT_EQ(loaded.CodeCopy.Value, QStringLiteral("G'"));
    EXPECT_EQ(loaded.CodeFriendly.Value, QStringLiteral("Grade"));
    // A set without a row reads as default settings, so there is no need to store defaults.
    EXPECT_EQ(backend->Details().GetDetailFieldSets().ItemTags, AsTagsSettings());

    // Saving defaults therefore deletes the row. The families row must survive, which shows that
    // the deletion is limited to its own set.
    backend->Details().SetFolderTagSettings(AsTagsSettings());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AsTags WHERE Type=" + QByteArray::number(FieldSetFolders)), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AsTags WHERE Type=" + QByteArray::number(FieldSetFamilies)), 1);
}

TEST_F(DetailsStoreDb, EachSetsDefinitionsAndTagSettingsReachTheirOwnSet) {
    // Each row ties a set number to its setter and to the members that must receive the data, so
    // one loop can check them alike and a mix-up between two sets shows.
    struct Set {
        DetailFieldSet set;
        void (DetailStore::*setTags)(const AsTagsSettings&);
        DetailsFields DetailFieldSets::*fields;
        AsTagsSettings DetailFieldSets::*tags;
    };
    // The file set has no tag settings, so its two tag pointers are null and must be tested before
    // use.
    const Set sets[] = {
            {FieldSetFile, nullptr, &DetailFieldSets::File, nullptr},
            {FieldSetFolders, &DetailStore::SetFolderTagSettings, &DetailFieldSets::Folders,
             &DetailFieldSets::FolderTags},
            {FieldSetItems, &DetailStore::SetItemTagSettings, &DetailFieldSets::Items, &DetailFieldSets::ItemTags},
            {FieldSetImages, &DetailStore::SetImageTagSettings, &DetailFieldSets::Images, &DetailFieldSets::ImageTags},
            {FieldSetFamilies, &DetailStore::SetFamilyTagSettings, &DetailFieldSets::Families,
             &DetailFieldSets::FamilyTags},
    };
    // The text contains the set's number, so definitions or settings that land in the wrong set
    // give a visibly wrong name.
    const auto name = [](DetailFieldSet set) { return QStringLiteral("Set %1").arg(int(set)); };
    for (const Set& s : sets) {
        // The job's field is inserted before the general one and so has the lower id. The expected
        // order still has "General" first, because scope comes before id.
        AddField(s.set, name(s.set), DetailTypeText, 0, 0, jobId, 1);
        AddField(s.set, QStringLiteral("General"), DetailTypeText, 0, 0, 0, 1);
        if (s.setTags) {
            AsTagsSettings tags;
            tags.Code.Value = name(s.set);
            (backend->Details().*s.setTags)(tags);
        }
    }
    // The setters ran before this reload, so the settings compared below come from the table and
    // not from memory.
    Reload();

    const DetailFieldSets& loaded = backend->Details().GetDetailFieldSets();
    for (const Set& s : sets) {
        // Names the set in the message, since the same two checks run for each of the five.
        SCOPED_TRACE(name(s.set).toStdString());
        EXPECT_EQ(Names(loaded.*s.fields), QStringList({"General", name(s.set)}));
        if (s.tags) {
            EXPECT_EQ((loaded.*s.tags).Code.Value, name(s.set));
        }
    }
}

} // namespace
