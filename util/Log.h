#pragma once

#include <functional>
#include <string>

namespace util {

enum class LogLevel { Info, Warning, Error };

// Where the lines go instead of stderr: a test captures them, or drops them
// to keep its output readable.
using LogSink = std::function<void(LogLevel level, const std::string& line)>;

// Writes one line for the maintainer, "origin: level: text", to stderr or
// to the sink. The text is printf-formatted; a line break or other control
// character in it (a peer's text, a library's error) becomes a space, so
// that one event is one line and no peer can forge a second one. Never pass
// the TD password or the join code: whoever holds the tablet reads the log.
void log(LogLevel level, const char* origin, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// An empty sink restores stderr. Either may be called from any thread; the
// sink runs under the log's lock, so it must not log itself.
void set_log_sink(LogSink sink);
// Lines below `least` are dropped before they are formatted.
void set_log_level(LogLevel least);

const char* log_level_name(LogLevel level);

}  // namespace util
