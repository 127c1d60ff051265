// Writing image detail values, named extras and the retouch log on the real
// server: columns and typed rows follow the open job's fields, and the
// record and the event follow only a stored change.
#include "document/tests/db/JobFixture.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"

namespace {

VARIANT DetailText(const QString& text) {
    return VARIANT::FromBstr(text);
}

// The helpers write and read rows with plain SQL, past the backend. That makes the stored state an
// independent check, but the backend does not learn of fields added this way until
// ResetDetailState is called.
class ImageDetailDb : public JobFixture {
protected:
    ImageDetailDb() : JobFixture(QStringLiteral("imagedetails")) {}

    QString InsertImage(int job) {
        connection->Execute("INSERT INTO Images (JobID,Type,Number) VALUES (" + QByteArray::number(job) + ",-1,1)");
        // LAST_INSERT_ID() answers for the connection's latest insert, so it must be read before
        // another row is inserted.
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }
    // A field of the image field set: global (a column) when job is 0.
    QString Field(const QByteArray& name, int type, int job = 0) {
        if (job == 0) {
            // A global field needs both the column that holds its values and the row in Fields
            // that defines it.
            connection->Execute("ALTER TABLE ImageDetails ADD COLUMN `" + name + "` VARCHAR(32) NULL");
            connection->Execute("INSERT INTO Fields (FieldSet,Sequence,Name,Type) VALUES (4,1,'" + name + "'," +
                                QByteArray::number(type) + ")");
        } else {
            // A job's own field gets no column; its values are kept as rows in ImageExtras.
            connection->Execute("INSERT INTO Fields (JobID,FieldSet,Sequence,Name,Type) VALUES (" +
                                QByteArray::number(job) + ",4,2,'" + name + "'," + QByteArray::number(type) + ")");
        }
        // In both branches the last insert was the one into Fields, so this is the new field's id.
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }
    QString Column(const QByteArray& column, const QString& image) {
        const sql::Value value = Scalar("SELECT `" + column + "` FROM ImageDetails WHERE ImageID=" + image.toLatin1());
        // SQL NULL is answered as the word "NULL", so a cleared column can be compared like any
        // other text.
        return value.IsNull() ? QStringLiteral("NULL") : value.ToQString();
    }
    QString Extra(const QString& field, const QString& image) {
        const QByteArray where =
                " FROM ImageExtras WHERE ImageID=" + image.toLatin1() + " AND FieldID=" + field.toLatin1();
        // The row is counted first, so that a missing row also answers "NULL" and the reads below
        // have a row to find.
        if (Count("SELECT COUNT(*)" + where) == 0)
            return QStringLiteral("NULL");
        const sql::Value text = Scalar("SELECT TextValue" + where);
        // A value sits in the column for its type. For Room, TextValue is null and the integer 12
        // is answered as "12".
        return text.IsNull() ? Scalar("SELECT IntegerValue" + where).ToQString() : text.ToQString();
    }
};

TEST_F(ImageDetailDb, OneDetailIsWrittenOnceAndAnUnknownNameIsIgnored) {
    const QString grade = Field("Grade", 0);
    const QString teacher = Field("Teacher", 0, jobId);
    // Needed after the fields were inserted directly, so that the backend works with the new
    // definitions.
    backend->Details().ResetDetailState();
    const QString image = InsertImage(jobId);
    backend->Images().SetImageDetail(image, QStringLiteral("Grade"), DetailText("5A"));
    backend->Images().SetImageDetail(image, QStringLiteral("Grade"), DetailText("5A"));
    backend->Images().SetImageDetail(image, QStringLiteral("Teacher"), DetailText("Mrs Day"));
    backend->Images().SetImageDetail(image, QStringLiteral("Nothing"), DetailText("x"));
    // Four calls give two events: the second "5A" changes nothing and "Nothing" names no field.
    EXPECT_EQ(events.Count("ImageChangedEvent"), 2);
    EXPECT_EQ(Column("Grade", image), "5A");
    EXPECT_EQ(Extra(teacher, image), "Mrs Day");
    // Writing goes by field name, but the record is looked up by field id.
    EXPECT_EQ(backend->Images().Records().GetImageDetails(image).Lookup(grade).bstrVal, QStringLiteral("5A"));

    // An empty VARIANT clears a value: the extra's row is deleted, while the global field's column
    // is set to NULL.
    backend->Images().SetImageDetail(image, QStringLiteral("Teacher"), VARIANT());
    backend->Images().SetImageDetail(image, QStringLiteral("Grade"), VARIANT());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageExtras WHERE ImageID=" + image.toLatin1()), 0);
    EXPECT_EQ(Column("Grade", image), "NULL");
}

TEST_F(ImageDetailDb, AllDetailsAtOnceRaiseOneEventAfterTheCommit) {
    const QString grade = Field("Grade", 0);
    const QString room = Field("Room", 1, jobId);
    const QString day = Field("Day", 3, jobId);
    backend->Details().ResetDetailState();
    const QString image = InsertImage(jobId);
    // Here the values are keyed by field id, not by name as in SetImageDetail.
    DetailsValues values;
    values.SetAt(grade, DetailText("6B"));
    values.SetAt(room, VARIANT::FromI4(12));
    values.SetAt(day, DetailText("not a date"));
    backend->Images().SetImageDetails(image, values);
    // Three values were passed, but the whole write raises a single event.
    EXPECT_EQ(events.Count("ImageChangedEvent"), 1);
    EXPECT_EQ(Column("Grade", image), "6B");
    EXPECT_EQ(Extra(room, image), "12");
    // Text that does not fit the field's type is dropped without failing the write, and the other
    // two values are still stored.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageExtras WHERE FieldID=" + day.toLatin1()), 0);
    EXPECT_EQ(backend->Images().Records().GetImageDetails(image).Lookup(day).vt, VT_EMPTY); // cached as stored

    // A failure rolls everything back and leaves the record as it was.
    connection->Execute("CREATE TRIGGER FailExtras BEFORE INSERT ON ImageExtras FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'");
    // Forgets the event of the first write, so any name found below would come from the failing
    // one.
    events.Clear();
    DetailsValues failing;
    failing.SetAt(grade, DetailText("7C"));
    // Storing this value runs an INSERT into ImageExtras, which the trigger refuses. The new grade
    // in the same call must then be undone too.
    failing.SetAt(room, VARIANT::FromI4(13));
    EXPECT_ANY_THROW(backend->Images().SetImageDetails(image, failing));
    EXPECT_EQ(Column("Grade", image), "6B");
    // The cached record must match the database after the rollback; keeping "7C" here would show a
    // value that was never stored.
    EXPECT_EQ(backend->Images().Records().GetImageDetails(image).Lookup(grade).bstrVal, QStringLiteral("6B"));
    EXPECT_TRUE(events.Names().isEmpty());
    // Must go before the next statement, which itself inserts into ImageExtras and would be
    // refused.
    connection->Execute("DROP TRIGGER FailExtras");

    // An empty map clears the columns and the defined extras.
    connection->Execute("INSERT INTO ImageExtras (ImageID,FieldName,TextValue) VALUES (" + image.toLatin1() +
                        ",'Note','kept')");
    // A defined field missing from the map counts as cleared. The Note row has a FieldName but no
    // FieldID, so it belongs to no defined field and stays.
    backend->Images().SetImageDetails(image, DetailsValues());
    EXPECT_EQ(Column("Grade", image), "NULL");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageExtras WHERE FieldID IS NOT NULL AND ImageID=" + image.toLatin1()), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageExtras WHERE FieldName='Note'"), 1);
}

