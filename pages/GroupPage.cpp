/*
 * Renders a page that puts one group photo and its lists of names into a design from the
 * catalogue. The constructor reads the layout, name format, images and names from the document,
 * and the first image becomes the photo. GetImage renders once per kind: it takes a copy of the
 * design, resizes it if a resize text is set, and fills the holders and name lists found in its
 * parse list. Size and cut marks follow the same resize text. Field requests use records that are
 * loaded on the first request and asked in a fixed order. At the end, a maker for embedded group
 * pages is put in front of the one already registered.
 */
#include "pages/GroupPage.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "base/TextUtils.h"
#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/ItemInfoSource.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "pages/ContentKeys.h"
#include "pages/EmbeddedPages.h"
#include "render/PageItems.h"
#include "templates/DesignCatalog.h"
#include "templates/DesignSets.h"
#include "templates/Designs.h"
#include "templates/layouts/PlacementSpec.h"

namespace {

// Where a design that cannot be parsed is reported.
constexpr int kNoParseListLine = 475;
// The resize modes of the options text.
constexpr int kResizeFit = 1;
constexpr int kResizeFill = 2;
constexpr double kMillimetresPerInch = 25.4;
// The parse list's target: the design's frame mapped one to one.
constexpr std::int32_t kParseExtent = 10000;

// The value in single precision, as template sizes are reported.
double Single(double value) {
    // volatile forces a real store as float, so no extra precision survives in a register. For
    // example, 0.1 comes back as about 0.1000000015.
    const volatile float single = static_cast<float>(value);
    return single;
}

pmvImage::MeasuredSize InchSize(double width, double height) {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = Single(width);
    size.height = Single(height);
    return size;
}

// The resize text's size in millimetres and its mode.
pmvImage::MeasuredSize ParseResize(const QString& resize, std::int32_t& mode) {
    // Mode 0 is neither fit nor fill, so it stands for plain centring unless the parser sets
    // another.
    mode = 0;
    return ParsePlacementSpec(resize, mode);
}

// A frame of a child in the design's units (relative frames taken over the
// design's size).
pmvImage::TPmvFrame InDesignUnits(const pmvImage::TPmvFrame& frame, const pmvImage::MeasuredSize& design) {
    // Relative frames are fractions of the design: on a design 10 wide and 8 high, a centre of
    // 0.5, 0.5 becomes 5, 4 and a width of 0.25 becomes 2.5. The rotation is no length and passes
    // unchanged.
    if (frame.units == pmvImage::UnitsRelative)
        return pmvImage::TPmvFrame::Make(design.units, frame.cx * design.width, frame.cy * design.height,
                                         frame.width * design.width, frame.height * design.height, frame.rotation);
    return frame.ConvertTo(design.units);
}

} // namespace

CGroupPage::CGroupPage(CTheDocument* document, const GroupPageRef& page, const QString& options)
    : CGroupPage(document, ObjectRef{}, page, options) {}

CGroupPage::CGroupPage(CTheDocument* document, const ObjectRef& owner, const GroupPageRef& page, const QString& options)
    : CDefinitionPage(document, owner, options), m_pageId(page.pageId), m_version(page.version) {
    // Without a document the design name stays empty, so HasDesign answers false and the page is
    // not valid.
    if (document) {
        const GroupPageVersion version = document->GetGroupPageVersions(m_pageId).GetById(m_version);
        m_designName = version.PageLayout;
        m_nameFormat = version.NameFormat;
        m_images = document->GetGroupPageImages(m_pageId);
        m_names = document->GetGroupPageNames(m_pageId);
    }
    // Only the first image is used as the photo. With no images the key stays empty, and the page
    // can still be drawn without a photo.
    if (!m_images.isEmpty()) {
        m_photoKey = m_images.first().ImageID;
        m_usedImages.insert(m_photoKey);
    }
}

CGroupPage::~CGroupPage() = default;

// Null when the page's designs are not template designs, so callers must check the result or call
// HasDesign first.
CDesignCatalog* CGroupPage::Catalog() {
    CTemplateDesigns* designs = CTemplateDesigns::Of(GetDesigns());
    return designs ? &designs->GroupPages() : nullptr;
}

// Callers rely on a true answer to use Catalog() without a null check of their own.
bool CGroupPage::HasDesign() {
    CDesignCatalog* catalog = Catalog();
    return catalog && !m_designName.isEmpty() && catalog->Contains(m_designName);
}

