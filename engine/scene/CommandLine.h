#pragma once

#include <string>
#include <vector>

namespace engine {

// table-terminal [--headless] [--size WxH] [--data-dir DIR] [--script FILE] [--gallery]
struct CommandLine {
    bool headless = false;
    // Start into the gallery of every widget and picture.
    bool gallery = false;
    int width = 480;
    int height = 720;
    std::string data_dir;
    std::string script;
    // Set when the arguments cannot be used; says which and why.
    std::string error;

    static CommandLine parse(const std::vector<std::string>& args);
    static CommandLine parse(int argc, char** argv);
    static const char* usage();
};

}  // namespace engine