TEST_F(ImageDetailDb, ValuesGoToTheColumnsOfTheOpenJobsFields) {
    const QString grade = Field("Grade", 0);
    const QString room = Field("Room", 1, jobId);
    const int other = InsertJob(QStringLiteral("Other"), QStringLiteral("OTHER234"));
    // This field belongs to the other job, so it can take values only while that job is open.
    const QString note = Field("Note", 0, other);
    backend->Details().ResetDetailState();
    const QString mine = InsertImage(jobId);
    const QString theirs = InsertImage(other);
    DetailsValues values;
    values.SetAt(grade, DetailText("1A"));
    values.SetAt(room, VARIANT::FromI4(3));
    backend->Images().SetImageDetails(mine, values);

    // Opening the other job changes which fields apply: Grade is shared, Room drops out and Note
    // comes in.
    OpenJob(other);
    // A column field defined while the job is open, ahead of the others.
    const QString teacher = Field("Teacher", 0);
    // Teacher was added after the job was opened, so the definitions have to be read again before
    // its value can be stored.
    backend->Details().ResetDetailState();
    DetailsValues theirValues;
    theirValues.SetAt(grade, DetailText("2B"));
    theirValues.SetAt(note, DetailText("front row"));
    theirValues.SetAt(teacher, DetailText("Mr Poe"));
    backend->Images().SetImageDetails(theirs, theirValues);
    EXPECT_EQ(Column("Grade", theirs), "2B");
    EXPECT_EQ(Column("Teacher", theirs), "Mr Poe");
    EXPECT_EQ(Extra(note, theirs), "front row");

    OpenJob(jobId);
    // The map still holds Room as 3 from the first write, so only the grade changes.
    values.SetAt(grade, DetailText("1C"));
    backend->Images().SetImageDetails(mine, values);
    EXPECT_EQ(Column("Grade", mine), "1C");
    // The first job's values have nothing for Teacher, so its column stays NULL rather than taking
    // a neighbouring field's value.
    EXPECT_EQ(Column("Teacher", mine), "NULL");
    EXPECT_EQ(Extra(room, mine), "3");
    // Writing the first job's image must leave the other job's row alone.
    EXPECT_EQ(Column("Grade", theirs), "2B");
}