// ---------------------------------------------------------------------------
// Page operations

QByteArray CGroupPage::GetHash() {
    // The resize text is part of the hash because the same page and version look different at
    // another size. RenderImage also gives this hash to the finished image as its key, so a change
    // here changes both.
    Md5Context context;
    Md5Prefix(context, "grouppage/");
    Md5Text(context, m_pageId);
    const char comma = ',';
    context.Update(&comma, 1);
    Md5Int32(context, m_version);
    context.Update(&comma, 1);
    Md5Text(context, m_resize);
    context.Update(&comma, 1);
    return Md5Finish(context);
}

QString CGroupPage::GetCaption() {
    CTheDocument* document = GetDocument();
    if (!document)
        return QString();
    return HeadedByOwner(document->GetGroupPageTitle(m_pageId));
}

QString CGroupPage::GetImageNumber() {
    return GetDocument() ? QString::number(GetDocument()->GetImageNumber(m_photoKey)) : QStringLiteral("0");
}

QString CGroupPage::GetImageTag() {
    return GetDocument() ? GetDocument()->GetImageFileName(m_photoKey, false) : QString();
}

QString CGroupPage::GetCorrections() {
    if (!GetDocument())
        return QString();
    const ImageColorCorrection c = GetDocument()->GetImageColorCorrection(m_photoKey);
    return CorrectionsText(c.Intensity, c.Contrast, c.Red, c.Green, c.Blue, c.Saturation);
}

QString CGroupPage::GetDesignDescription() {
    // Unlike IsValid, which answers false without a catalogue, this throws.
    CDesignCatalog* catalog = Catalog();
    if (!catalog)
        THROW_HR(E_INVALIDARG);
    return catalog->GetDisplayName(m_designName);
}

bool CGroupPage::IsValid() {
    return HasDesign();
}

ImageKeySet CGroupPage::GetObjects() {
    return ImageKeySet{m_photoKey};
}

pmvImage::MeasuredSize CGroupPage::GetPageSize() {
    // A resize text decides the size alone, without a look at the design, and the mode does not
    // matter here. A width of 254 mm gives 254 / 25.4 = 10 inches.
    if (!m_resize.isEmpty()) {
        std::int32_t mode = 0;
        const pmvImage::MeasuredSize millimetres = ParseResize(m_resize, mode);
        return InchSize(millimetres.width / kMillimetresPerInch, millimetres.height / kMillimetresPerInch);
    }
    if (!HasDesign())
        return InchSize(0, 0);
    // The orientation the page renders in: a page without a photo is drawn
    // on the landscape design, so it reports that design's size.
    CTheDocument* document = GetDocument();
    const bool hasPhoto = document && document->IsImage(m_photoKey);
    const bool landscape = !hasPhoto || document->IsImageLandscape(m_photoKey);
    // The default orientation must stay in step with RenderImage, which also starts from landscape
    // and asks the document only when there is a photo.
    const DesignImage image = Catalog()->GetOrientedVersionImage(m_designName, landscape, false);
    if (!image)
        THROW_HR(E_POINTER);
    const pmvImage::MeasuredSize design = image->size();
    if (design.units == pmvImage::UnitsInch)
        return InchSize(design.width, design.height);
    // The size is rounded to single precision before the division and again in InchSize. Leaving
    // out the first rounding could change the last digits of the result.
    if (design.units == pmvImage::UnitsMillimetre)
        return InchSize(Single(design.width) / kMillimetresPerInch, Single(design.height) / kMillimetresPerInch);
    // A design in other units reports 0 by 0, as a page without a design does.
    return InchSize(0, 0);
}

CCutMarks CGroupPage::GetCutMarks() {
    if (!HasDesign())
        return CPage::GetCutMarks();
    CCutMarks marks = Catalog()->GetCutMarks(m_designName);
    if (marks.marks.isEmpty() || m_resize.isEmpty())
        return marks;
    const ResizeTransform t = GetResizeTransform(false);
    // Marks move with the design along their own axis. With a scale of 0.5 and an offset of 10, a
    // mark at 100 goes to 100 * 0.5 + 10 = 60.
    for (CutMark& mark : marks.marks)
        mark.Offset = marks.alongHorizontal ? mark.Offset * t.scaleX + t.offsetX : mark.Offset * t.scaleY + t.offsetY;
    return marks;
}

