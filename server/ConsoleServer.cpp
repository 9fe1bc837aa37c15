#include "server/ConsoleServer.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstdlib>

#include "net/JsonFunc_std.h"
#include "server/ConsoleAssets.h"
#include "server/ConsoleNewEvent.h"
#include "server/HandRecordPages.h"
#include "server/ResultsPages.h"

namespace server {

namespace {

constexpr const char* kCookie = ConsoleServer::kSessionCookie;
constexpr const char* kCsrfHeader = "X-CSRF-Token";
constexpr const char* kPageCsp =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
// The login page has no script at all and carries its style inline.
constexpr const char* kLoginCsp =
    "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; "
    "base-uri 'none'";

// A file name from the event's name: letters, digits and dashes only.
std::string file_stem(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain) {
            out += static_cast<char>(c);
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "event" : out;
}

int int_member(const Json::Value& body, const char* key) {
    const Json::Value* v = JsonFunc_std::find_member(&body, key);
    return v != nullptr && v->isInt() ? v->asInt() : 0;
}

std::string text_member(const Json::Value& body, const char* key) {
    const Json::Value* v = JsonFunc_std::find_member(&body, key);
    return v != nullptr && v->isString() ? v->asString() : std::string();
}

bool flag_member(const Json::Value& body, const char* key) {
    const Json::Value* v = JsonFunc_std::find_member(&body, key);
    return v != nullptr && v->isBool() && v->asBool();
}

// Every IPv4 address of the machine's interfaces, for a console that
// listens on all of them.
std::vector<std::string> interface_addresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) out.push_back(text);
    }
    freeifaddrs(list);
    return out;
}

std::set<std::string> console_hosts(const ConsoleOptions& options) {
    std::vector<std::string> names = options.host_names;
    if (options.address == "0.0.0.0") {
        for (const auto& a : interface_addresses()) names.push_back(a);
    } else {
        names.push_back(options.address);
    }
    bool loopback = false;
    for (const auto& n : names) loopback = loopback || n.rfind("127.", 0) == 0;
    if (loopback) names.push_back("localhost");
    std::set<std::string> hosts;
    const std::string port = std::to_string(options.port);
    for (const auto& n : names) {
        hosts.insert(n + ":" + port);
        if (options.port == 80) hosts.insert(n);
    }
    return hosts;
}

ConsoleResponse page(std::string body, const char* type) {
    ConsoleResponse res;
    res.content_type = type;
    res.body = std::move(body);
    return res;
}

}  // namespace

ConsoleServer::ConsoleServer(boost::asio::io_context& io, const EventConfig& event,
                             RequestHandler& handler, AccessGuard& guard, LiveFeed& feed,
                             ConsoleView& view, RequestLog& log, ConsoleOptions options)
    : hosts_(console_hosts(options)),
      sessions_(event.td_password, guard),
      context_{event, handler, guard, feed, view, log, sessions_} {
    add_routes();
    http_ = std::make_unique<ConsoleHttp>(
        io, std::move(options), [this](const ConsoleRequest& req) { return dispatch(req); },
        [this] { return opening_events(); }, [this] { return changed_events(); });
}

ConsoleServer::~ConsoleServer() {
    stop();
}

bool ConsoleServer::parse_address(const std::string& text, std::string* address, int* port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string digits = text.substr(colon + 1);
    char* end = nullptr;
    const long n = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || n < 1 || n > 65535) return false;
    *address = text.substr(0, colon);
    *port = static_cast<int>(n);
    return true;
}

bool ConsoleServer::open(std::string* error) {
    if (!http_->open(error)) return false;
    context_.feed.set_listener([http = http_.get()] { http->changed(); });
    return true;
}

void ConsoleServer::stop() {
    context_.feed.set_listener(nullptr);
    http_->stop();
}

ConsoleResponse ConsoleServer::dispatch(const ConsoleRequest& req) {
    const ConsoleRoutes::Route* route = routes_.find(req.method, req.path);
    ConsoleResponse res;
    if (auto refused = admit(req, route)) {
        res = std::move(*refused);
    } else if (route == nullptr) {
        res = routes_.has_path(req.path) ? ConsoleResponse::refusal(405, "Not allowed here.")
                                         : ConsoleResponse::refusal(404, "There is no such page.");
    } else {
        res = route->handler(req);
    }
    res.set_header("X-Content-Type-Options", "nosniff");
    // "no-referrer" would make a browser send "Origin: null" with the
    // login form, which the origin check refuses.
    res.set_header("Referrer-Policy", "same-origin");
    res.set_header("Cache-Control", "no-store");
    return res;
}