TEST_F(ImageDetailDb, NamedExtrasAreExactlyTheGivenOnes) {
    const QString image = InsertImage(jobId);
    connection->Execute("INSERT INTO ImageExtras (ImageID,FieldName,TextValue) VALUES (" + image.toLatin1() +
                        ",'Old','x')");
    DetailsFields fields;
    DetailsValues values;
    for (const char* name : {"A", "B"}) {
        DetailField field;
        field.Scope = 2;
        // Key and name are the same here, so values are set and later looked up by the plain name.
        field.Key = field.Name = QLatin1String(name);
        fields.Add(field);
        values.SetAt(field.Key, DetailText(QStringLiteral("value %1").arg(QLatin1String(name))));
    }
    backend->Images().SetImageExtras(image, fields, values);
    // A and B make two rows, so the earlier "Old" row was removed and not merged with them.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageExtras WHERE ImageID=" + image.toLatin1()), 2);
    EXPECT_EQ(Scalar("SELECT TextValue FROM ImageExtras WHERE FieldName='B'").ToQString(), "value B");
    EXPECT_EQ(backend->Images().Records().GetImageExtras(image).Lookup(QStringLiteral("A")).bstrVal,
              QStringLiteral("value A"));
    // A fresh backend has no record of the write, so this value must come from the database and
    // not from the first backend's cache.
    EXPECT_EQ(FreshBackend()->Images().Records().GetImageExtras(image).Lookup(QStringLiteral("B")).bstrVal,
              QStringLiteral("value B"));
    // With no fields given, no named extras remain. This is a change as well and raises the second
    // event counted below.
    backend->Images().SetImageExtras(image, DetailsFields(), DetailsValues());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageExtras WHERE ImageID=" + image.toLatin1()), 0);
    EXPECT_EQ(events.Count("ImageChangedEvent"), 2);
}

TEST_F(ImageDetailDb, RetouchesAreLogged) {
    const QString image = InsertImage(jobId);
    // Asked before anything is logged, so the true answer below must reflect the new record even
    // if this one was remembered.
    EXPECT_FALSE(backend->Images().HasImageRetouches(image));
    backend->Images().RecordImageRetouch(image);
    EXPECT_TRUE(backend->Images().HasImageRetouches(image));
    EXPECT_TRUE(document.HasImageRetouches(image));
    EXPECT_EQ(events.Count("ImageRetouchedEvent"), 1);
    // The caller passes only the image id; who retouched it is filled in by the write itself.
    EXPECT_FALSE(Scalar("SELECT RetouchedBy FROM ImageRetouches WHERE ImageID=" + image.toLatin1()).IsNull());
}

} // namespace
