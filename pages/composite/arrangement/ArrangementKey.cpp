#include "pages/composite/arrangement/ArrangementKey.h"

#include "base/archive/Base64.h"
#include "base/archive/Md5.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Integers go in as their low 16 bits, doubles as their 8 IEEE bytes, texts
// lower-cased in UTF-16 with their terminating zero; all little-endian.
class KeyBytes {
public:
    void Word(int value) {
        const auto w = static_cast<std::uint16_t>(value & 0xFFFF);
        m_bytes.append(static_cast<char>(w & 0xFF));
        m_bytes.append(static_cast<char>(w >> 8));
    }
    void Double(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            m_bytes.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
    void Text(const QString& text) {
        for (QChar c : text.toLower()) {
            m_bytes.append(static_cast<char>(c.unicode() & 0xFF));
            m_bytes.append(static_cast<char>(c.unicode() >> 8));
        }
        m_bytes.append('\0');
        m_bytes.append('\0');
    }
    void Frame(const pmvImage::TPmvFrame& f) {
        Word(f.units);
        Double(f.cx);
        Double(f.cy);
        Double(f.width);
        Double(f.height);
        Double(f.rotation);
    }
    void Size(const pmvImage::MeasuredSize& s) {
        Word(s.units);
        Double(s.width);
        Double(s.height);
        Double(s.rotation);
    }
    void Names(const ArrangementNames& names) {
        Word(static_cast<int>(names.size()));
        for (const QString& name : names)
            Text(name);
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

template <class Test>
bool AnyBlock(const ArrangementInput& input, Test test) {
    const auto& blocks = input.request.blocks;
    return std::any_of(blocks.begin(), blocks.end(), test);
}

bool IsOrderedPlace(int place) {
    return place == PlaceFromBothEnds || place == PlaceFromMiddle;
}

} // namespace

int ArrangementKeyVersion(const ArrangementInput& input) {
    const int rowType = input.RowType();
    const bool overlaps = (input.flags & ArrangementOverlapFlag) != 0;
    if (rowType == RowsStaggered || AnyBlock(input, [](const ArrangementBlock& b) { return b.boardPlace != 0; }))
        return 11;
    if (AnyBlock(input, [](const ArrangementBlock& b) { return b.placeHead != 0 || b.placeFeet != 0; }))
        return 10;
    if (AnyBlock(input, [](const ArrangementBlock& b) { return b.fill == kHolderFillReversed; }))
        return 9;
    const bool orderedPlace = AnyBlock(input, [](const ArrangementBlock& b) { return IsOrderedPlace(b.place); });
    if (orderedPlace && overlaps)
        return 8;
    if (AnyBlock(input, [](const ArrangementBlock& b) { return b.vAlign != 0; }))
        return 7;
    if (AnyBlock(input, [](const ArrangementBlock& b) { return b.place != 0; }))
        return 6;
    if (orderedPlace)
        return 5;
    if (rowType == RowsPlainToEdges || AnyBlock(input, [](const ArrangementBlock& b) { return b.align != 0; }))
        return 4;
    if (overlaps || AnyBlock(input, [](const ArrangementBlock& b) { return b.align == 0 || b.place == 0; }))
        return 3;
    if (input.request.blocks.size() > 1)
        return 2;
    return 1;
}

QByteArray ArrangementKeyBytes(const ArrangementInput& input) {
    const ArrangementRequest& request = input.request;
    const int version = ArrangementKeyVersion(input);
    KeyBytes key;
    key.Word(version);
    key.Word(static_cast<int>(request.blocks.size()));
    for (const ArrangementBlock& block : request.blocks) {
        key.Frame(block.frame);
        key.Word(static_cast<int>(block.obstacles.size()));
        for (const pmvImage::TPmvFrame& obstacle : block.obstacles)
            key.Frame(obstacle);
        key.Word(block.boardPlace);
        key.Word(block.grouped ? 1 : 0);
        key.Names(block.groupNames);
        if (version >= 3) {
            key.Word(block.align);
            key.Word(block.place);
        }
        if (version >= 5)
            key.Word(block.placeBottomUp);
        if (version >= 7)
            key.Word(block.vAlign);
        if (version >= 10) {
            key.Word(block.placeHead);
            key.Word(block.placeFeet);
        }
        // Fill only decides the order vector, which the stored form carries.
    }
    key.Word(static_cast<int>(request.groupNames.size()));
    for (const auto& entry : request.groupNames) {
        key.Word(entry.first);
        key.Names(entry.second);
    }
    key.Word(static_cast<int>(request.groups.size()));
    for (const auto& entry : request.groups) {
        key.Names(entry.first);
        key.Word(entry.second.number);
        key.Word(entry.second.count);
        for (int holder : entry.second.holders)
            key.Word(holder);
    }
    key.Word(static_cast<int>(request.blockGroup.size()));
    for (const auto& entry : request.blockGroup) {
        key.Word(entry.first);
        key.Word(entry.second);
    }
    key.Word(static_cast<int>(request.subjectGroup.size()));
    for (const auto& entry : request.subjectGroup) {
        key.Text(entry.first);
        key.Word(entry.second);
    }
    key.Double(request.scaleX);
    key.Double(request.scaleY);
    key.Double(request.offsetX);
    key.Double(request.offsetY);
    key.Size(input.cellAspect);
    key.Word(input.itemCount);
    key.Word(input.flags);
    key.Names(input.ownGroup);
    key.Size(input.boardSize);
    if (version >= 3) {
        key.Double(input.overlapX);
        key.Double(input.overlapY);
    }
    return key.Bytes();
}

QString ArrangementKey(const ArrangementInput& input) {
    const QByteArray bytes = ArrangementKeyBytes(input);
    unsigned char digest[16];
    Md5Digest(digest, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QByteArray key;
    EncodeKey(key, digest);
    return QString::fromLatin1(key);
}
