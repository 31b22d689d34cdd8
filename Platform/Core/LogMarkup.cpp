/*
 * Finds colour, bold and italic tags in a line and either turns them into ANSI escape codes or
 * drops them. Walk copies plain text to the output and hands each tag that TagAt recognises to a
 * callback at that point. For ANSI output the callback feeds AnsiWriter, which tracks the open
 * styles and appends codes to the same string Walk is filling; for stripping it does nothing. Both
 * results therefore agree on what counts as a tag.
 */
#include "Platform/Core/LogMarkup.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Platform {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

struct NamedColor {
    std::string_view name;
    Rgb rgb;
};

// The console's colour names.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", {0, 255, 255}},      {"black", {0, 0, 0}},          {"blue", {0, 0, 255}},
    {"brown", {165, 42, 42}},     {"cyan", {0, 255, 255}},       {"darkblue", {0, 0, 160}},
    {"fuchsia", {255, 0, 255}},   {"green", {0, 128, 0}},        {"grey", {128, 128, 128}},
    {"gray", {128, 128, 128}},    {"lightblue", {173, 216, 230}}, {"lime", {0, 255, 0}},
    {"magenta", {255, 0, 255}},   {"maroon", {128, 0, 0}},       {"navy", {0, 0, 128}},
    {"olive", {128, 128, 0}},     {"orange", {255, 165, 0}},     {"purple", {128, 0, 128}},
    {"red", {255, 0, 0}},         {"silver", {192, 192, 192}},   {"teal", {0, 128, 128}},
    {"white", {255, 255, 255}},   {"yellow", {255, 255, 0}},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes "#" with 3, 6 or 8 hex digits, or a colour name in any ASCII case. Anything else gives
// none, which the caller still treats as a tag.
std::optional<Rgb> ParseColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        for (char c : hex) {
            if (HexDigit(c) < 0) return std::nullopt;
        }
        if (hex.size() == 3) {
            // Multiplying by 17 repeats the hex digit: 8 becomes 136 (0x88) and f becomes 255
            // (0xff).
            auto twice = [](int d) { return static_cast<std::uint8_t>(d * 17); };
            return Rgb{twice(HexDigit(hex[0])), twice(HexDigit(hex[1])), twice(HexDigit(hex[2]))};
        }
        if (hex.size() == 6 || hex.size() == 8) {
            auto pair = [&](std::size_t i) { return static_cast<std::uint8_t>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])); };
            // With eight digits the last two are checked as hex above but not used.
            return Rgb{pair(0), pair(2), pair(4)};
        }
        return std::nullopt;
    }
    std::string lower(value);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const NamedColor& named : kNamedColors) {
        if (named.name == lower) return named.rgb;
    }
    return std::nullopt;
}

enum class TagKind { OpenColor, CloseColor, OpenBold, CloseBold, OpenItalic, CloseItalic };

struct Tag {
    TagKind kind;
    // Characters from '<' through '>', which Walk skips in the source text.
    std::size_t length;
    std::optional<Rgb> color;  // OpenColor: the colour, none when the name is not known
};

// The tag starting at text[at] == '<', if it is one.
std::optional<Tag> TagAt(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    // These match exactly, case included, so "<B>" stays as text.
    for (const auto& [literal, kind] : {std::pair{std::string_view("</color>"), TagKind::CloseColor},
                                        std::pair{std::string_view("<b>"), TagKind::OpenBold},
                                        std::pair{std::string_view("</b>"), TagKind::CloseBold},
                                        std::pair{std::string_view("<i>"), TagKind::OpenItalic},
                                        std::pair{std::string_view("</i>"), TagKind::CloseItalic}}) {
        if (rest.starts_with(literal)) return Tag{kind, literal.size(), std::nullopt};
    }
    constexpr std::string_view kOpen = "<color=";
    if (!rest.starts_with(kOpen)) return std::nullopt;
    // Stopping at '<' as well keeps an unfinished tag from swallowing a later one: in
    // "<color=a<b>" the first part is text and "<b>" is still a tag.
    const std::size_t end = rest.find_first_of("<>", kOpen.size());
    // "<color=>" has no value and is text too.
    if (end == std::string_view::npos || rest[end] != '>' || end == kOpen.size()) return std::nullopt;
    std::string_view value = rest.substr(kOpen.size(), end - kOpen.size());
    // Quotes are removed only as a matching pair; the size check keeps a lone quote from counting
    // as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // For "<color=red>" the '>' is at index 10, so the length is 11.
    return Tag{TagKind::OpenColor, end + 1, ParseColor(value)};
}

