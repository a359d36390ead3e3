/*
 * Turns a UTF-8 caption into lines ready to draw. ResolveAmpersands decodes the text, removes the
 * access key marks and notes which character to underline; BreakCaption then splits that result at
 * line breaks and wraps each paragraph to a width, using a measuring function from the caller.
 * Positions count code points, not bytes, so the underline index can be carried over to the line
 * that holds the character. EncodeUtf8 goes the other way, back to bytes.
 */
#include "controls/vbButton/CaptionText.h"

namespace vbButtonCore {

// Reads the sequence length from the lead byte and adds six bits per following byte: C3 A9 gives 3
// shifted by six plus 29 hex, or E9. A bad byte becomes one U+FFFD and only that byte is skipped,
// so C3 41 yields U+FFFD and then A.
std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            result.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // True when the last byte of the sequence would lie past the end of the text.
        if (i + static_cast<std::size_t>(extra) >= text.size()) {
            result.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            result.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        result.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return result;
}

std::string EncodeUtf8(std::u32string_view text)
{
    std::string result;
    for (const char32_t code : text) {
        if (code < 0x80) {
            result.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (code >> 6)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (code >> 12)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (code >> 18)));
            result.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return result;
}

// "Save && E&xit" becomes "Save & Exit" with underline 8, the x. A negative underline means no
// access key.
CaptionLine ResolveAmpersands(std::string_view caption)
{
    const std::u32string text = DecodeUtf8(caption);
    CaptionLine resolved;
    resolved.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'&') {
            resolved.text.push_back(text[i]);
            continue;
        }
        if (i + 1 >= text.size()) {
            break; // a single ampersand at the end marks nothing
        }
        ++i;
        // Only the first single ampersand marks a key; later ones are dropped and their character
        // is kept.
        if (text[i] != U'&' && resolved.underline < 0) {
            resolved.underline = static_cast<int>(resolved.text.size());
        }
        resolved.text.push_back(text[i]);
    }
    return resolved;
}

namespace {

bool IsBlank(char32_t c)
{
    return c == U' ' || c == U'\t';
}

// Copies the half-open range and makes the underline relative to it: mark 8 in a line that begins
// at 7 becomes 1. Lines without the marked character get no underline.
void AddLine(std::vector<CaptionLine>& lines, const CaptionLine& caption, std::size_t begin, std::size_t end)
{
    CaptionLine line;
    line.text = caption.text.substr(begin, end - begin);
    if (caption.underline >= 0) {
        const auto mark = static_cast<std::size_t>(caption.underline);
        if (mark >= begin && mark < end) {
            line.underline = static_cast<int>(mark - begin);
        }
    }
    lines.push_back(std::move(line));
}

// Greedy word breaking of one paragraph (a run without line feeds).
void BreakParagraph(std::vector<CaptionLine>& lines, const CaptionLine& caption, std::size_t begin,
                    std::size_t end, int maxWidth, const std::function<int(std::u32string_view)>& widthOf)
{
    const std::u32string_view text(caption.text);
    std::size_t position = begin;
    // The body runs at least once, so an empty paragraph still yields an empty line.
    do {
        const std::size_t lineStart = position;
        std::size_t lineEnd = lineStart;
        std::size_t next = lineStart;
        while (next < end) {
            std::size_t wordStart = next;
            while (wordStart < end && IsBlank(text[wordStart])) {
                ++wordStart;
            }
            std::size_t wordEnd = wordStart;
            while (wordEnd < end && !IsBlank(text[wordEnd])) {
                ++wordEnd;
            }
            const bool fits = widthOf(text.substr(lineStart, wordEnd - lineStart)) <= maxWidth;
            // The first word of a line is accepted even when it is too wide. It then overflows,
            // but the loop is sure to advance.
            if (lineEnd != lineStart && !fits) {
                break;
            }
            if (wordStart == wordEnd && lineEnd != lineStart) {
                next = wordEnd; // trailing blanks of the paragraph are dropped
                break;
            }
            lineEnd = wordEnd;
            next = wordEnd;
        }
        AddLine(lines, caption, lineStart, lineEnd);
        position = next;
        // Blanks at a break belong to neither line: at one unit per character and a width of 7,
        // "one two three" gives "one two" and "three".
        while (position < end && IsBlank(text[position])) {
            ++position;
        }
    } while (position < end);
}

} // namespace

// An empty caption gives no lines at all. CR, LF and the pair CR LF each count as one break, and a
// negative or tiny maxWidth simply puts every word on its own line.
std::vector<CaptionLine> BreakCaption(const CaptionLine& caption, int maxWidth,
                                      const std::function<int(std::u32string_view)>& widthOf)
{
    std::vector<CaptionLine> lines;
    const std::u32string& text = caption.text;
    if (text.empty()) {
        return lines;
    }
    std::size_t begin = 0;
    while (true) {
        std::size_t end = begin;
        while (end < text.size() && text[end] != U'\r' && text[end] != U'\n') {
            ++end;
        }
        BreakParagraph(lines, caption, begin, end, maxWidth, widthOf);
        if (end >= text.size()) {
            break;
        }
        begin = end + ((text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n') ? 2 : 1);
        if (begin >= text.size()) {
            AddLine(lines, caption, begin, begin); // a caption ending in a line feed has an empty last line
            break;
        }
    }
    return lines;
}

} // namespace vbButtonCore
