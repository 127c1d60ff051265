// Where a claim's process runs, read back from /proc: this process runs, a
// process that ended or an id now used by a later process has ended;
// another host's process (also one cloned from this host's disk image, with
// its machine id), a holder another claimant's claim wrote, a claim held
// for a pending e-mail and a text not of the holder's form are never taken
// for ended.
#include "delivery/ClaimHolder.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

TEST(ClaimHolderTest, OnlyAnEndedProcessOfThisHostAndOfTheClaimantOnTheRowHasEnded) {
    const QString claimant = QStringLiteral("0f1e2d3c");
    const QString self = delivery::ClaimHolderOf(claimant);
    ASSERT_FALSE(self.isEmpty());
    const QStringList parts = self.split(QLatin1Char('/'));
    ASSERT_EQ(parts.size(), 6);
    EXPECT_EQ(parts.at(1).toLatin1(), QSysInfo::machineUniqueId());
    EXPECT_EQ(parts.at(2).toLatin1(), QSysInfo::bootUniqueId());
    EXPECT_EQ(parts.at(5), claimant);
    const QString mark = parts.mid(0, 5).join(QLatin1Char('/'));
    EXPECT_EQ(delivery::ClaimHolderOf(claimant, true), mark + QStringLiteral("/e-mail pending/") + claimant);

    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(child.waitForStarted());
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child.processId()));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = stat.readAll().split(' ');
    ASSERT_GT(fields.size(), 21);
    QStringList childParts = parts;
    childParts[3] = QString::number(child.processId());
    childParts[4] = QString::fromLatin1(fields.at(21));
    const QString running = childParts.join(QLatin1Char('/'));
    EXPECT_FALSE(delivery::ClaimHolderEnded(claimant, running));
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    const auto with = [](const QString& holder, int index, const QString& value) {
        QStringList changed = holder.split(QLatin1Char('/'));
        changed[index] = value;
        return changed.join(QLatin1Char('/'));
    };
    const QString otherBoot = QStringLiteral("00000000-0000-0000-0000-000000000000");
    const struct {
        const char* holder;
        QString text;
        bool ended;
    } cases[] = {
            {"this process", self, false},
            {"a child that was killed", running, true},
            {"a child that was killed, holding it for a pending e-mail",
             QStringList(childParts.mid(0, 5)).join(QLatin1Char('/')) + QStringLiteral("/e-mail pending/") + claimant,
             false},
            {"this id, started at another time", with(self, 4, parts.at(4) + QLatin1Char('1')), true},
            {"this host's earlier boot", with(self, 2, otherBoot), true},
            {"another host", with(running, 0, QStringLiteral("another-host")), false},
            {"another machine of this host's name", with(running, 1, QStringLiteral("0123456789abcdef")), false},
            {"a clone of this host's disk, booted there",
             with(with(self, 0, QStringLiteral("another-host")), 2, otherBoot), false},
            {"another claimant's claim", with(running, 5, QStringLiteral("a-later-claimant")), false},
            {"as the release before wrote it",
             QStringList{parts.at(1), parts.at(2), childParts.at(3), childParts.at(4)}.join(QLatin1Char('/')), false},
            {"none", QString(), false},
            {"no process id", with(running, 3, QStringLiteral("x")), false},
            {"no start time", with(running, 4, QString()), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(delivery::ClaimHolderEnded(claimant, c.text), c.ended) << c.holder;
}

} // namespace
