// The arrangement engine of composite pages:
// - loading a stored result of 300 and of 2,000 cells from its column text
//   (URL-safe Base64 of the zlib-packed text) as the job store and the
//   arrangement do it, beside its lower bound in the same iterations:
//   QByteArray::fromBase64, zlib's uncompress into a buffer of the known
//   size and std::from_chars over the same count of numbers; both sides are
//   checked first to unpack the same text and read as many numbers;
// - solving 40, 300 and 2,000 portraits over 1 to 4 holders of a 20 x 16 inch
//   page with a title, a logo and a name board: no library does this work,
//   so these figures are absolute (ms per solve).
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/composites/CompositeTweaks.h"
#include "pages/composite/arrangement/ArrangementSolver.h"
#include "pages/composite/arrangement/ArrangementText.h"

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

using pmvImage::TPmvFrame;

constexpr double kPageWidth = 508;  // mm
constexpr double kPageHeight = 406; // mm
const int kLoadCounts[] = {300, BenchSize(2000, 600)};

TPmvFrame Mm(double left, double top, double w, double h) {
    return TPmvFrame::Make(pmvImage::UnitsMillimetre, left + w / 2, top + h / 2, w, h, 0);
}

// The page's main holder under a title that overlaps its top edge, with a
// logo inside and the name board in its middle row; further holders are a
// strip below and columns at the sides.
ArrangementInput PageRequest(int portraits, int holders) {
    ArrangementInput input;
    input.itemCount = portraits;
    input.flags = RowsPlain | ArrangementScanFromBottomFlag;
    input.cellAspect.units = pmvImage::UnitsRelative;
    input.cellAspect.width = 4;
    input.cellAspect.height = 5;
    input.boardSize.units = pmvImage::UnitsMillimetre;
    input.boardSize.width = 120;
    input.boardSize.height = 25;
    const double side = holders >= 3 ? 60 : 0;
    const double strip = holders >= 2 ? 70 : 0;
    ArrangementBlock main;
    main.frame = Mm(10 + side, 10, kPageWidth - 20 - 2 * side, kPageHeight - 20 - strip);
    main.obstacles = {Mm(0, 0, kPageWidth, 40), Mm(kPageWidth - side - 70, kPageHeight - strip - 70, 50, 50)};
    main.boardPlace = BoardMiddleRow;
    input.request.blocks.push_back(main);
    if (holders >= 2) {
        ArrangementBlock bottom;
        bottom.frame = Mm(10, kPageHeight - strip, kPageWidth - 20, strip - 10);
        input.request.blocks.push_back(bottom);
    }
    for (int h = 2; h < holders; ++h) {
        ArrangementBlock column;
        column.frame = Mm(h == 2 ? 10 : kPageWidth - side, 50, side - 10, kPageHeight - strip - 60);
        input.request.blocks.push_back(column);
    }
    return input;
}

ArrangementResults SolveOrDie(const ArrangementInput& input) {
    ArrangementResults results;
    const SolveOutcome outcome = SolveArrangement(
            input, [] { return false; }, results);
    std::size_t cells = 0;
    for (const ArrangementResult& r : results)
        cells += r.cells.size();
    if (!outcome.ok || cells != static_cast<std::size_t>(input.itemCount)) {
        std::fprintf(stderr, "The page of %d portraits did not solve: %s\n", input.itemCount,
                     outcome.message.toLocal8Bit().constData());
        std::exit(EXIT_FAILURE);
    }
    return results;
}

// The numbers of a stored text: two, and per result cell size (3), cell
// count, cells (6 each), order count and entries, board flag and frame (6).
std::size_t NumbersIn(const ArrangementResults& results) {
    std::size_t numbers = 2;
    for (const ArrangementResult& r : results)
        numbers += 3 + 1 + 6 * r.cells.size() + 1 + r.order.size() + 1 + 6;
    return numbers;
}

struct StoredColumn {
    QByteArray column;   // as the database holds it
    QByteArray text;     // what it unpacks to
    std::size_t numbers; // numbers in the text
};
std::map<int, StoredColumn> g_columns;

// The bound: decode, inflate into a buffer of the known size, read every
// number.
std::size_t BoundLoad(const StoredColumn& stored, QByteArray& inflated, std::vector<double>& numbers) {
    const QByteArray packed = QByteArray::fromBase64(stored.column, QByteArray::Base64UrlEncoding);
    inflated.resize(stored.text.size());
    uLongf size = static_cast<uLongf>(inflated.size());
    uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size, reinterpret_cast<const Bytef*>(packed.constData()),
               static_cast<uLong>(packed.size()));
    numbers.clear();
    const char* p = inflated.constData();
    const char* end = p + size;
    while (p < end) {
        while (p < end && *p == ' ')
            ++p;
        if (p == end)
            break;
        double value = 0;
        p = std::from_chars(p, end, value).ptr;
        numbers.push_back(value);
    }
    return numbers.size();
}

ArrangementResults OurLoad(const StoredColumn& stored) {
    return ParseArrangement(QString::fromUtf8(UnpackStoredText(stored.column)));
}

void BM_LoadStoredResultVsBase64ZlibFromChars(benchmark::State& state) {
    const StoredColumn& stored = g_columns.at(static_cast<int>(state.range(0)));
    SideBySide pair(state);
    QByteArray inflated;
    std::vector<double> numbers;
    numbers.reserve(stored.numbers);
    for (auto _ : state) {
        ArrangementResults ours;
        std::size_t bound = 0;
        pair.Ours([&] { ours = OurLoad(stored); });
        pair.Bound([&] { bound = BoundLoad(stored, inflated, numbers); });
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(bound);
    }
}

void BM_SolvePage(benchmark::State& state) {
    const ArrangementInput input = PageRequest(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ArrangementResults results;
    for (auto _ : state) {
        results.clear();
        benchmark::DoNotOptimize(SolveArrangement(
                                         input, [] { return false; }, results)
                                         .ok);
    }
}

} // namespace

BENCHMARK(BM_LoadStoredResultVsBase64ZlibFromChars)
        ->Arg(kLoadCounts[0])
        ->Arg(kLoadCounts[1])
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime();
BENCHMARK(BM_SolvePage)
        ->ArgsProduct({{40, 300, BenchSize(2000, 600)}, {1, 2, 3, 4}})
        ->ArgNames({"portraits", "holders"})
        ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    for (int count : kLoadCounts) {
        const ArrangementResults results = SolveOrDie(PageRequest(count, 2));
        StoredColumn stored;
        stored.text = FormatArrangement(results).toUtf8();
        stored.column = PackStoredText(stored.text);
        stored.numbers = NumbersIn(results);
        // Both sides must unpack the same text and read as many numbers.
        QByteArray inflated;
        std::vector<double> numbers;
        const ArrangementResults ours = OurLoad(stored);
        if (BoundLoad(stored, inflated, numbers) != stored.numbers || inflated != stored.text ||
            NumbersIn(ours) != stored.numbers || FormatArrangement(ours).toUtf8() != stored.text) {
            std::fprintf(stderr, "The two loads of %d cells differ\n", count);
            return EXIT_FAILURE;
        }
        g_columns[count] = stored;
    }
    for (int portraits : {40, 300, 2000})
        for (int holders = 1; holders <= 4; ++holders)
            SolveOrDie(PageRequest(portraits, holders));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
