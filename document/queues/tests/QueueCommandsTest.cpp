// The document's queue command and typed keys over a stand-in back-end.
#include "document/TheDocument.h"
#include "document/job/shell/FrameTitle.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueueStatisticsDialog.h"
#include "document/tests/TestBackend.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

namespace {

class QueueBackend : public TestBackend {
public:
    using TestBackend::TestBackend;
    // Starts as a null string, which stands for the default queue until a test picks another one.
    QString selectedQueue;
    QString GetSelectedQueue() override { return selectedQueue; }
};

class QueueCommandsTest : public ::testing::Test {
protected:
    // The runner captures this and is installed in the body, when all members exist. It notes each
    // queue id and checks that document and parent window are the fixture's own.
    QueueCommandsTest() : backend(std::make_shared<QueueBackend>(nullptr, 1)), document(backend) {
        SetMainFrame(&frame);
        previous = SetQueueStatisticsDialog([this](CTheDocument& shownFor, const QString& queueId, QWidget* parent) {
            shown << queueId;
            EXPECT_EQ(&shownFor, &document);
            EXPECT_EQ(parent, &frame);
        });
    }
    ~QueueCommandsTest() override {
        // The runner and the frame pointer are global and refer to this fixture, so both are taken
        // back here, before the members they point to are destroyed.
        SetQueueStatisticsDialog(previous);
        SetMainFrame(nullptr);
    }

    QWidget frame;
    std::shared_ptr<QueueBackend> backend;
    CTheDocument document;
    QueueStatisticsDialogRunner previous;
    QStringList shown;
};

TEST_F(QueueCommandsTest, StatisticsNeedAJobAndShowTheSelectedQueue) {
    backend->jobOpen = false;
    EXPECT_FALSE(document.Commands().Query(ID_QUEUE_STATISTICS).enabled);

    backend->jobOpen = true;
    EXPECT_TRUE(document.Commands().Query(ID_QUEUE_STATISTICS).enabled);
    EXPECT_TRUE(document.Commands().Execute(ID_QUEUE_STATISTICS));
    backend->selectedQueue = "7";
    document.ShowQueueStatistics();
    // The first entry comes from the executed command, with no queue selected; the second from the
    // direct call after "7" was selected. Both ways must lead to the same dialog.
    EXPECT_EQ(shown, QStringList({QString(), "7"}));
}

class KeyRecorder : public EventSink {
public:
    long OnEvent(EventSource*, Event* event) override {
        // Events of other types give a null key and are passed over.
        if (auto key = EventAs<QueueKeyEvent>(event))
            keys.push_back({key->character, key->shift, key->count});
        return 0;
    }
    struct Key {
        int character;
        bool shift;
        int count;
        // EXPECT_EQ on the key vectors compares element by element and needs this.
        bool operator==(const Key& o) const { return character == o.character && shift == o.shift && count == o.count; }
    };
    std::vector<Key> keys;
};

TEST_F(QueueCommandsTest, SendQueueKeyFiresTheKeyOnTheDocument) {
    KeyRecorder recorder;
    document.Advise(&recorder);
    document.SendQueueKey('A', true, 1);
    // The recorder is a local and dies before the fixture's document, so it must be taken off the
    // document first.
    document.Unadvise(&recorder);
    EXPECT_EQ(recorder.keys, (std::vector<KeyRecorder::Key>{{'A', true, 1}}));
}

} // namespace
