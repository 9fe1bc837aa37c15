#include "app/CommandLine.h"

#include <cstdlib>

namespace {

// Digits only, so that a sign or a unit is refused rather than read past.
bool parse_number(const std::string& t, int low, int high, int& out) {
    if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::atoi(t.c_str());
    return out >= low && out <= high;
}

// Two numbers from low to high either side of one of `separators`.
bool parse_pair(const std::string& s, const char* separators, int low, int high, int& a, int& b) {
    const std::size_t at = s.find_first_of(separators);
    if (at == std::string::npos) return false;
    return parse_number(s.substr(0, at), low, high, a) &&
           parse_number(s.substr(at + 1), low, high, b);
}

// A window from 64 pixels to 16384 on a side: SDL refuses larger textures
// on most renderers, and smaller ones leave nothing to tap.
bool parse_size(const std::string& s, int& w, int& h) {
    return parse_pair(s, "xX", 64, 16384, w, h);
}

// Desktop coordinates of a window corner.
bool parse_position(const std::string& s, int& x, int& y) {
    return parse_pair(s, ",", 0, 32767, x, y);
}

}  // namespace

const char* CommandLine::usage() {
    return "usage: table-terminal [--headless] [--size WxH] [--position X,Y] [--data-dir DIR] "
           "[--script FILE] [--gallery]";
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                c.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            c.headless = true;
        } else if (a == "--gallery") {
            c.gallery = true;
        } else if (a == "--size") {
            if (!value(v)) return c;
            if (!parse_size(v, c.width, c.height)) {
                c.error = "--size wants WxH (64 to 16384 each), got '" + v + "'";
                return c;
            }
        } else if (a == "--position") {
            if (!value(v)) return c;
            if (!parse_position(v, c.x, c.y)) {
                c.error = "--position wants X,Y (0 to 32767 each), got '" + v + "'";
                return c;
            }
            c.placed = true;
        } else if (a == "--data-dir") {
            if (!value(c.data_dir)) return c;
        } else if (a == "--script") {
            if (!value(c.script)) return c;
        } else {
            c.error = "unknown argument '" + a + "'";
            return c;
        }
    }
    return c;
}

CommandLine CommandLine::parse(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse(args);
}
