/*
 * Wraps text in three stages that share no state between calls. The text is first split into
 * paragraphs at '\n'; each paragraph is cut into units that should stay whole, with punctuation
 * already glued to its neighbour; the units are then packed greedily into lines. Widths come only
 * from the caller's measure function, so nothing here knows about fonts.
 */
#include "engine/scene/TextLayout.h"

#include "engine/scene/Utf8.h"

namespace engine {

namespace {

enum class Kind { Space, Word, Ideograph, Closing, Opening };

bool is_closing(char32_t cp) {
    switch (cp) {
        case U'，':
        case U'。':
        case U'、':
        case U'；':
        case U'：':
        case U'？':
        case U'！':
        case U'）':
        case U'」':
        case U'』':
        case U'】':
        case U'》':
        case U'〉':
        case U'”':
        case U'’':
        case U'…':
        case U'．':
        case U'～':
            return true;
        default:
            return false;
    }
}

bool is_opening(char32_t cp) {
    switch (cp) {
        case U'（':
        case U'「':
        case U'『':
        case U'【':
        case U'《':
        case U'〈':
        case U'“':
        case U'‘':
            return true;
        default:
            return false;
    }
}

// The order of the tests matters: much of the punctuation also lies in the ranges of
// breaks_anywhere. '，' is U+FF0C, inside the full-width forms, and would count as an ideograph if
// it were not caught first. Only the ASCII space and tab are spaces; the ideographic space U+3000
// comes out as an ideograph and is not dropped at a wrap.
Kind kind_of(char32_t cp) {
    if (cp == U' ' || cp == U'\t') {
        return Kind::Space;
    }
    if (is_closing(cp)) {
        return Kind::Closing;
    }
    if (is_opening(cp)) {
        return Kind::Opening;
    }
    if (TextLayout::breaks_anywhere(cp)) {
        return Kind::Ideograph;
    }
    return Kind::Word;
}

// Either a run of spaces and tabs or a piece of text, never a mix, so that the wrapper can drop
// the spaces at a break.
struct Token {
    std::string text;
    bool space = false;
};

// Units that a line break never splits (unless a unit alone is too wide).
std::vector<Token> tokenize(std::string_view para) {
    std::vector<Token> tokens;
    // Opening punctuation waits here until the next character, which it is put in front of.
    // "「你好」吗" becomes "「你", "好」" and "吗".
    std::string pending_opening;
    bool in_word = false;
    std::size_t pos = 0;
    while (pos < para.size()) {
        std::size_t start = pos;
        char32_t cp = Utf8::next(para, pos);
        std::string_view ch = para.substr(start, pos - start);
        Kind k = kind_of(cp);
        switch (k) {
            case Kind::Space:
                if (!pending_opening.empty()) {
                    tokens.push_back({pending_opening, false});
                    pending_opening.clear();
                }
                if (!tokens.empty() && tokens.back().space) {
                    tokens.back().text += ch;
                } else {
                    tokens.push_back({std::string(ch), true});
                }
                in_word = false;
                break;
            case Kind::Opening:
                pending_opening += ch;
                in_word = false;
                break;
            case Kind::Closing:
                // Closing punctuation joins what stands before it, including an opening mark still
                // waiting, so "（）" stays in one piece. After a space or at the start of the
                // paragraph there is nothing to join, and it becomes a unit of its own.
                if (!pending_opening.empty()) {
                    pending_opening += ch;
                } else if (!tokens.empty() && !tokens.back().space) {
                    tokens.back().text += ch;
                } else {
                    tokens.push_back({std::string(ch), false});
                }
                // Ends the word, so that in "foo，bar" the line may break after the comma: the
                // units are "foo，" and "bar".
                in_word = false;
                break;
            case Kind::Ideograph:
                tokens.push_back({pending_opening + std::string(ch), false});
                pending_opening.clear();
                in_word = false;
                break;
            case Kind::Word:
                // in_word is set only after a word unit was pushed or extended, and every other
                // kind clears it, so back() is that word here.
                if (in_word && pending_opening.empty()) {
                    tokens.back().text += ch;
                } else {
                    tokens.push_back({pending_opening + std::string(ch), false});
                    pending_opening.clear();
                }
                in_word = true;
                break;
        }
    }
    // Opening punctuation with nothing after it still has to be emitted, or the end of the
    // paragraph would be lost.
    if (!pending_opening.empty()) {
        tokens.push_back({pending_opening, false});
    }
    return tokens;
}

void trim_trailing_spaces(std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.pop_back();
    }
}

// Adds one or more lines for a paragraph, measuring the whole candidate line each time rather than
// adding up unit widths. At 10 pixels a character and a width of 50, "ab cdef" would need 70, so
// it becomes "ab" and "cdef".
void wrap_paragraph(std::string_view para, int max_width, const TextLayout::Measure& measure,
                    std::vector<std::string>& lines) {
    std::string line;
    bool first_line = true;
    auto finish_line = [&] {
        trim_trailing_spaces(line);
        lines.push_back(std::move(line));
        // A moved-from string has no specified content, so it is cleared before the next line is
        // built in it.
        line.clear();
        first_line = false;
    };
    for (Token& tok : tokenize(para)) {
        if (tok.space) {
            // Spaces at the start of a wrapped line are dropped; on the paragraph's first line
            // they are its indentation.
            if (line.empty() && !first_line) {
                continue;
            }
            if (measure(line + tok.text) > max_width && !line.empty()) {
                finish_line();
            } else {
                line += tok.text;
            }
            continue;
        }
        std::string candidate = line + tok.text;
        if (measure(candidate) <= max_width) {
            line = std::move(candidate);
            continue;
        }
        // A line holding only indentation is not finished here, since trimming would leave it
        // blank. The unit is broken up right behind the indentation instead.
        bool line_has_text = line.find_first_not_of(" \t") != std::string::npos;
        if (line_has_text) {
            finish_line();
            if (measure(tok.text) <= max_width) {
                line = std::move(tok.text);
                continue;
            }
        }
        // The unit alone is too wide: break it between characters, keeping
        // at least one character per line so that the loop always advances.
        std::size_t pos = 0;
        // At 10 pixels a character and a width of 30, "abcdefg" gives "abc" and "def", and "g"
        // stays in the unfinished line, where the next unit can follow it.
        while (pos < tok.text.size()) {
            std::size_t start = pos;
            Utf8::next(tok.text, pos);
            std::string_view ch = std::string_view(tok.text).substr(start, pos - start);
            std::string next = line + std::string(ch);
            if (measure(next) > max_width && !line.empty()) {
                finish_line();
                line = std::string(ch);
            } else {
                line = std::move(next);
            }
        }
    }
    // Pushed even when empty, which is how an empty paragraph becomes an empty line.
    trim_trailing_spaces(line);
    lines.push_back(std::move(line));
}

}  // namespace

