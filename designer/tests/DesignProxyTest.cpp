// The shared design proxy and its users: which version and orientation is
// edited after each version operation, and advising around a design change.
#include "designer/DesignProxy.h"
#include "base/errors/Exception.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A design whose versions and orientations are plain sets.
class FakeDesign : public CDesignInstance {
public:
    // The log is optional. With one, the destructor writes how many sinks were still attached at
    // that moment, which shows whether the users had left before the design went.
    explicit FakeDesign(std::vector<std::string>* log = nullptr) : m_log(log) {}
    ~FakeDesign() override {
        if (m_log)
            m_log->push_back("design destroyed with " + std::to_string(SinkCount()) + " sinks");
    }
    std::int32_t GetKind() const override { return 12; }
    int ExcludesBarcodes() const override { return 0; }
    int FormFlagA() const override { return 0; }
    bool FormFlagB() const override { return false; }
    bool HasCutMarks() const override { return false; }
    DesignImage GetImage(bool) override { return nullptr; }
    const CCutMarks& GetCutMarks() override { return m_marks; }
    // Answers from keepsSize, which the orientation test sets; splitting is then expected to pass
    // false for swap.
    bool ResizesBothOrientations() const override { return keepsSize; }

    bool IsVersionOriented(int purpose) const override { return oriented.count(purpose) != 0; }
    // The default version exists without an entry in the set. The others are missing until they
    // are added, as VersionCustomize stays throughout these tests.
    bool HasVersion(int purpose) const override { return purpose == VersionDefault || versions.count(purpose); }
    void AddPreviewVersion() override { versions.insert(VersionPreview); }
    void AddCustomerVersion() override { versions.insert(VersionCustomer); }
    void RemoveCustomerVersion() override { versions.erase(VersionCustomer); }
    // Marks the version as oriented and keeps the swap argument for the test to look at; no image
    // is turned.
    void SplitVersion(int purpose, bool swap) override {
        oriented.insert(purpose);
        lastSwap = swap;
    }
    // joinedFrom stays 0 until this override runs, so the merge test can tell that the vertical
    // image being edited was the one joined from.
    void JoinVersionFromVertical(int purpose) override {
        oriented.erase(purpose);
        joinedFrom = OrientationVertical;
    }

    std::set<int> versions;
    std::set<int> oriented;
    bool keepsSize = false;
    bool lastSwap = false;
    int joinedFrom = 0;

private:
    CCutMarks m_marks;
    std::vector<std::string>* m_log;
};

