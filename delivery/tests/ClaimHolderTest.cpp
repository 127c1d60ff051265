// Where a claim's process runs, read back from /proc: this process runs, a
// process that ended or an id now used by a later process has ended, another
// host's process and a text not of the holder's form are never taken for
// ended.
#include "delivery/ClaimHolder.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

TEST(ClaimHolderTest, ThisProcessRunsAndOthersEndedOnlyOnThisHost) {
    const QString self = delivery::ThisProcessClaimHolder();
    ASSERT_FALSE(self.isEmpty());
    const QStringList parts = self.split(QLatin1Char('/'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts.at(0).toLatin1(), QSysInfo::machineUniqueId());
    EXPECT_EQ(parts.at(1).toLatin1(), QSysInfo::bootUniqueId());

    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(child.waitForStarted());
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child.processId()));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = stat.readAll().split(' ');
    ASSERT_GT(fields.size(), 21);
    const QString running = parts.at(0) + QLatin1Char('/') + parts.at(1) + QLatin1Char('/') +
                            QString::number(child.processId()) + QLatin1Char('/') + QString::fromLatin1(fields.at(21));
    EXPECT_FALSE(delivery::ClaimHolderEnded(running));
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    const auto with = [&parts](int index, const QString& value) {
        QStringList changed = parts;
        changed[index] = value;
        return changed.join(QLatin1Char('/'));
    };
    const struct {
        const char* holder;
        QString text;
        bool ended;
    } cases[] = {
            {"this process", self, false},
            {"a child that was killed", running, true},
            {"this id, started at another time", with(3, parts.at(3) + QLatin1Char('1')), true},
            {"this host's earlier boot", with(1, QStringLiteral("00000000-0000-0000-0000-000000000000")), true},
            {"another host", with(0, QStringLiteral("another-machine")), false},
            {"another host's ended child",
             QString(running).replace(0, parts.at(0).size(), QStringLiteral("another-machine")), false},
            {"none", QString(), false},
            {"no process id", with(2, QStringLiteral("x")), false},
            {"too few parts", parts.mid(0, 3).join(QLatin1Char('/')), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(delivery::ClaimHolderEnded(c.text), c.ended) << c.holder;
}

} // namespace