bool TextLayout::breaks_anywhere(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x2FDF)        // radicals
           || (cp >= 0x3000 && cp <= 0x303F)     // CJK symbols and punctuation
           || (cp >= 0x3040 && cp <= 0x30FF)     // kana
           || (cp >= 0x3100 && cp <= 0x31FF)     // bopomofo, kana extensions
           || (cp >= 0x3200 && cp <= 0x4DBF)     // enclosed, compatibility, ext. A
           || (cp >= 0x4E00 && cp <= 0x9FFF)     // unified ideographs
           || (cp >= 0xAC00 && cp <= 0xD7AF)     // hangul
           || (cp >= 0xF900 && cp <= 0xFAFF)     // compatibility ideographs
           || (cp >= 0xFE30 && cp <= 0xFE4F)     // compatibility forms
           || (cp >= 0xFF00 && cp <= 0xFF60)     // full-width forms
           || (cp >= 0x20000 && cp <= 0x3FFFF);  // supplementary ideographs
}

// Returns at least one line, even for an empty text, and a '\n' at the very end adds an empty last
// line. The '\r' of a "\r\n" ending is removed: "a\r\nb" gives "a" and "b".
std::vector<std::string> TextLayout::wrap(std::string_view text, int max_width,
                                          const Measure& measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
        if (!para.empty() && para.back() == '\r') {
            para.remove_suffix(1);
        }
        // Without a width the paragraph is taken as it is: measure is not called and trailing
        // spaces stay.
        if (max_width <= 0) {
            lines.emplace_back(para);
        } else {
            wrap_paragraph(para, max_width, measure, lines);
        }
        if (nl == std::string_view::npos) {
            break;
        }
        start = nl + 1;
    }
    return lines;
}

}  // namespace engine
