// The pending e-mails on disk: kept whole, read back, replaced when another
// controller keeps them, dropped; what does not read is passed over and left.
#include "delivery/pending/PendingEmails.h"

#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using delivery::PendingEmail;
using delivery::PendingEmailStore;

// QDir::Hidden makes the counts below include dot files, so a leftover with a hidden name in the
// folder would show up as one file too many.
QStringList Files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// orderKey and keeper are compared beside SameAs, so an entry that differs only in its keeper does
// not count as read. The check after the take-over relies on this to show that the old keeper is
// gone.
bool Reads(const std::vector<PendingEmail>& emails, const PendingEmail& email) {
    for (const PendingEmail& read : emails)
        if (read.SameAs(email) && read.orderKey == email.orderKey && read.keeper == email.keeper)
            return true;
    return false;
}

TEST(PendingEmails, AnEmailKeptReadsBackWholeTillItIsDropped) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("pending"));
    const PendingEmailStore store(folder);
    EXPECT_TRUE(store.ReadAll().empty()) << "no folder yet";

    // The "/" in the claimant cannot stand in a file name, and "+" is easily lost in encoding;
    // both must come back unchanged.
    const PendingEmail first{QStringLiteral("quenvar"), 80, QStringLiteral("12+34"), QStringLiteral("a/b+c"),
                             QStringLiteral("host/m/b/1/2/a/b+c")};
    // Only the database differs, yet two files are expected: an order of the same number in
    // another database must not overwrite this one.
    PendingEmail otherDatabase = first;
    otherDatabase.database = QStringLiteral("quenvar_demo");
    ASSERT_TRUE(store.Keep(first));
    ASSERT_TRUE(store.Keep(otherDatabase));
    EXPECT_EQ(Files(folder).size(), 2);
    EXPECT_TRUE(Reads(store.ReadAll(), first));
    EXPECT_TRUE(Reads(store.ReadAll(), otherDatabase));

    // Another controller takes it up: the same file, its keeper changed.
    PendingEmail takenUp = first;
    takenUp.keeper = QStringLiteral("host/m/b/3/4/next");
    ASSERT_TRUE(store.Keep(takenUp));
    EXPECT_EQ(Files(folder).size(), 2);
    EXPECT_TRUE(Reads(store.ReadAll(), takenUp));
    EXPECT_FALSE(Reads(store.ReadAll(), first));

    // A write that fails leaves the file it would have replaced.
    WholeFile::InjectFailure(WholeFile::Step::Write, ENOSPC);
    QString failure;
    // ENOSPC plays a full disk. takenUp lies in the file that first would replace, so a write
    // straight into that file could lose it.
    EXPECT_FALSE(store.Keep(first, &failure));
    WholeFile::ClearInjectedFailure();
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(Reads(store.ReadAll(), takenUp));

    // The file now names the keeper of takenUp, but first still drops it: the keeper is no part of
    // what identifies an e-mail.
    EXPECT_TRUE(store.Drop(first));
    EXPECT_TRUE(store.Drop(first)) << "already gone";
    // What remains is otherDatabase, which shares everything but the database with the dropped
    // one.
    EXPECT_EQ(store.ReadAll().size(), 1u);
    EXPECT_EQ(Files(folder).size(), 1);
}

TEST(PendingEmails, FilesThatDoNotReadArePassedOverAndLeft) {
    QTemporaryDir folder;
    const PendingEmailStore store(folder.path());
    const PendingEmail kept{QStringLiteral("quenvar"), 81, QStringLiteral("K81"), QStringLiteral("claimant"),
                            QString()};
    ASSERT_TRUE(store.Keep(kept));
    // Each stray has its own reason not to be read: JSON without its closing brace, no claimant,
    // order 0, a body of more than 70000 bytes, and a name that does not end in .json although the
    // content has the needed fields.
    const struct {
        const char* name;
        QByteArray bytes;
    } strays[] = {
            {"cut.json", R"({"database":"quenvar","order":8)"},
            {"no-claimant.json", R"({"database":"quenvar","order":82})"},
            {"no-order.json", R"({"database":"quenvar","order":0,"claimant":"c"})"},
            {"large.json",
             R"({"database":"quenvar","order":83,"claimant":"c","pad":")" + QByteArray(70000, 'x') + R"("})"},
            {"notes.txt", R"({"database":"quenvar","order":84,"claimant":"c"})"},
    };
    for (const auto& stray : strays) {
        QFile file(QDir(folder.path()).filePath(QString::fromLatin1(stray.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile goes out of scope at the end of each pass, which closes it, so the bytes are
        // written out before ReadAll looks at the folder.
        file.write(stray.bytes);
    }
    const std::vector<PendingEmail> read = store.ReadAll();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].SameAs(kept));
    // Five strays and the kept e-mail make six files: reading must not delete what it passes over.
    EXPECT_EQ(Files(folder.path()).size(), int(std::size(strays)) + 1);
}

// The program's own folder is beside its settings.
TEST(PendingEmails, TheProgramsFolderIsBesideItsSettings) {
    QTemporaryDir profile;
    // This must come before the store is built without a folder, as it moves the user's INI
    // settings, and with them the expected path, into the temporary profile.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
    EXPECT_EQ(PendingEmailStore().Folder(),
              QDir(profile.path()).filePath(QStringLiteral("Brevamont/Quenvar-pending-emails")));
}

} // namespace