std::optional<ConsoleResponse> ConsoleServer::admit(const ConsoleRequest& req,
                                                    const ConsoleRoutes::Route* route) {
    const bool post = req.method == "POST";
    // The Host names what the browser thinks it talks to: a page whose own
    // name was made to point here names itself, and is refused before it
    // can read a page or try a password.
    if (hosts_.count(req.header("Host")) == 0) {
        return ConsoleResponse::refusal(421, "This console is not reached by that name.");
    }
    // A form or script on another site can post here without the cookie
    // (it is SameSite=Strict), but refusing foreign origins outright also
    // keeps such a post away from the login's password counter.
    const std::string origin = req.header("Origin");
    if (post && !origin.empty() &&
        (origin.rfind("http://", 0) != 0 || hosts_.count(origin.substr(7)) == 0)) {
        return ConsoleResponse::refusal(403, "Requests from other sites are refused.");
    }
    // Before the login too: a blocked device must not get to guess at the
    // password either.
    if (context_.guard.address_blocked(req.peer)) {
        return ConsoleResponse::refusal(403, "The TD has blocked this computer.");
    }
    if (route != nullptr && route->access == ConsoleRoutes::Access::Public) return std::nullopt;
    const auto csrf = sessions_.csrf_of(req.cookie(kCookie));
    if (!csrf) {
        if (req.method == "GET" && req.path == "/") return ConsoleResponse::redirect("/login");
        return ConsoleResponse::refusal(401, "Log in first.");
    }
    if (post && !ConsoleSessions::same_text(req.header(kCsrfHeader), *csrf)) {
        return ConsoleResponse::refusal(403, "This page is out of date: reload it.");
    }
    return std::nullopt;
}

