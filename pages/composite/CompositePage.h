#pragma once
// CCompositePage: the page of a composite (a sheet of the portraits of all
// subjects of a composite page definition). It is made from the composite
// page's id and one of its version keys; the version names the page, block,
// main-block and board designs and the settings of the layout. The page
// collects its subjects in the version's order, picks each subject's picture
// by pose and view, reads its design's block areas and obstacles and starts
// one arrangement per design version and group (the build). A page whose
// design has a rotated version has one variant per subject who receives a
// copy: that subject featured, the others arranged around it.
//
// Files by topic: CompositePage.cpp (the page and its variants),
// CompositeFields.cpp (field sources), CompositeDesigns.cpp (design images
// and resize), CompositeRows.cpp (rows and picks), CompositeBuild.cpp (the
// build).
#include "document/composites/CompositeRecords.h"
#include "document/details/DetailFields.h"
#include "document/images/ImageOps.h"
#include "pages/DefinitionPage.h"
#include "pages/RowNames.h"
#include "pages/composite/arrangement/Arrangement.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

class CDesignCatalog;
class Md5Context;

namespace pmvImage {
class Composite;
class Holder;
} // namespace pmvImage

// A composite page and the key of the version it prints (empty: the default).
struct CompositePageKeys {
    QString pageId;
    QString versionKey;
};

// Where composite failures are reported from.
constexpr char kCompositeSource[] = "compositepage";
// The lines the build's failures carry.
constexpr int kNoPageDesignLine = 1211;
constexpr int kNoBlockDesignLine = 1547;
constexpr int kNoBoardDesignLine = 1553;

class CCompositePage : public CDefinitionPage {
public:
    // One placed subject with the pose and view of its picture.
    struct SubjectPick {
        QString subject;
        QString pose;
        QString view;
        friend bool operator==(const SubjectPick& a, const SubjectPick& b) {
            return a.subject == b.subject && a.pose == b.pose && a.view == b.view;
        }
    };
    // The picture chosen for a subject: all empty for none.
    struct ImagePick {
        QString imageKey;
        QString viewId;
        QString poseName;
        QString viewName;
        bool IsEmpty() const {
            return imageKey.isEmpty() && viewId.isEmpty() && poseName.isEmpty() && viewName.isEmpty();
        }
        friend bool operator<(const ImagePick& a, const ImagePick& b) {
            return std::tie(a.imageKey, a.viewId, a.poseName, a.viewName) <
                   std::tie(b.imageKey, b.viewId, b.poseName, b.viewName);
        }
        friend bool operator==(const ImagePick& a, const ImagePick& b) { return !(a < b) && !(b < a); }
    };
    // The subjects of a set split into rows, each in the version's order.
    struct Rows {
        std::vector<SubjectPick> top;
        std::vector<SubjectPick> bottom;
        std::vector<SubjectPick> middle;
    };
    // A wanted (pose, view) pair; either may list names separated by tabs.
    using PoseView = std::pair<QString, QString>;
    using PoseViewList = std::vector<PoseView>;
    struct PoseViewLess {
        bool operator()(const PoseView& a, const PoseView& b) const;
    };
    using PoseViewSet = std::set<PoseView, PoseViewLess>;

