/*
 * Draws a checked level table as one SVG picture with two curves over the level number: solver
 * states on a logarithmic left axis and solution length on a linear right axis. A first pass over
 * the levels finds the largest values, which fix the scales; a second turns each solved level into
 * points. The small helpers return finished SVG elements as text, and these are appended in
 * painting order.
 */
#include "Tools/Solver/DifficultyPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace LevelTools {

namespace {

// The margins leave a plot area of 960 - 90 - 80 = 790 by 540 - 56 - 70 = 414.
constexpr double kWidth = 960, kHeight = 540;
constexpr double kLeft = 90, kRight = 80, kTop = 56, kBottom = 70;

std::string Number(double p_value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", p_value);
    return text;
}

// p_text goes in without escaping, so it must hold no characters special to XML, such as an
// ampersand.
std::string Text(double p_x, double p_y, const std::string& p_text, const char* p_anchor, const char* p_fill,
                 int p_size = 13) {
    return "<text x=\"" + Number(p_x) + "\" y=\"" + Number(p_y) + "\" text-anchor=\"" + p_anchor + "\" fill=\"" +
           p_fill + "\" font-size=\"" + std::to_string(p_size) + "\">" + p_text + "</text>\n";
}

std::string Line(double p_x1, double p_y1, double p_x2, double p_y2, const char* p_stroke, double p_width = 1) {
    return "<line x1=\"" + Number(p_x1) + "\" y1=\"" + Number(p_y1) + "\" x2=\"" + Number(p_x2) + "\" y2=\"" +
           Number(p_y2) + "\" stroke=\"" + p_stroke + "\" stroke-width=\"" + Number(p_width) + "\"/>\n";
}

}  // namespace

