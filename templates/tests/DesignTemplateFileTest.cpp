#include "OleTools.h"
#include "base/Event.h"
#include "base/errors/Exception.h"
#include "base/options/Options.h"
#include "base/errors/OperatorQuestion.h"
#include "imaging/Error.h"
#include "templates/DesignErrors.h"
#include "templates/DesignImages.h"
#include "templates/DesignKinds.h"
#include "templates/DesignLoader.h"
#include "templates/TemplateFileDialog.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts the file events of a template.
class FileEvents : public EventSink {
public:
    int saves = 0, opens = 0, news = 0, closes = 0;
    long OnEvent(EventSource*, Event* event) override {
        saves += EventIs<DesignFileSaveEvent>(event);
        opens += EventIs<DesignFileOpenEvent>(event);
        news += EventIs<DesignFileNewEvent>(event);
        closes += EventIs<DesignFileCloseEvent>(event);
        return 0;
    }
};

CCutMarks inchMarks(double offset) {
    CCutMarks marks;
    marks.units = pmvImage::UnitsInch;
    marks.marks = {{offset, true, false}};
    return marks;
}

// Makes the file dialog answer with a path (or cancel with an empty one).
class DialogAnswer {
public:
    explicit DialogAnswer(QString path) {
        m_previous = SetTemplateFileDialog([path](const TemplateFileRequest&, QString& chosen, int&) {
            chosen = path;
            return !path.isEmpty();
        });
    }
    ~DialogAnswer() { SetTemplateFileDialog(m_previous); }

private:
    TemplateFileDialogRunner m_previous;
};

class DesignTemplateFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // An order header with a cut mark and a Customer version, saved to name.
    std::unique_ptr<CDesignTemplate> savedHeader(const char* name) {
        auto design = NewDesignTemplate(DesignKindOrderHeader);
        design->Description = QStringLiteral("Header");
        design->SetCutMarks(inchMarks(2));
        design->GetImage(true)->setNamedValue(QStringLiteral("tag"), Variant::FromI4(7));
        design->AddCustomerVersion();
        design->SaveFileTo(path(name));
        return design;
    }

    static QByteArray fileBytes(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
};

