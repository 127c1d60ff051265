// Typed characters in the main window: an edit field keeps them, anywhere
// else they go to the queue views.
#include "app/MainFrame.h"
#include "base/Event.h"
#include "document/TheDocument.h"
#include "document/queues/QueueEvents.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the queue key events that a document sends out, and checks which typed characters become
// such events. Qt offers a key to the widget first and passes it on to the parents when it is
// ignored: the edit field keeps its 'x', while keys typed on the label or the window itself reach
// the main window, which hands them to the document's sinks.
class KeyRecorder : public EventSink {
public:
    long OnEvent(EventSource*, Event* event) override {
        // Each key becomes one string of character, shift and count, so a shifted Y pressed once
        // reads "Y 1 1".
        if (auto key = EventAs<QueueKeyEvent>(event))
            keys << QStringLiteral("%1 %2 %3").arg(QChar(key->character)).arg(key->shift).arg(key->count);
        return 0;
    }
    QStringList keys;
};

TEST(MainWindowKeysTest, OnlyKeysNoControlTakesBecomeQueueKeys) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    KeyRecorder recorder;
    document.Advise(&recorder);
    {
        // The window goes at the end of this block, before the recorder is taken off the document.
        WorkstationFrame window(document);
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        auto* edit = new QLineEdit(central);
        auto* label = new QLabel(QStringLiteral("queue"), central);
        label->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(edit);
        layout->addWidget(label);
        window.setCentralWidget(central);

        QTest::keyClick(edit, 'x');
        EXPECT_EQ(edit->text(), "x");
        EXPECT_TRUE(recorder.keys.isEmpty());

        QTest::keyClick(label, 'Y', Qt::ShiftModifier);
        QTest::keyClick(&window, 'z');
        EXPECT_EQ(recorder.keys, QStringList({"Y 1 1", "z 0 1"}));
    }
    document.Unadvise(&recorder);
}

} // namespace
