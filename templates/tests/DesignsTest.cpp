// The template catalogue on a temporary tree of template files.
#include "templates/Designs.h"

#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "base/ProgramEvents.h"
#include "base/SearchLists.h"
#include "templates/DesignKinds.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {

// Every test runs on a fresh fixture object and so on its own temporary tree. The folder lists in
// SearchLists are static and outlive the fixture, which is why they are reset around each test.
class DesignsTest : public ::testing::Test {
protected:
    // Both lists are emptied first, because a folder left in either one would add templates and
    // upset the exact counts the tests expect.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        SearchLists::SetWorkstationFolders(SearchKind::Templates, {});
        SearchLists::SetJobFolders(SearchKind::Templates, {});
    }
    // The job list is put back to empty here and the workstation list is not, so a test that fills
    // the workstation list has to clear it itself.
    void TearDown() override { SearchLists::SetJobFolders(SearchKind::Templates, {}); }

    QString Path(const QString& relative) const { return root.filePath(relative); }

    // Writes a template with the project's own writer.
    void Write(const QString& relative, std::int32_t kind, const QString& description = {}, const QString& key = {},
               const QString& priceCode = {}, const QString& itemTags = {}, const QString& defaultItem = {}) {
        // The folders are created first so that tests can name nested paths such as
        // "t/sub/deep/Deep.plt" directly.
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        auto design = NewDesignTemplate(kind);
        // A failed ASSERT in a helper leaves the helper, not the test. The test would carry on
        // without the file and fail at its later checks.
        ASSERT_TRUE(design);
        design->Description = description;
        design->Key = key;
        design->PriceCode = priceCode;
        design->ItemTags = itemTags;
        design->DefaultItem = defaultItem;
        design->SaveFileTo(path);
    }

    static void SetTime(const QString& path, const QDateTime& time) {
        QFile file(path);
        // Qt sets a file time only on an open file. ReadWrite keeps the contents, where WriteOnly
        // would truncate the template.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // The job's template folders, then a rescan in mode Standard.
    void UseFolders(CTemplateDesigns& designs, const QStringList& folders) {
        // The list is set before the call below, since UseStandardFolders gets no folders passed
        // in and takes them from SearchLists.
        SearchLists::SetJobFolders(SearchKind::Templates, folders);
        designs.UseStandardFolders();
    }

    // The tree is deleted when the fixture is destroyed, after TearDown and after the catalogues
    // local to the test body are gone.
    QTemporaryDir root;
};

