// The composite page's fields: labels, the composite's name, the folder
// chain, the names list's rows, the holder pictures' keys and an operator's
// Abort while a final background loads.
#include "pages/composite/tests/db/CompositeFixture.h"

#include "base/errors/Exception.h"
#include "document/images/OnError.h"
#include "imaging/design/Graphics.h"

namespace {

// Checks what a composite page answers when it is asked for text and picture fields, and how
// loading a final picture ends when the operator aborts. The two helpers of the fixture turn
// GetValue's VARIANT into a string or an image, so that a refused field shows up as a marker or a
// null. Labels, image rows and version settings are stored first and Page() is called afterwards,
// so the page answers from that state. Expected picture keys are digests of byte lists written as
// Python expressions.
class CompositeFieldsDb : public CompositeFixture {
protected:
    // The marker keeps a refused field apart from one that answers with an empty text.
    static QString Text(CInfoSource& source, const QString* object, const char* field) {
        VARIANT result;
        if (!source.GetValue(object, QString::fromLatin1(field), 0, result, FieldKindText))
            return QStringLiteral("<none>");
        return QString(result.bstrVal);
    }
    // Null stands for three outcomes: the field was refused, the result holds no object, or the
    // object is not an image.
    static std::shared_ptr<pmvImage::IImage> Holder(CInfoSource& source, const char* field, int flags = 0) {
        VARIANT result;
        if (!source.GetValue(nullptr, QString::fromLatin1(field), flags, result, FieldKindHolder) ||
            result.vt != VT_UNKNOWN)
            return nullptr;
        return std::dynamic_pointer_cast<pmvImage::IImage>(result.punkVal);
    }
};

// "Twin" and "twin" differ only in case and count as one label with two subjects, so neither is
// chosen. If case mattered, "Twin" would belong to 510 alone.
TEST_F(CompositeFieldsDb, ALabelOfOneSubjectFillsTheHolderAndOneOfTwoDoesNot) {
    CompositeObjects objects = backend->Composites().GetCompositeObjects(composite);
    SetObjectText(objects.Labels, QStringLiteral("500"), QStringLiteral("Star"));
    SetObjectText(objects.Labels, QStringLiteral("510"), QStringLiteral("Twin"));
    SetObjectText(objects.Labels, QStringLiteral("511"), QStringLiteral("twin"));
    backend->Composites().SetCompositeObjects(composite, objects);
    const auto page = Page();

    const auto star = Holder(*page, "star");
    ASSERT_TRUE(star);
    // The field was asked for as "star" though the label is "Star". The last integer is the final
    // flag, 0 here because Holder passes no flags.
    EXPECT_EQ(star->key().toHex(), PythonMd5(QStringLiteral("b'image/\\0' + t('757') + i(0) + i(0)")));
    EXPECT_FALSE(Holder(*page, "Twin"));
    // A text field of the label answers the subject's field.
    const QString star_ = QStringLiteral("Star");
    EXPECT_EQ(Text(*page, &star_, "firstname"), QStringLiteral("Anna"));
}

TEST_F(CompositeFieldsDb, TheCompositesNameTheFolderAndItsParentsAnswer) {
    const auto page = Page();
    EXPECT_EQ(Text(*page, nullptr, "name"), QStringLiteral("Class 3B composite"));
    EXPECT_EQ(Text(*page, nullptr, "Composite"), QStringLiteral("Class 3B composite"));
    EXPECT_EQ(Text(*page, nullptr, "folder"), QStringLiteral("3B"));
    const QString folders = QStringLiteral("folders");
    const QString folder = QStringLiteral("folder");
    // "School" is set on the grandparent only.
    EXPECT_EQ(Text(*page, &folders, "School"), QStringLiteral("Hill School District"));
    EXPECT_EQ(Text(*page, &folder, "Teacher"), QStringLiteral("Ms Folder"));
    // With no object named, the search still climbs the folder chain up to the grandparent.
    EXPECT_EQ(Text(*page, nullptr, "School"), QStringLiteral("Hill School District"));
}

TEST_F(CompositeFieldsDb, ARowBreakMovesToTheNextRowName) {
    const auto page = Page();
    // The empty string is the row break. It is an item of its own, not a separator that the
    // iteration swallows.
    const std::vector<QString> subjects = {QStringLiteral("500"), QStringLiteral("501"), QString(),
                                           QStringLiteral("510")};
    const QStringList rows = {QStringLiteral("Back Row"), QStringLiteral("Front Row")};
    CCompositePage::CMultipleItemsInfoSource source(page.get(), &subjects, &rows);
    EXPECT_TRUE(source.IsMultiple());
    QStringList seen;
    while (source.NextItem())
        seen << (source.IsCurrentEmpty() ? QStringLiteral("|") : Text(source, nullptr, "firstname")) +
                        QLatin1Char('/') + source.GetCurrentRowName();
    // The break already reports the row it opens: 500 and 501 give "Back Row", the empty item
    // gives "Front Row", and 510 stays there.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Anna/Back Row"), QStringLiteral("Tom/Back Row"),
                                 QStringLiteral("|/Front Row"), QStringLiteral("Kid0/Front Row")}));
    source.EndIteration();
    // Without a current item the page answers.
    EXPECT_EQ(Text(source, nullptr, "name"), QStringLiteral("Class 3B composite"));

    // A source for one subject answers that subject's fields itself and leaves the composite's
    // fields to the page.
    CCompositePage::CPageItemInfoSource item(page.get(), &document, QStringLiteral("501"));
    EXPECT_EQ(Text(item, nullptr, "firstname"), QStringLiteral("Tom"));
    EXPECT_EQ(Text(item, nullptr, "composite"), QStringLiteral("Class 3B composite"));
}

