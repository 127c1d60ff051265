// The names lists of a filled composite page: the featured subjects row by
// row as their blocks stand, each row labelled by the slot's row-name
// settings, and the unfeatured subjects in one text. Both print at the
// height the block design gives a name, scaled to one grid cell.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "imaging/design/Composite.h"
#include "imaging/persistence/ParseList.h"
#include "imaging/design/Text.h"
#include "render/PageItems.h"
#include "templates/NamesListText.h"

namespace {

constexpr double kNamesLineSpacing = 0.85;

// Mode 1 reads the rotated arrangement; any other value reads the main one.
const ArrangementResults& ResultsFor(CCompositePage& page, int fillMode) {
    return (fillMode == 1 ? page.RotatedArrangement() : page.MainArrangement()).GetResults();
}

// The first cell's size; a relative size (a share of the page) in the page
// image's own units, since a text's relative size means a share of its
// frame.
pmvImage::MeasuredSize CellSize(const ArrangementResults& results, const std::shared_ptr<pmvImage::IImage>& image) {
    // Callers must have checked that the results are not empty.
    pmvImage::MeasuredSize cell = results[0].cellSize;
    if (cell.units != pmvImage::UnitsRelative || !image)
        return cell;
    const pmvImage::MeasuredSize page = image->size();
    if (page.units == pmvImage::UnitsRelative)
        return cell;
    // A relative cell of 0.25 by 0.2 on an 8 by 10 inch page becomes 2 by 2 inches. If the page's
    // own size is relative too, there is nothing to convert to and the cell goes back unchanged.
    cell.units = page.units;
    cell.width *= page.width;
    cell.height *= page.height;
    return cell;
}

// The template's copy sized to the cell (a factor of 0: it sizes itself).
// The height goes in as a share of the slot's own height, which the
// slot's frame gives whatever the device.
std::shared_ptr<pmvImage::Text> SizedCopy(const std::shared_ptr<pmvImage::Text>& names,
                                          const pmvImage::MeasuredSize& cell, double factor, double slotHeight) {
    // A missing template or a clone that is not a text throws, so callers get a usable copy or an
    // exception. Working on a clone keeps the template's own layout as it was, which lets one
    // template serve several slots.
    if (!names)
        throw CMyException(E_NOINTERFACE, "E_NOINTERFACE");
    const auto copy = std::dynamic_pointer_cast<pmvImage::Text>(names->clone());
    if (!copy)
        throw CMyException(E_NOINTERFACE, "E_NOINTERFACE");
    pmvImage::TextLayoutSettings layout = copy->layout();
    if (factor == 0) {
        layout.fitToFrame = true;
    } else {
        layout.fitToFrame = false;
        layout.sizeReference.units = slotHeight > 0 ? pmvImage::UnitsRelative : cell.units;
        // The cell height and slot height must be in the same unit for the share to hold. With a
        // cell height of 2, a factor of 0.1 and a slot height of 5, the length is 0.04 of the
        // slot. Without a slot height the divisor is 1 and the length stays 0.2 in the cell's
        // unit.
        layout.sizeReference.length = cell.height * factor / (slotHeight > 0 ? slotHeight : 1);
        layout.lineSpacing = kNamesLineSpacing;
    }
    copy->setLayout(layout);
    return copy;
}

// The slot's height in the page's units (0 when the page has none).
double SlotHeight(const std::shared_ptr<pmvImage::IImage>& image, const QString& slot) {
    const auto page = std::dynamic_pointer_cast<pmvImage::Composite>(image);
    // The result is also 0 when the image is no composite or has no child of that name; SizedCopy
    // then falls back to the cell's unit.
    if (!page || page->indexOf(pmvImage::ChildRef(slot)) < 0)
        return 0;
    const pmvImage::TPmvFrame frame = page->childFrame(pmvImage::ChildRef(slot));
    const pmvImage::MeasuredSize size = page->size();
    // The product below needs a relative frame on a page with an absolute size: 0.25 of a 10 inch
    // page gives 2.5. Other combinations give 0.
    if (frame.units != pmvImage::UnitsRelative || size.units == pmvImage::UnitsRelative)
        return 0;
    return frame.height * size.height;
}

// Feeds the page hash and then the subjects in list order, and leaves the digest open so that
// SetImageKey can add its part and finish it.
void StartDigest(Md5Context& digest, CCompositePage& page, const std::vector<QString>& subjects) {
    digest.Init();
    const QByteArray hash = page.GetHash();
    digest.Update(hash.constData(), static_cast<std::size_t>(hash.size()));
    for (const QString& subject : subjects)
        page.HashItem(digest, subject);
}

} // namespace