TEST_F(DesignsTest, FilesEachKindIntoItsCataloguesAndPacks) {
    Write("t/Pack.plt", DesignKindPackLayout, "Classic pack", "PK", "PC", "tags", "item");
    Write("t/Plate.qjt", DesignKindPackPlate, "", "PL", "", "tags", "item");
    Write("t/Sized.qjt", DesignKindPackPlateSized, "Sized", "SZ");
    Write("t/Group.qjt", DesignKindGroup);
    Write("t/Board.qjt", DesignKindCompositeBoard);
    Write("t/Sheet.qjt", DesignKindSheetLayout, "", "", "", "tags", "item");
    Write("t/Strip.qjt", DesignKindOrderItemStrip);
    Write("t/Header.qjt", DesignKindOrderHeader);
    Write("t/Package.qjt", DesignKindPackage, "", "", "", "tags", "item");
    Write("t/Subject.qjt", DesignKindSubjectStrip);
    // A file that is no template lies among the real ones, to show that the scan passes over it.
    // It is closed before the scan so that its text is on disk.
    QFile junk(Path("t/readme.txt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a template");
    junk.close();

    CTemplateDesigns designs;
    UseFolders(designs, {Path("t")});

    // Each row names a template and the full set of catalogues that must hold it. The two pack
    // plate kinds stand in two catalogues, the general plate one and their own.
    const struct {
        const char* name;
        QList<int> catalogs;
    } cases[] = {
            {"Pack", {CatalogPackLayouts}},
            {"Plate", {CatalogPlates, CatalogPackPlates}},
            {"Sized", {CatalogPlates, CatalogSizedPackPlates}},
            {"Group", {CatalogGroupPages}},
            {"Board", {CatalogCompositeBoards}},
            {"Sheet", {CatalogSheetLayouts}},
            {"Strip", {CatalogOrderItemStrips}},
            {"Header", {CatalogOrderHeaders}},
            {"Package", {CatalogPackages}},
            {"Subject", {}}, // subject strips are not filed
            {"readme", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checking every catalogue index tests absence as well as presence: "Plate" must be found
        // at CatalogPlates and CatalogPackPlates and be missing at all other indexes.
        for (int i = 0; i < kDesignCatalogCount; ++i)
            EXPECT_EQ(designs.Catalog(i).Contains(c.name), c.catalogs.contains(i)) << i;
    }
    // A template without a Description is listed under its file name.
    EXPECT_EQ(designs.Plates().GetDisplayName("plate"), "Plate");
    // Names are looked up without regard to case, so "PACK" finds Pack.plt.
    EXPECT_EQ(designs.PackLayouts().GetDisplayName("PACK"), "Classic pack");
    // Catalogue 1 has every text, the per-kind plate catalogue the codes only.
    EXPECT_EQ(designs.Plates().Find("Plate")->defaultItem, "item");
    // Plate.qjt was written with the tags "tags", so the empty text here comes from how this
    // catalogue is filled, not from the file.
    EXPECT_EQ(designs.PackPlates().Find("Plate")->itemTags, "");
    // A sheet layout keeps its tags but not its default item, although the file carries both. The
    // package entry drops the default item too.
    EXPECT_EQ(designs.SheetLayouts().Find("Sheet")->itemTags, "tags");
    EXPECT_EQ(designs.SheetLayouts().Find("Sheet")->defaultItem, "");
    EXPECT_EQ(designs.Packages().Find("Package")->defaultItem, "");

    const CPacks& packs = *designs.GetPacks();
    ASSERT_EQ(packs.Packs().size(), 1);
    EXPECT_EQ(packs.GetPack({-1, "pack"}).Path, Path("t/Pack.plt"));
    EXPECT_EQ(packs.GetPack({-1, "pack"}).DefaultItem, "item");
    // Plate and Sized are the two plate layouts. The group page and the composite board are not
    // counted among them.
    EXPECT_EQ(packs.PlateLayouts().size(), 2);
    EXPECT_EQ(packs.GetPlateLayout({-1, "Sized"}).Key, "SZ");

    // The sets data: one folder holding its ten templates (the text file is
    // not one).
    EXPECT_EQ(designs.GetSetNames(), QStringList{Path("t")});
    // The ten include Subject.qjt, which no catalogue lists: a set records the templates of a
    // folder whether or not they are filed.
    EXPECT_EQ(designs.GetSetSize(0), 10);
    // Folder index 1 is past the end. The size is then 0 and the header is an empty one of kind
    // None, with no exception.
    EXPECT_EQ(designs.GetSetSize(1), 0);
    EXPECT_EQ(designs.GetSetItemHeader(1, 0).kind, DesignKindNone);
}

// Classic.plt and classic.plt differ in case alone and so share one entry. That entry mixes two
// files: the source stays with a, scanned first, while display name and key are overwritten from
// b. The order of the folder list therefore decides the result.
TEST_F(DesignsTest, OneNameInTwoFoldersTakesTheSourceOfTheFirstAndTheTextsOfTheLast) {
    Write("a/Classic.plt", DesignKindPackLayout, "First", "K1");
    Write("b/classic.plt", DesignKindPackLayout, "Last", "K2");
    CTemplateDesigns designs;
    UseFolders(designs, {Path("a"), Path("b"), Path("a")}); // a folder listed twice is scanned once

    ASSERT_EQ(designs.PackLayouts().Count(), 1);
    const CDesignCatalog::Entry* entry = designs.PackLayouts().Find("CLASSIC");
    ASSERT_TRUE(entry);
    EXPECT_EQ(designs.PackLayouts().GetSourceText("classic"), Path("a/Classic.plt"));
    EXPECT_EQ(entry->displayName, "Last");
    EXPECT_EQ(entry->key, "K2");
    // The pack record is the last file's, path included.
    EXPECT_EQ(designs.GetPacks()->GetPack({-1, "Classic"}).Path, Path("b/classic.plt"));
    EXPECT_EQ(designs.GetSetNames(), (QStringList{Path("a"), Path("b")}));
}

TEST_F(DesignsTest, ARescanRereadsTouchedFilesAndPrunesDeletedOnes) {
    Write("t/Touched.plt", DesignKindPackLayout, "Old");
    Write("t/Kept.plt", DesignKindPackLayout, "Kept");
    Write("t/Gone.qjt", DesignKindPackPlate, "Gone");
    Write("t/sub/Package.qjt", DesignKindPackage);
    CTemplateDesigns designs;
    UseFolders(designs, {Path("t")});
    // The pointers are held across the rescan for the identity checks below. Holding the old
    // design also keeps its address in use, so a reloaded one cannot land there and look
    // unchanged.
    const std::shared_ptr<CDesign> touched = designs.PackLayouts().GetDesign("Touched");
    const std::shared_ptr<CDesign> kept = designs.PackLayouts().GetDesign("Kept");
    EXPECT_EQ(designs.PackLayouts().GetDesign("touched"), touched); // loaded once, shared

    EXPECT_FALSE(designs.Rescan(false)); // nothing changed

    Write("t/Touched.plt", DesignKindPackLayout, "New");
    // The time is pushed a minute ahead because a file rewritten within the same clock tick could
    // keep its old time and pass for unchanged.
    SetTime(Path("t/Touched.plt"), QDateTime::currentDateTimeUtc().addSecs(60));
    ASSERT_TRUE(QFile::remove(Path("t/Gone.qjt")));
    // This was the one template in t/sub, so the folder is still there but empty at the rescan.
    ASSERT_TRUE(QFile::remove(Path("t/sub/Package.qjt")));
    EXPECT_TRUE(designs.Rescan(false));

    EXPECT_EQ(designs.PackLayouts().GetDisplayName("Touched"), "New");
    EXPECT_NE(designs.PackLayouts().GetDesign("Touched"), touched); // reloaded
    // An untouched file keeps its loaded design, so pointers handed out earlier stay the
    // catalogue's own.
    EXPECT_EQ(designs.PackLayouts().GetDesign("Kept"), kept);
    EXPECT_FALSE(designs.Plates().Contains("Gone"));
    EXPECT_FALSE(designs.PackPlates().Contains("Gone"));
    // A deleted plate has to leave four places: both plate catalogues, the pack records and the
    // header cache, which is keyed by full path.
    EXPECT_FALSE(designs.GetPacks()->HasPlateLayout({-1, "Gone"}));
    EXPECT_EQ(designs.HeaderCache().count(Path("t/Gone.qjt")), 0u);
    // A deleted package template leaves its catalogue as well.
    EXPECT_FALSE(designs.Packages().Contains("Package"));
}

TEST_F(DesignsTest, EachTemplateIsRecordedUnderItsOwnFolderAndSet) {
    Write("t/Top.plt", DesignKindPackLayout);
    Write("t/sub/deep/Deep.plt", DesignKindPackLayout);
    Write("t/sub/Mid.plt", DesignKindPackLayout);
    // In name order zz.plt comes after sub, so it is reached once the scan is back from the deeper
    // folders. It would be filed under the wrong folder if the scan still held the deeper one.
    Write("t/zz.plt", DesignKindPackLayout);
    CTemplateDesigns designs;
    UseFolders(designs, {Path("t")});

    const QStringList folders = designs.GetSetNames();
    // The folders are t, t/sub and t/sub/deep: each folder with templates is a set of its own,
    // although t alone was listed.
    ASSERT_EQ(folders.size(), 3);
    for (int folder = 0; folder < folders.size(); ++folder) {
        // An item's path must lie directly in the folder it is recorded under, not merely
        // somewhere below it.
        for (int item = 0; item < designs.GetSetSize(folder); ++item)
            EXPECT_EQ(QFileInfo(designs.GetSetItemPath(folder, item)).path(), folders[folder]);
    }
    EXPECT_EQ(designs.GetSetSize(folders.indexOf(Path("t"))), 2);
    // The set name is the path relative to the listed folder, and is empty for templates directly
    // in it.
    EXPECT_EQ(designs.PackLayouts().Find("Deep")->setName, "sub/deep");
    EXPECT_EQ(designs.PackLayouts().Find("Mid")->setName, "sub");
    EXPECT_EQ(designs.PackLayouts().Find("Top")->setName, "");
}

TEST_F(DesignsTest, ALinkLoopIsScannedOnce) {
    Write("t/a/One.plt", DesignKindPackLayout);
    // The first link leads from t/a back up to t, so following it by name would give
    // t/a/loop/a/loop and so on without end. The second gives t/a another name, and the folder
    // list below names t a second time through the loop.
    ASSERT_TRUE(QFile::link(Path("t"), Path("t/a/loop")));
    ASSERT_TRUE(QFile::link(Path("t/a"), Path("t/again")));
    CTemplateDesigns designs;
    UseFolders(designs, {Path("t"), Path("t/a/loop")});
    EXPECT_EQ(designs.GetSetNames().size(), 2); // t and t/a, each once
    // One.plt would merge into one entry even if it were scanned twice, so the set count above is
    // the sharper check.
    EXPECT_EQ(designs.PackLayouts().Count(), 1);
}

TEST_F(DesignsTest, TheScanTakesWhatAFolderListingShows) {
    Write("t/Plain.plt", DesignKindPackLayout);
    Write("elsewhere/Real.plt", DesignKindPackLayout);
    Write("elsewhere/deep/Deep.plt", DesignKindPackLayout);
    // A leading dot hides a file or a folder on Unix. A hidden folder hides what is in it, even a
    // template with an ordinary name like Inside.plt.
    Write("t/.Hidden.plt", DesignKindPackLayout);
    Write("t/.hidden/Inside.plt", DesignKindPackLayout);
    // A linked file is catalogued under the name of the link, "Linked", not under that of its
    // target.
    ASSERT_TRUE(QFile::link(Path("elsewhere/Real.plt"), Path("t/Linked.plt")));
    ASSERT_TRUE(QFile::link(Path("elsewhere/deep"), Path("t/linked")));
    ASSERT_TRUE(QFile::link(Path("nowhere.plt"), Path("t/Broken.plt")));
    // A pipe is never opened: reading it would wait for a writer for good.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("t/Pipe.plt")).constData(), 0600), 0);
    CTemplateDesigns designs;
    UseFolders(designs, {Path("t")});

    for (const char* name : {"Plain", "Linked", "Deep"})
        EXPECT_TRUE(designs.PackLayouts().Contains(name)) << name;
    for (const char* name : {".Hidden", "Inside", "Broken", "Pipe"})
        EXPECT_FALSE(designs.PackLayouts().Contains(name)) << name;
    // The set name comes from the path through the link, not from the target's place in
    // elsewhere/deep.
    EXPECT_EQ(designs.PackLayouts().Find("Deep")->setName, "linked");
    // The skipped entries must not count as changes either, or every rescan would report one.
    EXPECT_FALSE(designs.Rescan(false));
}

TEST_F(DesignsTest, RelativeFoldersAreFoundBelowTheProgramAndTheWorkingDirectoryNeverMoves) {
    // The folder is made beside the program, and the X's are replaced to give it a unique name.
    QTemporaryDir besideProgram(CombinePath(GetExeFolder(), "catalogue-XXXXXX"));
    ASSERT_TRUE(besideProgram.isValid());
    // The bare folder name goes into the search list, so finding the templates depends on what the
    // catalogue resolves it against.
    const QString relative = QFileInfo(besideProgram.path()).fileName();
    for (int i = 0; i < 40; ++i) {
        auto design = NewDesignTemplate(DesignKindPackLayout);
        design->SaveFileTo(besideProgram.filePath(QStringLiteral("P%1.plt").arg(i)));
    }

    const QString before = QDir::currentPath();
    std::atomic<bool> done{false};
    std::atomic<int> moved{0};
    // The working directory belongs to the whole process. A second thread polls it during the
    // scans, because comparing it before and after would miss a change that was undone in between.
    std::thread watcher([&] {
        while (!done) {
            if (QDir::currentPath() != before)
                ++moved;
        }
    });
    CTemplateDesigns designs;
    UseFolders(designs, {relative});
    // The forty files and the repeated rescans lengthen the time in which the watcher can see a
    // move.
    for (int i = 0; i < 5; ++i)
        designs.Rescan(true);
    // The flag is set before the join, since the watcher loops until it sees it.
    done = true;
    watcher.join();

    EXPECT_EQ(moved, 0);
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(designs.PackLayouts().Count(), 40);
    // The set is recorded under its absolute path although a relative one was listed.
    EXPECT_EQ(designs.GetSetNames(), QStringList{QFileInfo(besideProgram.path()).absoluteFilePath()});
}

TEST_F(DesignsTest, CatalogueLookUpsAndTheirErrors) {
    // Names and display names sort in opposite ways: by display name Beta comes before Zulu,
    // giving B, A, where order by name would give A, B.
    Write("t/B.plt", DesignKindPackLayout, "Beta");
    Write("t/A.plt", DesignKindPackLayout, "Zulu");
    CTemplateDesigns designs;
    UseFolders(designs, {Path("t")});
    CDesignCatalog& catalog = designs.PackLayouts();

    QStringList byDisplay;
    for (auto it = catalog.Begin(CDesignCatalog::ByDisplayName); it.IsValid(); catalog.Next(it))
        byDisplay << it.GetName();
    EXPECT_EQ(byDisplay, (QStringList{"B", "A"}));

    // Runs a call and returns the code of the CMyException it throws, or S_OK if it throws
    // nothing. Other exceptions pass through and fail the test.
    const auto hr = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const CMyException& e) {
            return e.GetHResult();
        }
        return S_OK;
    };
    // Begin with this one argument refuses the WithinSet order.
    EXPECT_EQ(hr([&] { catalog.Begin(CDesignCatalog::WithinSet); }), E_INVALIDARG);
    EXPECT_EQ(hr([&] { catalog.GetDesign("Missing"); }), E_INVALIDARG);
    EXPECT_EQ(hr([&] { catalog.GetDisplayName("Missing"); }), E_INVALIDARG);
    // An empty catalogue still yields an iterator, but one with no entry behind it, so the error
    // comes from GetName and not from Begin.
    EXPECT_EQ(hr([&] { CDesignCatalog().Begin(0).GetName(); }), E_HANDLE);
    EXPECT_EQ(hr([&] { catalog.GetPreviewImage("A", true, false); }), E_FAIL); // no preview version
    // A null name gives false here, where GetDesign and GetDisplayName throw for a name they
    // cannot find.
    EXPECT_FALSE(catalog.IsMultiLayout(QString()));
    EXPECT_FALSE(catalog.IsMultiLayout("A"));

    // Images are copies the caller may change.
    const DesignImage first = catalog.GetImage("A", false);
    // The first image stays alive while the second is fetched, so two different pointers do mean
    // two separate images.
    ASSERT_TRUE(first);
    EXPECT_NE(first, catalog.GetImage("A", false));
}

