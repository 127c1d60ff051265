/*
 * Turns the backend's per-page queue counts into totals for each group text, and writes such
 * totals out as quoted, comma-separated lines. CountQueueStatistics gets a PageCounts for a row,
 * multiplies its groups by the copies and adds the products to the result. Two caches live for the
 * length of one count: one holds the groups of each design name, the other reuses a built page for
 * rows of equal shape and design key. A PageCounts points into the first cache, so that cache has
 * to stay alive while one is in use.
 */
#include "orders/statistics/QueueStatistics.h"

#include "base/archive/ObjectId.h"
#include "document/TheDocument.h"
#include "document/queues/QueueOps.h"
#include "imaging/design/Image.h"
#include "pages/pack/PackPageFacade.h"
#include "platform/WholeFile.h"
#include "templates/layouts/CutMarks.h"

#include <QMap>

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

using GroupCounts = QMap<QString, int>;

// Cuts the page's first image along its cut marks and counts the pieces by their size text, so
// pieces of equal size share one entry. An 8 x 3 in sheet with a mark at 4 gives two 4 x 3 pieces,
// hence "3x4" with the count 2. A page without an image gives no groups.
GroupCounts UnitGroups(CPackPage& page, bool metricUnits) {
    GroupCounts groups;
    const std::shared_ptr<pmvImage::IImage> image = page.GetImage(1);
    if (!image)
        return groups;
    const std::int32_t units = metricUnits ? pmvImage::UnitsMillimetre : pmvImage::UnitsInch;
    // Sheet and marks have to be in the same unit, because the piece sizes that come back are put
    // into the text unconverted.
    const pmvImage::MeasuredSize sheet = image->size().ConvertUnits(units);
    const CCutMarks marks = page.GetCutMarks();
    for (const CutStrip& piece : marks.Format(units, static_cast<float>(sheet.width), static_cast<float>(sheet.height)))
        ++groups[QueueStatisticsUnitText(piece.frame.width, piece.frame.height, metricUnits)];
    return groups;
}

GroupCounts DesignGroups(CPackPage& page, QueueStatisticsGroup group, bool metricUnits) {
    switch (group) {
    case QueueStatisticsGroup::Description:
        return {{page.GetDesignDescription(), 1}};
    case QueueStatisticsGroup::PriceCode:
        return {{page.GetPriceCode(), 1}};
    case QueueStatisticsGroup::SizeCode:
        return {{page.GetSizeCode(), 1}};
    case QueueStatisticsGroup::Unit:
        return UnitGroups(page, metricUnits);
    }
    // Reached for a value outside the enumeration: the design then has an empty group list and
    // adds nothing.
    return {};
}

// What a page adds per required copy: its copies under each group of its
// design; no groups for a page that is not valid.
struct PageCounts {
    const GroupCounts* groups = nullptr;
    int copies = 0;
};

// Builds the page; a design's groups are worked out from its first page.
PageCounts BuildPageCounts(CTheDocument& document, const QString& pageId, QueueStatisticsGroup group, bool metricUnits,
                           ObjectIdMap<GroupCounts>& designs) {
    CPackPage page(&document, pageId, PurposeDefault);
    if (!page.WrappedPage() || !page.IsValid())
        return {};
    const QString design = page.GetDesignName();
    auto found = designs.find(design);
    if (found == designs.end())
        found = designs.emplace(design, DesignGroups(page, group, metricUnits)).first;
    // A valid page returns a pointer even when its design has no groups; a null pointer is left to
    // mean a page that is not valid.
    return {&found->second, page.GetCopies()};
}

[[noreturn]] void FileFailed(const QString& path, const QString& reason) {
    throw std::runtime_error(
            QStringLiteral("The queue statistics could not be written to \"%1\": %2").arg(path, reason).toStdString());
}

} // namespace

void CountQueueStatistics(CTheDocument& document, const QString& queueId, bool allQueues, QueueStatisticsGroup group,
                          bool metricUnits, QueueStatistics& result) {
    result.clear();
    ObjectIdMap<GroupCounts> designs;
    // A pack page, collage or group page is valid, and of its design, by
    // its shape and key alone: one page built stands for all such pages.
    std::map<std::pair<QueuePageShape, QStringList>, PageCounts> shapes;
    for (const QueuePageCounts& counts : document.Backend().Queues().GetQueuePageCounts(queueId, allQueues)) {
        // Tested before the page is built, so a row that would add 0 costs no page.
        if (counts.Copies == 0)
            continue;
        PageCounts page;
        if (counts.Shape == QueuePageShape::Other) {
            page = BuildPageCounts(document, counts.PageId, group, metricUnits, designs);
        } else {
            auto key = std::make_pair(counts.Shape, counts.DesignKey);
            // A page that turned out not valid is remembered too, with null groups, so its like is
            // not built again.
            auto known = shapes.find(key);
            if (known == shapes.end())
                known = shapes.emplace(std::move(key),
                                       BuildPageCounts(document, counts.PageId, group, metricUnits, designs))
                                .first;
            page = known->second;
        }
        if (!page.groups)
            continue;
        for (auto it = page.groups->cbegin(); it != page.groups->cend(); ++it) {
            // Two equal pieces on a page with 1 copy of its own and 3 required copies give 2 * 1 *
            // 3 = 6.
            const int n = it.value() * page.copies * counts.Copies;
            // The first use of a text creates its entry with all counts at 0. Held and Unprinted
            // are independent shares of Total: a held page that is not done adds to both.
            QueueStatisticsEntry& entry = result[it.key()];
            entry.Total += n;
            if (counts.Held)
                entry.Held += n;
            if (!counts.Done)
                entry.Unprinted += n;
        }
    }
}

QString QueueStatisticsUnitText(double a, double b, bool metricUnits) {
    // Ordering the sides gives a piece and the same piece turned by 90 degrees one key: 4 x 3 and
    // 3 x 4 both become "3x4".
    if (a > b)
        std::swap(a, b);
    // Adding 0.5 before the floor rounds halves up: 88.9 becomes 89 and 10.5 becomes 11. Inches
    // keep their fraction, as in "3.5x5".
    if (metricUnits)
        return QString::asprintf("%dx%d", static_cast<int>(std::floor(a + 0.5)), static_cast<int>(std::floor(b + 0.5)));
    return QString::asprintf("%gx%g", a, b);
}

void ExportQueueStatistics(const QueueStatistics& statistics, const QString& path) {
    WholeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        FileFailed(path, file.errorString());
    QByteArray bytes("\xEF\xBB\xBF");
    for (const auto& [text, entry] : statistics) {
        QString quoted = text;
        // Doubling keeps a quote inside the text from ending the field: P"1 is written as "P""1".
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        bytes += '"' + quoted.toUtf8() + "\"," + QByteArray::number(entry.Total) + ',' +
                 QByteArray::number(entry.Unprinted) + ',' + QByteArray::number(entry.Held) + "\r\n";
    }
    // A short write counts as a failure just like a failed Commit, and Commit is not tried after
    // one.
    if (file.write(bytes) != bytes.size() || !file.Commit())
        FileFailed(path, file.errorString());
}
