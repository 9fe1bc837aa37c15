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
    // The value of tag `name`; `found` says whether it is there.
    std::string value(const std::string& name, bool* found = nullptr) const;
    const PbnTag* tag(const std::string& name) const;
    std::vector<std::string> names() const;
};

struct PbnFile {
    std::vector<std::string> comments;  // "%" lines before the first game
    std::vector<PbnGame> games;
    bool crlf = true;                   // every line ended in CR LF
    std::string problem;                // empty when the file read cleanly
};

PbnFile read_pbn(const std::string& text);

}  // namespace servertest