// A version image of each purpose: the version's own (by orientation when
// it has two), an error without the version; and an entry removed from
// every index.
TEST_F(DesignsTest, VersionImagesOfEachPurposeAndRemovingAnEntry) {
    auto design = NewDesignTemplate(DesignKindPackLayout);
    // The tag marks an image so that it can be recognised later. It is set before the preview
    // version is added, and the preview image is expected to carry the same 1.
    design->GetImage(true)->setNamedValue(QStringLiteral("tag"), Variant::FromI4(1));
    design->AddPreviewVersion();
    design->AddCustomizeVersion();
    // Splitting gives the customize version two sides. The horizontal one is tagged 3, so the
    // value read back tells which side the catalogue chose.
    design->SplitVersion(VersionCustomize, false);
    design->GetHorizontalVersionImage(VersionCustomize, true)->setNamedValue(QStringLiteral("tag"), Variant::FromI4(3));
    CCutMarks marks;
    marks.marks = {{1.5, true, false}};
    design->SetCutMarks(marks);
    QDir().mkpath(Path("t"));
    design->SaveFileTo(Path("t/Versions.plt"));
    Write("t/Other.plt", DesignKindPackLayout, "Other", QString(), QString(), QString(), QString());
    CTemplateDesigns designs;
    UseFolders(designs, {Path("t")});
    CDesignCatalog& catalog = designs.PackLayouts();

    EXPECT_TRUE(catalog.HasPreviewVersion("versions"));
    EXPECT_FALSE(catalog.HasPreviewVersion("Other"));
    // A missing image reads as -1, which matches none of the tags in use.
    const auto tag = [](const DesignImage& image) { return image ? image->namedValue("tag").intVal : -1; };
    EXPECT_EQ(tag(catalog.GetPreviewImage("Versions", true, false)), 1);
    EXPECT_EQ(tag(catalog.GetCustomizeImage("Versions", true, false)), 3);
    EXPECT_NE(catalog.GetCustomizeImage("Versions", false, false), nullptr);       // the other side
    EXPECT_THROW(catalog.GetCustomerImage("Versions", true, false), CMyException); // no such version
    EXPECT_EQ(catalog.GetCutMarks("Versions").marks.size(), 1);

    // Removal ignores case and takes an unknown name without an error.
    catalog.Remove("VERSIONS");
    catalog.Remove("Missing"); // nothing
    EXPECT_FALSE(catalog.Contains("Versions"));
    QStringList left;
    // Contains looks up by name, so the display-name order is walked as well. An entry left behind
    // in that index would turn up here.
    for (auto it = catalog.Begin(CDesignCatalog::ByDisplayName); it.IsValid(); catalog.Next(it))
        left << it.GetName();
    EXPECT_EQ(left, QStringList{"Other"});
    EXPECT_TRUE(catalog.Contains("Other"));
}