    // Where a placed subject sits in a filled image: its position and its
    // block (-1 when the page has no groups).
    struct Place {
        int position = -1;
        int block = -1;
    };
    // One subject composed for a fill: its filled block copy, its filled
    // main-block copy and the pictures its holders share by (pose, view).
    // The pictures a subject's holders share, one per (pose, view).
    using PictureMap = std::map<PoseView, std::shared_ptr<pmvImage::Holder>, PoseViewLess>;
    struct BlockComposition {
        PictureMap areaPictures; // the block design's holders
        PictureMap mainPictures; // the main-block design's holders
        PictureMap pagePictures; // the rotated copy's holders
        std::shared_ptr<pmvImage::IImage> block;
        std::shared_ptr<pmvImage::IImage> mainBlock;
    };
    // A block cell in reading order: centre y, centre x, cell index.
    using CellPosition = std::tuple<double, double, int>;
    // The fill of one image kind (0 draft, 1 normal, 2 final).
    struct FillState {
        int kind = 0;
        int progress = 0; // -1 failed, 0 new, 1 prepared (no slots yet), 2 filled
        std::shared_ptr<pmvImage::IImage> image;
        std::map<QString, Place> places; // by subject id: the block slot showing it ({-1, -1}: the main block)
        PoseViewSet poseViewPairs;
        PoseViewSet blockPoseViews;
        PoseViewSet mainPoseViews;
        std::map<QString, BlockComposition> blockImages; // by subject id
        std::map<CellPosition, QString> cellsByPosition; // -> block slot name
        int mainBlockSlots = 0;
        int boardSlots = 0;
        int unfeaturedSlots = 0;
        int featuredSlots = 0;
        std::map<QString, RowNamesSettings> rowNameSettings; // featured slot name -> its row labels
    };

    using ResizeTransform = ::ResizeTransform;

    class CPageItemInfoSource;
    class CMultipleItemsInfoSource;

    // The specialize text is the product's settings text; only its "resize"
    // element is read.
    CCompositePage(CTheDocument* document, const CompositePageKeys& keys, const QString& specialize);
    CCompositePage(CTheDocument* document, const ObjectRef& owner, const CompositePageKeys& keys,
                   const QString& specialize);
    ~CCompositePage() override;

    // ---- The page and its variants -------------------------------------------------
    QByteArray GetHash() override;
    std::set<int> GetPageTypes() override { return {PageTypeComposite}; }
    ObjectRef GetOwner() override;
    ObjectRef GetSubject() override { return GetOwner(); }
    QString GetCaption() override;
    QString GetDesignName() override { return m_pageLayout; }
    QString GetDesignDescription() override;
    QString GetTypeText() override { return QStringLiteral("[composite]"); }
    bool HasVersions() override { return true; }
    bool IsVersionSelected() override { return m_hasVariants && m_selectedVariant != -1; }
    bool IsShareable() override { return !IsVersionSelected(); }
    int GetVersionCount() override;
    int GetSelectedVersion() override { return m_hasVariants ? m_selectedVariant : -1; }
    void SelectVersion(int index) override;
    void SelectVersionFor(const ObjectRef& object) override;
    void ClearOwner() override;
    void SetOwner(const ObjectRef& owner) override;
    pmvImage::MeasuredSize GetPageSize() override;
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override;
    // The background steps: the draft image first, then one subject's
    // pictures per step.
    bool NeedsPreparation() override { return true; }
    void StartPreparation() override;
    bool IsPreparationPending() override;
    bool IsPrepared() override;
    bool PrepareStep(int& step) override;
    void PrepareAll() override;
    CCutMarks GetCutMarks() override;
    bool IsMultiVersion() override { return true; }
    void Render(RenderDevice& device, int kind, const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& frame,
                const pmvImage::ClipRecord& clip, int flags, int element) override;
    using CPage::GetContents;
    ImageKeySet GetContents(PageContentsContext& context) override;

    // The subjects that receive a copy of their own, one variant each.
    const std::vector<QString>& GetVersionSubjects() const { return m_variantSubjects; }
    // Builds when needed, then answers whether the page has variants.
    bool HasSubjectVersions();
    FillState& GetFillState(int kind);
    // The frame of a placed subject's picture in the draft image.
    pmvImage::TPmvFrame GetItemFrame(const QString& subject);
    // The (pose, view) selectors of the design's holders: each holder's
    // "poses" and "views" or the defaults.
    PoseViewSet CollectPoseViewSelectors(const std::shared_ptr<pmvImage::IImage>& design, const QString& pose,
                                         const QString& view);

    const CompositeVersion& Version() const { return m_version; }
    const std::vector<QString>& PlacedSubjects() const { return m_placedSubjects; }
    const std::vector<QString>& UnmatchedSubjects() const { return m_unmatchedSubjects; }
    const QString& SingleFolder() const { return m_singleFolder; }
    bool IsRebuildNeeded() const { return m_rebuildNeeded; }

