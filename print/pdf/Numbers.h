#pragma once
// The two notations of numbers in a PDF file: reals in objects and numbers
// in content streams. Both are independent of the process's locale.
#include <QByteArray>

namespace pdf {

// Fixed-point with exactly one digit after the point: 612 gives "612.0".
QByteArray FormatFileReal(double value);

// The shortest general form with at most six significant digits: 612 gives
// "612", 0.5 gives "0.5", -0.0 gives "-0". PDF has no exponent form, so a
// number that would need one is written in fixed-point, six decimals at most.
QByteArray FormatContentNumber(double value);

} // namespace pdf
