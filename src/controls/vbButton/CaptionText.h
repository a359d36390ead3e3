#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vbButtonCore {

// One line of a caption as it is drawn: the text with its ampersands resolved, and the position of
// the access-key character to underline (-1 for none).
struct CaptionLine
{
    std::u32string text;
    int underline = -1;
    bool operator==(const CaptionLine&) const = default;
};

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// The caption as drawn: "&x" draws x underlined, "&&" draws one ampersand, a single "&" at the end
// draws nothing. Only the first marked character is underlined.
CaptionLine ResolveAmpersands(std::string_view caption);

// Breaks a resolved caption into lines no wider than maxWidth: at line feeds (CR, LF or CR LF), and
// between words where the next word would pass maxWidth. The blanks at a break are dropped; a word
// wider than maxWidth stays whole on a line of its own. An empty caption has no lines.
std::vector<CaptionLine> BreakCaption(const CaptionLine& caption, int maxWidth,
                                      const std::function<int(std::u32string_view)>& widthOf);

} // namespace vbButtonCore
