// Copy and paste of the text control: the formatted block beside plain
// text, where its records apply, and blocks that do not hold together.
#include "controls/text/TextImageClip.h"
#include "controls/text/TextImageCtrl.h"

#include "base/Globals.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

using namespace pmvImage;

namespace {

std::shared_ptr<Text> MakeText(const QString& body) {
    auto text = Text::make();
    text->setText(body);
    TextLayoutSettings layout;
    layout.sizeReference = SizeReference{UnitsDevice, 0, 20};
    text->setLayout(layout);
    return text;
}

ParagraphFormat Aligned(int alignment, std::uint32_t mask = 1) {
    return ParagraphFormat{16, mask, alignment, 0};
}

TextFormat Bold() {
    TextFormat format;
    format.mask = TextFormat::MaskBold;
    format.effects = TextFormat::Bold;
    return format;
}

void PutOnClipboard(const QByteArray& block, const QString& plain) {
    auto* data = new QMimeData;
    data->setData(ClipboardFormatTextImage(), block);
    data->setText(plain);
    QApplication::clipboard()->setMimeData(data);
}

QByteArray ClipboardBlock() {
    return QApplication::clipboard()->mimeData()->data(ClipboardFormatTextImage());
}

class ClipTest : public ::testing::Test {
protected:
    void Open(const QString& body) {
        m_text = MakeText(body);
        m_ctl.resize(300, 120);
        m_ctl.SetImage(m_text);
        m_ctl.show();
        QApplication::setActiveWindow(&m_ctl);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_ctl));
        m_ctl.setFocus();
    }

    std::shared_ptr<Text> m_text;
    CPmvTextImageCtrl m_ctl;
};

// Little-endian int32 at a byte offset of a block.
void PokeInt32(QByteArray& block, int at, std::int32_t value) {
    std::memcpy(block.data() + at, &value, 4);
}

} // namespace

TEST_F(ClipTest, CopyWritesTheTextItsRunsAndAParagraphRecordAtEachBreak) {
    Open(QStringLiteral("xa\rby"));
    m_text->setFormat(3, 1, Bold()); // "b"
    m_text->setSelection(1, 4);      // "a", CR, "b"
    QTest::keyClick(&m_ctl, Qt::Key_C, Qt::ControlModifier);

    const QByteArray block = ClipboardBlock();
    const std::optional<TextImageClip> clip = ReadTextImageClip(block);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->text, QStringLiteral("a\rb"));
    const int n = 3;
    const int n1 = int(clip->characterFormats.size());
    const int n2 = int(clip->paragraphFormats.size());
    EXPECT_EQ(block.size(), 2 * n + 10 + 100 * n1 + 20 * n2);
    ASSERT_EQ(n1, 2); // the plain run from "a", the bold one from "b"
    EXPECT_EQ(clip->characterFormats[1].first, 2);
    EXPECT_TRUE(clip->characterFormats[1].second.effects & TextFormat::Bold);
    ASSERT_EQ(n2, 2);
    EXPECT_EQ(clip->paragraphFormats[0].first, 0);
    EXPECT_EQ(clip->paragraphFormats[1].first, 1);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), QStringLiteral("a\nb"));

    // Pasted elsewhere, the runs come back where they were.
    m_text->setSelection(5, 5);
    QTest::keyClick(&m_ctl, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_text->text(), QStringLiteral("xa\rbya\rb\r"));
    EXPECT_FALSE(m_text->format(5, 1).effects & TextFormat::Bold);
    EXPECT_TRUE(m_text->format(7, 1).effects & TextFormat::Bold);
    EXPECT_EQ(m_text->caret(), 8);
}

TEST_F(ClipTest, TheFirstParagraphRecordAppliesOnlyAtTheStart) {
    // A block whose first record centres and whose second changes nothing,
    // and one the other way round (right-aligned), pasted at 0 and at 1 into
    // two left-aligned paragraphs.
    struct Case {
        ParagraphFormat first, second;
        int at;
        int firstAlignment, secondAlignment;
    } cases[] = {
            {Aligned(1), Aligned(0, 0), 0, 1, 0},
            {Aligned(1), Aligned(0, 0), 1, 0, 0},
            {Aligned(0, 0), Aligned(2), 0, 2, 2},
            {Aligned(0, 0), Aligned(2), 1, 2, 2},
    };
    for (const Case& c : cases) {
        Open(QStringLiteral("xy"));
        TextImageClip clip;
        clip.text = QStringLiteral("a\rb");
        clip.paragraphFormats = {{0, c.first}, {1, c.second}};
        PutOnClipboard(WriteTextImageClip(clip), QStringLiteral("a\nb"));
        m_text->setSelection(c.at, c.at);
        m_ctl.Paste();
        EXPECT_EQ(m_text->text().count(QChar(kParagraphMark)), 2);
        EXPECT_EQ(m_text->paragraphFormat(0).alignment, c.firstAlignment) << "at " << c.at;
        EXPECT_EQ(m_text->paragraphFormat(m_text->length() - 1).alignment, c.secondAlignment) << "at " << c.at;
    }
}