TEST_F(DesignTemplateFileTest, NewOrderHeaderIsReadByIndependentReaders) {
    auto design = savedHeader("t.oht");
    const QStringList names = oletest::gsfListNames(path("t.oht"));
    for (const char* expected : {"@Header", "@Attributes", "@CutMarks", "@Images"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected << names.join(' ').toStdString();

    const QString guid = design->TemplateId().ToQUuid().toString().toUpper();
    EXPECT_EQ(oletest::oleHeader(path("t.oht")), QStringLiteral("@qjt@ 256 12 %1 1").arg(guid));
    EXPECT_EQ(oletest::oleRead(path("t.oht"), "@Attributes"), QByteArray::fromHex("0001"));

    // Every save raises the counter, also when nothing changed.
    EXPECT_TRUE(design->SaveFile(nullptr));
    EXPECT_TRUE(design->SaveFile(nullptr));
    EXPECT_EQ(oletest::oleHeader(path("t.oht")), QStringLiteral("@qjt@ 256 12 %1 3").arg(guid));
}

TEST_F(DesignTemplateFileTest, OpenReadsWhatWasSavedWithoutLoadingImages) {
    savedHeader("t.oht");
    FileEvents events;
    auto design = CreateDesignTemplate(DesignKindOrderHeader);
    design->Advise(&events);
    design->OpenFile(DesignSource::FromFile(path("t.oht")), false);
    EXPECT_EQ(events.opens, 1);
    EXPECT_TRUE(design->IsFileOpen());
    EXPECT_FALSE(design->IsNewFile());
    EXPECT_FALSE(design->IsModified());
    EXPECT_EQ(design->Description, "Header");
    EXPECT_EQ(design->SaveCounter(), 1);
    EXPECT_EQ(design->GetCutMarks(), inchMarks(2));
    EXPECT_TRUE(design->HasVersion(VersionDefault));
    EXPECT_TRUE(design->HasCustomerVersion());
    EXPECT_FALSE(design->HasPreviewVersion());
    EXPECT_EQ(design->GetStorage(), nullptr); // no file held at rest

    // Opened for reading: the shared image once, a copy for each editor.
    const DesignImage shared = design->GetVersionImage(VersionDefault, false);
    EXPECT_EQ(shared, design->GetVersionImage(VersionDefault, false));
    EXPECT_EQ(shared->namedValue(QStringLiteral("tag")).intVal, 7);
    const DesignImage a = design->GetVersionImage(VersionDefault, true);
    const DesignImage b = design->GetVersionImage(VersionDefault, true);
    EXPECT_NE(a, b);
    EXPECT_NE(a, shared);

    // Through the loader the header's kind picks the class.
    auto loaded = OpenDesignTemplateFile(DesignSource::FromFile(path("t.oht")), false, true);
    EXPECT_NE(dynamic_cast<CDesignOrderHeader*>(loaded.get()), nullptr);
}

TEST_F(DesignTemplateFileTest, OpenRefusesAFileOfAnotherKind) {
    savedHeader("t.oht");
    auto strip = CreateDesignTemplate(DesignKindOrderItemStrip);
    try {
        strip->OpenFile(DesignSource::FromFile(path("t.oht")), true);
        FAIL() << "opened an order header as an order item strip";
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_FILE_INVALID);
    }
    EXPECT_FALSE(strip->IsFileOpen());
}

TEST_F(DesignTemplateFileTest, RemovingAVersionDeletesItsItemsAndKeepsTheRestByteForByte) {
    savedHeader("t.oht");
    const auto before = oletest::oleList(path("t.oht"));
    auto design = CreateDesignTemplate(DesignKindOrderHeader);
    design->OpenFile(DesignSource::FromFile(path("t.oht")), true);
    design->RemoveCustomerVersion();
    EXPECT_TRUE(design->IsModified());
    ASSERT_TRUE(design->SaveFile(nullptr));
    EXPECT_FALSE(design->IsModified());

    const auto after = oletest::oleList(path("t.oht"));
    const QByteArray directory = oletest::oleRead(path("t.oht"), "@Images/@Dir");
    EXPECT_FALSE(directory.contains("Customer"));
    EXPECT_FALSE(directory.contains(QByteArray::fromRawData(reinterpret_cast<const char*>(u"Customer"), 16)));
    EXPECT_TRUE(directory.contains("Default") ||
                directory.contains(QByteArray::fromRawData(reinterpret_cast<const char*>(u"Default"), 14)));
    // Everything the save did not rewrite, the unloaded Default item
    // included, is as it was.
    int unchanged = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (it.key() == "@Header" || it.key() == "@Attributes" || it.key() == "@Images/@Dir")
            continue;
        ASSERT_TRUE(before.contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(before.value(it.key()), it.value()) << it.key().toStdString();
        ++unchanged;
    }
    EXPECT_GE(unchanged, 2); // "@CutMarks" and the Default item
    EXPECT_LT(after.size(), before.size());

    auto reopened = CreateDesignTemplate(DesignKindOrderHeader);
    reopened->OpenFile(DesignSource::FromFile(path("t.oht")), false);
    EXPECT_FALSE(reopened->HasCustomerVersion());
    EXPECT_EQ(reopened->GetImage(false)->namedValue(QStringLiteral("tag")).intVal, 7);
}

TEST_F(DesignTemplateFileTest, FailedSaveLeavesThePreviousFileAndTheModifiedFlag) {
    savedHeader("t.oht");
    const QByteArray previous = fileBytes(path("t.oht"));
    auto design = CreateDesignTemplate(DesignKindOrderHeader);
    FileEvents events;
    design->Advise(&events);
    design->OpenFile(DesignSource::FromFile(path("t.oht")), true);
    design->SetCutMarks(inchMarks(3));

    design->AcquireStorage();
    design->GetStorage()->setSaveHook([](const QString& element) {
        if (element.startsWith(QLatin1String("@Images")))
            throw pmvImage::Error(cfile::STG_E_WRITEFAULT, "save", QStringLiteral("disk full"));
    });
    EXPECT_THROW(design->SaveFile(nullptr), CMyException);
    design->ReleaseStorage();

    EXPECT_TRUE(design->IsModified());
    EXPECT_EQ(events.saves, 0);
    EXPECT_EQ(design->SaveCounter(), 1);
    EXPECT_EQ(fileBytes(path("t.oht")), previous);
    auto old = CreateDesignTemplate(DesignKindOrderHeader);
    old->OpenFile(DesignSource::FromFile(path("t.oht")), false);
    EXPECT_EQ(old->GetCutMarks(), inchMarks(2));

    // The next save still writes the changed marks.
    ASSERT_TRUE(design->SaveFile(nullptr));
    EXPECT_EQ(events.saves, 1);
    auto saved = CreateDesignTemplate(DesignKindOrderHeader);
    saved->OpenFile(DesignSource::FromFile(path("t.oht")), false);
    EXPECT_EQ(saved->GetCutMarks(), inchMarks(3));
    EXPECT_EQ(saved->SaveCounter(), 2);
}

TEST_F(DesignTemplateFileTest, TemplatesFromMemoryAreSavedAsNewFiles) {
    savedHeader("t.oht");
    auto design = CreateDesignTemplate(DesignKindOrderHeader);
    design->OpenFile(DesignSource::FromBytes(fileBytes(path("t.oht"))), true);
    EXPECT_TRUE(design->IsReadOnlyStorage());
    design->Key = QStringLiteral("K1");
    {
        DialogAnswer cancel{QString()};
        EXPECT_FALSE(design->SaveFile(nullptr));
    }
    DialogAnswer answer(path("copy.oht"));
    FileEvents events;
    design->Advise(&events);
    ScopedQuestionAnswer createIt(true);
    ASSERT_TRUE(design->SaveFile(nullptr));
    EXPECT_EQ(events.saves, 1);
    EXPECT_EQ(design->Source().kind, DesignSource::File);
    EXPECT_FALSE(design->IsReadOnlyStorage());

    auto copy = CreateDesignTemplate(DesignKindOrderHeader);
    copy->OpenFile(DesignSource::FromFile(path("copy.oht")), false);
    EXPECT_EQ(copy->Key, "K1");
    EXPECT_TRUE(copy->HasCustomerVersion());
    EXPECT_EQ(copy->GetCutMarks(), inchMarks(2));
    EXPECT_EQ(copy->GetImage(false)->namedValue(QStringLiteral("tag")).intVal, 7);
}

TEST_F(DesignTemplateFileTest, SaveAsOntoItsOwnFileWritesInPlace) {
    auto design = savedHeader("t.oht");
    DialogAnswer answer(path("t.oht"));
    ASSERT_TRUE(design->SaveFileAs(nullptr));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.oht")});
    EXPECT_TRUE(oletest::oleHeader(path("t.oht")).endsWith(QLatin1String(" 2")));
}

// Saving to a file that is not there asks before making it; a no shows
// the file dialog again, where the operator may pick another or cancel.
TEST_F(DesignTemplateFileTest, SaveAsAsksBeforeMakingANewFile) {
    auto design = savedHeader("t.oht");
    QStringList answers{path("typo.oht"), QString()};
    const TemplateFileDialogRunner previous =
            SetTemplateFileDialog([&answers](const TemplateFileRequest&, QString& chosen, int&) {
                chosen = answers.takeFirst();
                return !chosen.isEmpty();
            });
    {
        ScopedQuestionAnswer no(false);
        EXPECT_FALSE(design->SaveFileAs(nullptr));
        EXPECT_EQ(no.Questions(), QStringList{CreateTemplateFilePrompt(path("typo.oht"))});
        EXPECT_TRUE(answers.isEmpty()); // the dialog came back, and was cancelled
    }
    EXPECT_FALSE(QFile::exists(path("typo.oht")));

    answers = QStringList{path("new.oht")};
    ScopedQuestionAnswer yes(true);
    EXPECT_TRUE(design->SaveFileAs(nullptr));
    EXPECT_EQ(yes.Questions().size(), 1);
    EXPECT_TRUE(QFile::exists(path("new.oht")));
    // An existing file is not asked about (the dialog asks before replacing).
    answers = QStringList{path("t.oht")};
    EXPECT_TRUE(design->SaveFileAs(nullptr));
    EXPECT_EQ(yes.Questions().size(), 1);
    SetTemplateFileDialog(previous);
    EXPECT_TRUE(CreateTemplateFilePrompt("/jobs/typo.oht").startsWith("/jobs/typo.oht\nThis file does not exist."));
}

// Opening reads the version directory and may take a while: the wait
// cursor shows until the file is open, then goes.
TEST_F(DesignTemplateFileTest, OpeningShowsTheWaitCursor) {
    savedHeader("t.oht");
    auto design = CreateDesignTemplate(DesignKindOrderHeader);
    class CursorAtOpen : public EventSink {
    public:
        long OnEvent(EventSource*, Event* event) override {
            if (EventIs<DesignFileOpenEvent>(event))
                shape = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : -1;
            return 0;
        }
        int shape = -2;
    } sink;
    design->Advise(&sink);
    design->OpenFile(DesignSource::FromFile(path("t.oht")), false);
    EXPECT_EQ(sink.shape, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    design->Unadvise(&sink);
}

TEST_F(DesignTemplateFileTest, VersionDirectoryNeedsABaseOrBothOrientations) {
    struct Case {
        QStringList items;
        bool hasCustomer;
        bool defaultOriented;
    };
    const Case cases[] = {
            {{"Default", "Customer-Horizontal"}, false, false},
            {{"Default", "Horizontal", "Vertical"}, false, false},
            {{"Default", "Customer-Horizontal", "Customer-Vertical"}, true, false},
    };
    for (const Case& c : cases) {
        savedHeader("v.oht");
        {
            auto file = cfile::CompoundFile::open(path("v.oht"), cfile::OpenMode::ReadWrite);
            auto collection = OpenImageCollection(file->root(), false);
            RemoveCollectionItem(*collection, QStringLiteral("Customer"));
            for (const QString& name : c.items)
                PutCollectionItem(*collection, name, pmvImage::Composite::make());
            file->save();
        }
        auto design = CreateDesignTemplate(DesignKindOrderHeader);
        design->OpenFile(DesignSource::FromFile(path("v.oht")), false);
        EXPECT_EQ(design->HasCustomerVersion(), c.hasCustomer) << c.items.join(',').toStdString();
        EXPECT_EQ(design->IsOriented(), c.defaultOriented);
    }
}

TEST_F(DesignTemplateFileTest, SplitPutsTheNewPageOnTheSideTheSizeSays) {
    for (bool swap : {true, false}) {
        auto design = NewDesignTemplate(DesignKindOrderHeader);
        const DesignImage content = design->GetImage(true);
        pmvImage::MeasuredSize landscape;
        landscape.units = pmvImage::UnitsInch;
        landscape.width = 8;
        landscape.height = 2;
        content->setSize(landscape);
        content->setNamedValue(QStringLiteral("tag"), Variant::FromI4(1));
        design->SplitVersion(VersionDefault, swap);
        EXPECT_TRUE(design->IsOriented());
        const DesignImage h = design->GetHorizontalImage(true);
        const DesignImage v = design->GetVerticalImage(true);
        const DesignImage fresh = swap ? v : h;
        const DesignImage kept = swap ? h : v;
        EXPECT_EQ(fresh->namedValue(QStringLiteral("tag")).vt, VT_EMPTY) << swap;
        EXPECT_EQ(kept->namedValue(QStringLiteral("tag")).intVal, 1) << swap;
        EXPECT_EQ(fresh->size().width, swap ? 2 : 8);

        design->JoinVersionFromHorizontal(VersionDefault);
        EXPECT_FALSE(design->IsOriented());
        EXPECT_NE(design->GetImage(true), h);
    }
}

// Each further version starts as a copy of Default (oriented when Default
// is) and goes with its images; the file keeps what the template has.
TEST_F(DesignTemplateFileTest, VersionsAreAddedAsCopiesOfDefaultAndRemoved) {
    const struct {
        int purpose;
        void (CDesign::*add)();
        void (CDesign::*remove)();
    } versions[] = {
            {VersionPreview, &CDesign::AddPreviewVersion, &CDesign::RemovePreviewVersion},
            {VersionCustomer, &CDesign::AddCustomerVersion, &CDesign::RemoveCustomerVersion},
            {VersionCustomize, &CDesign::AddCustomizeVersion, &CDesign::RemoveCustomizeVersion},
    };
    for (bool oriented : {false, true}) {
        auto design = NewDesignTemplate(DesignKindPackLayout);
        design->GetImage(true)->setNamedValue(QStringLiteral("tag"), Variant::FromI4(5));
        if (oriented)
            design->SplitVersion(VersionDefault, true);
        for (const auto& v : versions) {
            SCOPED_TRACE(testing::Message() << "purpose " << v.purpose << (oriented ? " oriented" : ""));
            design->SetModified(false);
            (design.get()->*v.add)();
            EXPECT_TRUE(design->IsModified());
            ASSERT_TRUE(design->HasVersion(v.purpose));
            EXPECT_EQ(design->IsVersionOriented(v.purpose), oriented);
            const DesignImage copy = oriented ? design->GetVerticalVersionImage(v.purpose, true)
                                              : design->GetVersionImage(v.purpose, true);
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->namedValue(QStringLiteral("tag")).intVal, 5);
            EXPECT_NE(copy, oriented ? design->GetVerticalImage(true) : design->GetImage(true)); // its own copy
        }
        design->SaveFileTo(path("versions.plt"));
        auto reopened = OpenDesignTemplateFile(DesignSource::FromFile(path("versions.plt")), true, true);
        for (const auto& v : versions) {
            SCOPED_TRACE(testing::Message() << "purpose " << v.purpose << (oriented ? " oriented" : ""));
            EXPECT_TRUE(reopened->HasVersion(v.purpose));
            EXPECT_EQ(reopened->IsVersionOriented(v.purpose), oriented);
            (reopened.get()->*v.remove)();
            EXPECT_FALSE(reopened->HasVersion(v.purpose));
        }
        EXPECT_TRUE(reopened->HasVersion(VersionDefault));
    }
}

TEST_F(DesignTemplateFileTest, JoiningFromTheVerticalKeepsItsContent) {
    auto design = NewDesignTemplate(DesignKindOrderHeader);
    design->SplitVersion(VersionDefault, false);
    const DesignImage vertical = design->GetVerticalImage(true);
    vertical->setNamedValue(QStringLiteral("side"), Variant::FromI4(2));
    design->JoinVersionFromVertical(VersionDefault);
    EXPECT_FALSE(design->IsOriented());
    EXPECT_EQ(design->GetImage(true)->namedValue(QStringLiteral("side")).intVal, 2);
    EXPECT_NE(design->GetImage(true), vertical);
    design->JoinVersionFromVertical(VersionPreview); // no such version: nothing
    EXPECT_FALSE(design->HasVersion(VersionPreview));
}

TEST_F(DesignTemplateFileTest, OrientedDefaultSurvivesSaveAndOpen) {
    auto design = NewDesignTemplate(DesignKindPackLayout);
    design->SplitVersion(VersionDefault, false);
    design->SaveFileTo(path("o.pkl"));
    auto reopened = OpenDesignTemplateFile(DesignSource::FromFile(path("o.pkl")), false, true);
    EXPECT_TRUE(reopened->IsOriented());
    EXPECT_NE(reopened->GetHorizontalImage(false), nullptr);
    EXPECT_THROW(reopened->GetImage(false), std::exception); // no base item
}

TEST_F(DesignTemplateFileTest, HostileDataFailsCleanly) {
    savedHeader("t.oht");
    const QByteArray good = fileBytes(path("t.oht"));
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    png.append(QByteArray(200, 'p'));
    QByteArray zip = QByteArray::fromHex("504b0304140000000800");
    zip.append(QByteArray(300, 'z'));

    // Data that is no compound file is no template.
    for (const QByteArray& bytes : {png, zip, QByteArray("plain text"), QByteArray()}) {
        EXPECT_EQ(OpenDesignTemplateFile(DesignSource::FromBytes(bytes), false, false), nullptr);
        try {
            OpenDesignTemplateFile(DesignSource::FromBytes(bytes), false, true);
            ADD_FAILURE() << "opened " << bytes.left(8).toHex().constData();
        } catch (const CMyException& error) {
            EXPECT_EQ(error.GetHResult(), E_FILE_INVALID);
        }
    }

    // A compound file of another program: no header, not a template.
    {
        auto foreign = cfile::CompoundFile::create(path("foreign.doc"));
        foreign->root().writeStream(QStringLiteral("WordDocument"), QByteArray(600, 'w'));
        foreign->save();
    }
    EXPECT_EQ(OpenDesignTemplateFile(DesignSource::FromFile(path("foreign.doc")), false, false), nullptr);
    EXPECT_THROW(LoadDesign(DesignSource::FromFile(path("foreign.doc"))), CMyException);

    // Truncated and randomly damaged copies: an error or a template, never a crash.
    QRandomGenerator random(25);
    int failures = 0;
    for (int round = 0; round < 120; ++round) {
        QByteArray bytes = good;
        if (round % 3 == 0) {
            bytes.truncate(random.bounded(bytes.size()));
        } else {
            for (int i = 0; i < 1 + round % 9; ++i)
                bytes[random.bounded(bytes.size())] = static_cast<char>(random.bounded(256));
        }
        try {
            auto design = OpenDesignTemplateFile(DesignSource::FromBytes(bytes), false, true);
            if (design) {
                design->GetImage(false);
                design->GetCutMarks().Format(pmvImage::UnitsTwip, 100, 100);
            }
        } catch (const std::exception&) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(DesignTemplateFileTest, LoadDesignNamesTheFileItCannotOpen) {
    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a design");
    text.close();
    try {
        LoadDesign(DesignSource::FromFile(path("notes.txt")));
        FAIL();
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_FILE_INVALID);
        EXPECT_TRUE(error.GetText().contains(QStringLiteral("Cannot open template file %1.").arg(path("notes.txt"))));
    }
    try {
        LoadDesign(DesignSource::FromFile(path("missing.oht")));
        FAIL();
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), STG_E_FILENOTFOUND);
        EXPECT_TRUE(error.GetText().contains(path("missing.oht")));
    }
}

