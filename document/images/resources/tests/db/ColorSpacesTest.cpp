// Colour spaces and stored ICC profiles on the real server: the free
// profiles round-trip byte for byte in chunks, a written-out profile works
// with transicc, "no colour space" survives a reopen, and a failing
// statement changes neither table.
#include "document/images/resources/tests/db/ResourceFixture.h"

#include "base/sql/MySql.h"

#include <QFile>

#include <cstring>
#include <QSignalSpy>

namespace {

// Profiles go in through SetColorProfile from a reader, or SetColorProfileFile from a name, and
// come out through WriteColorProfile into a writer; the last argument of each picks the image
// type, -1 or -2. Two small stream classes make the chunking visible and inject failures. A
// backend keeps its colour settings in memory, so the tests ask a fresh one when they mean what
// the server holds. Row counts and a signal spy show whether a refused or failing call left
// traces.
class ColorProfileDb : public ResourceFixture {
protected:
    ColorProfileDb() : ResourceFixture(QStringLiteral("colorprofiles")) {}
};

// Collects what it is given, chunk by chunk.
class CollectingWriter : public ColorProfile::ProfileStream {
public:
    // The chunk is recorded before the limit is tested, so with stopAfter 1 the first call keeps
    // its bytes and then returns false to ask the sender to stop.
    bool Write(const char* data, std::int64_t length) override {
        chunks.append(length);
        bytes.append(data, static_cast<int>(length));
        return chunks.size() < stopAfter;
    }
    QList<std::int64_t> chunks;
    QByteArray bytes;
    // High enough that the profiles written here never reach it; a test lowers it to break off a
    // transfer.
    int stopAfter = 1000;
};

// Delivers the bytes in blocks, failing at a given read.
class ScriptedReader : public ColorProfileSource {
public:
    explicit ScriptedReader(QByteArray bytes, int failAt = -1) : m_bytes(std::move(bytes)), m_failAt(failAt) {}
    // count is the buffer's room on entry and the bytes delivered on return. The end of the data
    // is a successful read with count 0; false means failure only.
    bool Read(char* buffer, std::int64_t& count) override {
        // The counter is compared before it is raised, so failAt counts from zero: 2 fails the
        // third read, and the default -1 matches none.
        if (m_reads++ == m_failAt)
            return false;
        count = std::min<std::int64_t>(count, m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.constData() + m_at, static_cast<std::size_t>(count));
        m_at += count;
        return true;
    }

private:
    QByteArray m_bytes;
    int m_failAt;
    int m_reads = 0;
    std::int64_t m_at = 0;
};

// A file that cannot be opened gives an empty array, which then fails the comparison with the
// bytes read back.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A bare name is looked up among the system's profiles and an absolute path is taken as given;
// both must come back from the server unchanged.
TEST_F(ColorProfileDb, FreeProfilesRoundTripByteForByteInChunks) {
    QSignalSpy changed(backend.get(), &CTheDocumentImpl::icmChanged);
    ASSERT_TRUE(backend->ImageResources().SetColorProfileFile(QStringLiteral("sRGB.icc"), -1));
    ASSERT_TRUE(backend->ImageResources().SetColorProfileFile(QStringLiteral("/usr/share/color/icc/ITULab.icc"), -2));
    // One signal per stored profile. The two refused calls that follow, an unknown name and a name
    // that climbs out of the folder, return false and do not throw.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(backend->ImageResources().SetColorProfileFile(QStringLiteral("NoSuchProfile.icc"), -1));
    EXPECT_FALSE(backend->ImageResources().SetColorProfileFile(QStringLiteral("../sRGB.icc"), -1));

    // The new backend has not seen the profiles being set, so what it writes out must have been
    // read from the database.
    auto fresh = FreshBackend();
    EXPECT_EQ(fresh->ImageResources().GetColorSpace(-1), kColorSpaceStoredProfile);
    CollectingWriter srgb;
    ASSERT_TRUE(fresh->ImageResources().WriteColorProfile(srgb, -1));
    EXPECT_EQ(srgb.bytes, FileBytes(QStringLiteral("/usr/share/color/icc/sRGB.icc")));
    CollectingWriter lab;
    ASSERT_TRUE(fresh->ImageResources().WriteColorProfile(lab, -2));
    const QByteArray itu = FileBytes(QStringLiteral("/usr/share/color/icc/ITULab.icc"));
    EXPECT_EQ(lab.bytes, itu);
    // A profile above 0x40000 (262144) bytes is sent as one full chunk and then the remainder, so
    // two writes are expected for this file.
    EXPECT_EQ(lab.chunks, (QList<std::int64_t>{0x40000, itu.size() - 0x40000}));
    CollectingWriter stopping;
    stopping.stopAfter = 1;
    // The writer's refusal becomes the result of the whole call, and the count of 1 shows that the
    // second chunk was not sent.
    EXPECT_FALSE(fresh->ImageResources().WriteColorProfile(stopping, -2));
    EXPECT_EQ(stopping.chunks.size(), 1);

    // The written-out profile is one that colour tools accept.
    const QString written = m_dir.filePath(QStringLiteral("written.icc"));
    QFile out(written);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(srgb.bytes);
    // The file must be closed before transicc starts, or it could read a profile whose last bytes
    // are still buffered.
    out.close();
    QProcess transicc;
    transicc.start(QStringLiteral("transicc"),
                   {QStringLiteral("-i"), written, QStringLiteral("-o"), QStringLiteral("*Lab"), QStringLiteral("-n")});
    transicc.write("255 255 255\n");
    // transicc reads colours until its input ends; without this it would wait for more and the 30
    // second limit would fail the test.
    transicc.closeWriteChannel();
    ASSERT_TRUE(transicc.waitForFinished(30000));
    EXPECT_EQ(transicc.exitCode(), 0);
    // White, 255 255 255 in sRGB, has lightness 100 in Lab, so that number shows the profile was
    // used for a real conversion.
    EXPECT_TRUE(QString::fromLatin1(transicc.readAllStandardOutput()).contains(QStringLiteral("100")));
}

// Data of exactly one chunk length checks the boundary: one write of 0x40000 and no empty one
// after it. Both types must point at the same profile row.
TEST_F(ColorProfileDb, OneProfileForTwoTypesIsOneRowAndExactChunkSizes) {
    const QByteArray exact(0x40000, 'x');
    ScriptedReader first(exact);
    // A reader is used up by one pass, since its position stays at the end, so the second call
    // needs a reader of its own.
    ScriptedReader second(exact);
    ASSERT_TRUE(backend->ImageResources().SetColorProfile(first, -1));
    ASSERT_TRUE(backend->ImageResources().SetColorProfile(second, -2));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ColorProfiles"), 1);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT ColorProfileID) FROM ImageDefaultColors"), 1);
    CollectingWriter one;
    ASSERT_TRUE(backend->ImageResources().WriteColorProfile(one, -1));
    EXPECT_EQ(one.chunks, QList<std::int64_t>{0x40000});

    // A reader that fails after some chunks stores nothing.
    ScriptedReader failing(QByteArray(0x90000, 'y'), 2);
    EXPECT_FALSE(backend->ImageResources().SetColorProfile(failing, -1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ColorProfiles"), 1);

    // An empty profile: -2 with nothing, until the job is read again.
    ScriptedReader empty{QByteArray()};
    ASSERT_TRUE(backend->ImageResources().SetColorProfile(empty, -2));
    // The running backend reports a stored profile and writes it successfully as no chunks at all,
    // while a fresh backend reads the same type as not set.
    EXPECT_EQ(backend->ImageResources().GetColorSpace(-2), kColorSpaceStoredProfile);
    CollectingWriter none;
    EXPECT_TRUE(backend->ImageResources().WriteColorProfile(none, -2));
    EXPECT_TRUE(none.chunks.isEmpty());
    EXPECT_EQ(FreshBackend()->ImageResources().GetColorSpace(-2), kColorSpaceNotSet);

    // Everything goes with the job.
    connection->Execute("DELETE FROM Jobs WHERE JobID=" + QByteArray::number(jobId));
    // Neither count can be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ColorProfiles") + Count("SELECT COUNT(*) FROM ImageDefaultColors"), 0);
}

// "None" is a choice that needs a row, while "not set" is the lack of one. The latter, and the
// stored-profile value without a profile, are refused before a row is written.
TEST_F(ColorProfileDb, NoColourSpaceSurvivesAReopenAndNotSetCannotBeStored) {
    EXPECT_FALSE(backend->ImageResources().SetColorSpace(kColorSpaceNotSet, -1));
    EXPECT_FALSE(backend->ImageResources().SetColorSpace(kColorSpaceStoredProfile, -1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageDefaultColors"), 0);
    ASSERT_TRUE(backend->ImageResources().SetColorSpace(kColorSpaceNone, -1));
    ASSERT_TRUE(backend->ImageResources().SetColorSpace(4, -2));
    // Rereading the job in the same backend and opening a fresh one are separate ways to load the
    // value, and both must give what was stored.
    backend->Jobs().RefreshJob();
    EXPECT_EQ(backend->ImageResources().GetColorSpace(-1), kColorSpaceNone);
    EXPECT_EQ(FreshBackend()->ImageResources().GetColorSpace(-1), kColorSpaceNone);
    EXPECT_EQ(FreshBackend()->ImageResources().GetColorSpace(-2), 4);
}

TEST_F(ColorProfileDb, AFailingStatementChangesNeitherTable) {
    // The row has to exist before the trigger is made: the trigger fires on updates only, so a
    // first insert would pass it.
    ASSERT_TRUE(backend->ImageResources().SetColorSpace(3, -1));
    connection->Execute("CREATE TRIGGER RefuseColors BEFORE UPDATE ON ImageDefaultColors FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'");
    // The spy starts after the first colour space was set, so its count covers the failing call
    // alone.
    QSignalSpy changed(backend.get(), &CTheDocumentImpl::icmChanged);
    EXPECT_THROW(backend->ImageResources().SetColorProfileFile(QStringLiteral("sRGB.icc"), -1), sql::MySql::Error);
    // Storing a profile touches two tables, and the refusal hits ImageDefaultColors. No profile
    // row may remain, and the old value 3 must hold in the table and in the backend's memory, with
    // no signal sent.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ColorProfiles"), 0);
    EXPECT_EQ(Count("SELECT ColorSpace FROM ImageDefaultColors WHERE ImageType=-1"), 3);
    EXPECT_EQ(backend->ImageResources().GetColorSpace(-1), 3);
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
