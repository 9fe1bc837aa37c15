#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Director;

// The automation harness: drives the running program from a script, one
// command a line:
//   tap X Y | down X Y | move X Y | up X Y   (design coordinates, origin at
//                                             the bottom-left of the visible
//                                             area)
//   type TEXT                                (the rest of the line, UTF-8)
//   key return|backspace|escape
//   wait MS                                  (real time, the loop runs)
//   advance S                                (moves the clock, timers run)
//   waitfor TEXT [MS]                        (runs the loop until a visible
//                                             node's text or name is TEXT,
//                                             a word or "quoted"; fails after
//                                             MS, default 10000, real time)
//   shot FILE | dump FILE [all]              (all: hidden nodes too)
//   quit
// A line whose first non-blank character is '#' is a comment, and so is
// everything from a '#' that follows a blank (except in `type`, which takes
// its text verbatim). The whole script is checked before anything runs; a
// bad line stops with a message naming it.
class ScriptRunner {
public:
    struct Command {
        enum class Kind {
            Tap,
            Down,
            Move,
            Up,
            Type,
            Key,
            Wait,
            WaitFor,
            Advance,
            Shot,
            Dump,
            Quit
        };
        Kind kind = Kind::Quit;
        int line = 0;
        Point point;
        std::string text;
        double number = 0;
        // dump: hidden nodes too.
        bool all = false;
    };

    explicit ScriptRunner(Director& director) : director_(director) {}

    // Checks the text; false with error() naming the first bad line.
    bool parse(const std::string& text, const std::string& name = "script");
    // Runs the parsed commands; 0 after `quit` or the last command, non-zero
    // (error() says why) when a command cannot be carried out.
    int run();
    // Reads and parses a script file; false with error() when it cannot be
    // read or has a bad line.
    bool load_file(const std::string& path);
    // load_file, then run.
    int run_file(const std::string& path);

    const std::vector<Command>& commands() const { return commands_; }
    const std::string& error() const { return error_; }

    static constexpr int kBadScript = 2;
    // What waitfor waits without an MS of its own.
    static constexpr int kWaitForDefaultMs = 10000;

private:
    bool fail(int line, const std::string& what);
    Point to_world(Point p) const;
    void turn();
    bool parse_waitfor(const std::string& line, int line_no, Command& c);
    bool wait_for(const Command& c);

    Director& director_;
    std::string name_;
    std::vector<Command> commands_;
    std::string error_;
};

}  // namespace engine
