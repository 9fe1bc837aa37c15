#pragma once

#include <string>
#include <vector>

// The program's own options; the engine only receives what they set (the
// view's size and mode, the writable directory, the script to run).
// table-terminal [--headless] [--size WxH] [--position X,Y] [--data-dir DIR] [--script FILE]
//                [--gallery]
struct CommandLine {
    bool headless = false;
    // Start into the gallery of every widget and picture.
    bool gallery = false;
    int width = 480;
    int height = 720;
    // The window's top-left corner on the desktop (--position); centred
    // when not given.
    bool placed = false;
    int x = 0;
    int y = 0;
    std::string data_dir;
    std::string script;
    // Set when the arguments cannot be used; says which and why.
    std::string error;

    static CommandLine parse(const std::vector<std::string>& args);
    static CommandLine parse(int argc, char** argv);
    static const char* usage();
};
