// Barcode input typed as key events into a focused field: codes become one
// event each and their keys go nowhere; everything else reaches the field in
// its order, after at most the key gap.
#include "app/BarcodeEventFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class CodeRecorder : public EventSink {
public:
    long OnEvent(EventSource*, Event* event) override {
        const struct {
            bool is;
            const char* type;
        } kinds[] = {{EventIs<BCSubjectEvent>(event), "S"},  {EventIs<BCImageEvent>(event), "I"},
                     {EventIs<BCOrderEvent>(event), "O"},    {EventIs<BCKeyEvent>(event), "K"},
                     {EventIs<BCCustomerEvent>(event), "."}, {EventIs<BCTicketEvent>(event), "T"}};
        for (const auto& kind : kinds) {
            if (kind.is)
                codes << QString::fromLatin1(kind.type) + QLatin1Char(':') + static_cast<BCEvent*>(event)->payload;
        }
        return 0;
    }
    QStringList codes;
};

// A field that also keeps the key codes it was given.
class Field : public QLineEdit {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

struct Typing {
    QWidget& target;

    void Text(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (const QChar c : text)
            QTest::keyClick(&target, c.toLatin1(), modifiers);
    }
    void Enter() { QTest::keyClick(&target, Qt::Key_Return); }
    // Enter as some X11 set-ups deliver it: without a text.
    void BareEnter() { QTest::sendKeyEvent(QTest::Click, &target, Qt::Key_Return, QString(), Qt::NoModifier); }
    // The gap's timer is due once the wait is over, but a loaded machine can
    // end the wait without a last look at the events: one more takes it.
    void Pause() {
        QTest::qWait(BarcodeEventFilter::kKeyGapMs + 80);
        QCoreApplication::processEvents();
    }
};

class BarcodeEventFilterTest : public testing::Test {
protected:
    void SetUp() override {
        m_source.Advise(&m_recorder);
        qApp->installEventFilter(&m_filter);
        m_field.show();
        QApplication::setActiveWindow(&m_field);
        m_field.setFocus();
    }
    void TearDown() override {
        qApp->removeEventFilter(&m_filter);
        m_source.Unadvise(&m_recorder);
    }

    EventSource m_source;
    CodeRecorder m_recorder;
    BarcodeEventFilter m_filter{m_source};
    Field m_field;
    Typing m_typing{m_field};
};

TEST_F(BarcodeEventFilterTest, CodesFireOnceAndEverythingElseReachesTheField) {
    const struct {
        const char* name;
        std::function<void(Typing&)> type;
        QStringList codes;
        QString fieldText;
    } cases[] = {
            {"a subject code", [](Typing& t) { t.Text("/%S123"), t.Enter(); }, {"S:123"}, ""},
            {"a code ended by an Enter without text", [](Typing& t) { t.Text("/%K7"), t.BareEnter(); }, {"K:7"}, ""},
            {"a lone slash after the gap", [](Typing& t) { t.Text("/"), t.Pause(); }, {}, "/"},
            {"a slash and a letter", [](Typing& t) { t.Text("/x"); }, {}, "/x"},
            {"a break after the type", [](Typing& t) { t.Text("/%Z"); }, {}, "/%Z"},
            {"two codes before one Enter", [](Typing& t) { t.Text("/%O7/%I9"), t.Enter(); }, {"O:7", "I:9"}, ""},
            {"a lower-case type letter", [](Typing& t) { t.Text("/%s1"), t.Enter(); }, {"S:1"}, ""},
            {"a customer code without payload", [](Typing& t) { t.Text("/%."), t.Enter(); }, {".:"}, ""},
            {"a code cut short by a pause", [](Typing& t) { t.Text("/%KAB"), t.Pause(); }, {}, "/%KAB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.codes.clear();
        m_field.clear();
        c.type(m_typing);
        EXPECT_EQ(m_recorder.codes, c.codes);
        EXPECT_EQ(m_field.text(), c.fieldText);
    }
}

TEST_F(BarcodeEventFilterTest, ASwallowedShiftComesBackWithTheOtherKeys) {
    QTest::keyClick(&m_field, '/');
    QTest::keyClick(&m_field, '%', Qt::ShiftModifier); // Shift goes down first
    QTest::keyClick(&m_field, 'z');
    EXPECT_EQ(m_field.keys, QList<int>({Qt::Key_Slash, Qt::Key_Shift, Qt::Key_Percent, Qt::Key_Z}));
    EXPECT_EQ(m_field.text(), "/%z");
    EXPECT_TRUE(m_recorder.codes.isEmpty());
}

TEST_F(BarcodeEventFilterTest, AKeyOfATypeLetterThatTypesNoTypeCharacterIsGivenBack) {
    // AltGr+S on some layouts: the key of S, the text "ß".
    m_typing.Text("/%");
    QTest::sendKeyEvent(QTest::Click, &m_field, Qt::Key_S, QStringLiteral("\u00df"), Qt::NoModifier);
    m_typing.Text("1");
    m_typing.Enter();
    EXPECT_TRUE(m_recorder.codes.isEmpty());
    EXPECT_EQ(m_field.text(), QStringLiteral("/%\u00df1"));
    EXPECT_EQ(m_field.keys.last(), Qt::Key_Return);
}

} // namespace
