/*
 * Both write paths, overflow() and xsputn(), end in append(), where one mutex guards the text and
 * flags; a stalled writer gives it up while waiting, so text() and writer_blocked() still answer.
 */
#include "CapturedStream_support.h"

namespace servertest {

std::string CapturedStream::text() const {
    std::lock_guard<std::mutex> lock(buffer_.mutex);
    return buffer_.text;
}

void CapturedStream::stall() {
    std::lock_guard<std::mutex> lock(buffer_.mutex);
    buffer_.stalled = true;
}

void CapturedStream::resume() {
    {
        std::lock_guard<std::mutex> lock(buffer_.mutex);
        buffer_.stalled = false;
    }
    buffer_.resumed.notify_all();
}

bool CapturedStream::writer_blocked() const {
    std::lock_guard<std::mutex> lock(buffer_.mutex);
    return buffer_.blocked;
}

void CapturedStream::Buffer::append(const char* s, std::streamsize n) {
    std::unique_lock<std::mutex> lock(mutex);
    // Set before the wait releases the mutex, so writer_blocked() turns true only once a writer
    // has really reached the stall.
    blocked = stalled;
    resumed.wait(lock, [this] { return !stalled; });
    blocked = false;
    text.append(s, static_cast<std::size_t>(n));
}

int CapturedStream::Buffer::overflow(int c) {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    append(&ch, 1);
    return c;
}

std::streamsize CapturedStream::Buffer::xsputn(const char* s, std::streamsize n) {
    append(s, n);
    return n;
}

}  // namespace servertest