TEST_F(DesignsTest, RegisteredCataloguesFollowTheSettings) {
    Write("t/A.plt", DesignKindPackLayout);
    Write("t/P.qjt", DesignKindPackage);
    // After this call CDesigns::Create yields a CTemplateDesigns, which Of gets back from the base
    // pointer.
    RegisterTemplateCatalogue();
    std::unique_ptr<CDesigns> made = CDesigns::Create();
    auto* standard = CTemplateDesigns::Of(made.get());
    ASSERT_TRUE(standard);
    // A catalogue built directly is not in the registry. It serves as the control: the static
    // calls below must leave it alone.
    CTemplateDesigns unregistered;
    SearchLists::SetJobFolders(SearchKind::Templates, {Path("t")});
    standard->UseStandardFolders();
    // AddFolders scans the given folders at once but leaves the mode at None, so this catalogue
    // does not follow the search lists.
    unregistered.AddFolders({Path("t")});
    EXPECT_EQ(unregistered.GetFolderMode(), CDesigns::FolderMode::None);
    EXPECT_TRUE(unregistered.PackLayouts().Contains("A"));

    CTemplateDesigns::OnSettingsSaved(); // empties the registered ones, package templates kept
    EXPECT_FALSE(standard->PackLayouts().Contains("A"));
    EXPECT_TRUE(standard->Packages().Contains("P"));
    EXPECT_TRUE(unregistered.PackLayouts().Contains("A"));

    // The mode survived the emptying, so this rescan fills the catalogue again from the job list.
    CTemplateDesigns::RescanAllStandard();
    EXPECT_TRUE(standard->PackLayouts().Contains("A"));

    standard->ClearFolders();
    EXPECT_EQ(standard->GetFolderMode(), CDesigns::FolderMode::None);
    EXPECT_TRUE(standard->PackLayouts().Contains("A")); // what was found stays
    SearchLists::SetWorkstationFolders(SearchKind::Templates, {Path("t")});
    CTemplateDesigns::RescanAllStandard(); // mode None: untouched
    EXPECT_TRUE(standard->PackLayouts().Contains("A"));
    // Cleared by hand because TearDown resets the job list alone.
    SearchLists::SetWorkstationFolders(SearchKind::Templates, {});
}

