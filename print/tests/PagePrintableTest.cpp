// A page of the page base handed to print output through its printable form:
// texts, versions, fields (its own, then its sources), preparation and the
// final-image mode all reach the page and its own job document.
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"
#include "pages/FinalImages.h"
#include "print/PagePrintable.h"
#include "print/tests/PrintFixtures.h"
#include "print/tests/RecordingPrintTo.h"

#include "document/fields/FieldAnswers.h"

using namespace fixtures;

namespace {

// Wraps a page in its printable form and asks it for what print output needs, with the back-end
// built on a different document from the page's. Answers that depend on the job therefore show
// which document was used. Fields are answered by the page first and then by the sources added to
// it, and the final-image mode is followed through the life of its scope.
class JobBackend : public TestBackend {
public:
    // Has a folder and an extension, so that the expected "Spring School" shows both being cut
    // off.
    QString GetJobName() override { return QStringLiteral("Seasons/Spring School.job"); }
};

// A field source that answers one field.
class OneFieldSource : public CInfoSource {
public:
    OneFieldSource(QString field, QString text) : m_field(std::move(field)), m_text(std::move(text)) {}
    bool GetValue(const QString* object, const QString& field, int, VARIANT& result, int kind) override {
        // Answers only a text question about the page itself (no object); returning false leaves
        // the field to others.
        if (object || kind != FieldKindText || field.compare(m_field, Qt::CaseInsensitive) != 0)
            return false;
        return AnswerText(result, m_text);
    }

private:
    QString m_field, m_text;
};

class LabelledPage : public CPage {
public:
    using CPage::CPage;
    // Counts the calls, to show that the printable passes preparation on.
    int prepared = 0;
    pmvImage::MeasuredSize GetPageSize() override { return {pmvImage::UnitsInch, 0, 4, 6}; }
    std::shared_ptr<pmvImage::IImage> GetImage(int) override { return nullptr; }
    QString GetCaption() override { return QStringLiteral("Package B"); }
    // The same key as the folder in the test's back-end, whose name becomes the "[Class 4B]" of
    // the description.
    ObjectRef GetOwner() override { return ObjectRef(ObjectKindFolder, QStringLiteral("12")); }
    bool HasVersions() override { return true; }
    QString GetTitle() override { return QStringLiteral("T-7"); }
    QString GetImageNumber() override { return QStringLiteral("0042"); }
    QString GetTypeText() override { return QStringLiteral("[package]"); }
    QString GetTypeDescription() override { return QStringLiteral("Package page"); }
    void PrepareAll() override { ++prepared; }
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override {
        // The page's own answer comes before the base class, which is how "teacher" gets to the
        // added sources.
        if (!object && kind == FieldKindText && field.compare(QLatin1String("room"), Qt::CaseInsensitive) == 0)
            return AnswerText(result, QStringLiteral("Room 5"));
        return CPage::GetValue(object, field, flags, result, kind);
    }
};

class PagePrintableTest : public PrintProfileFixture {};

} // namespace

TEST_F(PagePrintableTest, ThePageAndItsOwnJobAnswerPrintOutput) {
    auto backend = std::make_shared<JobBackend>();
    backend->folders.insert(QStringLiteral("12"), FolderInfo{});
    backend->folders[QStringLiteral("12")].Name = QStringLiteral("Class 4B");
    CTheDocument own(backend);
    // The document of the print command. It has no job name or folder set here, so text taken from
    // it would not match.
    CTheDocument command(std::make_shared<TestBackend>());

    auto page = std::make_shared<LabelledPage>(&own);
    page->AddInfoSource(std::make_shared<OneFieldSource>(QStringLiteral("teacher"), QStringLiteral("Ms Ray")));
    // The page answers "room" itself; this text would appear in the backprint if the sources were
    // asked first.
    page->AddInfoSource(std::make_shared<OneFieldSource>(QStringLiteral("room"), QStringLiteral("never asked")));
    const PrintablePagePtr printable = MakePrintablePage(page);
    ASSERT_TRUE(printable);
    EXPECT_EQ(printable->GetPage(), page.get());
    EXPECT_EQ(printable->GetDocument(), &own);
    EXPECT_EQ(printable->GetTypeDescription(), QStringLiteral("Package page"));

    QStringList log;
    RecordingPrintTo backEnd(&command, &log);
    EXPECT_EQ(backEnd.GetPageDescription(printable.get()), QStringLiteral("Package B [Class 4B]"));
    // One field for each origin: the page's texts, its job, its own field and a source. The
    // unknown @nothing becomes empty and the full stop after it stays.
    CPrint::Instance().BackprintText =
            QStringLiteral("@page|@jobname|@unique|@objectnumber|@product|@room|@teacher|@nothing.");
    EXPECT_EQ(backEnd.GetBackprintText(printable.get()),
              QStringLiteral("Package B [Class 4B]|Spring School|T-7|0042|[package]|Room 5|Ms Ray|."));

    printable->PrepareAll();
    EXPECT_EQ(page->prepared, 1);
    {
        // Held in a variable because the mode lasts only as long as this object; the closing brace
        // ends it.
        const auto scope = printable->MakeFinalImageModeScope(kDraftImages);
        ASSERT_TRUE(scope);
        EXPECT_EQ(CPage::FinalImages::Of(&own)->ModeFor(0), kDraftImages);
        EXPECT_EQ(CPage::FinalImages::Of(&command)->ModeFor(0), 0) << "only the page's own job switches";
    }
    EXPECT_EQ(CPage::FinalImages::Of(&own)->ModeFor(0), 0) << "the mode ends with the scope";
    // No page gives an empty pointer, not a printable around nothing.
    EXPECT_FALSE(MakePrintablePage(nullptr));
}