    // ---- Field sources --------------------------------------------------------------
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    // True when the label named exactly one subject, who then answered.
    bool GetLabeledValue(const QString& label, const QString& field, int flags, VARIANT& result, int kind,
                         bool& answered);
    bool GetSubjectValue(const QString& subject, const QString& field, int flags, VARIANT& result, int kind);
    // The job image with its mask, crop and background (unless the version
    // drops it) as an object for a holder; false for an empty key or a
    // final picture that is missing.
    bool LoadHolderImage(const QString& imageKey, bool final, VARIANT& result);

    // ---- Design images and resize -----------------------------------------------------
    std::shared_ptr<pmvImage::Composite> GetPageDesign(bool resized, int versionFlag, int purpose);
    std::shared_ptr<pmvImage::Composite> GetBlockDesign(int purpose);
    std::shared_ptr<pmvImage::Composite> GetMainBlockDesign(int purpose);
    ResizeTransform GetResizeTransform(int versionFlag);

    // ---- Rows and picks -----------------------------------------------------------------
    ImagePick PickSubjectImages(const QString& subject, const PoseViewList& wanted);
    std::pair<QString, QString> FindPoseImage(const QString& subject, const QString& pose);
    std::pair<QString, QString> FindView(const QString& view);
    Rows SortIntoRows(const ObjectIdSet& subjects);

    // ---- The build --------------------------------------------------------------------------
    // Builds the layouts and starts their arrangements; a failure answers
    // false (or is thrown on with rethrow) and leaves the page needing a
    // build.
    bool EnsureBuilt(bool rethrow = false);
    void BuildLayout(ArrangementRequest& request, int version);
    // The steps of a layout: the design's block areas and the obstacles
    // they keep away from, then the order its subjects are placed in, group
    // by group.
    using GroupPresence = std::map<QString, bool, CaseInsensitiveLess>;
    void ReadLayoutObjects(ArrangementRequest& request, int version, const ObjectIdSet& placed);
    ArrangementBlock ReadBlockArea(const pmvImage::IImage& object, const pmvImage::TPmvFrame& frame,
                                   const ObjectIdSet& placed, GroupPresence& presence);
    void OrderSubjectsByGroup(ArrangementRequest& request, const ObjectIdSet& placed, std::vector<SubjectPick>& order);
    ObjectIdSet GetGroupMembers(const ObjectIdSet& candidates, const QString& group);
    // version: 1 rotated, 2 non-rotated, 0 either.
    bool UsageAllows(const pmvImage::IImage& object, int version);
    Arrangement& GetGroupArrangement(int group);
    void WaitArrangements();
    ArrangementStatus GetArrangementStatus();

