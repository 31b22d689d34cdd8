// The console's colour markup in log lines: "<color=NAME>" or "<color=#RRGGBB>" (also #RGB and
// #RRGGBBAA, alpha ignored) up to "</color>", and "<b>"/"</b>", "<i>"/"</i>". The diagnostic log
// keeps the markup as part of the text; a terminal shows it as ANSI colours, any other stream gets
// the text without it.
//
// Only well-formed tags are markup: any other "<...>" (a template name, "<none>") is text and
// stays. Tags nest: "</color>" returns to the colour outside it. A tag left open ends with the
// line. A colour name that is not known is stripped like any tag and changes nothing.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

class LogMarkup {
public:
    // The text with its tags as ANSI escape sequences (24-bit colour, bold, italic), every style
    // reset at the end when one was set.
    static std::string ToAnsi(std::string_view text);
    // The text with its tags removed.
    static std::string Strip(std::string_view text);
};

}  // namespace Platform
