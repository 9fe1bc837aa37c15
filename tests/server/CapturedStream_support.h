#pragma once

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace servertest {

// An output stream whose text another thread may read at any time, and
// which can be made to stall like a pipe that nobody drains.
class CapturedStream : public std::ostream {
public:
    CapturedStream() : std::ostream(&buffer_) {}

    std::string text() const;
    // A write while stalled blocks until resume().
    void stall();
    void resume();
    // Whether a writer is blocked in the stream now.
    bool writer_blocked() const;

private:
    class Buffer : public std::streambuf {
    public:
        mutable std::mutex mutex;
        std::condition_variable resumed;
        std::string text;
        bool stalled = false;
        bool blocked = false;

    protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        void append(const char* s, std::streamsize n);
    };
    Buffer buffer_;
};

}  // namespace servertest
