#include "server/ConsoleServer.h"

#include <httplib.h>

#include <cstdlib>

#include "net/JsonFunc_std.h"
#include "server/ConsoleAssets.h"

namespace server {

namespace {

constexpr const char* kCookie = "tt_console";
constexpr const char* kCsrfHeader = "X-CSRF-Token";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kPageCsp =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
// The login page has no script at all and carries its style inline.
constexpr const char* kLoginCsp =
    "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; "
    "base-uri 'none'";

std::string one_line(const Json::Value& v) {
    std::string text = JsonFunc_std::to_string(&v);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string cookie_token(const httplib::Request& req) {
    const std::string header = req.get_header_value("Cookie");
    const std::string name = std::string(kCookie) + "=";
    std::size_t pos = 0;
    while (pos < header.size()) {
        while (pos < header.size() && (header[pos] == ' ' || header[pos] == ';')) ++pos;
        const std::size_t end = std::min(header.find(';', pos), header.size());
        if (header.compare(pos, name.size(), name) == 0) {
            return header.substr(pos + name.size(), end - pos - name.size());
        }
        pos = end;
    }
    return std::string();
}

// A file name from the event's name: letters, digits and dashes only.
std::string file_stem(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain) {
            out += static_cast<char>(c);
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "event" : out;
}

void send_text(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    Json::Value v;
    v["done"] = false;
    v["text"] = text;
    res.set_content(one_line(v), kJson);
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

}  // namespace

ConsoleServer::ConsoleServer(const EventConfig& event, RequestHandler& handler,
                             AccessGuard& guard, LiveFeed& feed, ConsoleView& view,
                             RequestLog& log, ConsoleOptions options)
    : event_(event),
      handler_(handler),
      guard_(guard),
      feed_(feed),
      view_(view),
      log_(log),
      options_(std::move(options)),
      sessions_(event.td_password, guard),
      http_(std::make_unique<httplib::Server>()) {
    const int threads = options_.threads;
    http_->new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    // A page keeps its connection; an idle one costs a thread only briefly.
    http_->set_keep_alive_timeout(2);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);
    http_->set_payload_max_length(16 * 1024);
    add_routes();
}

ConsoleServer::~ConsoleServer() = default;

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
    if (!http_->bind_to_port(options_.address, options_.port)) {
        if (error != nullptr) {
            *error = "console " + options_.address + ":" + std::to_string(options_.port) +
                     ": cannot listen there";
        }
        return false;
    }
    return true;
}

void ConsoleServer::run() {
    http_->listen_after_bind();
}

void ConsoleServer::stop() {
    stopping_ = true;
    feed_.stop();
    http_->stop();
}

bool ConsoleServer::admit(const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    // "no-referrer" would make a browser send "Origin: null" with the
    // login form, which the origin check below refuses.
    res.set_header("Referrer-Policy", "same-origin");
    res.set_header("Cache-Control", "no-store");
    const bool post = req.method == "POST";
    // A form or script on another site can post here without the cookie
    // (it is SameSite=Strict), but refusing foreign origins outright also
    // keeps such a post away from the login's password counter.
    const std::string origin = req.get_header_value("Origin");
    if (post && !origin.empty() && origin != "http://" + req.get_header_value("Host")) {
        send_text(res, 403, "Requests from other sites are refused.");
        return false;
    }
    if (req.path == "/login" && (post || req.method == "GET")) return true;
    const auto csrf = sessions_.csrf_of(cookie_token(req));
    if (!csrf) {
        if (req.method == "GET" && req.path == "/") {
            res.set_redirect("/login", 303);
            return false;
        }
        send_text(res, 401, "Log in first.");
        return false;
    }
    if (post && !ConsoleSessions::same_text(req.get_header_value(kCsrfHeader), *csrf)) {
        send_text(res, 403, "This page is out of date: reload it.");
        return false;
    }
    return true;
}

void ConsoleServer::add_routes() {
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return admit(req, res) ? httplib::Server::HandlerResponse::Unhandled
                               : httplib::Server::HandlerResponse::Handled;
    });
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            send_text(res, 500, "The console failed to answer.");
        });

    http_->Get("/login", [](const httplib::Request& req, httplib::Response& res) {
        // The message is picked from fixed texts: nothing from the address
        // line is put into the page.
        std::string note;
        const std::string m = req.get_param_value("m");
        if (m == "wrong") note = "Wrong TD password.";
        if (m == "wait") note = "Too many wrong passwords: wait a little and try again.";
        if (m == "locked") {
            note =
                "Too many wrong passwords: this computer is locked out. A console that is "
                "logged in can lift the lockout.";
        }
        if (m == "out") note = "You have logged out.";
        std::string page = ConsoleAssets::login_html();
        const std::string slot = "{{note}}";
        const std::size_t at = page.find(slot);
        if (at != std::string::npos) page.replace(at, slot.size(), note);
        res.set_header("Content-Security-Policy", kLoginCsp);
        res.set_content(page, "text/html; charset=utf-8");
    });
    http_->Post("/login", [this](const httplib::Request& req, httplib::Response& res) {
        log_in(req, res);
    });
    http_->Post("/logout", [this](const httplib::Request& req, httplib::Response& res) {
        sessions_.log_out(cookie_token(req));
        res.set_header("Set-Cookie", std::string(kCookie) +
                                         "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
        res.set_content("{\"done\":true}", kJson);
    });
    http_->Get("/", [this](const httplib::Request& req, httplib::Response& res) {
        std::string page = ConsoleAssets::console_html();
        const std::string slot = "{{csrf}}";
        const std::size_t at = page.find(slot);
        if (at != std::string::npos) {
            page.replace(at, slot.size(), sessions_.csrf_of(cookie_token(req)).value_or(""));
        }
        res.set_header("Content-Security-Policy", kPageCsp);
        res.set_content(page, "text/html; charset=utf-8");
    });
    http_->Get("/console.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(ConsoleAssets::console_css(), "text/css; charset=utf-8");
    });
    http_->Get("/console.js", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(ConsoleAssets::console_js(), "text/javascript; charset=utf-8");
    });
    http_->Get("/api/state", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(one_line(view_.state()), kJson);
    });
    http_->Get("/api/results", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(one_line(view_.results()), kJson);
    });
    http_->Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
        serve_events(req, res);
    });
    const std::string stem = file_stem(event_.name);
    http_->Get("/export/results.csv", [this, stem](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"" + stem + ".csv\"");
        res.set_content(view_.csv(), "text/csv; charset=utf-8");
    });
    http_->Get("/export/results.pbn", [this, stem](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"" + stem + ".pbn\"");
        res.set_content(view_.pbn(), "application/octet-stream");
    });
    for (const char* path :
         {"/api/clear", "/api/cancel", "/api/acknowledge", "/api/lift", "/api/release"}) {
        http_->Post(path, [this](const httplib::Request& req, httplib::Response& res) {
            td_action(req, res);
        });
    }
}

