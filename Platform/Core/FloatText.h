// The shortest decimal text that reads back as exactly the same float or double.
//
// The layout is that of std::to_chars(first, last, value) with no format: the digits are the
// fewest that round-trip, written in fixed notation unless scientific ("1e+20", "1.5e-07") is
// shorter. Our own, because some standard libraries we build with (libc++ 13) have no
// floating-point to_chars; every platform formats through this one function.
// Finite values only: callers spell NaN and the infinities themselves.
#pragma once

#include <string>

namespace Platform {

std::string ShortestRoundTripText(float value);
std::string ShortestRoundTripText(double value);

}  // namespace Platform
