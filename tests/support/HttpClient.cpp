/*
 * Sends HTTP requests over a blocking socket and parses the answers by hand. The get, post and
 * stream calls all end in request(), which connects if needed, writes the request, and reads head
 * and body through fill(). Bytes land in pending_ and are erased as they are consumed, so on a
 * kept connection the next answer starts at its front. Wherever an answer breaks off, the
 * connection is closed, which also clears pending_ and lets the next request start afresh.
 */
#include "support/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace servertest {

namespace {

bool same_name(const std::string& a, const std::string& b) {
    // Sizes are compared first, since strncasecmp over a's length alone would accept "Host"
    // against "Hostname".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string HttpAnswer::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) return value;
    }
    return std::string();
}

// Values are percent-encoded byte by byte, so a space becomes %20 and an ampersand %26; keys are
// written as given and must need no encoding.
std::string form_encode(const HttpHeaders& fields) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        out += key + '=';
        // The unsigned type keeps bytes above 127 valid for isalnum and keeps c >> 4 within the 16
        // hex digits.
        for (unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    }
    return out;
}

HttpClient::~HttpClient() {
    close();
}

void HttpClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

bool HttpClient::ensure_connected() {
    // An open descriptor counts as connected even if the server has closed its end; request()
    // finds that out when it sends or reads.
    if (fd_ >= 0) return true;
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (!from_.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from_.c_str(), &local.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close();
            return false;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port_));
    inet_pton(AF_INET, address_.c_str(), &to.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close();
        return false;
    }
    return true;
}

// Does one wait and one read of up to 4096 bytes, so callers loop until they have what they need.
// The timeout starts anew with each call.
bool HttpClient::fill() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms_) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    pending_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

HttpAnswer HttpClient::get(const std::string& target, const HttpHeaders& headers) {
    return request("GET", target, headers, std::string(), nullptr);
}

HttpAnswer HttpClient::post(const std::string& target, const HttpHeaders& headers,
                            const std::string& body, const std::string& content_type) {
    HttpHeaders h = headers;
    h.emplace_back("Content-Type", content_type);
    return request("POST", target, h, body, nullptr);
}

HttpAnswer HttpClient::post_form(const std::string& target, const HttpHeaders& fields,
                                 const HttpHeaders& headers) {
    return post(target, headers, form_encode(fields), "application/x-www-form-urlencoded");
}

// Each chunk of a chunked answer goes to `take` instead of the body. The result is true both when
// `take` stops the stream and when the final chunk arrives, and false when the connection breaks
// off or times out before that.
bool HttpClient::stream(const std::string& target, const HttpHeaders& headers,
                        const std::function<bool(const std::string&)>& take) {
    return request("GET", target, headers, std::string(), &take).ok;
}

HttpAnswer HttpClient::request(const std::string& method, const std::string& target,
                               const HttpHeaders& headers, const std::string& body,
                               const std::function<bool(const std::string&)>* take) {
    HttpAnswer answer;
    // A kept connection the server has closed meanwhile is opened again
    // once.
    for (int attempt = 0; attempt < 2 && !answer.ok; ++attempt) {
        // This must be read before ensure_connected(), after which fd_ is set either way. Only a
        // reused connection earns a second attempt; a failure on a new one is returned at once.
        const bool reused = fd_ >= 0;
        if (!ensure_connected()) return answer;
        bool has_host = false;
        // A Host header from the caller replaces the default one, so a test can present another
        // host name.
        for (const auto& h : headers) has_host = has_host || same_name(h.first, "Host");
        std::string text = method + " " + target + " HTTP/1.1\r\n";
        if (!has_host) text += "Host: " + address_ + ":" + std::to_string(port_) + "\r\n";
        for (const auto& [key, value] : headers) text += key + ": " + value + "\r\n";
        // A POST with an empty body still states a length of 0, so the server knows that no body
        // follows.
        if (method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        text += "\r\n" + body;
        if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(text.size())) {
            close();
            if (reused) continue;
            return answer;
        }
        std::size_t head_end;
        while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
            if (!fill()) break;
        }
        if (head_end == std::string::npos) {
            // This has to be noted before close() empties pending_. The request is repeated only
            // if not a single byte of an answer came; a partial head is a failure.
            const bool nothing = pending_.empty();
            close();
            if (reused && nothing) continue;
            return answer;
        }
        const std::string head = pending_.substr(0, head_end);
        // The four bytes are the blank-line separator. The head is cut before it, so its last
        // header line has no line end and is found through npos below.
        pending_.erase(0, head_end + 4);
        std::size_t line_end = head.find("\r\n");
        const std::string status_line = head.substr(0, line_end);
        // The code follows the nine characters of "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200. For
        // a shorter line, min keeps the pointer within the string and the status becomes 0.
        answer.status =
            std::atoi(status_line.c_str() + std::min<std::size_t>(9, status_line.size()));
        while (line_end != std::string::npos) {
            const std::size_t start = line_end + 2;
            line_end = head.find("\r\n", start);
            const std::string line = head.substr(
                start, line_end == std::string::npos ? std::string::npos : line_end - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ') ++v;
            answer.headers.emplace_back(line.substr(0, colon), line.substr(v));
        }
        const bool chunked =
            answer.header("Transfer-Encoding").find("chunked") != std::string::npos;
        if (chunked) {
            for (;;) {
                std::size_t size_end;
                while ((size_end = pending_.find("\r\n")) == std::string::npos) {
                    if (!fill()) {
                        close();
                        return answer;
                    }
                }
                // The size is hexadecimal and parsing stops at the first other character, so "1a"
                // followed by the line end gives 26.
                const std::size_t size = std::strtoul(pending_.c_str(), nullptr, 16);
                // A chunk is its size line, a line end, the data and another line end. For "5",
                // "hello" and their two line ends, size_end is 1 and 1 + 2 + 5 + 2 = 10 bytes are
                // needed.
                while (pending_.size() < size_end + 2 + size + 2) {
                    if (!fill()) {
                        close();
                        return answer;
                    }
                }
                const std::string data = pending_.substr(size_end + 2, size);
                pending_.erase(0, size_end + 2 + size + 2);
                // The zero-size chunk ends the body. It has already been erased, so it cannot be
                // taken for the start of the next answer.
                if (size == 0) break;
                if (take != nullptr) {
                    // The rest of the stream would still arrive on this connection and mix with
                    // the next answer, so it is closed. Stopping early is the caller's choice and
                    // counts as success.
                    if (!(*take)(data)) {
                        close();
                        answer.ok = true;
                        return answer;
                    }
                } else {
                    answer.body += data;
                }
            }
        } else {
            const std::string length = answer.header("Content-Length");
            // Without a Content-Length the body is taken as empty, and the call does not wait for
            // more bytes.
            const std::size_t want = length.empty() ? 0 : std::strtoul(length.c_str(), nullptr, 10);
            while (pending_.size() < want) {
                if (!fill()) {
                    // A body cut short leaves ok false, though status and headers are already
                    // filled in; callers should check ok first.
                    close();
                    return answer;
                }
            }
            answer.body = pending_.substr(0, want);
            pending_.erase(0, want);
        }
        answer.ok = true;
        // When the server announces a close, dropping the connection now makes the next request
        // open a new one rather than spend its first attempt on a dead one.
        if (same_name(answer.header("Connection"), "close")) close();
    }
    return answer;
}

}  // namespace servertest