void ConsoleServer::log_in(const httplib::Request& req, httplib::Response& res) {
    const auto login = sessions_.log_in(req.get_param_value("password"), req.remote_addr);
    switch (login.verdict) {
        case ConsoleSessions::Verdict::Accepted:
            res.set_header("Set-Cookie", std::string(kCookie) + "=" + login.token +
                                             "; Path=/; HttpOnly; SameSite=Strict");
            res.set_redirect("/", 303);
            log_.note("console: logged in from " + req.remote_addr);
            return;
        case ConsoleSessions::Verdict::Wrong:
            res.set_redirect("/login?m=wrong", 303);
            log_.note("console: wrong TD password from " + req.remote_addr);
            return;
        case ConsoleSessions::Verdict::Delayed:
            res.set_redirect("/login?m=wait", 303);
            return;
        case ConsoleSessions::Verdict::LockedOut:
            res.set_redirect("/login?m=locked", 303);
            return;
    }
}

void ConsoleServer::answer_action(httplib::Response& res, bool done, const std::string& text) {
    Json::Value v;
    v["done"] = done;
    v["text"] = text;
    res.status = done ? 200 : 409;
    res.set_content(one_line(v), kJson);
    if (done) log_.note("console: " + text);
}

void ConsoleServer::td_action(const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    if (!JsonFunc_std::fromString(&body, req.body) || !body.isObject()) {
        send_text(res, 400, "The request is not a JSON object.");
        return;
    }
    const int table = int_member(body, "table");
    if (req.path == "/api/clear" || req.path == "/api/cancel") {
        const std::string boards = text_member(body, "boards");
        const TdActionResult r = req.path == "/api/clear"
                                     ? handler_.td_clear(table, boards, flag_member(body, "with_bidding"))
                                     : handler_.td_cancel(table, boards);
        answer_action(res, r.done, r.text);
    } else if (req.path == "/api/acknowledge") {
        const TdActionResult r = handler_.td_acknowledge_call(table);
        answer_action(res, r.done, r.text);
    } else if (req.path == "/api/lift") {
        const std::string kind = text_member(body, "kind");
        const std::string address = text_member(body, "address");
        const bool lifted = kind == "table" ? guard_.lift_table_lockout(table)
                                            : kind == "address" && guard_.lift_address_lockout(address);
        const std::string what = kind == "table" ? "table " + std::to_string(table) : address;
        answer_action(res, lifted,
                      lifted ? "The lockout of " + what + " is lifted."
                             : "There is no lockout of " + what + " to lift.");
        if (lifted) feed_.guard_changed();
    } else {
        const int recorder = int_member(body, "recorder");
        const bool released = guard_.release_recorder(recorder);
        const std::string n = std::to_string(recorder);
        answer_action(res, released,
                      released ? "Recorder " + n + " is released: its next terminal binds it."
                               : "Recorder " + n + " has nothing to release.");
        if (released) feed_.guard_changed();
    }
}

void ConsoleServer::serve_events(const httplib::Request&, httplib::Response& res) {
    if (streams_.fetch_add(1) >= options_.max_streams) {
        --streams_;
        send_text(res, 503, "Too many consoles are open.");
        return;
    }
    res.set_header("X-Accel-Buffering", "no");
    auto seen = std::make_shared<std::uint64_t>(0);
    auto started = std::make_shared<bool>(false);
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, seen, started](std::size_t, httplib::DataSink& sink) {
            std::string chunk;
            if (!*started) {
                *started = true;
                // The sequence is read before the state, so a change that
                // lands in between is sent again rather than missed.
                *seen = feed_.seq();
                chunk = "retry: 1000\nevent: state\ndata: " + one_line(view_.state()) + "\n\n";
                return sink.write(chunk.data(), chunk.size());
            }
            const LiveFeed::Changes changes = feed_.wait(*seen, options_.heartbeat);
            if (changes.stopped || stopping_) {
                sink.done();
                return true;
            }
            if (changes.seq == *seen) {
                chunk = ": still here\n\n";
            } else {
                *seen = changes.seq;
                Json::Value v = view_.tables(changes.tables);
                v["results_changed"] = changes.results;
                chunk = "event: tables\ndata: " + one_line(v) + "\n\n";
            }
            return sink.write(chunk.data(), chunk.size());
        },
        [this](bool) { --streams_; });
}

}  // namespace server
