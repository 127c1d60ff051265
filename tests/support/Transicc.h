#pragma once
// The colour tests' reference: LittleCMS's transicc command run on the
// colours of a 16 x 16 test chart, and how close our pixels come to it.
#include <QRgb>
#include <QStringList>

#include <array>
#include <vector>

namespace fixtures {

// Place i (0 to 255) of the test chart: red and green in steps of 17, blue
// scattered.
QRgb chartColour(int i);
// The chart's 256 colours in order.
std::vector<QRgb> chartColours();

// transicc's answers, one "r g b" a colour (arguments as on its command line;
// "-n" for plain numbers is added); fewer when transicc fails.
std::vector<std::array<double, 3>> transicc(const QStringList& arguments, const std::vector<QRgb>& colours);

// Whether each channel of ours is within `levels` of transicc's rounded one.
bool withinLevels(QRgb ours, const std::array<double, 3>& theirs, int levels);

} // namespace fixtures