TEST_F(DesignsTest, TheRegistryMayChangeOnAnotherThreadDuringARescanOfAll) {
    Write("t/A.plt", DesignKindPackLayout);
    RegisterTemplateCatalogue();
    SearchLists::SetJobFolders(SearchKind::Templates, {Path("t")});
    std::unique_ptr<CDesigns> document = CDesigns::Create();
    document->UseStandardFolders();
    EXPECT_TRUE(CTemplateDesigns::Of(document.get())->IsRegistered());
    std::atomic<bool> done{false};
    std::atomic<bool> workerRegistered{true};
    // A worker making and dropping registered catalogues while the settings
    // rescan every registered one; a worker's back-end is not registered.
    std::thread worker([&] {
        // The temporary from Create lives to the end of this statement, so the pointer from Of is
        // still valid when IsRegistered is called.
        workerRegistered = CTemplateDesigns::Of(CDesigns::Create().get())->IsRegistered();
        // Each pass registers a catalogue and drops it at once, so the registry grows and shrinks
        // while the main thread goes through it.
        while (!done)
            CTemplateDesigns registered(true);
    });
    // Many short rescans make it likely that some overlap with a change to the registry.
    for (int i = 0; i < 200; ++i)
        CTemplateDesigns::RescanAll(false);
    done = true;
    worker.join();
    // Read after the join, when the worker has surely stored its answer.
    EXPECT_FALSE(workerRegistered);
    EXPECT_TRUE(CTemplateDesigns::Of(document.get())->PackLayouts().Contains("A"));
}

