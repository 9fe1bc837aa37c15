#include "engine/scene/CommandLine.h"

#include <cstdlib>

namespace engine {
namespace {

// A window from 64 pixels to 16384 on a side: SDL refuses larger textures
// on most renderers, and smaller ones leave nothing to tap.
bool parse_size(const std::string& s, int& w, int& h) {
    const std::size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    auto number = [](const std::string& t, int& out) {
        if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::atoi(t.c_str());
        return out >= 64 && out <= 16384;
    };
    return number(s.substr(0, x), w) && number(s.substr(x + 1), h);
}

}  // namespace

const char* CommandLine::usage() {
    return "usage: table-terminal [--headless] [--size WxH] [--data-dir DIR] [--script FILE] "
           "[--gallery]";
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

}  // namespace engine
