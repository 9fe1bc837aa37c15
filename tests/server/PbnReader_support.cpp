#include "PbnReader_support.h"

namespace servertest {

namespace {

// `[Name "value"]` with the escapes \" and \\ undone.
bool parse_tag(const std::string& line, PbnTag* tag) {
    if (line.size() < 5 || line.front() != '[' || line.back() != ']') return false;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || space + 1 >= line.size() || line[space + 1] != '"') return false;
    tag->name = line.substr(1, space - 1);
    std::string value;
    std::size_t i = space + 2;
    for (; i + 1 < line.size(); ++i) {
        if (line[i] == '\\' && i + 2 < line.size()) {
            value += line[++i];
        } else if (line[i] == '"') {
            break;
        } else {
            value += line[i];
        }
    }
    if (i + 2 != line.size() || line[i] != '"') return false;
    tag->value = value;
    return true;
}

}  // namespace

const PbnTag* PbnGame::tag(const std::string& name) const {
    for (const auto& t : tags) {
        if (t.name == name) return &t;
    }
    return nullptr;
}

std::string PbnGame::value(const std::string& name, bool* found) const {
    const PbnTag* t = tag(name);
    if (found != nullptr) *found = t != nullptr;
    return t ? t->value : std::string();
}

std::vector<std::string> PbnGame::names() const {
    std::vector<std::string> out;
    for (const auto& t : tags) out.push_back(t.name);
    return out;
}

PbnFile read_pbn(const std::string& text) {
    PbnFile file;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            file.crlf = false;
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        } else if (end < text.size()) {
            file.crlf = false;
        }
        lines.push_back(line);
        start = end + 1;
    }
    PbnGame* game = nullptr;
    for (const auto& line : lines) {
        if (line.empty()) {
            game = nullptr;
            continue;
        }
        if (line.front() == '%') {
            if (!file.games.empty()) file.problem = "a comment between games";
            file.comments.push_back(line);
            continue;
        }
        if (game == nullptr) {
            file.games.emplace_back();
            game = &file.games.back();
        }
        if (line.front() == '[') {
            PbnTag tag;
            if (!parse_tag(line, &tag)) {
                file.problem = "not a tag: " + line;
                continue;
            }
            game->tags.push_back(tag);
        } else if (game->tags.empty()) {
            file.problem = "a section line before any tag: " + line;
        } else {
            game->tags.back().section.push_back(line);
        }
    }
    return file;
}

}  // namespace servertest