// A design user that logs advise and unadvise under its own name. Edit-version events are counted
// apart, so the log holds nothing but connection changes and can be compared whole.
class RecordingUser : public CDesignUser {
public:
    RecordingUser(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}
    // Detaches while this class is still complete: once the base destructor runs, a call to
    // OnUnadvise no longer reaches the override here. The log is held by reference and has to be
    // alive at this point.
    ~RecordingUser() override { SetProxy(nullptr); }
    void OnAdvise(EventSource*) override { m_log.push_back(m_name + " advised"); }
    void OnUnadvise(EventSource*) override { m_log.push_back(m_name + " unadvised"); }
    long OnEvent(EventSource*, Event* event) override {
        if (EventIs<DesignEditVersionChanged>(event))
            ++versionEvents;
        return 0;
    }
    int versionEvents = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

struct Fixture {
    // The proxy takes ownership of the design. fake is a plain pointer to the same object and is
    // valid for as long as the proxy keeps it.
    explicit Fixture(FakeDesign* design)
        : fake(design), proxy(std::make_shared<CDesignProxy>(std::unique_ptr<CDesignInstance>(design))) {
        user.SetProxy(proxy);
    }
    FakeDesign* fake;
    DesignProxyPtr proxy;
    // Declared before user, so it is built first and destroyed last; user holds a reference to it
    // and still logs from its destructor.
    std::vector<std::string> log;
    RecordingUser user{"user", log};
};

TEST(DesignProxy, PurposeAndOrientationFollowTheVersionOperations) {
    auto* design = new FakeDesign;
    // Set before the fixture builds the proxy, because the starting orientation is checked before
    // any operation has been called.
    design->oriented = {VersionDefault};
    Fixture f(design);
    EXPECT_EQ(f.proxy->Orientation(), OrientationHorizontal) << "an oriented printable version starts horizontal";

    // A customer version made while the horizontal image is edited: edited
    // next with orientation 0, since it is not oriented.
    f.user.MakeVersion(VersionCustomer);
    EXPECT_EQ(f.user.GetPurpose(), VersionCustomer);
    EXPECT_EQ(f.user.GetOrientation(), OrientationSingle);

    // Back to the oriented printable version: horizontal again; the
    // vertical image stays chosen when moving between oriented versions.
    f.user.SelectPurpose(VersionDefault);
    EXPECT_EQ(f.user.GetOrientation(), OrientationHorizontal);
    f.user.SelectOrientation(OrientationVertical);
    design->AddPreviewVersion();
    // The preview has to be oriented as well for the vertical choice to carry over; a version
    // without orientations would give OrientationSingle.
    design->oriented.insert(VersionPreview);
    f.user.SelectPurpose(VersionPreview);
    EXPECT_EQ(f.user.GetPurpose(), VersionPreview);
    EXPECT_EQ(f.user.GetOrientation(), OrientationVertical);

    // A missing version edits the printable one; discarding the edited
    // version returns to it.
    f.user.SelectPurpose(VersionCustomize);
    EXPECT_EQ(f.user.GetPurpose(), VersionDefault);
    f.user.SelectPurpose(VersionCustomer);
    f.user.DiscardVersion(VersionCustomer);
    EXPECT_EQ(f.user.GetPurpose(), VersionDefault);
    EXPECT_FALSE(design->HasVersion(VersionCustomer));

    // Seven calls on f.user: one make, four purpose selections, one orientation selection and one
    // discard. Adding the preview directly on the design bypasses the proxy and is not counted.
    EXPECT_EQ(f.user.versionEvents, 7) << "every operation tells the users";
}

TEST(DesignProxy, OrientationOperations) {
    auto* design = new FakeDesign;
    Fixture f(design);
    EXPECT_EQ(f.user.GetOrientation(), OrientationSingle);
    f.user.SelectOrientation(OrientationVertical);
    EXPECT_EQ(f.user.GetOrientation(), OrientationSingle) << "a version without orientations keeps 0";

    // Package templates keep one size for both orientations: no swap.
    design->keepsSize = true;
    f.user.SplitOrientations();
    EXPECT_FALSE(design->lastSwap);
    EXPECT_EQ(f.user.GetOrientation(), OrientationHorizontal);
    f.user.SelectOrientation(OrientationSingle);
    EXPECT_EQ(f.user.GetOrientation(), OrientationHorizontal) << "0 on an oriented version means horizontal";

    f.user.SelectOrientation(OrientationVertical);
    f.user.MergeOrientations();
    EXPECT_EQ(design->joinedFrom, OrientationVertical);
    EXPECT_EQ(f.user.GetOrientation(), OrientationSingle);

    // Preview and customer versions can always be split; others ask the design.
    EXPECT_FALSE(f.user.CanSplitOrientations());
    design->AddPreviewVersion();
    f.user.SelectPurpose(VersionPreview);
    EXPECT_TRUE(f.user.CanSplitOrientations());
}

TEST(DesignProxy, ANewDesignUnadvisesEveryUserBeforeTheOldDesignGoes) {
    std::vector<std::string> log;
    RecordingUser frame("frame", log), tools("tools", log);
    auto first = std::make_shared<CDesignProxy>(std::make_unique<FakeDesign>(&log));
    frame.SetProxy(first);
    tools.SetProxy(first);
    // Gives up the test's own reference, so that the two users alone keep the first proxy and its
    // design alive.
    first.reset();
    // Drops the advise lines of the setup, so the expected log starts with the switch to the
    // second design.
    log.clear();

    auto second = std::make_shared<CDesignProxy>(std::make_unique<FakeDesign>(&log));
    frame.SetProxy(second);
    tools.SetProxy(second);
    // When frame switches, tools still holds the old proxy, so nothing is destroyed. tools is the
    // last holder: the old design goes between its unadvise and its advise, with no sink left.
    const std::vector<std::string> want = {"frame unadvised", "frame advised", "tools unadvised",
                                           "design destroyed with 0 sinks", "tools advised"};
    EXPECT_EQ(log, want);

    EXPECT_THROW(CDesignUser().MakeVersion(VersionPreview), CMyException) << "no design";
}

} // namespace