// Returns the largest name text of the first block design as a share of the block's height, so
// that multiplying by a cell's height gives the printed size. A design without measurable text
// gives 0, which the two fill methods treat differently; a missing design throws.
double CCompositePage::GetNameTextFactor() {
    const std::shared_ptr<pmvImage::Composite> design = GetBlockDesign(0);
    if (!design)
        throw CMyException(E_FAIL, "E_FAIL");
    const pmvImage::MeasuredSize size = design->size();
    // Covers the whole design, centred at half its width and height, so a child's relative size
    // maps into the design's own unit.
    const pmvImage::TPmvFrame frame = pmvImage::TPmvFrame::Make(size.units, size.width / 2, size.height / 2, size.width,
                                                                size.height, size.rotation);
    const std::shared_ptr<pmvImage::ParseList> items = pmvImage::CreateParseList(design, pmvImage::Rect{0, 0, 1, 1});
    double result = 0;
    for (int i = 0; i < items->count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = items->item(i);
        if (!item || !item->object())
            THROW_HR(E_POINTER);
        const auto text = std::dynamic_pointer_cast<const pmvImage::Text>(item->object());
        if (!text)
            continue;
        const QString characters = text->text();
        const bool autoSize = text->fitsToFrame();
        double largest = 0, total = 0;
        for (const pmvImage::TextRun& run : text->enumRuns()) {
            // One-character runs and runs that begin at a carriage return do not count; a text
            // made up of nothing else leaves largest at 0 and is passed over.
            if (run.length == 1 || characters.at(run.start) == QLatin1Char('\r'))
                continue;
            // Each carriage return inside the run starts another line, so "ab\rcd" counts as two.
            const int lines = 1 + characters.mid(run.start, run.length).count(QLatin1Char('\r'));
            const double runSize = text->format(run.start, 1).size;
            largest = std::max(largest, runSize);
            if (autoSize)
                total += lines * runSize;
        }
        if (largest == 0)
            continue;
        // In a text that fits its frame, run sizes are just proportions, so the largest is divided
        // by the height of all lines together. One line of size 12 and two of size 8 total 28,
        // giving 12 / 28, about 0.43 of the text's frame.
        if (autoSize)
            largest = total == 0 ? 0 : largest / total;
        const pmvImage::TPmvFrame& own = item->frame();
        pmvImage::MeasuredSize ownSize;
        ownSize.units = own.units;
        ownSize.width = own.width;
        ownSize.height = own.height;
        const pmvImage::MeasuredSize mapped = frame.MapChildSize(ownSize);
        // Turns the share of the text's frame into a share of the block: a text 0.2 of the block
        // high with a largest share of 0.43 gives 0.086. The greatest value over the texts wins.
        result = std::max(result, mapped.height / size.height * largest);
    }
    return result;
}