TEST_F(CompositeFieldsDb, HolderPicturesCarryTheKeyOfImageAndFinalFlag) {
    const auto page = Page();
    for (const int final : {0, 1}) {
        VARIANT result;
        ASSERT_TRUE(page->GetSubjectValue(QStringLiteral("500"), QStringLiteral("image"),
                                          final ? FieldFlagFullResolution : 0, result, FieldKindHolder));
        const auto image = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(result.punkVal);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->key().toHex(), PythonMd5(QStringLiteral("b'image/\\0' + t('757') + i(0) + i(%1)").arg(final)));
        EXPECT_EQ(pmvImage::variantInt(image->namedValue(QStringLiteral("_Pelox_IcmTransform"))), -1);
    }
    // The page records the picture under its image ID 757, not under subject 500.
    EXPECT_TRUE(page->GetObjects().count(QStringLiteral("757")));
    VARIANT none;
    EXPECT_FALSE(page->LoadHolderImage(QString(), false, none));
}

TEST_F(CompositeFieldsDb, AbortWhileAFinalBackgroundLoadsStopsTheRun) {
    backend->ResetAuxiliaryState(); // backgrounds are files of the job
    AddJobFolder(JobPathBackgrounds, QStringLiteral("backgrounds"));
    const QString missing = backend->ImageResources().AddBackground(Picture(3, 3, qRgb(1, 2, 3)),
                                                                    QStringLiteral("Nowhere.png"), QString());
    Exec("UPDATE Images SET BackgroundOn=1,BackgroundID=" + missing.toUtf8() + " WHERE ImageID=757");
    int asked = 0;
    // The handler holds a reference to the local counter, so it has to be replaced before the test
    // returns.
    ErrorPromptRunner().Set([&](const QString&) {
        ++asked;
        return ErrorChoice::Abort;
    });
    const auto page = Page();
    VARIANT result;
    try {
        page->LoadHolderImage(QStringLiteral("757"), true, result);
        ADD_FAILURE() << "no abort";
    } catch (const CMyException& error) {
        // The operator's Abort reaches the caller as an exception with E_ABORT, not as a false
        // return.
        EXPECT_EQ(error.GetHResult(), E_ABORT);
    }
    EXPECT_EQ(asked, 1);
    // Without the background the page does not ask.
    SetVersion([](CompositeVersion& v) { v.NoImageBackground = true; });
    // A new page is made because the version has changed since the first one.
    EXPECT_TRUE(Page()->LoadHolderImage(QStringLiteral("757"), true, result));
    EXPECT_EQ(asked, 1);
    ErrorPromptRunner().Set(ErrorPrompt());
}

TEST(CompositeLookup, LookupNoCaseIgnoresLetterCase) {
    const std::map<QString, QString, CaseInsensitiveLess> map = {{QStringLiteral("Close"), QStringLiteral("7")}};
    EXPECT_EQ(LookupNoCase(map, QStringLiteral("CLOSE")), QStringLiteral("7"));
    // A missing key gives an empty string, which a caller cannot tell from a stored empty value.
    EXPECT_EQ(LookupNoCase(map, QStringLiteral("Far")), QString());
}

} // namespace
