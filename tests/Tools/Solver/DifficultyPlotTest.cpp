/*
 * Draws the difficulty plot of a small level table and reads the SVG back through a strict little
 * XML reader, so the test counts drawn circles instead of comparing text. ParseXml flattens the
 * markup into elements in document order; the test groups the circles by class and holds the
 * counts against Solvable() of the very check that was plotted.
 */
#include "Tools/Solver/DifficultyPlot.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

using namespace LevelTools;

namespace {

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

// A strict reader of the XML the plot writes: every tag closed in order, every attribute quoted,
// no stray '<' or '&' in text. Returns the elements in document order; fails the test otherwise.
std::vector<Element> ParseXml(const std::string& p_text) {
    std::vector<Element> elements;
    // Names of the elements still open, innermost last: a closing tag must match the back, and the
    // list must be empty at the end.
    std::vector<std::string> open;
    std::size_t i = 0;
    if (p_text.rfind("<?xml", 0) == 0) i = p_text.find("?>") + 2;
    while (i < p_text.size()) {
        if (p_text[i] != '<') {
            EXPECT_NE(p_text[i], '&') << "unescaped & at " << i;
            ++i;
            continue;
        }
        // The first '>' ends the tag even inside a quoted value, so attributes must not contain a
        // bare one.
        const std::size_t end = p_text.find('>', i);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated tag at " << i;
            return {};
        }
        std::string tag = p_text.substr(i + 1, end - i - 1);
        i = end + 1;
        if (!tag.empty() && tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1)) {
                ADD_FAILURE() << "mismatched </" << tag.substr(1) << ">";
                return {};
            }
            open.pop_back();
            continue;
        }
        // The slash is taken off before the attributes are read; left in place after the last
        // value, it would be reported as an unquoted attribute.
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing) tag.pop_back();
        Element element;
        std::size_t k = 0;
        while (k < tag.size() && !std::isspace(static_cast<unsigned char>(tag[k]))) element.name += tag[k++];
        while (k < tag.size()) {
            while (k < tag.size() && std::isspace(static_cast<unsigned char>(tag[k]))) ++k;
            if (k >= tag.size()) break;
            const std::size_t eq = tag.find('=', k);
            if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"') {
                ADD_FAILURE() << "unquoted attribute in <" << element.name << ">";
                return {};
            }
            const std::size_t close = tag.find('"', eq + 2);
            if (close == std::string::npos) {
                ADD_FAILURE() << "unterminated attribute in <" << element.name << ">";
                return {};
            }
            // In r="3" with k at 0, eq is 1 and close is 4, so the name is one character from 0
            // and the value one character from 3.
            element.attributes[tag.substr(k, eq - k)] = tag.substr(eq + 2, close - eq - 2);
            k = close + 1;
        }
        if (!selfClosing) open.push_back(element.name);
        elements.push_back(std::move(element));
    }
    EXPECT_TRUE(open.empty()) << "unclosed elements";
    return elements;
}

}  // namespace

TEST(DifficultyPlot, IsAnSvgDocumentWithOnePointPerLevelInEachSeries) {
    CheckOptions options;
    options.rate = false;
    options.requiredLevels = 4;
    // Three solvable levels and one already solved (which cannot be played): the last is marked.
    const TableCheck check = CheckLevelTable("1,11,11\n2,1212,2121,0,0\n3,1122,2211,0,0\n4,1111,2222", options);
    ASSERT_EQ(check.levels.size(), 4u);

    const std::vector<Element> elements = ParseXml(DifficultyPlotSvg(check));
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front().name, "svg");
    EXPECT_EQ(elements.front().attributes.at("xmlns"), "http://www.w3.org/2000/svg");
    // Circles without a class are counted under the empty key, so they cannot pass for a point of
    // a series.
    std::map<std::string, int> points;
    for (const Element& e : elements)
        if (e.name == "circle") ++points[e.attributes.count("class") ? e.attributes.at("class") : ""];
    int solvable = 0;
    for (const LevelCheck& level : check.levels) solvable += level.Solvable();
    EXPECT_EQ(points["states"], solvable);
    EXPECT_EQ(points["length"], solvable);
    // Level 4 has both flasks complete from the start, so it is the one point expected here.
    EXPECT_EQ(points["unsolved"], 4 - solvable);
    EXPECT_EQ(solvable, 3);
}
