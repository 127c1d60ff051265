#include "orders/statistics/QueueStatistics.h"

#include "base/archive/ObjectId.h"
#include "document/TheDocument.h"
#include "imaging/design/Image.h"
#include "pages/pack/PackPageFacade.h"
#include "templates/layouts/CutMarks.h"

#include <QFile>
#include <QFileDevice>
#include <QMap>

#include <cmath>
#include <stdexcept>

namespace {

using GroupCounts = QMap<QString, int>;

GroupCounts UnitGroups(CPackPage& page, bool metricUnits) {
    GroupCounts groups;
    const std::shared_ptr<pmvImage::IImage> image = page.GetImage(1);
    if (!image)
        return groups;
    const std::int32_t units = metricUnits ? pmvImage::UnitsMillimetre : pmvImage::UnitsInch;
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
    return {};
}

[[noreturn]] void FileFailed(const QString& path, const QString& reason) {
    throw std::runtime_error(
            QStringLiteral("The queue statistics could not be written to \"%1\": %2").arg(path, reason).toStdString());
}

} // namespace

QStringList QueueStatisticsPages(CTheDocument& document, const QString& queueId, bool allQueues) {
    // Every queue's pages found at once: the store then loads them many at a
    // time, where a search per queue would leave only the last queue's so.
    return allQueues ? document.GetAllQueuePages() : document.FindQueuePages(queueId);
}

void CountQueueStatistics(CTheDocument& document, const QStringList& pageIds, QueueStatisticsGroup group,
                          bool metricUnits, QueueStatistics& result) {
    result.clear();
    ObjectIdMap<GroupCounts> designs;
    for (const QString& pageId : pageIds) {
        const int required = document.GetQueuePage(pageId).Copies;
        if (required == 0)
            continue;
        CPackPage page(&document, pageId, PurposeDefault);
        if (!page.WrappedPage() || !page.IsValid())
            continue;
        const int factor = page.GetCopies() * required;
        const QString design = page.GetDesignName();
        auto found = designs.find(design);
        if (found == designs.end())
            found = designs.emplace(design, DesignGroups(page, group, metricUnits)).first;
        const bool held = document.IsQueuePageHeld(pageId);
        const bool done = document.IsQueuePageDone(pageId);
        for (auto it = found->second.cbegin(); it != found->second.cend(); ++it) {
            const int n = it.value() * factor;
            QueueStatisticsEntry& entry = result[it.key()];
            entry.Total += n;
            if (held)
                entry.Held += n;
            if (!done)
                entry.Unprinted += n;
        }
    }
}

QString QueueStatisticsUnitText(double a, double b, bool metricUnits) {
    if (a > b)
        std::swap(a, b);
    if (metricUnits)
        return QString::asprintf("%dx%d", static_cast<int>(std::floor(a + 0.5)), static_cast<int>(std::floor(b + 0.5)));
    return QString::asprintf("%gx%g", a, b);
}

void ExportQueueStatistics(const QueueStatistics& statistics, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        FileFailed(path, file.errorString());
    QByteArray bytes("\xEF\xBB\xBF");
    for (const auto& [text, entry] : statistics) {
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        bytes += '"' + quoted.toUtf8() + "\"," + QByteArray::number(entry.Total) + ',' +
                 QByteArray::number(entry.Unprinted) + ',' + QByteArray::number(entry.Held) + "\r\n";
    }
    if (file.write(bytes) != bytes.size() || !file.flush())
        FileFailed(path, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        FileFailed(path, file.errorString());
}
