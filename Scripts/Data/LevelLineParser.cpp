/*
 * Turns the level table's text into flasks: SplitLines cuts it into lines, and ParseLine reads one
 * line's number and then its flask fields. The number goes to the caller's mapping function, whose
 * result translates the digits of every flask on that line. ParseLevelTable runs both over a whole
 * text, while other callers can go line by line and decide for themselves what a bad line means.
 * Format errors come back as text in the result.
 */
#include "Scripts/Data/LevelLineParser.h"

#include <cstdint>

#include "Platform/Core/Text.h"

using Platform::Format;

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// An empty field counts as blank too, since the loop then finds nothing to object to.
bool IsBlank(std::string_view field) {
    for (char c : field) {
        if (!IsWhiteSpace(c)) return false;
    }
    return true;
}

std::string DescribeCharacter(char c) {
    if (c == '\r') return "a carriage return (save the table with line feeds only)";
    // Made unsigned so that bytes from 0x80 up do not turn negative, which would break the range
    // test and the table index below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F) return Format("'{0}'", std::string(1, c));
    if (c == ' ') return "a blank";
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The high four bits give the first hex digit and the low four the second: a tab, 9, becomes
    // 0x09.
    return Format("the byte 0x{0}{1}", std::string(1, kHex[byte >> 4U]), std::string(1, kHex[byte & 15U]));
}

}  // namespace

// The returned views point into p_text, so the text must outlive them. "a\nb\n" gives "a", "b" and
// an empty line, and an empty text gives one empty line.
std::vector<std::string_view> LevelLineParser::SplitLines(std::string_view p_text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = p_text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(p_text.substr(start));
            return lines;
        }
        lines.push_back(p_text.substr(start, end - start));
        start = end + 1;
    }
}

// Writes p_number only on success. After trimming, " -12 " gives -12, while "- 12" fails because
// the blank after the sign is not a digit.
bool LevelLineParser::ParseLevelNumber(std::string_view p_field, int& p_number) {
    std::size_t begin = 0;
    std::size_t end = p_field.size();
    while (begin < end && IsWhiteSpace(p_field[begin])) ++begin;
    while (end > begin && IsWhiteSpace(p_field[end - 1])) --end;
    bool negative = false;
    if (begin < end && (p_field[begin] == '+' || p_field[begin] == '-')) {
        negative = p_field[begin] == '-';
        ++begin;
    }
    // Catches an empty or blank field as well as a sign with no digits after it.
    if (begin == end) return false;
    std::int64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = p_field[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Stops before the next multiplication could overflow 64 bits. The limit is one above
        // INT32_MAX so that the digits of -2147483648 get through; the check after the sign is
        // applied rejects the same digits when positive.
        if (value > std::int64_t{INT32_MAX} + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    p_number = static_cast<int>(value);
    return true;
}

LevelLineResult LevelLineParser::ParseLine(std::string_view p_line, int p_lineIndex, const LevelColorMapping& p_mapping,
                                           std::vector<FlaskData>& p_flasks) {
    p_flasks.clear();
    LevelLineResult result;
    const std::size_t firstComma = p_line.find(',');
    const std::string_view numberField = p_line.substr(0, firstComma);
    if (!ParseLevelNumber(numberField, result.levelNumber)) {
        result.error = numberField.empty()
                           ? Format("line {0} is empty or has no level number before its first comma", p_lineIndex + 1)
                           : Format("line {0}: the level number \"{1}\" is not an integer", p_lineIndex + 1,
                                    std::string(numberField));
        return result;
    }
    // A number with no comma is well formed and gives no flasks; whether such a line is playable
    // is for the caller to judge.
    if (firstComma == std::string_view::npos) {
        result.ok = true;
        return result;
    }

    // Drawn at the first flask field: the mapping re-seeds the shared generator, which a line
    // without flasks leaves alone.
    std::vector<int> mapping;
    bool mapped = false;
    std::size_t start = firstComma + 1;
    int fieldIndex = 1;
    while (true) {
        const std::size_t end = p_line.find(',', start);
        const std::string_view field = p_line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A blank field adds no flask but still counts in fieldIndex, so error messages give the
        // field's true position in the line.
        if (!IsBlank(field)) {
            if (!mapped) {
                mapping = p_mapping(result.levelNumber);
                mapped = true;
            }
            // Leading zeros pad a short field; only the first four characters count.
            char digits[kTemplateFlaskCapacity];
            // "12" gets a padding of 2 and becomes "0012"; "12345" gets none and is cut to "1234".
            // Characters after the fourth are not even checked for being digits.
            const std::size_t padding = field.size() < kTemplateFlaskCapacity ? kTemplateFlaskCapacity - field.size() : 0;
            for (std::size_t i = 0; i < kTemplateFlaskCapacity; ++i) digits[i] = i < padding ? '0' : field[i - padding];

            std::vector<E_FillColor> slots(kTemplateFlaskCapacity, E_FillColor::none);
            for (int slot = 0; slot < kTemplateFlaskCapacity; ++slot) {
                // Reads from the right, because slot 0 is the bottom: "0012" puts digit 2 in slot
                // 0, digit 1 in slot 1 and leaves the upper two empty.
                const char c = digits[kTemplateFlaskCapacity - 1 - slot];
                if (c < '0' || c > '9') {
                    result.error = Format("line {0}, field {1} \"{2}\": {3} is not a decimal digit", p_lineIndex + 1,
                                          fieldIndex, std::string(field), DescribeCharacter(c));
                    return result;
                }
                const auto digit = static_cast<std::size_t>(c - '0');
                // The size test guards against a mapping with fewer than ten entries; a digit
                // beyond its end becomes an empty slot.
                slots[static_cast<std::size_t>(slot)] =
                    digit < mapping.size() ? static_cast<E_FillColor>(mapping[digit]) : E_FillColor::none;
            }
            // Reached only when all four characters were digits, so a half-read flask is not
            // added.
            p_flasks.emplace_back(slots);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
        ++fieldIndex;
    }
    result.ok = true;
    return result;
}

// Levels and levelNumbers grow together, so the same index in both refers to the same line. After
// an error they hold just the lines before errorLine.
LevelTableParse ParseLevelTable(std::string_view p_text, const LevelColorMapping& p_mapping) {
    LevelTableParse table;
    const std::vector<std::string_view> lines = LevelLineParser::SplitLines(p_text);
    table.lineCount = static_cast<int>(lines.size());
    table.levels.reserve(lines.size());
    table.levelNumbers.reserve(lines.size());
    std::vector<FlaskData> flasks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LevelLineResult line = LevelLineParser::ParseLine(lines[i], static_cast<int>(i), p_mapping, flasks);
        if (!line.ok) {
            table.errorLine = static_cast<int>(i);
            table.error = line.error;
            break;
        }
        table.levels.emplace_back(std::move(flasks));
        table.levelNumbers.push_back(line.levelNumber);
        // The list was moved into the template above, so it is given a defined empty state before
        // the next line uses it.
        flasks = {};
    }
    return table;
}