std::shared_ptr<pmvImage::IImage> CGroupPage::GetImage(int kind) {
    const auto known = m_rendered.find(kind);
    if (known != m_rendered.end())
        return known->second;
    // A failure leaves no image for the kind, so the next request tries again.
    std::shared_ptr<pmvImage::IImage> image = RenderImage(kind);
    // Only an exception skips this line. A null image is remembered too and answered again for the
    // same kind.
    m_rendered[kind] = image;
    return image;
}

// ---------------------------------------------------------------------------
// Resizing

ResizeTransform CGroupPage::GetResizeTransform(bool landscape) {
    // Works out the scale and offset that take a point of the original design to its place on the
    // resized page. No resize text, no design or a design without a positive size gives the
    // default transform, which leaves things where they are.
    if (m_resize.isEmpty())
        return {};
    // The design is asked for without resizing. Asking for the resized one would call this method
    // again without end.
    const auto design = GetDesignImage(false, landscape, false);
    if (!design)
        return {};
    const pmvImage::MeasuredSize designSize = design->size();
    std::int32_t mode = 0;
    // The target is converted to the design's units, so that the divisions below give pure ratios.
    const pmvImage::MeasuredSize target = ParseResize(m_resize, mode).ConvertUnits(designSize.units);
    if (designSize.width <= 0 || designSize.height <= 0)
        return {};
    // Frames are given by their centre, so a box that starts at 0, 0 has its centre at half the
    // target's width and height.
    const auto box = pmvImage::TPmvFrame::Make(designSize.units, target.width / 2, target.height / 2, target.width,
                                               target.height);
    pmvImage::TPmvFrame placed;
    // Any mode but fit and fill keeps the design at its own size and centres it. An 8 by 10 design
    // in a 10 by 10 target is centred on 5, 5, so its left edge is at 1, its top at 0 and both
    // scales are 1.
    if (mode == kResizeFit)
        placed = box.FitSize(designSize);
    else if (mode == kResizeFill)
        placed = box.FillSize(designSize);
    else
        placed = pmvImage::TPmvFrame::Make(designSize.units, target.width / 2, target.height / 2, designSize.width,
                                           designSize.height);
    const double left = placed.cx - placed.width / 2;
    const double top = placed.cy - placed.height / 2;
    // The design's origin is its top left corner, so the offset is where that corner lands once
    // the placed frame's rotation about its centre is applied.
    const auto corner = pmvImage::RotatePoint(left, top, placed.cx, placed.cy, placed.rotation);
    return {placed.width / designSize.width, placed.height / designSize.height, corner.first, corner.second};
}

// Throws without a catalogue, but answers null when the catalogue has no image for the design.
// With resize set, the copy's key, size, child frames and placements are all changed together.
std::shared_ptr<pmvImage::Composite> CGroupPage::GetDesignImage(bool resize, bool landscape, bool final) {
    CDesignCatalog* catalog = Catalog();
    if (!catalog)
        THROW_HR(E_INVALIDARG);
    // The catalogue hands out a copy of its own, which may be changed.
    DesignImage design = catalog->GetOrientedVersionImage(m_designName, landscape, final);
    if (!design || !resize)
        return design;
    // Must be worked out before this copy changes. It measures a separate copy at the original
    // size.
    const ResizeTransform t = GetResizeTransform(landscape);
    if (t.IsIdentity())
        return design;

    // The new key is made from the old key and the four numbers of the transform, so the same
    // design at two sizes has two keys.
    Md5Context context;
    const QByteArray designKey = design->key();
    context.Update(designKey.constData(), static_cast<std::size_t>(designKey.size()));
    for (const double value : {t.scaleX, t.scaleY, t.offsetX, t.offsetY})
        Md5Double(context, value);
    design->setKey(Md5Finish(context));

    // The original size is kept before setSize replaces it, since the child frames below still
    // refer to it. Relative frames taken over the new size would be scaled twice.
    const pmvImage::MeasuredSize designSize = design->size();
    std::int32_t mode = 0;
    design->setSize(ParseResize(m_resize, mode).ConvertUnits(designSize.units));
    for (int i = 0; i < design->childCount(); ++i) {
        const pmvImage::ChildRef child(i);
        // Relative frames are turned into design units first, because the transform's offsets are
        // lengths and not fractions. The child is left with an absolute frame.
        design->setChildFrame(child, t.Map(InDesignUnits(design->childFrame(child), designSize)));
        pmvImage::ClipRecord placement = design->childPlacement(child);
        // A placement with an absolute frame has to move with its child. One in relative units is
        // left as it is, and so are placements of other kinds.
        if (placement.kind == 1 && placement.frame.units != pmvImage::UnitsRelative) {
            placement.frame = t.Map(placement.frame.ConvertTo(designSize.units));
            design->setChildPlacement(child, placement);
        }
    }
    return design;
}

