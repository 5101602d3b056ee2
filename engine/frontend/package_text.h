#pragma once
// The text rules of package text objects: control characters, the "$" escape,
// the characters the game's texts carry in its own code page, and breaking
// lines at spaces to fit a width.
#include "engine/render/font_set.h"

#include <string>
#include <string_view>
#include <vector>

namespace velk::frontend {

// The lines of a text as shown: "\n" and "^" start a line, "\r" is dropped;
// "$$" gives one "$", after which a single "$" is an ordinary character,
// while a single "$" before any "$$" ends the text; characters above 0xFF7F
// count modulo 256; 156 becomes U+0153 and 153 U+2122.
std::vector<std::u16string> displayLines(std::u16string_view text);

// Breaks one line at spaces so that each part fits `maxWidth` as the font
// measures it; a word wider than the width stands alone on its line, so every
// line holds at least one word. A width of 0 or less keeps the line whole.
std::vector<std::u16string> breakLine(const Font& font, std::u16string_view line, float maxWidth);

}  // namespace velk::frontend