std::string DifficultyPlotSvg(const TableCheck& p_check) {
    const std::vector<LevelCheck>& levels = p_check.levels;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    // Takes the last entry's number as the highest, so the levels must come in ascending order.
    const int lastLevel = levels.empty() ? 1 : std::max(1, levels.back().level);
    // These floors keep both scales above zero when the table is empty or nothing was solved: 10
    // states give one decade, so no division by zero follows.
    std::size_t maxStates = 10;
    int maxLength = 5;
    for (const LevelCheck& level : levels) {
        if (!level.Solvable()) continue;
        maxStates = std::max(maxStates, level.solve.statesSearched);
        maxLength = std::max(maxLength, static_cast<int>(level.solve.moves.size()));
    }
    // Rounds up to whole powers of ten: 1500 states have a logarithm of about 3.18 and give 4
    // decades.
    const double decades = std::ceil(std::log10(static_cast<double>(maxStates)));
    // Rounds up to a multiple of 5, so the top label falls on the top edge: 12 gives 16 / 5 * 5 =
    // 15, and 15 stays 15.
    maxLength = (maxLength + 4) / 5 * 5;
    // Level 1 lies on the left edge at 90 and the last level on the right edge at 880. A lone
    // level would divide by zero, so it goes in the middle.
    auto x = [&](int level) { return kLeft + plotW * (lastLevel > 1 ? (level - 1.0) / (lastLevel - 1.0) : 0.5); };
    // SVG's y grows downwards, hence the 1 minus. With 4 decades, 100 states lie halfway, at 56 +
    // 207 = 263. Zero states are drawn as 1, because zero has no logarithm.
    auto yStates = [&](std::size_t states) {
        return kTop + plotH * (1 - std::log10(std::max<double>(1.0, static_cast<double>(states))) / decades);
    };
    auto yLength = [&](int length) { return kTop + plotH * (1 - static_cast<double>(length) / maxLength); };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth) + "\" height=\"" + Number(kHeight) +
           "\" viewBox=\"0 0 " + Number(kWidth) + " " + Number(kHeight) + "\" font-family=\"sans-serif\">\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Number(kWidth) + "\" height=\"" + Number(kHeight) + "\" fill=\"#ffffff\"/>\n";
    svg += Text(kWidth / 2, 30, "Difficulty per level", "middle", "#222222", 18);
    // Grid and axes.
    for (int d = 0; d <= static_cast<int>(decades); ++d) {
        const double y = kTop + plotH * (1 - d / decades);
        svg += Line(kLeft, y, kLeft + plotW, y, "#e4e4ec");
        svg += Text(kLeft - 8, y + 4, "1e" + std::to_string(d), "end", "#3b5bdb");
    }
    for (int l = 0; l <= maxLength; l += 5) svg += Text(kLeft + plotW + 8, yLength(l) + 4, std::to_string(l), "start", "#e8590c");
    const int step = lastLevel <= 20 ? 1 : (lastLevel <= 100 ? 10 : 50);
    // The first step is one shorter, so the later ticks fall on round numbers: 50 levels have a
    // step of 10 and ticks at 1, 10, 20 and so on.
    for (int level = 1; level <= lastLevel; level += (level == 1 && step > 1 ? step - 1 : step)) {
        svg += Line(x(level), kTop + plotH, x(level), kTop + plotH + 5, "#888888");
        svg += Text(x(level), kTop + plotH + 20, std::to_string(level), "middle", "#444444");
    }
    svg += Line(kLeft, kTop, kLeft, kTop + plotH, "#888888");
    svg += Line(kLeft, kTop + plotH, kLeft + plotW, kTop + plotH, "#888888");
    svg += Line(kLeft + plotW, kTop, kLeft + plotW, kTop + plotH, "#888888");
    svg += Text(kLeft + plotW / 2, kHeight - 18, "level", "middle", "#444444");
    svg += "<text x=\"24\" y=\"" + Number(kTop + plotH / 2) + "\" transform=\"rotate(-90 24 " + Number(kTop + plotH / 2) +
           ")\" text-anchor=\"middle\" fill=\"#3b5bdb\" font-size=\"13\">solver states (log)</text>\n";
    svg += "<text x=\"" + Number(kWidth - 20) + "\" y=\"" + Number(kTop + plotH / 2) + "\" transform=\"rotate(90 " +
           Number(kWidth - 20) + " " + Number(kTop + plotH / 2) +
           ")\" text-anchor=\"middle\" fill=\"#e8590c\" font-size=\"13\">shortest line (pours)</text>\n";

    std::string statesLine, lengthLine, statesPoints, lengthPoints, failures;
    for (const LevelCheck& level : levels) {
        // An unsolved level gets a red dot on the bottom axis and no curve point, so the curves
        // join its solved neighbours directly.
        if (!level.Solvable()) {
            failures += "<circle class=\"unsolved\" cx=\"" + Number(x(level.level)) + "\" cy=\"" + Number(kTop + plotH) +
                        "\" r=\"4\" fill=\"#e03131\"><title>level " + std::to_string(level.level) +
                        ": not solved</title></circle>\n";
            continue;
        }
        const double px = x(level.level);
        const double ps = yStates(level.solve.statesSearched);
        const int length = static_cast<int>(level.solve.moves.size());
        const double pl = yLength(length);
        statesLine += Number(px) + "," + Number(ps) + " ";
        lengthLine += Number(px) + "," + Number(pl) + " ";
        statesPoints += "<circle class=\"states\" cx=\"" + Number(px) + "\" cy=\"" + Number(ps) +
                        "\" r=\"3\" fill=\"#3b5bdb\"><title>level " + std::to_string(level.level) + ": " +
                        std::to_string(level.solve.statesSearched) + " states</title></circle>\n";
        lengthPoints += "<circle class=\"length\" cx=\"" + Number(px) + "\" cy=\"" + Number(pl) +
                        "\" r=\"3\" fill=\"#e8590c\"><title>level " + std::to_string(level.level) + ": " +
                        std::to_string(length) + " pours</title></circle>\n";
    }
    svg += "<polyline fill=\"none\" stroke=\"#3b5bdb\" stroke-opacity=\"0.5\" stroke-width=\"1.5\" points=\"" + statesLine + "\"/>\n";
    svg += "<polyline fill=\"none\" stroke=\"#e8590c\" stroke-opacity=\"0.5\" stroke-width=\"1.5\" points=\"" + lengthLine + "\"/>\n";
    // SVG paints later elements over earlier ones, so the dots cover the curves and the failures
    // lie on top.
    svg += statesPoints + lengthPoints + failures;
    svg += "</svg>\n";
    return svg;
}

}  // namespace LevelTools