// ---------------------------------------------------------------------------
// Rendering

std::shared_ptr<pmvImage::IImage> CGroupPage::RenderImage(int kind) {
    // Answers null for a page without a design, a kind out of range or a photo that cannot be
    // loaded. The last two are checked only when the photo key names an image; otherwise the
    // design is drawn with empty holders.
    if (!HasDesign())
        return nullptr;
    CTheDocument* document = GetDocument();
    bool landscape = true;
    std::shared_ptr<pmvImage::IImage> photo;
    if (document && document->IsImage(m_photoKey)) {
        if (kind < PageImagePreview || kind > PageImageFinal)
            return nullptr;
        photo = LoadHolderImage(m_photoKey, QString(), QString(), kind);
        if (!photo)
            return nullptr;
        landscape = document->IsImageLandscape(m_photoKey);
    }

    // Every kind but the preview takes the final design, and the page items below get the same
    // choice, so both must use the same test.
    const auto design = GetDesignImage(true, landscape, kind != PageImagePreview);
    // Runs before the parse list is made, so the list is built from the design as this call leaves
    // it.
    RenderPageItems(design, *this, kind != PageImagePreview, 0);

    const pmvImage::Rect target{0, 0, kParseExtent, kParseExtent};
    const std::shared_ptr<pmvImage::ParseList> items = pmvImage::CreateParseList(design, target);
    if (!items)
        throw CMyException(E_NOINTERFACE, "E_NOINTERFACE", "grouppage", kNoParseListLine);
    for (int i = 0; i < items->count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = items->item(i);
        // An item without a parent has no group to which a filled copy could be added. The check
        // also protects the parent access that follows.
        if (!item->parent())
            continue;
        const auto group = std::dynamic_pointer_cast<pmvImage::Composite>(item->parent()->object());
        const std::shared_ptr<pmvImage::IImage>& object = item->object();
        // Labelled holders are ruled out before the Holder test, so that one which also passes as
        // a Holder does not get the group photo.
        if (!group || std::dynamic_pointer_cast<pmvImage::LabeledHolder>(object))
            continue;
        if (std::dynamic_pointer_cast<pmvImage::Holder>(object)) {
            // The photo is set on the copy added to the render group, not on the object in the
            // parse list. Each holder that gets here shares the same photo, which is null on a
            // page without one.
            const auto copy = std::dynamic_pointer_cast<pmvImage::Holder>(AddToRenderGroup(group, *item, false));
            if (!copy)
                THROW_HR(E_POINTER);
            copy->setImage(photo);
        } else if (std::dynamic_pointer_cast<pmvImage::GroupNameList>(object)) {
            // Name lists follow the same path as holders: the copy in the render group is filled,
            // and a copy of another type is an error.
            const auto copy = std::dynamic_pointer_cast<pmvImage::GroupNameList>(AddToRenderGroup(group, *item, false));
            if (!copy)
                THROW_HR(E_POINTER);
            FillNameList(*copy);
        }
    }
    // Replaces the key that came with the design, which says nothing about the page's id or
    // version. It comes last, after the content is in place.
    design->setKey(GetHash());
    return design;
}