TEST_F(DesignsTest, ARescanThatChangedTheCataloguesRaisesDesignsChange) {
    // Counts the DesignsChange events and passes over all others from the same source.
    struct Counter : EventSink {
        int changes = 0;
        long OnEvent(EventSource*, Event* event) override {
            changes += EventIs<DesignsChange>(event) ? 1 : 0;
            return 0;
        }
    } counter;
    // The source now refers to a counter on this stack frame, so it has to be unadvised before the
    // test returns.
    ProgramEventSource().Advise(&counter);
    Write("t/A.plt", DesignKindPackLayout);
    RegisterTemplateCatalogue();
    SearchLists::SetJobFolders(SearchKind::Templates, {Path("t")});
    std::unique_ptr<CDesigns> document = CDesigns::Create();
    document->UseStandardFolders();
    // The count is taken after the first scan, so events from that scan do not enter the
    // comparison.
    const int before = counter.changes;
    Write("t/B.plt", DesignKindPackLayout);
    EXPECT_TRUE(CTemplateDesigns::RescanAll(false));
    // The new file B.plt brings exactly one event, and the unchanged rescan below brings none.
    EXPECT_EQ(counter.changes, before + 1);
    EXPECT_FALSE(CTemplateDesigns::RescanAll(false)); // nothing new
    EXPECT_EQ(counter.changes, before + 1);
    ProgramEventSource().Unadvise(&counter);
}

} // namespace
