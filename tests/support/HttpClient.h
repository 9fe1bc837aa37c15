#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace servertest {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpAnswer {
    bool ok = false;  // a whole answer arrived
    int status = 0;
    HttpHeaders headers;
    std::string body;
    // The first header of that name (any case); empty when absent.
    std::string header(const std::string& name) const;
};

// A blocking HTTP/1.1 client for loopback tests: one connection, kept
// between requests while the server keeps it.
class HttpClient {
public:
    // `from`, when given, is the local address to connect from.
    HttpClient(std::string address, int port, int timeout_ms = 5000, std::string from = {})
        : address_(std::move(address)),
          port_(port),
          timeout_ms_(timeout_ms),
          from_(std::move(from)) {}
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpAnswer get(const std::string& target, const HttpHeaders& headers = {});
    HttpAnswer post(const std::string& target, const HttpHeaders& headers, const std::string& body,
                    const std::string& content_type = "application/json");
    // A form post, its fields encoded.
    HttpAnswer post_form(const std::string& target, const HttpHeaders& fields,
                         const HttpHeaders& headers = {});
    // A GET whose body is handed over as it arrives (a live stream) until
    // `take` returns false or the connection ends.
    bool stream(const std::string& target, const HttpHeaders& headers,
                const std::function<bool(const std::string&)>& take);

private:
    HttpAnswer request(const std::string& method, const std::string& target,
                       const HttpHeaders& headers, const std::string& body,
                       const std::function<bool(const std::string&)>* take);
    bool ensure_connected();
    void close();
    // More bytes into pending_; false when the connection ended or timed out.
    bool fill();

    std::string address_;
    int port_;
    int timeout_ms_;
    std::string from_;
    int fd_ = -1;
    std::string pending_;
};

// "a=1&b=2" with its values encoded.
std::string form_encode(const HttpHeaders& fields);

}  // namespace servertest