// Keeps the styles in force as a stack of colours and two depth counts, and rewrites the full
// style after every tag.
class AnsiWriter {
public:
    explicit AnsiWriter(std::string& out) : _out(out) {}

    void Apply(const Tag& tag) {
        switch (tag.kind) {
            // An unknown colour is pushed as none, so that its closing tag pops its own entry and
            // not the colour outside it.
            case TagKind::OpenColor: _colors.push_back(tag.color); break;
            case TagKind::CloseColor:
                // A closing tag with nothing open is ignored, here and for the counts below.
                if (!_colors.empty()) _colors.pop_back();
                break;
            // Counted rather than flagged, so in "<b><b>x</b>y</b>" the y is still bold.
            case TagKind::OpenBold: ++_bold; break;
            case TagKind::CloseBold:
                if (_bold > 0) --_bold;
                break;
            case TagKind::OpenItalic: ++_italic; break;
            case TagKind::CloseItalic:
                if (_italic > 0) --_italic;
                break;
        }
        Emit();
    }

    void Finish() {
        if (_styled) _out += "\x1b[0m";
    }

private:
    // Writes the whole current style: a reset, then what is still in force.
    void Emit() {
        std::optional<Rgb> color;
        // The innermost known colour wins: an unknown name inside red leaves the text red.
        for (auto it = _colors.rbegin(); it != _colors.rend(); ++it) {
            if (*it) {
                color = *it;
                break;
            }
        }
        const bool anyStyle = color || _bold > 0 || _italic > 0;
        // Nothing is in force and nothing needs clearing, so an unknown colour on plain text
        // writes no codes.
        if (!anyStyle && !_styled) return;
        // ANSI styles add up, so the reset is what ends a closed bold, italic or colour before the
        // rest is set again.
        _out += "\x1b[0m";
        if (_bold > 0) _out += "\x1b[1m";
        if (_italic > 0) _out += "\x1b[3m";
        if (color) {
            _out += "\x1b[38;2;" + std::to_string(color->r) + ";" + std::to_string(color->g) + ";" +
                    std::to_string(color->b) + "m";
        }
        // Remembers whether the terminal is left styled, which decides if Finish must reset it.
        _styled = anyStyle;
    }

    std::string& _out;
    std::vector<std::optional<Rgb>> _colors;
    int _bold = 0;
    int _italic = 0;
    bool _styled = false;
};

// Copies the text into `out`, handing each tag to `onTag` at its place instead of copying it.
template <class OnTag>
void Walk(std::string_view text, std::string& out, OnTag onTag) {
    out.reserve(out.size() + text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        // The text before the tag has to go out first, because onTag may append codes to the same
        // string.
        out.append(text.substr(i, open - i));
        if (const std::optional<Tag> tag = TagAt(text, open)) {
            onTag(*tag);
            i = open + tag->length;
        } else {
            // Only the '<' is copied and the scan resumes right after it, so "<<b>" gives a
            // literal '<' followed by a tag.
            out.push_back('<');
            i = open + 1;
        }
    }
}

}  // namespace

std::string LogMarkup::ToAnsi(std::string_view text) {
    std::string out;
    // The writer refers to out, so its codes land between the pieces Walk appends.
    AnsiWriter writer(out);
    Walk(text, out, [&writer](const Tag& tag) { writer.Apply(tag); });
    writer.Finish();
    return out;
}

std::string LogMarkup::Strip(std::string_view text) {
    std::string out;
    Walk(text, out, [](const Tag&) {});
    return out;
}

}  // namespace Platform
