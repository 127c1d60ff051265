/*
 * Implements the holders, which place another image in a frame, and a list of named rows of names.
 * Holder's saveFields and loadFields handle the image, placement, filter, mask and effects, and
 * call saveOwnFields, loadOwnFields and ownTags for what LabeledHolder and PageArea add. A holder
 * watches the image it holds, and edits to image, placement, label or rows end in notifyChanged.
 * GroupNameList has its own save, load and clone methods.
 */
#include "imaging/design/Holders.h"

#include "imaging/persistence/ByteCursor.h"

#include <cmath>

namespace pmvImage {

const QUuid Holder::ClassId{"{305D0C82-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid Holder::InterfaceId{"{305D0C52-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid LabeledHolder::ClassId{"{28005990-0184-11D4-91FE-0080C8D812CE}"};
const QUuid LabeledHolder::InterfaceId{"{28005991-0184-11D4-91FE-0080C8D812CE}"};
const QUuid PageArea::ClassId{"{299CE220-F5F2-4EBC-93CB-2485B7C0519C}"};
const QUuid PageArea::InterfaceId{"{299CE221-F5F2-4EBC-93CB-2485B7C0519C}"};
// The builder holders are known by their capability ids; their class ids
// are ours, one below.
const QUuid BlockAreaHolder::ClassId{"{ED234910-D90F-11D3-99FD-0080C8BAD7D8}"};
const QUuid BlockAreaHolder::InterfaceId{"{ED234911-D90F-11D3-99FD-0080C8BAD7D8}"};
const QUuid MainBlockHolder::ClassId{"{ED234920-D90F-11D3-99FD-0080C8BAD7D8}"};
const QUuid MainBlockHolder::InterfaceId{"{ED234921-D90F-11D3-99FD-0080C8BAD7D8}"};
const QUuid UnfeaturedNamesHolder::ClassId{"{ED234930-D90F-11D3-99FD-0080C8BAD7D8}"};
const QUuid UnfeaturedNamesHolder::InterfaceId{"{ED234931-D90F-11D3-99FD-0080C8BAD7D8}"};
const QUuid FeaturedNamesHolder::ClassId{"{9A730360-A0CC-4442-B431-8C7E94B207B3}"};
const QUuid FeaturedNamesHolder::InterfaceId{"{9A730361-A0CC-4442-B431-8C7E94B207B3}"};
const QUuid SpacerHolder::ClassId{"{F499BED0-8A63-48EC-BA7C-FC63FAAE71F4}"};
const QUuid SpacerHolder::InterfaceId{"{F499BED1-8A63-48EC-BA7C-FC63FAAE71F4}"};
const QUuid GroupNameList::ClassId{"{251D3E10-D6B6-11D3-99FB-0080C8BAD7D8}"};
const QUuid GroupNameList::InterfaceId{"{251D3E11-D6B6-11D3-99FB-0080C8BAD7D8}"};
const QUuid GroupNameList::Interface2Id{"{3514AEDF-E684-43FE-A736-92ED049F192E}"};

namespace {

// Part of the saved format. The label and page tags share one field list with the holder's image,
// placement, filter, mask and effects, so a new tag must differ from all of those.
enum HolderTag : std::uint16_t {
    TagHeldImage = 0x0111,
    TagPlacement = 0x0112,
    TagLabel = 0x0121,
    TagSecondLabel = 0x0122,
    TagPageKind = 0x0131,
    TagPageName = 0x0132,
    TagRows = 0x0141,
};

// Gives an empty string when the field is absent, so a load replaces the previous text instead of
// leaving it in place.
QString textField(const FieldList& fields, std::uint16_t tag, const char* what) {
    const Field* f = findField(fields, tag);
    if (!f)
        return QString();
    ByteCursor c(f->bytes, QLatin1String(what));
    return c.longText();
}

// Checks only the floating-point members; setPlacement tests the fit mode itself.
bool finitePlacement(const HolderPlacement& p) {
    return std::isfinite(p.offset.x) && std::isfinite(p.offset.y) && std::isfinite(p.size.x) &&
           std::isfinite(p.size.y) && std::isfinite(p.rotation);
}

} // namespace

// ---- Holder ----

void Holder::setImage(std::shared_ptr<IImage> image) {
    // The cycle check comes before any change, so a refused image leaves the holder as it was. A
    // holder that contained itself would keep itself alive through its shared_ptr, and cloning it
    // would follow the loop.
    refuseCycle(image, QStringLiteral("Holder::setImage"));
    // The old image has to be unwatched before the assignment, which may drop the last pointer to
    // it.
    unwatch(m_image);
    m_image = std::move(image);
    watch(m_image);
    notifyChanged();
}

void Holder::setPlacement(const HolderPlacement& placement) {
    // The range test relies on the fit modes running without gaps from FillFit to FillStretch.
    if (placement.fitMode < FillFit || placement.fitMode > FillStretch || !finitePlacement(placement))
        fail(E_INVALIDARG, QStringLiteral("Holder::setPlacement"), QStringLiteral("Invalid holder placement"));
    m_placement = placement;
    // pad is saved with the rest of the record, so it is zeroed to keep a caller's stray value out
    // of the file.
    m_placement.pad = 0;
    notifyChanged();
}

void Holder::resetPlacement() {
    m_placement = HolderPlacement();
    notifyChanged();
}

std::shared_ptr<IImage> Holder::cloneWith(CloneContext& context) const {
    std::shared_ptr<Holder> copy = emptyCopy(context);
    // The copy constructor shared the held image: replace it with its copy.
    if (m_image)
        copy->m_image = context.copy(m_image);
    cloneNamedValuesInto(*copy, context);
    return copy;
}

// Adds the held image after whatever the base reports. An empty holder adds nothing, so no null
// entry comes from here.
void Holder::collectReferences(std::vector<std::shared_ptr<IImage>>& out) const {
    IImage::collectReferences(out);
    if (m_image)
        out.push_back(m_image);
}

void Holder::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    // The image reference is written even when there is no image, while the filter, mask and
    // effects leave out their fields when empty.
    writer.writeU32(TagHeldImage, writer.reference(m_image));
    writer.writeRecord(TagPlacement, m_placement);
    saveFilter(writer);
    saveMask(writer);
    saveEffects(writer);
    saveOwnFields(writer);
    appendUnknownFields(writer);
}

void Holder::loadFields(DocumentReader& reader, const FieldList& fields) {
    // A plain holder has no tags of its own: no list is allocated for it.
    keepUnknown(fields, {TagHeldImage, TagPlacement, TagFilterRef, TagMaskRef, TagEffectList}, ownTags());
    loadCommon(reader, fields);
    m_image = reader.objectAs<IImage>(referenceField(fields, TagHeldImage), "held image");
    // The image was assigned directly, not through setImage, so the watch has to be set up here.
    watch(m_image);
    if (const Field* f = findField(fields, TagPlacement)) {
        ByteCursor c(f->bytes, QStringLiteral("holder placement"));
        // Going through setPlacement gives file data the same range and finiteness checks as a
        // caller's, clears pad and sends a change notice. Without the field the placement stays as
        // it is.
        setPlacement(c.record<HolderPlacement>());
    }
    loadFilter(reader, fields);
    loadMask(reader, fields);
    loadEffects(reader, fields);
    loadOwnFields(fields);
}

// ---- LabeledHolder ----

void LabeledHolder::setLabel(const QString& label) {
    m_label = label;
    notifyChanged();
}

void LabeledHolder::saveOwnFields(DocumentWriter& writer) const {
    // The first label is written even when empty, the second only when it has text; on load
    // textField turns the missing field back into an empty string.
    writer.writeField(TagLabel, [&](ByteWriter& w) { w.longText(m_label); });
    if (!m_secondLabel.isEmpty())
        writer.writeField(TagSecondLabel, [&](ByteWriter& w) { w.longText(m_secondLabel); });
}

void LabeledHolder::loadOwnFields(const FieldList& fields) {
    m_label = textField(fields, TagLabel, "label");
    m_secondLabel = textField(fields, TagSecondLabel, "label");
}

// Must name each tag that saveOwnFields writes. Holder::loadFields passes the list to keepUnknown
// along with the shared tags, and a tag missing here would count as unknown.
std::vector<std::uint16_t> LabeledHolder::ownTags() const {
    return {TagLabel, TagSecondLabel};
}

// ---- PageArea ----

void PageArea::setPageKind(int kind) {
    // loadOwnFields calls this too, so a file holding any other kind is refused in the same way.
    if (kind != PageAreaComposite && kind != PageAreaGroup)
        fail(E_INVALIDARG, QStringLiteral("PageArea::setPageKind"), QStringLiteral("Unknown page kind %1").arg(kind));
    m_kind = kind;
}

void PageArea::saveOwnFields(DocumentWriter& writer) const {
    writer.writeI32(TagPageKind, m_kind);
    writer.writeField(TagPageName, [&](ByteWriter& w) { w.longText(m_name); });
}

void PageArea::loadOwnFields(const FieldList& fields) {
    // Without the field the current kind is kept, whereas a missing page name becomes empty.
    if (const Field* f = findField(fields, TagPageKind))
        setPageKind(readI32(*f));
    m_name = textField(fields, TagPageName, "page name");
}

std::vector<std::uint16_t> PageArea::ownTags() const {
    return {TagPageKind, TagPageName};
}

// ---- GroupNameList ----

void GroupNameList::clearRows() {
    m_rows.clear();
    notifyChanged();
}

// Returns the new row's index, 0 for the first, which is the row argument addName expects.
// clearRows makes indexes handed out earlier invalid.
int GroupNameList::addRow(const QString& name) {
    m_rows.push_back(Row{name, {}});
    notifyChanged();
    return static_cast<int>(m_rows.size()) - 1;
}

int GroupNameList::addName(int row, const QString& name) {
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        fail(E_INVALIDARG, QStringLiteral("GroupNameList::addName"), QStringLiteral("No row %1").arg(row));
    // Taken by reference so that the append reaches the stored row and not a copy of its names.
    QStringList& names = m_rows[std::size_t(row)].names;
    names << name;
    notifyChanged();
    return names.size() - 1;
}

std::shared_ptr<IImage> GroupNameList::cloneWith(CloneContext& context) const {
    // Rows hold only strings, which copy by value, so unlike Holder there is no shared object to
    // replace afterwards.
    auto copy = context.makeCopy(*this);
    cloneNamedValuesInto(*copy, context);
    return copy;
}

// u32 rows, then per row its name, u32 names and the names.
void GroupNameList::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    // One row with two names is written as 1, the row's name, 2, then both names.
    writer.writeField(TagRows, [&](ByteWriter& w) {
        w.u32(static_cast<std::uint32_t>(m_rows.size()));
        for (const Row& row : m_rows) {
            w.longText(row.name).u32(static_cast<std::uint32_t>(row.names.size()));
            for (const QString& name : row.names)
                w.longText(name);
        }
    });
    saveEffects(writer);
    appendUnknownFields(writer);
}

void GroupNameList::loadFields(DocumentReader& reader, const FieldList& fields) {
    keepUnknown(fields, {TagRows, TagEffectList});
    loadCommon(reader, fields);
    // Clearing comes before the lookup, so loading an object without this field leaves no old rows
    // behind.
    m_rows.clear();
    if (const Field* f = findField(fields, TagRows)) {
        ByteCursor c(f->bytes, QStringLiteral("name rows"));
        // The 8 covers a row's name and its u32 name count, and the 4 further down a single name;
        // a change to the row layout in saveFields has to be matched in both.
        const std::uint32_t rows = c.count(8);
        for (std::uint32_t i = 0; i < rows; ++i) {
            Row row;
            row.name = c.longText();
            const std::uint32_t names = c.count(4);
            for (std::uint32_t n = 0; n < names; ++n)
                row.names << c.longText();
            m_rows.push_back(std::move(row));
        }
    }
    loadEffects(reader, fields);
}

} // namespace pmvImage