// Written entries print their text as it stands. An entry of another type, or one whose subject
// the document does not know, prints as an empty text. Subject entries go through the page's name
// format, or through a default order when the format is empty.
QString CGroupPage::PrintedName(const GroupNameEntry& entry) {
    CTheDocument* document = GetDocument();
    if (entry.Type == GroupNameWritten)
        return entry.Text;
    if (entry.Type != GroupNameSubject || !document || !document->IsSubject(entry.SubjectID))
        return QString();
    const DetailsFields& fields = document->GetItemDetailFields();
    DetailsValues values = document->GetSubjectDetails(entry.SubjectID);
    if (m_nameFormat.isEmpty()) {
        QString name = ExpandFieldPatternDefault(QStringLiteral("@name"), fields, values);
        // The blank between the two names is no name of its own.
        if (name.isEmpty())
            name = ExpandFieldPatternDefault(QStringLiteral("@firstname @lastname"), fields, values).trimmed();
        // The prefix and suffix are joined with one blank each, and only when they are set: "Dr.",
        // "Ann Lee" and "Jr." give "Dr. Ann Lee Jr.".
        if (!entry.Prefix.isEmpty())
            name = entry.Prefix + QLatin1Char(' ') + name;
        if (!entry.Suffix.isEmpty())
            name = name + QLatin1Char(' ') + entry.Suffix;
        return name;
    }
    // Describes a text field under a name that the pattern can use and a key under which its value
    // is stored. The keys here must match those in the SetAt calls below.
    const auto textField = [](const char* name, const char* key) {
        DetailField field;
        field.Scope = 2;
        field.Key = QString::fromLatin1(key);
        field.Name = QString::fromLatin1(name);
        field.Type = DetailTypeText;
        return field;
    };
    // The two extra fields go into a list of this call's own, since the document's list is const.
    const DetailsFields named =
            fields.WithField(textField("name-prefix", "{prefix}")).WithField(textField("name-suffix", "{suffix}"));
    // Detach comes before the writes, so that one entry's prefix and suffix go into a copy and not
    // into details shared with the document.
    values.Detach();
    values.SetAt(QStringLiteral("{prefix}"), VARIANT::FromBstr(entry.Prefix));
    values.SetAt(QStringLiteral("{suffix}"), VARIANT::FromBstr(entry.Suffix));
    return ExpandFieldPatternDefault(m_nameFormat, named, values);
}

void CGroupPage::FillNameList(pmvImage::GroupNameList& list) {
    // The list may bring rows of its own from the design. It must be empty before the loop,
    // because addName finds its row by index and row i must be the i-th one added here.
    list.clearRows();
    const int rows = m_names.GetRowCount();
    for (int i = 0; i < rows; ++i) {
        const GroupNameRow row = m_names.GetRow(i);
        list.addRow(row.Name);
        // An entry that prints as empty is still added, so the names after it keep their positions
        // in the row.
        for (const GroupNameEntry& entry : row.Entries)
            list.addName(i, PrintedName(entry));
    }
}

// ---------------------------------------------------------------------------
// Fields

void CGroupPage::LoadRecords() {
    if (m_loaded)
        return;
    // Used without a null check: GetValue makes sure there is a document before it calls this.
    CTheDocument& document = *GetDocument();
    // The folder key comes first, since the folder record below and the later relationship and
    // folder lookups all depend on it.
    if (!m_pageId.isEmpty())
        m_folderKey = document.GetGroupPageFolder(m_pageId);
    if (!m_folderKey.isEmpty())
        m_folderRecord = DetailsRecord(document.GetFolderDetailFields(), document.GetFolderDetails(m_folderKey));
    m_jobRecord = DetailsRecord(document.GetFileDetailFields(), document.GetJobDetails());
    if (!m_photoKey.isEmpty())
        m_photoRecord = DetailsRecord(document.GetImageDetailFields(), document.GetImageExtras(m_photoKey));
    // Set last, so that if one of the reads throws, the next request loads everything again.
    m_loaded = true;
}

bool CGroupPage::RelationshipAnswer(const QString& name, const QString& field, int flags, VARIANT& result, int kind) {
    CTheDocument* document = GetDocument();
    // A page in a folder looks for the relationship within that folder. Without a folder, the name
    // is matched against labels instead. The folder key must already be loaded.
    const IdList subjects = m_folderKey.isEmpty() ? document->FindSubjectsByLabel(name)
                                                  : document->FindSubjectsByRelationship(m_folderKey, name);
    // Only a single match counts. If two people fit the name, there is no answer here and GetValue
    // goes on to its other sources.
    if (subjects.size() != 1 || kind == 1)
        return false;
    CItemInfoSource source(document, subjects.first());
    // A field named after the relationship alone prints the person's name.
    return source.GetValue(nullptr, field.isEmpty() ? QStringLiteral("name") : field, flags, result, kind);
}

