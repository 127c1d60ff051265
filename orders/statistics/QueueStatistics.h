#pragma once
// Counting what a job's production queues hold: the prints of each group
// (the design's description, price code, size code, or the size of each
// printed unit), with how many are still unprinted and how many are held.
//
// A page counts its design's groups times its own copies times its required
// copies; a page of 0 required copies, or one whose page cannot be built,
// counts nothing. A design's groups are worked out once per count, from the
// first page of that design.
#include <QString>

#include <map>

class CTheDocument;

enum class QueueStatisticsGroup {
    Description = 0,
    PriceCode = 1,
    SizeCode = 2,
    Unit = 3,
};

struct QueueStatisticsEntry {
    int Total = 0;
    int Unprinted = 0;
    int Held = 0;
};

// Keyed by the group text, compared case-sensitively.
using QueueStatistics = std::map<QString, QueueStatisticsEntry>;

// Empties result, then counts the pages of the queue, or of every queue,
// in turn: on a failure (thrown) the pages counted before it stay in
// result.
void CountQueueStatistics(CTheDocument& document, const QString& queueId, bool allQueues, QueueStatisticsGroup group,
                          bool metricUnits, QueueStatistics& result);

// The group text of a printed unit of sides a and b (in millimetres or
// inches): the smaller side first, millimetres rounded to whole numbers.
QString QueueStatisticsUnitText(double a, double b, bool metricUnits);

// Writes UTF-8 with a byte order mark, one line "\"text\",total,unprinted,held"
// per entry ended by "\r\n", a double quote in a text doubled. Throws
// std::runtime_error naming the path and the reason when the file cannot be
// opened, written or closed.
void ExportQueueStatistics(const QueueStatistics& statistics, const QString& path);
