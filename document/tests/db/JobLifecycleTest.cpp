// The job lifecycle on the real server: creating, opening, switching,
// refreshing, freezing, closing and deleting jobs, with their events.
#include "document/tests/db/JobFixture.h"

#include "base/sql/Value.h"
#include "document/DocumentEvents.h"

namespace {

class JobLifecycleDb : public JobFixture {
protected:
  JobLifecycleDb() : JobFixture(QStringLiteral("lifecycle")) {}
};

TEST_F(JobLifecycleDb, FixtureOpensItsJob)
{
  EXPECT_TRUE(document.IsJobOpen());
  EXPECT_EQ(backend->GetJobName(), QStringLiteral("Fixture job"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs"), 1);
}

}  // namespace
