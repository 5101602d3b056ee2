/*
 * Splits raw text into displayed lines in one left-to-right pass and, separately, fills
 * width-limited parts of a line greedily with whole words.
 */
#include "engine/frontend/package_text.h"

namespace velk::frontend {

std::vector<std::u16string> displayLines(std::u16string_view text) {
    std::vector<std::u16string> lines(1);
    bool dollarEscaped = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        char16_t c = text[k];
        if (c == u'\n' || c == u'^') {
            lines.emplace_back();
            continue;
        }
        if (c == u'\r') continue;
        if (c == u'$') {
            if (k + 1 < text.size() && text[k + 1] == u'$') {
                // The flag holds for the rest of the text, across line starts: "$$5 $6" gives "$5
                // $6", while "5$6" stops at "5".
                dollarEscaped = true;
                ++k;
            } else if (!dollarEscaped) {
                break;
            }
            lines.back().push_back(u'$');
            continue;
        }
        // Folding has to precede the two replacements: 0xFF99 becomes 0x99, which is 153, and ends
        // as U+2122.
        if (c > 0xFF7F) c = static_cast<char16_t>(c & 0xFF);
        if (c == 156) c = 0x0153;
        if (c == 153) c = 0x2122;
        lines.back().push_back(c);
    }
    return lines;
}

std::vector<std::u16string> breakLine(const Font& font, std::u16string_view line, float maxWidth) {
    if (maxWidth <= 0) return {std::u16string(line)};
    std::vector<std::u16string> parts;
    const float spaceWidth = font.width(u" ");
    std::u16string current;
    float currentWidth = 0;
    bool hasWord = false;
    std::size_t start = 0;
    // With `<=`, an empty line or a trailing space still yields one empty word, so the result has
    // at least one part.
    while (start <= line.size()) {
        std::size_t end = line.find(u' ', start);
        if (end == std::u16string_view::npos) end = line.size();
        const std::u16string_view word = line.substr(start, end - start);
        const float wordWidth = font.width(word);
        // With every character 10 wide and a limit of 50, "aa bb cc" gives "aa bb" (exactly 50)
        // and "cc".
        if (hasWord && currentWidth + spaceWidth + wordWidth > maxWidth) {
            parts.push_back(std::move(current));
            current.assign(word);
            currentWidth = wordWidth;
        } else {
            if (hasWord) {
                current.push_back(u' ');
                currentWidth += spaceWidth;
            }
            current.append(word);
            currentWidth += wordWidth;
        }
        hasWord = true;
        start = end + 1;
    }
    parts.push_back(std::move(current));
    return parts;
}

}  // namespace velk::frontend
