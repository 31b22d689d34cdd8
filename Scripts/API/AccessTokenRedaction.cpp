/*
 * Copies a text in pieces and puts an empty string where each access token value stood. It scans
 * characters instead of parsing, so JSON that is cut off works too.
 */
#include "Scripts/API/AccessTokenRedaction.h"

namespace {
constexpr std::string_view kKey = "\"access_token\"";

std::size_t SkipSpaces(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    return at;
}

// The end of the JSON value starting at `at` (a string, or anything up to the next ',' or '}').
std::size_t ValueEnd(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '"') {
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            // Skips the escaped character, so the inner quote in "a\"b" does not end the value.
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == '"') {
                return i + 1;
            }
        }
        return text.size();  // unterminated: everything after the key goes
    }
    std::size_t end = at;
    while (end < text.size() && text[end] != ',' && text[end] != '}') ++end;
    return end;
}
}  // namespace

std::string RedactAccessToken(std::string_view p_text) {
    std::string out;
    std::size_t copied = 0;
    std::size_t search = 0;
    while ((search = p_text.find(kKey, search)) != std::string_view::npos) {
        std::size_t at = SkipSpaces(p_text, search + kKey.size());
        // Without a colon the match is a string value, not a member name, and the search goes on
        // behind it.
        if (at >= p_text.size() || p_text[at] != ':') {
            search += kKey.size();
            continue;
        }
        at = SkipSpaces(p_text, at + 1);
        const std::size_t end = ValueEnd(p_text, at);
        // For {"access_token":"abc","x":1} the value spans 16 to 21: characters 0 to 15 are
        // copied, "" is added and copying resumes at 21.
        out.append(p_text.substr(copied, at - copied));
        out += "\"\"";
        copied = end;
        search = end;
    }
    if (copied == 0) return std::string(p_text);
    out.append(p_text.substr(copied));
    return out;
}
