#include "pages/composite/arrangement/ArrangementText.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

// std::to_chars and std::from_chars never consult a locale: the numbers are
// always written and read in the classic form, whatever the program set.

namespace {

// Significant digits of a stream's default double output.
constexpr int kStoredDigits = 6;

class TextWriter {
public:
    void Int(long long value) {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        Token(buffer, end);
    }
    void Double(double value) {
        char buffer[40];
        const auto end =
                std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kStoredDigits).ptr;
        Token(buffer, end);
    }
    void Frame(const pmvImage::TPmvFrame& f) {
        Int(f.units);
        Double(f.cx);
        Double(f.cy);
        Double(f.width);
        Double(f.height);
        Double(f.rotation);
    }
    const std::string& Text() const { return m_text; }
    void Reserve(std::size_t bytes) { m_text.reserve(bytes); }

private:
    void Token(const char* begin, const char* end) {
        m_text.append(begin, end);
        m_text.push_back(' ');
    }
    std::string m_text;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads blank-separated tokens; the first failure sticks.
class TextReader {
public:
    TextReader(const char* begin, const char* end) : m_pos(begin), m_end(end) {}

    bool Ok() const { return m_ok; }

    template <class Int>
    Int Integer() {
        Int value = 0;
        if (Next())
            Finish(std::from_chars(m_pos, m_end, value));
        return m_ok ? value : Int(0);
    }
    // A count of entries: 16-bit, not negative.
    int Count() {
        const int value = Integer<std::int16_t>();
        if (value < 0)
            m_ok = false;
        return m_ok ? value : 0;
    }
    double Double() {
        double value = 0;
        if (Next())
            Finish(std::from_chars(m_pos, m_end, value, std::chars_format::general));
        // A stream read takes no "inf" or "nan".
        if (m_ok && !std::isfinite(value))
            m_ok = false;
        return m_ok ? value : 0;
    }
    // Units of a stored frame or size: relative, inches or millimetres.
    std::int32_t Units() {
        const int units = Integer<int>();
        if (units < pmvImage::UnitsRelative || units > pmvImage::UnitsMillimetre)
            m_ok = false;
        return units;
    }
    pmvImage::TPmvFrame Frame() {
        pmvImage::TPmvFrame f;
        f.units = Units();
        f.cx = Double();
        f.cy = Double();
        f.width = Double();
        f.height = Double();
        f.rotation = Double();
        return f;
    }

private:
    bool Next() {
        if (!m_ok)
            return false;
        while (m_pos < m_end && IsBlank(*m_pos))
            ++m_pos;
        if (m_pos == m_end)
            m_ok = false;
        return m_ok;
    }
    // The number must fill its token.
    void Finish(std::from_chars_result read) {
        if (read.ec != std::errc() || (read.ptr < m_end && !IsBlank(*read.ptr)))
            m_ok = false;
        else
            m_pos = read.ptr;
    }

    const char* m_pos;
    const char* m_end;
    bool m_ok = true;
};

} // namespace

QString FormatArrangement(const ArrangementResults& results) {
    const bool withOrder =
            std::any_of(results.begin(), results.end(), [](const ArrangementResult& r) { return !r.order.empty(); });
    std::size_t cells = 0;
    for (const ArrangementResult& r : results)
        cells += r.cells.size();
    TextWriter out;
    out.Reserve(32 + results.size() * 96 + cells * 64);
    out.Int(withOrder ? kArrangementStampWithOrder : kArrangementStampPlain);
    out.Int(static_cast<long long>(results.size()));
    for (const ArrangementResult& r : results) {
        out.Int(r.cellSize.units);
        out.Double(r.cellSize.width);
        out.Double(r.cellSize.height);
        out.Int(static_cast<long long>(r.cells.size()));
        for (const pmvImage::TPmvFrame& cell : r.cells)
            out.Frame(cell);
        if (withOrder) {
            out.Int(static_cast<long long>(r.order.size()));
            for (int entry : r.order)
                out.Int(entry);
        }
        out.Int(r.hasBoard ? 1 : 0);
        out.Frame(r.boardFrame);
    }
    return QString::fromLatin1(out.Text().data(), static_cast<int>(out.Text().size()));
}

ArrangementResults ParseArrangement(const QString& text) {
    if (text.isEmpty())
        return {};
    const QByteArray bytes = text.toLatin1();
    TextReader in(bytes.constData(), bytes.constData() + bytes.size());
    const unsigned stamp = in.Integer<unsigned>();
    if (stamp != kArrangementStampPlain && stamp != kArrangementStampWithOrder)
        return {};
    ArrangementResults results(static_cast<std::size_t>(in.Count()));
    for (ArrangementResult& r : results) {
        r.cellSize.units = in.Units();
        r.cellSize.width = in.Double();
        r.cellSize.height = in.Double();
        r.cellSize.rotation = 0;
        const int cells = in.Count();
        r.cells.reserve(static_cast<std::size_t>(cells));
        for (int i = 0; i < cells; ++i)
            r.cells.push_back(in.Frame());
        if (stamp == kArrangementStampWithOrder) {
            const int entries = in.Count();
            r.order.reserve(static_cast<std::size_t>(entries));
            for (int i = 0; i < entries; ++i)
                r.order.push_back(in.Integer<int>());
        }
        r.hasBoard = in.Integer<int>() != 0;
        r.boardFrame = in.Frame();
        if (!in.Ok())
            return {};
    }
    if (!in.Ok())
        return {};
    return results;
}
