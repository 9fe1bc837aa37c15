#pragma once

#include <string>
#include <utility>
#include <vector>

namespace servertest {

// The tests' own reader of exported PBN: games separated by empty lines,
// each a list of tags in file order with the lines of the section that
// follows a tag (the auction after [Auction], the play after [Play]).
struct PbnTag {
    std::string name;
    std::string value;
    std::vector<std::string> section;
};

struct PbnGame {
    std::vector<PbnTag> tags;
    std::vector<std::string> commentaries;  // "{...}" lines, without the braces
    // The value of tag `name`; `found` says whether it is there.
    std::string value(const std::string& name, bool* found = nullptr) const;
    const PbnTag* tag(const std::string& name) const;
    std::vector<std::string> names() const;
};

struct PbnFile {
    std::vector<std::string> comments;  // "%" lines before the first game
    std::vector<PbnGame> games;
    bool crlf = true;  // every line ended in CR LF
    // The file started with the UTF-8 byte order mark; without it the
    // bytes are ISO 8859/1. Either way the values above are UTF-8.
    bool utf8 = false;
    std::size_t longest_line = 0;  // in bytes, without the line end
    std::string problem;           // empty when the file read cleanly
};

PbnFile read_pbn(const std::string& text);

}  // namespace servertest
