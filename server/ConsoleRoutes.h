#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace server {

// JSON on one line: an event of the live stream ends at its first blank
// line, so no answer or event may carry a line break of its own.
std::string one_line(const Json::Value& value);

// One request to the director's console, parsed and within its limits
// before any route sees it. Header names compare without case.
struct ConsoleRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // without the query
    std::string query;   // after '?', undecoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string peer;  // the client's address

    // The first header of that name; empty when there is none.
    std::string header(const std::string& name) const;
    // A parameter of the address line, decoded.
    std::string query_value(const std::string& name) const;
    // A field of a form body (application/x-www-form-urlencoded), decoded.
    std::string form_value(const std::string& name) const;
    // The value of the cookie `name`; empty when it is not sent.
    std::string cookie(const std::string& name) const;
};

struct ConsoleResponse {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Set by the live stream's route only: the connection stays open and
    // carries server-sent events from then on.
    bool event_stream = false;
    // Runs on the loop once the whole answer is written (or the write has
    // failed): what must not happen before the director has the answer,
    // such as serving another event.
    std::function<void()> after_sent;

    void set_header(std::string name, std::string value);
    static ConsoleResponse json(int status, std::string body);
    // {"done":false,"text":...}
    static ConsoleResponse refusal(int status, const std::string& text);
    static ConsoleResponse redirect(const std::string& location);
};

// The console's routes: a method and an exact path to a handler. Pages and
// endpoints live in files of their own and add themselves here through one
// function each, called from ConsoleServer's constructor:
//
//     void add_hand_record_routes(ConsoleRoutes& routes, ConsoleContext& console) {
//         routes.get("/api/hands", [&console](const ConsoleRequest& req) {
//             return ConsoleResponse::json(200, ...);
//         });
//     }
//
// The server has checked the session before a handler runs (and, for a
// POST, the session's CSRF token and the origin); Access::Public routes
// (the login) skip the session check. A handler runs on a thread of the
// server's loop, which the terminals share: it answers from memory or a
// short read of the console's own database, never waits on anything else.
// Bodies beyond the server's body limit never reach a handler.
class ConsoleRoutes {
public:
    enum class Access { Session, Public };
    using Handler = std::function<ConsoleResponse(const ConsoleRequest&)>;

    void get(const std::string& path, Handler handler, Access access = Access::Session);
    void post(const std::string& path, Handler handler, Access access = Access::Session);

    struct Route {
        Handler handler;
        Access access = Access::Session;
    };
    // Null when no route has that method and path.
    const Route* find(const std::string& method, const std::string& path) const;
    // Whether any method has a route at `path`.
    bool has_path(const std::string& path) const;

private:
    std::map<std::pair<std::string, std::string>, Route> routes_;
};

// %XX and '+' decoded; a malformed escape is kept as it stands.
std::string url_decode(const std::string& text);
// The value of `name` in "a=1&b=2", decoded; empty when absent.
std::string form_field(const std::string& encoded, const std::string& name);

}  // namespace server