// Makes one text and puts that same object into the unfeatured slots, sized by the height of slot
// 0. With no arranged cells or a name factor of 0 it leaves the image as it is.
void CCompositePage::FillUnfeaturedNames(FillState& state, int fillMode) {
    const ArrangementResults& results = ResultsFor(*this, fillMode);
    if (results.empty())
        return;
    const double factor = GetNameTextFactor();
    if (factor == 0)
        return;
    const std::shared_ptr<pmvImage::Composite> design = GetBlockDesign(0);
    if (!design)
        throw CMyException(E_FAIL, "E_FAIL");
    const std::shared_ptr<pmvImage::Text> names =
            SizedCopy(SetUnfeaturedNamesText(design), CellSize(results, state.image), factor,
                      SlotHeight(state.image, QStringLiteral("unfeatured/0")));
    Md5Context digest;
    StartDigest(digest, *this, m_unmatchedSubjects);
    // The key covers the page hash and the unmatched subjects in order, since StartDigest fed both
    // before this call finishes the digest.
    SetImageKey(digest, *names, "unfeatured", QString(), QString(), QString());
    const QStringList noRows;
    CMultipleItemsInfoSource source(this, &m_unmatchedSubjects, &noRows);
    RenderPageItems(names, source, state.kind == PageImageFinal, 0);
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    for (int i = 0; image && i < state.unfeaturedSlots; ++i)
        image->replaceChild(pmvImage::ChildRef(QStringLiteral("unfeatured/%1").arg(i)), names);
}

// Unlike the unfeatured list, a factor of 0 does not end the work here: SizedCopy then lets the
// text fit its slot. Each slot gets a copy of its own, because slot heights and row-name settings
// can differ.
void CCompositePage::FillFeaturedNames(FillState& state, int fillMode) {
    const ArrangementResults& results = ResultsFor(*this, fillMode);
    if (results.empty())
        return;
    const double factor = GetNameTextFactor();
    const std::shared_ptr<pmvImage::Composite> design = GetBlockDesign(0);
    if (!design)
        throw CMyException(E_FAIL, "E_FAIL");
    const std::shared_ptr<pmvImage::Text> names = SetNamesListText(design);

    std::vector<QString> featured;
    // List 0 serves fill mode 0 on a page without variants; a rotated fill or a page with variants
    // reads list 1.
    for (const SubjectPick& pick : m_subjectLists[fillMode == 0 && !m_hasVariants ? 0 : 1])
        featured.push_back(pick.subject);
    Md5Context digest;
    StartDigest(digest, *this, featured);

    // Turns the places round, from block name to subject, so the cells below can be looked up by
    // the block they hold.
    std::map<QString, QString> byBlock;
    for (const auto& place : state.places)
        byBlock[FormatBlockName(place.second.position, place.second.block)] = place.first;
    std::vector<QString> list;
    int rows = 0;
    // Marks that no row has begun yet, so no separator goes before the first row.
    double previousY = -1.0;
    for (const auto& cell : state.cellsByPosition) {
        const double y = std::get<0>(cell.first);
        // Heights are compared exactly, so cells of one row must share the very same y. Cells at
        // 0.1, 0.1 and 0.3 holding A, B and C give the list A, B, empty, C and a row count of 2.
        if (y != previousY) {
            if (previousY != -1.0)
                list.emplace_back();
            ++rows;
        }
        const auto subject = byBlock.find(cell.second);
        // A cell whose block holds no subject still adds an empty entry.
        list.push_back(subject == byBlock.end() ? QString() : subject->second);
        previousY = y;
    }

    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    for (int n = 0; n < state.featuredSlots; ++n) {
        const std::shared_ptr<pmvImage::Text> copy = SizedCopy(names, CellSize(results, state.image), factor,
                                                               SlotHeight(state.image, FormatFeaturedName(n)));
        // The digest goes on from the previous slot's finish, so each slot
        // has a key of its own.
        SetImageKey(digest, *copy, "featured", QString(), QString(), QString());
        RowNames labels;
        labels.SetSettings(state.rowNameSettings[FormatFeaturedName(n)]);
        // Labels are built for the number of rows counted above, not for the number of list
        // entries.
        const QStringList rowNames = labels.BuildRowNames(rows);
        CMultipleItemsInfoSource source(this, &list, &rowNames);
        RenderPageItems(copy, source, state.kind == PageImageFinal, 0);
        if (image)
            image->replaceChild(pmvImage::ChildRef(FormatFeaturedName(n)), copy);
    }
}
