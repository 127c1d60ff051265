#pragma once
// The kinds of profile value an option can have (OptionList.h); each names
// the C++ type of its member. How a kind is read and written lives with
// COptions::Load and COptions::Save.
#include <QChar>
#include <QString>

namespace option_kind {

struct Bool {
    using Type = bool;
};
struct Int {
    using Type = int;
};
// An int whose stored value above N, taken as unsigned, reads as 0.
template <int N>
struct UpTo {
    using Type = int;
    static constexpr unsigned kLimit = N;
};
struct Text {
    using Type = QString;
};
// A size in inches kept as text; one not above 0 reads as the default size.
struct Size {
    using Type = double;
};
// The first character of a text.
struct Char {
    using Type = QChar;
};
// A fraction kept as a whole percent.
struct Percent {
    using Type = double;
};

} // namespace option_kind

// What COptions::Save does with an option.
enum class OptionWrite {
    Always,
    Never,       // read only: an administrator's setting
    UnlessEmpty, // an empty text deletes the key
    UnlessZero,  // a 0 deletes the key
};

enum class OptionSection { Settings, QueueStatistics };
