#pragma once
// Choosing the member of a multi-layout whose image holes fit a family's
// images. Each member is known by its hole sequence (the orientation of each
// numbered hole by index, then the main hole's) and its hole count table;
// the choice tries an exact sequence match, then equal counts, then treats
// upright and wide images as square one by one from the last.
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

enum HoleOrientation : std::int32_t {
    HoleNone = 0,
    HoleUpright = 1, // width < height
    HoleWide = 2,    // width > height
    HoleSquare = 3,
};

// The count table's key for the main hole.
constexpr std::int32_t kMainHoleKey = -1;

using HoleSequence = std::vector<std::int32_t>;
using HoleCounts = std::map<std::int32_t, std::int32_t>;

struct ImageSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool isEmpty() const { return width == 0 && height == 0; }
};

struct LayoutChoice {
    QString layout;                  // the member's base name; empty when none fits
    std::vector<std::int32_t> holes; // per image, its position in the sequence; empty: in order
};

HoleOrientation OrientationOf(double width, double height);

// The sequence of a member: codes by hole index, 0 where no hole has an
// index, then the main hole's code (0 without one).
HoleSequence MakeHoleSequence(const std::map<std::int32_t, std::int32_t>& codeByIndex, std::int32_t mainCode);

class LayoutChooser {
public:
    // Records a member; the first member with a sequence or a count table
    // keeps it, the last one recorded under a name gives that name's sequence.
    void Record(const QString& name, const HoleSequence& sequence, const HoleCounts& counts);
    bool IsEmpty() const { return m_sequenceByName.empty(); }

    LayoutChoice Choose(const std::vector<ImageSize>& images, ImageSize main) const;

private:
    // The holes of images in the member's sequence; false when a queue runs
    // short (a member with two holes of one index).
    bool assignHoles(const QString& layout, const std::vector<ImageSize>& images,
                     std::vector<std::int32_t>& holes) const;

    std::map<QString, HoleSequence> m_sequenceByName;
    std::map<HoleSequence, QString> m_layoutBySequence;
    std::map<HoleCounts, QString> m_layoutByCounts;
};
