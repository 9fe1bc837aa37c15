/*
 * Formats a message into one line, blanks its control characters and hands it to a replaceable
 * sink, or to stderr when none is set. The level threshold is an atomic read before any
 * formatting, so a dropped message takes no lock. The sink is shared state, read and replaced only
 * under one mutex.
 */
#include "util/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace util {
namespace {

std::mutex& sink_mutex() {
    static std::mutex m;
    return m;
}

// Built on first use, so a static initializer elsewhere can already log.
LogSink& sink() {
    static LogSink s;
    return s;
}

std::atomic<int> g_least{static_cast<int>(LogLevel::Info)};

}  // namespace

const char* log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void log(LogLevel level, const char* origin, const char* format, ...) {
    if (static_cast<int>(level) < g_least.load(std::memory_order_relaxed)) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 bytes is cut off; a negative result is a formatting error and drops the
    // message.
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    std::string line = std::string(origin) + ": " + log_level_name(level) + ": " + text;
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as control
    // characters.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';

    // One lock for the sink and the write, so that lines of two threads
    // never interleave and a sink is never swapped while it runs.
    std::lock_guard<std::mutex> lock(sink_mutex());
    if (sink()) {
        sink()(level, line);
    } else {
        line += '\n';
        std::fputs(line.c_str(), stderr);
    }
}

void set_log_sink(LogSink s) {
    std::lock_guard<std::mutex> lock(sink_mutex());
    sink() = std::move(s);
}

void set_log_level(LogLevel least) {
    g_least.store(static_cast<int>(least), std::memory_order_relaxed);
}

}  // namespace util