    // ---- The fill -------------------------------------------------------------------------
    // 0: no rotated version; 2: the generic copy of a rotated page; 1: the
    // rotated copy for the selected subject.
    int FillMode() const;
    void FillImage(FillState& state);
    void PrepareImage(FillState& state, CInfoSource& source, int fillMode);
    void CreateSlots(FillState& state, Arrangement& arrangement, int fillMode);
    // On the rotated copy: replaces the image holder by a copy that shows
    // the shared picture of its pose and view (made on first use); answers
    // the copy.
    std::shared_ptr<pmvImage::Holder> ShareHolderPicture(FillState& state, PictureMap& shared,
                                                         pmvImage::Composite& parent,
                                                         const std::shared_ptr<pmvImage::IImage>& object);
    void NameObjects(FillState& state);
    // Sets on the target the digest of the page's hash and the inputs that
    // decide its content.
    void KeyImage(pmvImage::IImage& target, const QByteArray& prefix, const QString& subject, const QString& pose,
                  const QString& view);
    void SetImageKey(Md5Context& digest, pmvImage::IImage& target, const QByteArray& prefix, const QString& subject,
                     const QString& pose, const QString& view);
    // A subject's block, main block and pictures for the state, composed on
    // the first request; later requests (whatever pair they want) get the
    // same composition.
    BlockComposition& ComposeSubjectBlock(FillState& state, const QString& subject, const PoseView& wanted);
    // Empty pictures of one family ("bitmap-area", "main-bitmap",
    // "page-bitmap") for the pairs, keyed by the page, the subject's details
    // and those of its folders.
    PictureMap MakeHolderPictures(const QString& subject, const QByteArray& family, const PoseViewSet& pairs);
    // Fills a design copy from the subject's fields and lets each of its
    // holders show the picture of its pair (the fallback for a holder that
    // asks for none); a pair without a picture gets one of its own.
    void FillBlockDesign(const QString& subject, const QByteArray& prefix, int purpose,
                         const std::shared_ptr<pmvImage::IImage>& design, PictureMap& pictures,
                         const PoseView& fallback);
    // The image's crop that stands its subject at its height among all
    // placed subjects' pictures of the pair (worked out once per pair).
    ImageCropScale GetRelativeHeightCrop(const QString& imageKey, const PoseView& pair);
    // A job image's working bitmap reduced to the pixel budget (-1: as it
    // is) with its mask, background and crop; null when it has no bitmap.
    std::shared_ptr<pmvImage::IImage> MakeImageBitmap(const QString& imageKey, const ImageCropScale& crop, int sizeFlag,
                                                      int pixelBudget);
    void FillSubjectBlock(FillState& state, const SubjectPick& pick, Arrangement& arrangement,
                          std::map<int, int>& counters);
    void FillRotatedBitmaps(FillState& state, const QString& subject);
    void FillMainBlock(FillState& state, const QString& subject);
    void FillBoards(FillState& state, CInfoSource& source);
    // The names lists: the unfeatured subjects in one text put into every
    // unfeatured slot, the featured ones row by row with each featured
    // slot's row labels. Fill mode 1 sizes them by the rotated arrangement's
    // cells, any other by the main arrangement's.
    void FillUnfeaturedNames(FillState& state, int fillMode);
    void FillFeaturedNames(FillState& state, int fillMode);
    // The height of a name in the block design as a share of the block's
    // height (0: no text gives one).
    double GetNameTextFactor();
    // Block texts that print at one size: the largest at which each text
    // fits in every block.
    void EqualizeBlockTexts(FillState& state, int fillMode);
    // One subject's draft pictures at the page's budget (a background step).
    bool MakeSubjectDraftFor(const QString& subject) { return MakeSubjectDraft(subject, m_draftPixelBudget); }
    // The subject at the selected variant (empty when none is selected).
    QString SelectedSubject() const;

    // What the build made, for the fill.
    const std::map<int, std::vector<SubjectPick>>& SubjectLists() const { return m_subjectLists; }
    Arrangement& MainArrangement() { return m_arrangements[0]; }
    Arrangement& RotatedArrangement() { return m_arrangements[1]; }
    bool HasMainBlock() const { return m_mainBlock; }
    int DraftPixelBudget() const { return m_draftPixelBudget; }

protected:
    // The filled image of the state: the prepared copy without slots while
    // the arrangements solve (unless waiting), else the full fill, once.
    virtual std::shared_ptr<pmvImage::IImage> GetFilledImage(FillState& state, bool wait);
    // One subject's draft pictures; true when it did something.
    virtual bool MakeSubjectDraft(const QString& subject, int pixelBudget);

private:
    void ApplyVersion(const CompositeVersion& version);
    void LoadObjects(const CompositeVersion& version);
    void LoadDetails();
    CDesignCatalog* Catalog(int which);
    bool FolderChainValue(const QString& field, int flags, VARIANT& result, int kind);
    bool GroupPresent(const QString& name, const ObjectIdSet& placed);
    std::shared_ptr<pmvImage::Composite> TemplateImage(std::shared_ptr<pmvImage::Composite>* cache, int purpose,
                                                       const QString& name);
    void ReleaseDesigns(std::shared_ptr<pmvImage::Composite>* cache, int count);

    QString m_pageId;
    QString m_versionKey;
    CompositeVersion m_version;
    ImageViewSetMap m_viewSets;
    QString m_imagePose, m_imageView, m_imagePoseMain, m_imageViewMain;
    bool m_buildByte = false;
    QString m_singleFolder;
    DetailsRecord m_folderDetails;
    DetailsRecord m_jobDetails;
    bool m_detailsLoaded = false;

