/*
 * Carries item frames between three forms: the children of an item group, a map keyed by name, and
 * a text for the database. On the way out, frames are collected by child name, written as text and
 * packed; on the way in, the text is unpacked, parsed entry by entry and applied to the children
 * whose names match. The packing pair works on plain bytes and knows nothing of tweaks, so other
 * texts can use it too. The functions share no state.
 */
#include "document/composites/CompositeTweaks.h"

#include "base/archive/Base64.h"
#include "base/archive/Compression.h"
#include "imaging/design/Composite.h"
#include "imaging/persistence/Records.h"

#include <QList>

#include <cstdlib>
#include <locale>
#include <sstream>

namespace {

constexpr int kLowestTweakUnits = pmvImage::UnitsRelative; // 2
constexpr int kHighestTweakUnits = 5;                      // twips
constexpr int kPlacementFollowsFrame = 1;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next blank-separated token from pos; empty at the end.
QByteArray NextToken(const QByteArray& text, int& pos) {
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    const int start = pos;
    while (pos < text.size() && !IsBlank(text[pos]))
        ++pos;
    return text.mid(start, pos - start);
}

// The whole token has to be a number: 12 passes, while 12x and an empty token fail.
bool ParseDouble(const QByteArray& token, double& value) {
    if (token.isEmpty())
        return false;
    std::istringstream in(token.toStdString());
    in.imbue(std::locale::classic());
    in >> value;
    // The fail bit is tested first because peek, called on a stream already at its end, may itself
    // set it.
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

} // namespace

QByteArray WriteTweakMap(const TweakMap& map) {
    std::ostringstream out;
    // The global locale could write a decimal comma, and 0,5 would not read back.
    out.imbue(std::locale::classic());
    for (const auto& entry : map) {
        const pmvImage::TPmvFrame& f = entry.second;
        out << entry.first.toUtf8().toStdString() << ": " << f.units << ' ' << f.cx << ' ' << f.cy << ' ' << f.width
            << ' ' << f.height << ' ' << f.rotation << ' ';
    }
    return QByteArray::fromStdString(out.str());
}

// Each entry moves the position past a colon, so the loop also ends on malformed text. In "A: 2
// 0.5 x 1 B: 2 0 0 1 1 0" entry A fails at x; x and the 1 after it are dropped, and B is read as
// usual.
TweakMap ReadTweakMap(const QByteArray& text) {
    TweakMap map;
    int pos = 0;
    for (;;) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        const int colon = text.indexOf(':', pos);
        if (pos >= text.size() || colon < 0)
            break;
        const QString name = QString::fromUtf8(text.mid(pos, colon - pos));
        pos = colon + 1;
        double values[6];
        bool ok = true;
        for (double& value : values) {
            // A token that is no number ends this entry; it may be the next
            // entry's name, so it is not consumed.
            const int before = pos;
            if (!ParseDouble(NextToken(text, pos), value)) {
                pos = before;
                ok = false;
                break;
            }
        }
        if (!ok) {
            // The bad token goes unless it starts the next entry, and so do
            // the numbers left of the bad entry.
            int after = pos;
            if (!NextToken(text, after).contains(':'))
                pos = after;
            double skipped = 0;
            for (after = pos; ParseDouble(NextToken(text, after), skipped);)
                pos = after;
            continue;
        }
        const int units = static_cast<int>(values[0]);
        // A fractional unit such as 2.5 is cut to 2, no longer equals the number read and drops
        // the entry.
        if (name.isEmpty() || name.size() > kMaxTweakNameLength || units != values[0] || units < kLowestTweakUnits ||
            units > kHighestTweakUnits)
            continue;
        map.emplace(name, pmvImage::TPmvFrame::Make(units, values[1], values[2], values[3], values[4], values[5]));
    }
    return map;
}

QByteArray PackStoredText(const QByteArray& text) {
    if (text.isEmpty())
        return QByteArray();
    const QByteArray packed = CompressBuffer(text);
    QByteArray out;
    Base64Encode(out, packed.constData(), static_cast<std::size_t>(packed.size()), true);
    return out;
}

QByteArray UnpackStoredText(const QByteArray& stored) {
    if (stored.isEmpty())
        return QByteArray();
    QByteArray packed;
    if (!Base64Decode(stored.constData(), static_cast<std::size_t>(stored.size()), packed))
        return stored;
    return UncompressBuffer(packed);
}

TweakMap CollectCompositeTweaks(const pmvImage::Composite* group) {
    TweakMap map;
    if (!group)
        return map;
    for (int i = 0; i < group->childCount(); ++i) {
        const QString name = group->childName(i);
        // Of children sharing a name the first one's frame is kept, as emplace does not overwrite.
        if (!name.isEmpty())
            map.emplace(name, group->childFrame(i));
    }
    return map;
}

void ApplyCompositeTweaks(pmvImage::Composite* group, const TweakMap& map) {
    if (!group || map.empty())
        return;
    for (int i = 0; i < group->childCount(); ++i) {
        const QString name = group->childName(i);
        // Items the map does not name keep their frames, and names in the map with no matching
        // item have no effect.
        const auto found = name.isEmpty() ? map.end() : map.find(name);
        if (found == map.end())
            continue;
        group->setChildFrame(i, found->second);
        pmvImage::ClipRecord placement = group->childPlacement(i);
        if (placement.kind == kPlacementFollowsFrame && placement.frame.units != pmvImage::UnitsRelative) {
            // A fresh record is set, not the old one with a new frame, so its other fields return
            // to their defaults.
            pmvImage::ClipRecord follows;
            follows.kind = kPlacementFollowsFrame;
            follows.frame = found->second;
            group->setChildPlacement(i, follows);
        }
    }
}