TEST_F(DesignTemplateFileTest, NewFileResetsAndFiresCloseThenNew) {
    auto design = savedHeader("t.oht");
    FileEvents events;
    design->Advise(&events);
    const GUID before = design->TemplateId();
    design->NewFile();
    EXPECT_EQ(events.closes, 2);
    EXPECT_EQ(events.news, 1);
    EXPECT_TRUE(design->IsNewFile());
    EXPECT_TRUE(design->Description.isEmpty());
    EXPECT_EQ(design->SaveCounter(), 0);
    EXPECT_FALSE(design->HasCustomerVersion());
    EXPECT_TRUE(design->GetCutMarks().IsEmpty());
    EXPECT_FALSE(design->TemplateId() == before);
    EXPECT_EQ(design->Source().kind, DesignSource::None);
    design->CloseFile();
    EXPECT_FALSE(design->IsFileOpen());
    EXPECT_FALSE(design->SaveFile(nullptr));
}

TEST_F(DesignTemplateFileTest, OpenDialogsOpenTheChosenFileOfTheirKind) {
    savedHeader("t.oht");
    DialogAnswer answer(path("t.oht"));
    EXPECT_NE(OpenDesignFileOfKind(DesignKindOrderHeader, nullptr, false), nullptr);
    EXPECT_NE(dynamic_cast<CDesignOrderHeader*>(OpenDesignFileDialog(nullptr, false).get()), nullptr);
    // Saving what the kind's dialog opened could never change the file's kind.
    EXPECT_THROW(OpenDesignFileOfKind(DesignKindOrderItemStrip, nullptr, true), CMyException);
    EXPECT_EQ(OpenDesignFileOfKind(3, nullptr, true), nullptr);
    DialogAnswer cancel{QString()};
    EXPECT_EQ(OpenDesignFileOfKind(DesignKindOrderHeader, nullptr, true), nullptr);
}

TEST_F(DesignTemplateFileTest, MissingCutMarksOpenInTheUnitsOfTheOptions) {
    auto design = NewDesignTemplate(DesignKindOrderItemStrip);
    design->SaveFileTo(path("s.oit"));
    {
        auto file = cfile::CompoundFile::open(path("s.oit"), cfile::OpenMode::ReadWrite);
        file->root().remove(kCutMarksStreamName);
        file->save();
    }
    const bool metric = GetOptions().UseMetricUnits;
    for (bool option : {true, false}) {
        GetOptions().UseMetricUnits = option;
        auto reopened = CreateDesignTemplate(DesignKindOrderItemStrip);
        reopened->OpenFile(DesignSource::FromFile(path("s.oit")), false);
        EXPECT_TRUE(reopened->GetCutMarks().IsEmpty());
        EXPECT_EQ(reopened->GetCutMarks().units, option ? pmvImage::UnitsMillimetre : pmvImage::UnitsInch);
    }
    GetOptions().UseMetricUnits = metric;
}

} // namespace