// Needs the document check and the loaded folder key that GetValue provides before it calls this.
bool CGroupPage::FolderWalk(const QString& field, int flags, VARIANT& result, int kind) {
    return AskFolderChain(*GetDocument(), m_folderKey, field, flags, result, kind);
}

// The first source that answers wins, so the order of the steps below decides which value is
// printed when several sources know a field.
bool CGroupPage::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    // For optional fields the page base is asked first; for others it comes last. An optional
    // field it does not answer still goes through the other sources.
    if ((flags & FieldFlagOptional) && CPage::GetValue(object, field, flags, result, kind))
        return true;
    CTheDocument* document = GetDocument();
    if (!document)
        return false;
    LoadRecords();
    // A named object is answered from that object or the page base and never reaches the general
    // search below. Relationships come first, so one called "folder" hides the page's folder.
    if (object) {
        if (RelationshipAnswer(*object, field, flags, result, kind))
            return true;
        if (IsObjectName(object, "folder"))
            return document->GetFieldValue(m_folderRecord, field, flags, result, kind);
        if (IsObjectName(object, "folders"))
            return FolderWalk(field, flags, result, kind);
        if (IsObjectName(object, "file"))
            return document->GetFieldValue(m_jobRecord, field, flags, result, kind);
        return CPage::GetValue(object, field, flags, result, kind);
    }
    // Here the field itself is tried as a relationship name with an empty field. A field "Coach"
    // with exactly one matching person prints that person's name.
    if (RelationshipAnswer(field, QString(), flags, result, kind))
        return true;
    // Names are answered directly only for kind 0. An empty title or folder name is not taken as
    // an answer, so the search goes on.
    if (kind == 0) {
        QString text;
        if (IsFieldName(field, "name") || IsFieldName(field, "group"))
            text = document->GetGroupPageTitle(m_pageId);
        else if (IsFieldName(field, "folder") && !m_folderKey.isEmpty())
            text = document->GetFolderName(m_folderKey);
        if (!text.isEmpty())
            return AnswerText(result, text);
    }
    // From here the search widens: folders, job, photo, the document and at last the page base. A
    // value set in a folder therefore hides the same field of the job.
    if (FolderWalk(field, flags, result, kind))
        return true;
    if (AskRecordForValue(*document, m_jobRecord, field, flags, result, kind))
        return true;
    if (!m_photoKey.isEmpty() && document->GetFieldValue(m_photoRecord, field, flags, result, kind))
        return true;
    if (document->GetValue(nullptr, field, flags, result, kind))
        return true;
    return CPage::GetValue(nullptr, field, flags, result, kind);
}

// ---------------------------------------------------------------------------
// The maker embedded group pages come from

namespace {

// Makes the group pages itself and passes requests for composite pages on to the maker that was
// registered before it, so both kinds work through one registration.
class GroupPageMaker : public CEmbeddedPageFactory {
public:
    explicit GroupPageMaker(std::shared_ptr<CEmbeddedPageFactory> next) : m_next(std::move(next)) {}
    PagePtr MakeCompositePage(CTheDocument* document, const QString& compositeKey, const QString& versionKey) override {
        return m_next ? m_next->MakeCompositePage(document, compositeKey, versionKey) : nullptr;
    }
    PagePtr MakeGroupPage(CTheDocument* document, const QString& groupKey, int version,
                          const QString& options) override {
        // The page is made without an owner, and the options text goes to it unchanged.
        return std::make_shared<CGroupPage>(document, GroupPageRef{groupKey, version}, options);
    }

private:
    // Keeps the earlier maker alive after it leaves the registry. Null when none was registered,
    // and then no composite page is made.
    std::shared_ptr<CEmbeddedPageFactory> m_next;
};

} // namespace

void RegisterGroupPageMaker() {
    const std::shared_ptr<CEmbeddedPageFactory> current = GetEmbeddedPageFactory();
    // A second call changes nothing while this maker is the registered one, so the chain does not
    // grow with repeated calls. If another maker has been registered on top since, a new one is
    // put in front of it.
    if (std::dynamic_pointer_cast<GroupPageMaker>(current))
        return;
    SetEmbeddedPageFactory(std::make_shared<GroupPageMaker>(current));
}