void ConsoleServer::add_routes() {
    using Access = ConsoleRoutes::Access;
    routes_.get(
        "/login",
        [](const ConsoleRequest& req) {
            // The message is picked from fixed texts: nothing from the
            // address line is put into the page.
            std::string note;
            const std::string m = req.query_value("m");
            if (m == "wrong") note = "Wrong TD password.";
            if (m == "wait") note = "Too many wrong passwords: wait a little and try again.";
            if (m == "locked") {
                note =
                    "Too many wrong passwords: this computer is locked out. A console that is "
                    "logged in can lift the lockout.";
            }
            if (m == "out") note = "You have logged out.";
            std::string text = ConsoleAssets::login_html();
            const std::string slot = "{{note}}";
            const std::size_t at = text.find(slot);
            if (at != std::string::npos) text.replace(at, slot.size(), note);
            ConsoleResponse res = page(std::move(text), "text/html; charset=utf-8");
            res.set_header("Content-Security-Policy", kLoginCsp);
            return res;
        },
        Access::Public);
    routes_.post(
        "/login", [this](const ConsoleRequest& req) { return log_in(req); }, Access::Public);
    routes_.post("/logout", [this](const ConsoleRequest& req) {
        sessions_.log_out(req.cookie(kCookie));
        ConsoleResponse res = ConsoleResponse::json(200, "{\"done\":true}");
        res.set_header("Set-Cookie",
                       std::string(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
        return res;
    });
    routes_.get("/", [this](const ConsoleRequest& req) {
        std::string text = ConsoleAssets::console_html();
        const std::string slot = "{{csrf}}";
        const std::size_t at = text.find(slot);
        if (at != std::string::npos) {
            text.replace(at, slot.size(), sessions_.csrf_of(req.cookie(kCookie)).value_or(""));
        }
        ConsoleResponse res = page(std::move(text), "text/html; charset=utf-8");
        res.set_header("Content-Security-Policy", kPageCsp);
        return res;
    });
    routes_.get("/console.css", [](const ConsoleRequest&) {
        return page(ConsoleAssets::console_css(), "text/css; charset=utf-8");
    });
    routes_.get("/console.js", [](const ConsoleRequest&) {
        return page(ConsoleAssets::console_js(), "text/javascript; charset=utf-8");
    });
    routes_.get("/api/state", [this](const ConsoleRequest&) {
        return ConsoleResponse::json(200, one_line(context_.view.state()));
    });
    routes_.get("/api/results", [this](const ConsoleRequest&) {
        return ConsoleResponse::json(200, one_line(context_.view.results()));
    });
    routes_.get("/api/events", [](const ConsoleRequest&) {
        ConsoleResponse res;
        res.event_stream = true;
        return res;
    });
    const std::string stem = file_stem(context_.event.name);
    routes_.get("/export/results.csv", [this, stem](const ConsoleRequest&) {
        ConsoleResponse res = page(context_.view.csv(), "text/csv; charset=utf-8");
        res.set_header("Content-Disposition", "attachment; filename=\"" + stem + ".csv\"");
        return res;
    });
    routes_.get("/export/results.pbn", [this, stem](const ConsoleRequest&) {
        ConsoleResponse res = page(context_.view.pbn(), "application/octet-stream");
        res.set_header("Content-Disposition", "attachment; filename=\"" + stem + ".pbn\"");
        return res;
    });
    for (const char* path : {"/api/clear", "/api/cancel", "/api/acknowledge", "/api/lift",
                             "/api/release", "/api/hand", "/api/block", "/api/unblock"}) {
        routes_.post(path, [this](const ConsoleRequest& req) { return td_action(req); });
    }
    // The pages of other files add their routes here, each through one
    // function of its own file: add_..._routes(routes_, context_).
    ResultsPages::add_routes(routes_, context_);
    add_new_event_routes(routes_, context_, new_event_);
}

void ConsoleServer::add_hand_records(HandRecords& records) {
    HandRecordPages::add_routes(routes_, context_, records);
}

ConsoleResponse ConsoleServer::log_in(const ConsoleRequest& req) {
    // An address line ends up in histories, proxies' logs and the Referer:
    // a password there is refused unjudged, so that nobody learns to send it.
    if (!form_field(req.query, "password").empty() ||
        req.query.find("password=") != std::string::npos) {
        return ConsoleResponse::refusal(400,
                                        "Send the password in the form, never in the address.");
    }
    const auto login = sessions_.log_in(req.form_value("password"), req.peer);
    switch (login.verdict) {
        case ConsoleSessions::Verdict::Accepted: {
            ConsoleResponse res = ConsoleResponse::redirect("/");
            res.set_header("Set-Cookie", std::string(kCookie) + "=" + login.token +
                                             "; Path=/; HttpOnly; SameSite=Strict");
            context_.log.note("console: logged in from " + req.peer);
            return res;
        }
        case ConsoleSessions::Verdict::Wrong:
            context_.log.note("console: wrong TD password from " + req.peer);
            return ConsoleResponse::redirect("/login?m=wrong");
        case ConsoleSessions::Verdict::Delayed:
            return ConsoleResponse::redirect("/login?m=wait");
        case ConsoleSessions::Verdict::LockedOut:
            return ConsoleResponse::redirect("/login?m=locked");
    }
    return ConsoleResponse::redirect("/login?m=wrong");
}

ConsoleResponse ConsoleServer::answer_action(bool done, const std::string& text) {
    Json::Value v;
    v["done"] = done;
    v["text"] = text;
    if (done) context_.log.note("console: " + text);
    return ConsoleResponse::json(done ? 200 : 409, one_line(v));
}

ConsoleResponse ConsoleServer::td_action(const ConsoleRequest& req) {
    Json::Value body;
    if (!JsonFunc_std::fromString(&body, req.body) || !body.isObject()) {
        return ConsoleResponse::refusal(400, "The request is not a JSON object.");
    }
    RequestHandler& handler = context_.handler;
    AccessGuard& guard = context_.guard;
    const int table = int_member(body, "table");
    if (req.path == "/api/clear" || req.path == "/api/cancel") {
        const std::string boards = text_member(body, "boards");
        const TdActionResult r =
            req.path == "/api/clear"
                ? handler.td_clear(table, boards, flag_member(body, "with_bidding"))
                : handler.td_cancel(table, boards);
        return answer_action(r.done, r.text);
    }
    if (req.path == "/api/acknowledge") {
        const TdActionResult r = handler.td_acknowledge_call(table);
        return answer_action(r.done, r.text);
    }
    if (req.path == "/api/lift") {
        const std::string kind = text_member(body, "kind");
        const std::string address = text_member(body, "address");
        bool lifted = false;
        std::string what = address;
        if (kind == "table") {
            lifted = guard.lift_table_lockout(table);
            what = "table " + std::to_string(table);
        } else if (kind == "event") {
            lifted = guard.lift_event_lockout();
            what = "every address";
        } else if (kind == "address") {
            lifted = guard.lift_address_lockout(address);
        }
        if (lifted) context_.feed.guard_changed();
        return answer_action(lifted, lifted ? "The lockout of " + what + " is lifted."
                                            : "There is no lockout of " + what + " to lift.");
    }
    const int recorder = int_member(body, "recorder");
    const std::string address = text_member(body, "address");
    TdActionResult r;
    if (req.path == "/api/hand") {
        r = handler.td_hand_recorder(recorder, address);
    } else if (req.path == "/api/block") {
        r = handler.td_block_address(address);
    } else if (req.path == "/api/unblock") {
        r = handler.td_unblock_address(address);
    } else {
        r = handler.td_release_recorder(recorder);
    }
    if (r.done) context_.feed.guard_changed();
    return answer_action(r.done, r.text);
}

std::string ConsoleServer::opening_events() {
    return "retry: 1000\nevent: state\ndata: " + one_line(context_.view.state()) + "\n\n";
}

std::string ConsoleServer::changed_events() {
    const LiveFeed::Changes changes = context_.feed.wait(published_, std::chrono::milliseconds(0));
    if (changes.seq == published_) return std::string();
    published_ = changes.seq;
    // Only what changed: the guard's lists go out when they did, not with
    // every call at a table. A refused request only counts in its
    // conflict, which tells the feed nothing: the version catches it.
    const std::uint64_t guard_version = context_.guard.version();
    const bool guard = changes.guard || guard_version != guard_published_;
    guard_published_ = guard_version;
    Json::Value v = context_.view.tables(
        changes.tables, guard ? ConsoleView::Guard::With : ConsoleView::Guard::Without);
    v["results_changed"] = changes.results;
    return "event: tables\ndata: " + one_line(v) + "\n\n";
}

}  // namespace server