    // The applied template names and layout values.
    QString m_pageLayout, m_blockLayout, m_mainBlockLayout, m_boardLayout;
    int m_boardPlace = 0;
    std::uint16_t m_layoutFlags = 0;
    double m_overlapX = 0, m_overlapY = 0;
    bool m_appliedOnce = false;

    // Cached designs: page by purpose + 2 x version + 4 x resized; block,
    // main block by purpose; the board.
    std::shared_ptr<pmvImage::Composite> m_pageDesigns[8];
    std::shared_ptr<pmvImage::Composite> m_blockDesigns[2];
    std::shared_ptr<pmvImage::Composite> m_mainBlockDesigns[2];
    std::shared_ptr<pmvImage::Composite> m_boardDesign;

    CompositeObjects m_objects;
    std::vector<QString> m_placedSubjects;
    std::vector<QString> m_unmatchedSubjects;
    std::vector<QString> m_variantSubjects;
    std::map<QString, QString> m_subjectFolders;                                   // subject -> folder name
    std::map<QString, std::vector<QString>, CaseInsensitiveLess> m_folderSubjects; // folder name -> subjects
    int m_stepCursor = -1;

    std::unique_ptr<ArrangementCache> m_arrangementCache;
    Arrangement m_arrangements[2];
    std::map<int, std::unique_ptr<Arrangement>> m_groupArrangements;
    bool m_rebuildNeeded = true;
    bool m_hasVariants = false;
    bool m_mainBlock = false;
    int m_selectedVariant = -1;
    int m_pendingSelection = -1;
    int m_draftPixelBudget = -1;
    std::map<int, std::vector<SubjectPick>> m_subjectLists;
    std::map<int, FillState> m_fillStates;
    // Per (pose, view): every placed subject with its picture's image.
    std::map<PoseView, QList<QPair<QString, QString>>, PoseViewLess> m_relativeHeights;
};

// One subject's fields first, then the page's.
class CCompositePage::CPageItemInfoSource : public CInfoSource {
public:
    CPageItemInfoSource(CInfoSource* page, CTheDocument* document, const QString& subject);
    ~CPageItemInfoSource() override;
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    CInfoSource* m_page;
    std::unique_ptr<CInfoSource> m_item;
};

// The subjects of a names list in order; an empty id breaks the row.
class CCompositePage::CMultipleItemsInfoSource : public CInfoSource {
public:
    CMultipleItemsInfoSource(CCompositePage* page, const std::vector<QString>* subjects, const QStringList* rowNames);
    ~CMultipleItemsInfoSource() override;

    bool IsMultiple() override { return true; }
    void ResetIteration() override;
    bool NextItem() override;
    bool IsCurrentEmpty() override;
    QString GetCurrentRowName() override;
    void EndIteration() override;
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    CCompositePage* m_page;
    const std::vector<QString>* m_subjects;
    const QStringList* m_rowNames;
    int m_row = 0;
    std::size_t m_current; // m_subjects->size(): before the first item
    std::unique_ptr<CInfoSource> m_item;
};

// The value under the key compared without regard to case; empty for none.
QString LookupNoCase(const std::map<QString, QString, CaseInsensitiveLess>& map, const QString& key);

// The slot names of a filled page.
QString FormatBlockName(int number, int group);
QString FormatBitmapName(const QString& pose, const QString& view);
QString FormatFeaturedName(int number);

// The pixels a draft picture may hold on a page with that many placed
// subjects; -1 (no limit) without any.
int DraftPixelBudgetFor(int placedSubjects);

// The scatter's generator: values 0 to 32767, the sequence restarted by the
// seed; one per fill, so fills on other threads do not disturb it.
class CompositeScatter {
public:
    explicit CompositeScatter(std::uint32_t seed) : m_state(seed) {}
    int Next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    std::uint32_t m_state;
};

// Makes the composite pages that package pages embed and the production
// queue's composite pages, and hands group pages on to the maker registered
// before it.
void RegisterCompositePageMaker();