TEST_F(ClipTest, ABlockThatDoesNotHoldTogetherPastesThePlainTextWithoutFormats) {
    Open(QStringLiteral("xy"));
    TextImageClip clip;
    clip.text = QStringLiteral("ab");
    clip.characterFormats = {{0, Bold()}};
    clip.paragraphFormats = {{0, Aligned(2)}};
    QByteArray forged = WriteTextImageClip(clip);
    PokeInt32(forged, 6, 0x7FFFFFFF); // N1 far beyond the block
    PutOnClipboard(forged, QStringLiteral("plain"));
    m_text->setSelection(0, 0);
    m_ctl.Paste();
    EXPECT_EQ(m_text->text(), QStringLiteral("plainxy\r"));
    EXPECT_FALSE(m_text->format(0, 5).effects & TextFormat::Bold);
    EXPECT_EQ(m_text->paragraphFormat(0).alignment, 0);
}

TEST(TextImageClip, OnlyABlockOfTheRightSizeRecordSizesAndRisingOffsetsReads) {
    TextImageClip clip;
    clip.text = QStringLiteral("abc");
    clip.characterFormats = {{0, TextFormat()}, {2, Bold()}};
    clip.paragraphFormats = {{0, Aligned(1)}, {1, Aligned(2)}};
    const QByteArray good = WriteTextImageClip(clip);
    ASSERT_EQ(good.size(), 2 * 3 + 10 + 100 * 2 + 20 * 2);
    const std::optional<TextImageClip> read = ReadTextImageClip(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, clip.text);
    EXPECT_EQ(read->characterFormats.size(), 2u);
    EXPECT_EQ(read->paragraphFormats[1].second.alignment, 2);

    // Byte offsets: the text 0..5, its zero 6, N1 8, records 12 and 112, N2
    // 212, records 216 and 236.
    struct Forgery {
        const char* what;
        int at;
        std::int32_t value;
    } forgeries[] = {
            {"N1 beyond the block", 8, 0x7FFFFFFF},
            {"N1 negative", 8, -1},
            {"N2 beyond the block", 212, 1000},
            {"a character record of another size", 16, 95},
            {"a paragraph record of another size", 220, 20},
            {"character offsets that fall", 112, 0 - 1},
            {"paragraph offsets that fall", 236, -5},
            {"an offset beyond the text", 112, 3},
            {"a text running on into the counts", 6, 0x00410041},
    };
    for (const Forgery& f : forgeries) {
        QByteArray forged = good;
        PokeInt32(forged, f.at, f.value);
        EXPECT_FALSE(ReadTextImageClip(forged)) << f.what;
    }
    EXPECT_FALSE(ReadTextImageClip(good + '\0')) << "a byte too many";
    EXPECT_FALSE(ReadTextImageClip(good.left(good.size() - 1))) << "a byte short";
    EXPECT_FALSE(ReadTextImageClip(QByteArray())) << "empty";

    // A later record at the same offset replaces an earlier one.
    QByteArray repeated = good;
    PokeInt32(repeated, 236, 0);
    const std::optional<TextImageClip> replaced = ReadTextImageClip(repeated);
    ASSERT_TRUE(replaced);
    ASSERT_EQ(replaced->paragraphFormats.size(), 1u);
    EXPECT_EQ(replaced->paragraphFormats[0].second.alignment, 2);
}

TEST_F(ClipTest, CutTakesABackwardSelectionAndPlainTextPastesAsParagraphs) {
    Open(QStringLiteral("Hello"));
    m_ctl.SetCaret(4);
    QTest::keyClick(&m_ctl, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&m_ctl, Qt::Key_Left, Qt::ShiftModifier); // start 4, end 2
    QTest::keyClick(&m_ctl, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(m_text->text(), QStringLiteral("Heo\r"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ll"));

    QApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\nthree"));
    QTest::keyClick(&m_ctl, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_text->text(), QStringLiteral("Heone\rtwo\rthreeo\r"));
    EXPECT_EQ(m_text->caret(), 15);
}
