// The director's console over real HTTP on loopback: sessions, CSRF,
// the live stream, the TD's actions and the exports. Terminals' requests go
// straight to the request handler, as the listener would hand them over.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "PbnReader_support.h"
#include "ServedEvent_support.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "server/ConsoleHost.h"
#include "server/ConsoleHttp.h"
#include "server/EventLoader.h"
#include "server/MovementGenerator.h"
#include "support/HttpClient.h"
#include "support/WireValues.h"
#include "util/Clock.h"

using namespace servertest;

namespace {

constexpr int kHttpPort = 18080;

// The headers a TD's action carries: the session and its CSRF token.
HttpHeaders td_action(const std::string& cookie, const std::string& csrf) {
    return {{"Cookie", cookie}, {"X-CSRF-Token", csrf}};
}

class Console {
public:
    explicit Console(const std::string& address, server::EventConfig event = demo_event(),
                     const std::function<void(server::ConsoleOptions&)>& adjust = nullptr)
        : address_(address),
          event_(std::move(event)),
          log_(std::make_unique<server::RequestLog>(&log_text_)) {
        dir_ = std::filesystem::temp_directory_path() /
               ("tt-console-" + address + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        db_ = (dir_ / "event.db").string();
        std::string error;
        storage_ = server::Storage::open(db_, &error);
        EXPECT_TRUE(storage_ && storage_->bind_event(event_.name, &error)) << error;
        handler_ = std::make_unique<server::RequestHandler>(event_, *storage_);
        // The terminals' server beside the console, as in the server.
        server::ListenerOptions terminals;
        terminals.address = address;
        terminals.port = kPort;
        listener_ = std::make_unique<server::Listener>(
            [this](const std::vector<server::IncomingRequest>& batch) {
                return handler_->handle_batch(batch);
            },
            *log_, terminals);
        EXPECT_TRUE(listener_->open(&error)) << error;
        loop_ = std::thread([this] { listener_->run(); });
        host_ = std::make_unique<server::ConsoleHost>(event_, *handler_, *log_);
        server::ConsoleOptions options;
        options.address = address;
        options.port = kHttpPort;
        options.heartbeat = std::chrono::milliseconds(100);
        if (adjust) adjust(options);
        started_ = host_->start(db_, options, &error);
        EXPECT_TRUE(started_) << error;
    }
    ~Console() {
        stop();
        log_.reset();
        handler_.reset();
        storage_.reset();
        std::filesystem::remove_all(dir_);
        util::Clock::reset();
    }

    std::unique_ptr<HttpClient> client(const std::string& from = std::string()) const {
        return std::make_unique<HttpClient>(address_, kHttpPort, 5000, from);
    }

    // Logs in; the session's cookie and CSRF token.
    bool log_in(std::string* cookie, std::string* csrf) {
        auto c = client();
        auto res = c->post_form("/login", HttpHeaders{{"password", kTdPassword}});
        if (!res.ok || res.status != 303 || res.header("Location") != "/") return false;
        const std::string set = res.header("Set-Cookie");
        *cookie = set.substr(0, set.find(';'));
        auto page = c->get("/", {{"Cookie", *cookie}});
        if (!page.ok || page.status != 200) return false;
        const std::string marker = "name=\"csrf-token\" content=\"";
        const std::size_t at = page.body.find(marker);
        if (at == std::string::npos) return false;
        const std::size_t start = at + marker.size();
        *csrf = page.body.substr(start, page.body.find('"', start) - start);
        return !csrf->empty();
    }

    // The TD logged in on a console that started, as most tests begin.
    bool td_logged_in(std::string* cookie, std::string* csrf) {
        return started() && log_in(cookie, csrf);
    }

    // A terminal's request, as the listener hands it over.
    CommMsg_kk send(const CommMsg_kk& r) { return handler_->handle(r).answer; }

    Json::Value get_json(const std::string& path, const std::string& cookie) {
        auto res = client()->get(path, {{"Cookie", cookie}});
        Json::Value v;
        if (res.ok && res.status == 200) JsonFunc_std::fromString(&v, res.body);
        return v;
    }

    HttpAnswer post(const std::string& path, const std::string& body, const HttpHeaders& headers) {
        return client()->post(path, headers, body);
    }

    // The table's entry in the console's state.
    Json::Value table_state(int table, const std::string& cookie) {
        const Json::Value state = get_json("/api/state", cookie);
        for (const auto& t : state["tables"]) {
            if (t["table"].asInt() == table) return t;
        }
        return Json::Value();
    }

    // Stops the console and lets the log write out everything: what the log
    // holds, once nothing writes to it any more.
    std::string stop_and_read_log() {
        stop();
        log_.reset();
        return log_text_.str();
    }

    void stop() {
        host_.reset();
        if (listener_) listener_->stop();
        if (loop_.joinable()) loop_.join();
        listener_.reset();
    }

    bool started() const { return started_; }
    const std::string& address() const { return address_; }
    const std::string& db() const { return db_; }
    server::RequestHandler& handler() { return *handler_; }
    server::Storage& storage() { return *storage_; }
    const server::EventConfig& event() const { return event_; }
    const std::string& db_path() const { return db_; }

private:
    std::string address_;
    server::EventConfig event_;
    std::ostringstream log_text_;
    std::unique_ptr<server::RequestLog> log_;
    std::filesystem::path dir_;
    std::string db_;
    std::unique_ptr<server::Storage> storage_;
    std::unique_ptr<server::RequestHandler> handler_;
    std::unique_ptr<server::Listener> listener_;
    std::thread loop_;
    std::unique_ptr<server::ConsoleHost> host_;
    bool started_ = false;
};

auto table_of(Console& console, int recorder) {
    auto send = [&console](const CommMsg_kk& r) { return console.send(r); };
    return ScriptedTable<decltype(send)>(send, recorder);
}

// The console's live stream, read on a thread of its own while the object
// lives; the console's heartbeat lets the reader see that it should end.
class LiveStream {
public:
    LiveStream(Console& console, const std::string& cookie)
        : reader_([this, &console, cookie] {
              console.client()->stream("/api/events", {{"Cookie", cookie}},
                                       [this](const std::string& data) {
                                           std::lock_guard<std::mutex> lock(mutex_);
                                           text_.append(data);
                                           return !done_.load();
                                       });
          }) {}
    ~LiveStream() { stop(); }
    LiveStream(const LiveStream&) = delete;
    LiveStream& operator=(const LiveStream&) = delete;

    std::string text() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    bool seen(const std::string& what, std::size_t from = 0) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_.find(what, from) != std::string::npos;
    }
    void stop() {
        done_ = true;
        if (reader_.joinable()) reader_.join();
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
    std::atomic<bool> done_{false};
    std::thread reader_;
};

// The table passes board `board` out and enters it.
void pass_out(Console& console, int recorder, int board) {
    auto t = table_of(console, recorder);
    t.open_board(board);
    for (int i = 0; i < 4; ++i) t.call(board, CBid_static::kPass);
    EXPECT_EQ(t.result(board, CBid_static::kPass, 0, -1, 47, 7).Get_yaMsgID(), 111);
}

}  // namespace

TEST(Console, NoPageOrEndpointAnswersWithoutASession) {
    const std::string address = loopback_address();
    Console console(address);
    ASSERT_TRUE(console.started());
    struct Case {
        const char* method;
        const char* path;
        int status;
    };
    const std::vector<Case> cases = {
        {"GET", "/", 303},
        {"GET", "/console.js", 401},
        {"GET", "/console.css", 401},
        {"GET", "/api/state", 401},
        {"GET", "/api/results", 401},
        {"GET", "/api/events", 401},
        {"GET", "/export/results.pbn", 401},
        {"GET", "/export/results.csv", 401},
        {"POST", "/api/clear", 401},
        {"POST", "/api/cancel", 401},
        {"POST", "/api/acknowledge", 401},
        {"POST", "/api/lift", 401},
        {"POST", "/api/release", 401},
        {"POST", "/api/hand", 401},
        {"POST", "/api/block", 401},
        {"POST", "/api/unblock", 401},
        {"POST", "/logout", 401},
    };
    auto c = console.client();
    for (const std::string cookie : {"", "tt_console=", "tt_console=00ff00ff", "other=1"}) {
        for (const auto& k : cases) {
            HttpHeaders h;
            if (!cookie.empty()) h.emplace_back("Cookie", cookie);
            auto res = std::string(k.method) == "GET"
                           ? c->get(k.path, h)
                           : c->post(k.path, h, "{\"table\":1,\"boards\":\"1\"}");
            ASSERT_TRUE(res.ok) << k.path;
            EXPECT_EQ(res.status, k.status) << k.method << " " << k.path << " " << cookie;
            EXPECT_EQ(res.body.find("Northern Lights"), std::string::npos) << k.path;
        }
    }
    auto login = c->get("/login");
    ASSERT_TRUE(login.ok);
    EXPECT_EQ(login.status, 200);
    EXPECT_NE(login.body.find("type=\"password\""), std::string::npos);
}

TEST(Console, RequestsPastTheLimitsOrTheDeadlineAreRefusedOrClosedAndOthersServed) {
    const std::string address = loopback_address();
    Console console(address, demo_event(), [](server::ConsoleOptions& o) {
        o.request_timeout = std::chrono::milliseconds(400);
        o.stream_backlog = 1024;
    });
    ASSERT_TRUE(console.started());
    const std::string host = "Host: " + address + ":" + std::to_string(kHttpPort) + "\r\n";
    const std::string login = "GET /login HTTP/1.1\r\n" + host + "\r\n";
    // More than the server reads before it refuses: its answer must
    // still reach the client, not be lost to a reset.
    const std::string flood =
        "GET /login HTTP/1.1\r\n" + host + "X-Fill: " + std::string(20000, 'a') + "\r\n\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        // The answers' status lines, in order, before the server closes.
        std::vector<std::string> answers;
    };
    const std::vector<Case> cases = {
        {"headers past 8 KiB", flood, {"HTTP/1.1 431"}},
        {"a body past 16 KiB",
         "POST /login HTTP/1.1\r\n" + host + "Content-Length: 20000\r\n\r\n" +
             std::string(20000, 'a'),
         {"HTTP/1.1 413"}},
        // Both requests in one read: the second waits in the buffer.
        {"two requests at once, then nothing", login + login, {"HTTP/1.1 200", "HTTP/1.1 200"}},
        {"a request never finished", "GET /login HTTP/1.1\r\n" + host, {}},
    };
    for (const auto& c : cases) {
        WireClient client;
        ASSERT_TRUE(client.connect(address, kHttpPort)) << c.what;
        ASSERT_TRUE(client.send_raw(c.bytes)) << c.what;
        std::string text;
        // A kept connection that waits for its next request closes at the
        // deadline too.
        ASSERT_TRUE(client.receive_until_closed(&text, 10000)) << c.what;
        std::size_t at = 0;
        for (const auto& status : c.answers) {
            at = text.find(status, at);
            ASSERT_NE(at, std::string::npos) << c.what << ": " << text.substr(0, 200);
            at += status.size();
        }
        EXPECT_EQ(text.find("HTTP/1.1", at), std::string::npos) << c.what;
    }

    // A byte at a time: the deadline holds for the whole request, however
    // often a byte comes; and bytes that do make a request in time are
    // one request.
    WireClient slow;
    ASSERT_TRUE(slow.connect(address, kHttpPort));
    ASSERT_TRUE(slow.send_raw("GET /login HTTP/1.1\r\n" + host + "X-Slow: "));
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        closed = !slow.send_raw("a") || slow.closed_by_peer(20);
    }
    EXPECT_TRUE(closed);
    WireClient bytewise;
    ASSERT_TRUE(bytewise.connect(address, kHttpPort));
    for (char b : "GET /login HTTP/1.1\r\nConnection: close\r\n" + host + "\r\n") {
        ASSERT_TRUE(bytewise.send_raw(std::string(1, b)));
    }
    std::string text;
    ASSERT_TRUE(bytewise.receive_until_closed(&text, 10000));
    EXPECT_EQ(text.rfind("HTTP/1.1 200", 0), 0u) << text.substr(0, 200);

    // A live stream's first state may be larger than the backlog a stream
    // is allowed: a large event's pages still get it.
    std::string cookie, csrf;
    ASSERT_TRUE(console.log_in(&cookie, &csrf));
    LiveStream stream(console, cookie);
    EXPECT_TRUE(wait_until([&] { return stream.seen("\"name\":\"Club teams demo\""); }));
    EXPECT_GT(stream.text().size(), 1024u);
}

TEST(Console, LoginNeedsTheTdPasswordAndItIsNeverLogged) {
    const std::string address = loopback_address();
    Console console(address);
    ASSERT_TRUE(console.started());
    auto c = console.client();
    auto wrong = c->post_form("/login", HttpHeaders{{"password", "td-demoX"}});
    ASSERT_TRUE(wrong.ok);
    EXPECT_EQ(wrong.status, 303);
    EXPECT_EQ(wrong.header("Location"), "/login?m=wrong");
    EXPECT_EQ(wrong.header("Set-Cookie"), "");

    auto right = c->post_form("/login", HttpHeaders{{"password", kTdPassword}});
    ASSERT_TRUE(right.ok);
    const std::string cookie = right.header("Set-Cookie");
    EXPECT_NE(cookie.find("tt_console="), std::string::npos);
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos);
    // The session token is long and random, never the password.
    const std::string token = cookie.substr(11, cookie.find(';') - 11);
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find(kTdPassword), std::string::npos);

    std::string session, csrf;
    ASSERT_TRUE(console.log_in(&session, &csrf));
    EXPECT_NE(csrf, token);
    // Logging out ends the session.
    auto out = c->post("/logout", {{"Cookie", session}, {"X-CSRF-Token", csrf}}, "{}");
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(c->get("/api/state", {{"Cookie", session}}).status, 401);

    const std::string log = console.stop_and_read_log();
    EXPECT_NE(log.find("console: logged in"), std::string::npos);
    EXPECT_NE(log.find("console: wrong TD password"), std::string::npos);
    EXPECT_EQ(log.find(kTdPassword), std::string::npos);
    EXPECT_EQ(log.find("td-demoX"), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
    EXPECT_EQ(log.find(csrf), std::string::npos);
}

TEST(Console, WrongPasswordsAreSlowedThenLockedOutAndALockoutCanBeLifted) {
    const std::string server_at = loopback_address();
    Console console(server_at);
    ASSERT_TRUE(console.started());
    auto c = console.client();
    auto try_password = [&](const std::string& password) {
        auto res = c->post_form("/login", HttpHeaders{{"password", password}});
        return res.ok ? res.header("Location") : std::string("no answer");
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(try_password("wrong"), "/login?m=wrong") << i;
    // A wait stands now: even the right password is not judged.
    EXPECT_EQ(try_password(kTdPassword), "/login?m=wait");
    std::string last;
    for (int i = 0; i < 20 && last != "/login?m=locked"; ++i) {
        util::Clock::advance(std::chrono::minutes(5));
        last = try_password("wrong");
    }
    EXPECT_EQ(last, "/login?m=locked");
    util::Clock::advance(std::chrono::minutes(5));
    EXPECT_EQ(try_password(kTdPassword), "/login?m=locked");

    // The address lockout shows on a console logged in elsewhere (a test
    // stands in for it through the guard) and is lifted from there.
    auto lockouts = console.handler().access_guard().lockouts();
    ASSERT_EQ(lockouts.size(), 1u);
    EXPECT_EQ(lockouts[0].kind, server::AccessGuard::LockoutKind::Address);
    ASSERT_TRUE(console.handler().access_guard().lift_address_lockout(lockouts[0].address));
    EXPECT_EQ(try_password(kTdPassword), "/");
}

TEST(Console, AnEmptyOrMisplacedPasswordIsRefusedWithoutCountingAsATry) {
    const std::string server_at = loopback_address();
    Console console(server_at);
    ASSERT_TRUE(console.started());
    auto c = console.client();
    struct Case {
        const char* name;
        std::string target;
        HttpHeaders form;
        int status;
    };
    const std::vector<Case> cases = {
        {"an empty password", "/login", {{"password", ""}}, 303},
        {"no password field", "/login", {{"user", "td"}}, 303},
        {"the password in the address", std::string("/login?password=") + kTdPassword, {}, 400},
        {"a wrong one in the address", "/login?password=wrong", {{"password", ""}}, 400},
    };
    // Far more of each than the free tries: none of them may count.
    for (int i = 0; i < 6; ++i) {
        for (const auto& k : cases) {
            auto res = c->post_form(k.target, k.form);
            ASSERT_TRUE(res.ok) << k.name;
            EXPECT_EQ(res.status, k.status) << k.name;
            EXPECT_EQ(res.header("Set-Cookie"), "") << k.name;
        }
    }
    auto right = c->post_form("/login", {{"password", kTdPassword}});
    EXPECT_EQ(right.header("Location"), "/");
}

TEST(Console, OnlyTheNamesItListensOnReachTheConsole) {
    const std::string server_at = loopback_address();
    Console console(server_at);
    ASSERT_TRUE(console.started());
    const std::string own = server_at + ":" + std::to_string(kHttpPort);
    struct Case {
        const char* name;
        std::string host;
        std::string origin;
        int status;
    };
    // A page on a name rebound to this address sends its own name as both.
    const std::vector<Case> cases = {
        {"a rebound name", "rebound.example:18080", "http://rebound.example:18080", 421},
        {"a rebound name without an origin", "rebound.example:18080", "", 421},
        {"the address, another port", server_at + ":80", "", 421},
        {"the address, from another site", own, "http://rebound.example:18080", 403},
        {"the address, origin on another port", own, "http://" + server_at + ":8080", 403},
        {"localhost, on loopback", "localhost:18080", "http://localhost:18080", 303},
        {"the address itself", own, "http://" + own, 303},
    };
    for (const auto& k : cases) {
        auto c = console.client();
        HttpHeaders h = {{"Host", k.host}};
        if (!k.origin.empty()) h.emplace_back("Origin", k.origin);
        auto res = c->post("/login", h, "password=wrong", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res.ok) << k.name;
        EXPECT_EQ(res.status, k.status) << k.name;
    }
    // Only the last two were judged: the right password is not held up.
    auto c = console.client();
    EXPECT_EQ(c->post_form("/login", {{"password", kTdPassword}}).header("Location"), "/");
}

TEST(Console, GuessesSpreadOverAddressesAreCountedForTheEvent) {
    const std::string server_at = loopback_address();
    Console console(server_at);
    ASSERT_TRUE(console.started());
    // One guess from each address: no address's own count ever matters.
    int next = 1;
    auto guess_from_new_address = [&](const std::string& password) {
        auto c = console.client("127.0.144." + std::to_string(next++));
        return c->post_form("/login", {{"password", password}}).header("Location");
    };
    std::vector<std::string> seen;
    for (int i = 0; i < 12; ++i) seen.push_back(guess_from_new_address("wrong"));
    // The free tries and the one that starts the wait are judged.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "/login?m=wrong"), 11);
    EXPECT_EQ(seen.back(), "/login?m=wait");
    // A terminal's TD request is counted with them, and waits with them.
    CommMsg_kk td = request(116, 1);
    JsonFunc_std::Add_str_(&td, 23, "also-wrong");
    EXPECT_EQ(notes(console.handler().handle(td, "127.0.144.200").answer).rfind("Too many", 0), 0u);
    // Waiting out each delay (they stop growing at minutes), the guesses
    // reach the lockout.
    std::string last;
    for (int i = 0; i < 40 && last != "/login?m=locked"; ++i) {
        util::Clock::advance(std::chrono::minutes(6));
        last = guess_from_new_address("wrong");
    }
    EXPECT_EQ(last, "/login?m=locked");
    EXPECT_EQ(guess_from_new_address(kTdPassword), "/login?m=locked");
    // The director's own machine still logs in, sees the lockout and lifts it.
    std::string cookie, csrf;
    ASSERT_TRUE(console.log_in(&cookie, &csrf));
    const Json::Value state = console.get_json("/api/state", cookie);
    bool shown = false;
    for (const auto& l : state["guard"]["lockouts"])
        shown = shown || l["kind"].asString() == "event";
    EXPECT_TRUE(shown);
    auto lifted = console.post("/api/lift", "{\"kind\":\"event\"}",
                               {{"Cookie", cookie}, {"X-CSRF-Token", csrf}});
    EXPECT_EQ(lifted.status, 200) << lifted.body;
    EXPECT_EQ(guess_from_new_address(kTdPassword), "/");
}

TEST(Console, APostWithoutTheSessionsCsrfTokenIsRefused) {
    Console console(loopback_address());
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    std::string other_cookie, other_csrf;
    ASSERT_TRUE(console.log_in(&other_cookie, &other_csrf));
    ASSERT_NE(csrf, other_csrf);
    console.send(request(181));
    struct Case {
        std::string name;
        HttpHeaders headers;
        int status;
    };
    const std::vector<Case> cases = {
        {"no token", {{"Cookie", cookie}}, 403},
        {"empty token", {{"Cookie", cookie}, {"X-CSRF-Token", ""}}, 403},
        {"another session's token", {{"Cookie", cookie}, {"X-CSRF-Token", other_csrf}}, 403},
        {"token one short", {{"Cookie", cookie}, {"X-CSRF-Token", csrf.substr(1)}}, 403},
        {"another site",
         {{"Cookie", cookie}, {"X-CSRF-Token", csrf}, {"Origin", "http://elsewhere.example"}},
         403},
        {"the session's token", {{"Cookie", cookie}, {"X-CSRF-Token", csrf}}, 200},
    };
    for (const auto& k : cases) {
        auto res = console.post("/api/acknowledge", "{\"table\":1}", k.headers);
        ASSERT_TRUE(res.ok) << k.name;
        EXPECT_EQ(res.status, k.status) << k.name;
        // Only the last case may have acknowledged the call.
        if (k.status != 200) {
            EXPECT_EQ(console.table_state(1, cookie)["td_calls"].asInt(), 1) << k.name;
        }
    }
    EXPECT_EQ(console.table_state(1, cookie)["td_calls"].asInt(), 0);
}

TEST(Console, LiveStreamCarriesATerminalsCallAfterTheFirstState) {
    Console console(loopback_address());
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    LiveStream stream(console, cookie);
    auto seen = [&](const std::string& text) {
        return stream.text().find(text) != std::string::npos;
    };
    ASSERT_TRUE(wait_until([&] { return seen("event: state\n"); }));
    EXPECT_TRUE(seen("\"name\":\"Club teams demo\""));
    // Board 1 is dealt by North: 1C, then pass.
    auto t = table_of(console, 1);
    t.open_board(1);
    EXPECT_EQ(t.call(1, CBid_static::kFirstBid).Get_yaMsgID(), 151);
    EXPECT_EQ(t.call(1, CBid_static::kPass).Get_yaMsgID(), 151);
    EXPECT_TRUE(wait_until([&] { return seen("event: tables\n") && seen("\"call\":\"Pass\""); }));
    const std::string text = stream.text();
    const std::string rest = text.substr(text.find("event: tables\n"));
    EXPECT_NE(rest.find("\"call\":\"1"), std::string::npos);
    EXPECT_NE(rest.find("\"board\":1"), std::string::npos);

    // Pages that open together share one rendering of the state until the
    // next change goes out: the calls made since the first page opened are
    // in it, and the next call reaches them all.
    LiveStream later(console, cookie), other(console, cookie);
    for (LiveStream* s : {&later, &other}) {
        EXPECT_TRUE(wait_until([&] { return s->seen("event: state\n"); }));
        EXPECT_TRUE(s->seen("\"call\":\"Pass\"")) << s->text().substr(0, 300);
    }
    EXPECT_EQ(t.call(1, CBid_static::kPass).Get_yaMsgID(), 151);
    // The last event then shows 1C and both passes.
    auto passes_in_last_change = [](const std::string& text) {
        const std::size_t at = text.rfind("event: tables\n");
        int n = 0;
        for (std::size_t p = at; at != std::string::npos &&
                                 (p = text.find("\"call\":\"Pass\"", p)) != std::string::npos;
             ++p) {
            ++n;
        }
        return n;
    };
    for (LiveStream* s : {&stream, &later, &other}) {
        EXPECT_TRUE(wait_until([&] { return passes_in_last_change(s->text()) == 2; }))
            << s->text().substr(0, 300);
    }
}

TEST(Console, DirectorsActionsReachTheTerminals) {
    Console console(loopback_address());
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    const HttpHeaders h = td_action(cookie, csrf);

    // A TD call is flagged until acknowledged.
    console.send(request(181));
    EXPECT_EQ(console.table_state(1, cookie)["td_calls"].asInt(), 1);
    EXPECT_EQ(console.post("/api/acknowledge", "{\"table\":1}", h).status, 200);
    EXPECT_EQ(console.table_state(1, cookie)["td_calls"].asInt(), 0);

    // Board 1 passed out at table 1, then cleared from the console: the
    // terminal's next board list offers it again.
    pass_out(console, 1, 1);
    auto board_one_enabled = [&] {
        for (const auto& [board, enabled] : boards_of(console.send(request(111)))) {
            if (board == 1) return enabled;
        }
        return false;
    };
    EXPECT_FALSE(board_one_enabled());
    auto cleared =
        console.post("/api/clear", "{\"table\":1,\"boards\":\"1\",\"with_bidding\":true}", h);
    ASSERT_TRUE(cleared.ok);
    EXPECT_EQ(cleared.status, 200) << cleared.body;
    EXPECT_TRUE(board_one_enabled());
    EXPECT_FALSE(console.storage().result(1, 1).has_value());
    EXPECT_TRUE(console.storage().calls(1, 1).empty());

    // Refusals come back as text, with nothing changed.
    struct Refused {
        std::string path;
        std::string body;
    };
    for (const auto& r : std::vector<Refused>{{"/api/clear", "{\"table\":1,\"boards\":\"99\"}"},
                                              {"/api/clear", "{\"table\":7,\"boards\":\"1\"}"},
                                              {"/api/cancel", "{\"table\":1,\"boards\":\"x\"}"},
                                              {"/api/lift", "{\"kind\":\"table\",\"table\":1}"},
                                              {"/api/release", "{\"recorder\":9}"},
                                              {"/api/acknowledge", "not json"}}) {
        auto res = console.post(r.path, r.body, h);
        ASSERT_TRUE(res.ok) << r.path;
        EXPECT_GE(res.status, 400) << r.path << " " << r.body;
        Json::Value answer;
        ASSERT_TRUE(JsonFunc_std::fromString(&answer, res.body)) << res.body;
        EXPECT_FALSE(answer["done"].asBool());
        EXPECT_FALSE(answer["text"].asString().empty());
    }

    // A timed-out board cancelled from the console.
    auto cancelled = console.post("/api/cancel", "{\"table\":2,\"boards\":\"2\"}", h);
    EXPECT_EQ(cancelled.status, 200) << cancelled.body;
    ASSERT_TRUE(console.storage().result(2, 2).has_value());
    EXPECT_EQ(console.storage().result(2, 2)->status, server::ResultStatus::Cancelled);
}

TEST(Console, TableLockoutsAndRecorderConflictsAreShownAndLifted) {
    Console console(loopback_address());
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    const HttpHeaders h = td_action(cookie, csrf);

    auto& guard = console.handler().access_guard();
    for (int i = 0; i < 40 && guard.lockouts().empty(); ++i) {
        util::Clock::advance(std::chrono::minutes(5));
        guard.try_password(1, "127.0.42.99", false);
    }
    auto state = console.get_json("/api/state", cookie);
    ASSERT_GE(state["guard"]["lockouts"].size(), 1u);
    EXPECT_TRUE(console.table_state(1, cookie)["locked_out"].asBool());
    EXPECT_EQ(console.post("/api/lift", "{\"kind\":\"table\",\"table\":1}", h).status, 200);
    EXPECT_FALSE(console.table_state(1, cookie)["locked_out"].asBool());

    EXPECT_EQ(guard.check_recorder(2, 2, "127.0.42.98"),
              server::AccessGuard::RecorderAccess::Allowed);
    EXPECT_EQ(guard.check_recorder(2, 2, "127.0.42.97"),
              server::AccessGuard::RecorderAccess::Refused);
    state = console.get_json("/api/state", cookie);
    ASSERT_EQ(state["guard"]["conflicts"].size(), 1u);
    EXPECT_EQ(state["guard"]["conflicts"][0]["other_address"].asString(), "127.0.42.97");
    EXPECT_EQ(console.post("/api/release", "{\"recorder\":2}", h).status, 200);
    EXPECT_EQ(console.get_json("/api/state", cookie)["guard"]["conflicts"].size(), 0u);
    EXPECT_EQ(guard.check_recorder(2, 2, "127.0.42.97"),
              server::AccessGuard::RecorderAccess::Allowed);
}

TEST(Console, ResultsAndExportsFromThePage) {
    Console console(loopback_address());
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    pass_out(console, 1, 1);
    pass_out(console, 2, 1);
    const Json::Value results = console.get_json("/api/results", cookie);
    EXPECT_EQ(results["scoring"].asString(), "imps");
    ASSERT_EQ(results["boards"].size(), 1u);
    EXPECT_EQ(results["boards"][0]["lines"].size(), 2u);
    EXPECT_EQ(results["boards"][0]["imps"].asInt(), 0);

    auto c = console.client();
    auto pbn = c->get("/export/results.pbn", {{"Cookie", cookie}});
    ASSERT_TRUE(pbn.ok);
    EXPECT_EQ(pbn.status, 200);
    EXPECT_EQ(pbn.header("Content-Disposition"), "attachment; filename=\"Club-teams-demo.pbn\"");
    const PbnFile file = read_pbn(pbn.body);
    EXPECT_EQ(file.problem, "");
    ASSERT_EQ(file.games.size(), 2u);
    EXPECT_EQ(file.games[0].value("Contract"), "Pass");
    EXPECT_EQ(file.games[1].value("Room"), "Closed");
    auto csv = c->get("/export/results.csv", {{"Cookie", cookie}});
    ASSERT_TRUE(csv.ok);
    EXPECT_EQ(csv.status, 200);
    EXPECT_NE(csv.body.find('\n'), std::string::npos);
}

// What a request came to is its outcome, not its log line's wording: the
// live stream says results changed for an accepted input only, a write
// that fails is told apart from a refusal, and a refusal's log line names
// the message and the device's address.
TEST(Console, EachRequestsOutcomeReachesTheLiveStreamAndTheLogNamesRefusedPeers) {
    Console console(loopback_address());
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    LiveStream stream(console, cookie);
    const std::string marker = "event: tables\ndata: ";
    auto tables_events = [&] {
        const std::string text = stream.text();
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find(marker, at)) != std::string::npos; ++at) ++n;
        return n;
    };
    auto last_tables_event = [&] {
        const std::string text = stream.text();
        const std::size_t at = text.rfind(marker) + marker.size();
        Json::Value v;
        JsonFunc_std::fromString(&v, text.substr(at, text.find('\n', at) - at));
        return v;
    };
    ASSERT_TRUE(
        wait_until([&] { return stream.text().find("event: state\n") != std::string::npos; }));

    WireClient tablet;
    ASSERT_TRUE(tablet.connect(console.address(), kPort, "127.0.164.2"));
    auto send = [&tablet](const CommMsg_kk& r) {
        CommMsg_kk copy = r;
        EXPECT_TRUE(tablet.send(copy));
        return tablet.receive().value_or(CommMsg_kk(0));
    };
    ScriptedTable<decltype(send)> table(send, 1);
    CommMsg_kk wrong_code = request(msg::kRecorderSetting);
    JsonFunc_std::Add_str_(&wrong_code, key::kJoinCode, "NOT-THE-CODE");
    EXPECT_EQ(notes(send(wrong_code)), "Wrong join code.");
    table.open_board(1);
    for (int i = 0; i < 4; ++i) table.call(1, CBid_static::kPass);

    // Another connection's trigger makes the server's own writes fail at
    // once, as a full disk would, without touching the server.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(console.db_path().c_str(), &db), SQLITE_OK);
    auto clear = [&](const char* password) {
        CommMsg_kk r = request(msg::kClearInput);
        JsonFunc_std::Add_str_(&r, key::kTdPassword, password);
        JsonFunc_std::Add_str_(&r, key::kBoardRange, "1");
        return send(r);
    };
    using server::Outcome;
    constexpr char kNoLead = CCard_brg::kNoCard;
    constexpr int kNoSeat = CSeat_const::kNoSeat, kNoResult = BoardOne_InputData::kNoResult;
    struct Case {
        const char* name;
        const char* sql;  // run first, when not null
        std::function<CommMsg_kk()> send;
        Outcome outcome;
    };
    const Case cases[] = {
        {"a result on a passed-out board", nullptr,
         [&] { return table.result(1, CBid_static::kPass, 0, kNoSeat, kNoLead, 0); },
         Outcome::Refused},
        {"the result while results cannot be written",
         "CREATE TRIGGER no_input BEFORE INSERT ON results BEGIN SELECT RAISE(ABORT, 'full'); END",
         [&] { return table.result(1, CBid_static::kPass, 0, kNoSeat, kNoLead, kNoResult); },
         Outcome::StorageFailed},
        {"the result once they can", "DROP TRIGGER no_input",
         [&] { return table.result(1, CBid_static::kPass, 0, kNoSeat, kNoLead, kNoResult); },
         Outcome::Accepted},
        {"a clear with a wrong TD password", nullptr, [&] { return clear("not-it"); },
         Outcome::Refused},
        {"the clear while results cannot be removed",
         "CREATE TRIGGER no_clear BEFORE DELETE ON results BEGIN SELECT RAISE(ABORT, 'full'); END",
         [&] { return clear(kTdPassword); }, Outcome::StorageFailed},
        {"the clear once they can", "DROP TRIGGER no_clear", [&] { return clear(kTdPassword); },
         Outcome::Accepted},
    };
    for (const Case& k : cases) {
        if (k.sql != nullptr) {
            ASSERT_EQ(sqlite3_exec(db, k.sql, nullptr, nullptr, nullptr), SQLITE_OK) << k.name;
        }
        const std::size_t before = tables_events();
        const CommMsg_kk answer = k.send();
        EXPECT_EQ(notes(answer) == "Server storage error, please try again.",
                  k.outcome == Outcome::StorageFailed)
            << k.name << ": " << notes(answer);
        EXPECT_EQ(answer.Get_yaMsgID() == msg::kBoardList, k.outcome == Outcome::Accepted)
            << k.name;
        ASSERT_TRUE(wait_until([&] { return tables_events() > before; })) << k.name;
        EXPECT_EQ(last_tables_event()["results_changed"].asBool(), k.outcome == Outcome::Accepted)
            << k.name;
    }
    sqlite3_close(db);

    const std::string log = console.stop_and_read_log();
    for (const char* line : {
             " RecorderSetting from 127.0.164.2: table - msg 101 refused: wrong join code\n",
             " BoardInput from 127.0.164.2: table 1 msg 141 refused: result on a passed-out "
             "board\n",
             " BoardInput from 127.0.164.2: table 1 msg 141 storage failed\n",
             " ClearInput from 127.0.164.2: table 1 msg 193 refused: wrong TD password\n",
             " ClearInput from 127.0.164.2: table 1 msg 193 storage failed\n",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    // An accepted request's line stays as short as it was.
    const std::size_t accepted = log.find(" table 1 msg 141 ok");
    ASSERT_NE(accepted, std::string::npos) << log;
    const std::size_t line_start = log.rfind('\n', accepted) + 1;
    EXPECT_EQ(log.substr(line_start, accepted - line_start).find(" from "), std::string::npos)
        << log;
    EXPECT_EQ(log.find(kTdPassword), std::string::npos);
    EXPECT_EQ(log.find(kJoinCode), std::string::npos);
}

// The console's answer to a director's action follows its outcome: a write
// that fails says nothing was changed, which a refusal does not.
TEST(Console, DirectorsActionsTellAFailedWriteFromARefusal) {
    Console console(loopback_address());
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    const HttpHeaders h = td_action(cookie, csrf);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(console.db_path().c_str(), &db), SQLITE_OK);
    const std::string adjust =
        R"({"table":1,"board":1,"kind":"artificial","ns_percent":60,"ew_percent":40,"reason":"late"})";
    struct Case {
        const char* name;
        const char* sql;  // run first, when not null
        const char* path;
        std::string body;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"a correction of a board without a result", nullptr, "/api/correct",
         R"({"table":1,"board":1,"result":1,"reason":"typo"})", 409,
         "Table 1 has no result on board 1."},
        {"an adjustment while adjustments cannot be written",
         "CREATE TRIGGER no_adjust BEFORE INSERT ON adjustments BEGIN SELECT RAISE(ABORT, 'full'); "
         "END",
         "/api/adjust", adjust, 409, "The database could not be written; nothing was changed."},
        {"the adjustment once they can", "DROP TRIGGER no_adjust", "/api/adjust", adjust, 200,
         nullptr},
    };
    for (const Case& k : cases) {
        if (k.sql != nullptr) {
            ASSERT_EQ(sqlite3_exec(db, k.sql, nullptr, nullptr, nullptr), SQLITE_OK) << k.name;
        }
        const auto res = console.post(k.path, k.body, h);
        ASSERT_TRUE(res.ok) << k.name;
        EXPECT_EQ(res.status, k.status) << k.name << ": " << res.body;
        Json::Value v;
        ASSERT_TRUE(JsonFunc_std::fromString(&v, res.body)) << k.name;
        EXPECT_EQ(v["done"].asBool(), k.status == 200) << k.name;
        if (k.text != nullptr) {
            EXPECT_EQ(v["text"].asString(), k.text) << k.name;
        }
    }
    sqlite3_close(db);
    EXPECT_EQ(console.storage().adjustments().size(), 1u);
}

// Adjusted scores set from the console in a four-team round robin reach its
// ranking: on board 1, 60/40 at table 1 (T4 v T1) and 40/40 at table 3
// (T2 v T3). One board each, so +3 is 13.28 victory points and -3 is 6.72
// (by hand, on the 20-point scale), and the 40/40 match adds up to 13.44.
TEST(Console, ArtificialScoresInARoundRobinGiveThreeImpsAndTheirVictoryPoints) {
    server::EventSetup setup;
    setup.name = "Round robin";
    setup.join_code = "JOIN1234";
    setup.td_password = kTdPassword;
    setup.kind = server::MovementKind::RoundRobin;
    setup.entrants = 4;
    setup.boards_per_round = 2;
    std::string error;
    const auto file = server::MovementGenerator::event_file(setup, &error);
    ASSERT_TRUE(file) << error;
    auto event = server::EventLoader::load_text(file->toStyledString(), "", &error);
    ASSERT_TRUE(event) << error;
    ASSERT_EQ(event->seating(1, 1)->ns_team, "T4");
    ASSERT_EQ(event->seating(1, 3)->ns_team, "T2");
    Console console(loopback_address(), *event);
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    const HttpHeaders h = td_action(cookie, csrf);
    for (
        const char* body :
        {R"({"table":1,"board":1,"kind":"artificial","ns_percent":60,"ew_percent":40,"reason":"fouled"})",
         R"({"table":3,"board":1,"kind":"artificial","ns_percent":40,"ew_percent":40,"reason":"both late"})"}) {
        const auto res = console.post("/api/adjust", body, h);
        ASSERT_TRUE(res.ok);
        EXPECT_EQ(res.status, 200) << res.body;
    }
    const Json::Value results = console.get_json("/api/results", cookie);
    EXPECT_TRUE(results["round_robin"].asBool());
    std::map<std::string, std::pair<int, double>> ranked;  // name -> IMP margin, victory points
    for (const auto& row : results["standings"]) {
        ranked[row["team"].asString()] = {row["imps_for"].asInt() - row["imps_against"].asInt(),
                                          row["victory_points"].asDouble()};
    }
    auto name = [&](const std::string& id) {
        for (const auto& t : console.event().teams) {
            if (t.id == id) return t.name;
        }
        return std::string();
    };
    const std::map<std::string, std::pair<int, double>> expected = {
        {"T4", {3, 13.28}}, {"T1", {-3, 6.72}}, {"T2", {-3, 6.72}}, {"T3", {-3, 6.72}}};
    for (const auto& [id, want] : expected) {
        ASSERT_EQ(ranked.count(name(id)), 1u) << id;
        EXPECT_EQ(ranked[name(id)].first, want.first) << id;
        EXPECT_NEAR(ranked[name(id)].second, want.second, 1e-9) << id;
    }
}

namespace {

// Requests for `recorder` from `peer`, as the listener hands them over, in
// batches as it would under load.
void ask_from(Console& console, const std::vector<std::pair<int, std::string>>& asks) {
    std::vector<CommMsg_kk> requests;
    for (const auto& [recorder, peer] : asks) requests.push_back(request(111, recorder));
    std::vector<server::IncomingRequest> batch;
    for (std::size_t i = 0; i < asks.size(); ++i) {
        batch.push_back({&requests[i], asks[i].second});
        if (batch.size() == 100 || i + 1 == asks.size()) {
            console.handler().handle_batch(batch);
            batch.clear();
        }
    }
}

int answer_from(Console& console, int recorder, const std::string& peer) {
    return console.handler().handle(request(111, recorder), peer).answer.Get_yaMsgID();
}

}  // namespace

// A squatter took recorder 1 before the table's tablet: the TD hands the
// recorder to the tablet from the list of addresses asking for it and
// blocks the squatter, and a restarted server keeps both.
TEST(Console, TheTdHandsARecorderToAnAskingAddressAndBlocksAnother) {
    Console console(loopback_address());
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    const HttpHeaders h = td_action(cookie, csrf);
    const std::string squatter = "127.0.161.21", tablet = "127.0.161.20";

    ASSERT_EQ(answer_from(console, 1, squatter), 111);
    ASSERT_EQ(answer_from(console, 1, tablet), 999);
    auto conflicts = console.get_json("/api/state", cookie)["guard"]["conflicts"];
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0]["bound_address"].asString(), squatter);
    ASSERT_EQ(conflicts[0]["askers"].size(), 1u);
    EXPECT_EQ(conflicts[0]["askers"][0]["address"].asString(), tablet);

    auto handed = console.post("/api/hand", "{\"recorder\":1,\"address\":\"127.0.161.20\"}", h);
    EXPECT_EQ(handed.status, 200) << handed.body;
    EXPECT_TRUE(console.get_json("/api/state", cookie)["guard"]["conflicts"].empty());
    EXPECT_EQ(answer_from(console, 1, tablet), 111);
    // The squatter asking every few milliseconds no longer wins it back.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(answer_from(console, 1, squatter), 999) << i;
    EXPECT_EQ(answer_from(console, 1, tablet), 111);

    auto blocked = console.post("/api/block", "{\"address\":\"127.0.161.21\"}", h);
    EXPECT_EQ(blocked.status, 200) << blocked.body;
    EXPECT_EQ(notes(console.handler().handle(request(111, 2), squatter).answer),
              "The TD has blocked this device; please call the TD.");
    EXPECT_EQ(console.client(squatter)->get("/login").status, 403);
    auto state = console.get_json("/api/state", cookie);
    ASSERT_EQ(state["guard"]["blocked"].size(), 1u);
    EXPECT_EQ(state["guard"]["blocked"][0]["address"].asString(), squatter);

    // What the TD cannot do is answered, with nothing changed.
    struct Refused {
        const char* path;
        const char* body;
    };
    for (const auto& r : {Refused{"/api/block", "{\"address\":\"127.0.0.1\"}"},
                          Refused{"/api/block", "{\"address\":\"127.0.161.21\"}"},
                          Refused{"/api/block", "{\"address\":\"not an address\"}"},
                          Refused{"/api/hand", "{\"recorder\":9,\"address\":\"127.0.161.20\"}"},
                          Refused{"/api/hand", "{\"recorder\":2,\"address\":\"127.0.161.21\"}"},
                          Refused{"/api/hand", "{\"recorder\":1}"},
                          Refused{"/api/unblock", "{\"address\":\"127.0.161.22\"}"}}) {
        auto res = console.post(r.path, r.body, h);
        EXPECT_EQ(res.status, 409) << r.path << " " << r.body << " " << res.body;
    }

    {
        // The next run of the server reads the same database.
        std::string error;
        auto storage = server::Storage::open(console.db(), &error);
        ASSERT_TRUE(storage) << error;
        server::RequestHandler restarted(console.event(), *storage);
        EXPECT_EQ(restarted.handle(request(111, 1), tablet).answer.Get_yaMsgID(), 111);
        EXPECT_EQ(restarted.handle(request(111, 1), "127.0.161.22").answer.Get_yaMsgID(), 999);
        EXPECT_TRUE(restarted.access_guard().address_blocked(squatter));
    }

    EXPECT_EQ(console.post("/api/unblock", "{\"address\":\"127.0.161.21\"}", h).status, 200);
    EXPECT_EQ(console.client(squatter)->get("/login").status, 200);
    EXPECT_EQ(answer_from(console, 2, squatter), 111);
}

// One device cycling through addresses: the conflicts stay one row per
// recorder, and the live stream carries the guard's lists only when they
// change, so that neither grows with the addresses.
TEST(Console, ThousandsOfAddressesAskingKeepTheConflictsAndEachLiveEventSmall) {
    Console console(loopback_address());
    std::string cookie, csrf;
    ASSERT_TRUE(console.td_logged_in(&cookie, &csrf));
    LiveStream stream(console, cookie);
    ASSERT_TRUE(wait_until([&] { return stream.seen("event: state\n"); }));
    ASSERT_EQ(answer_from(console, 1, "127.0.161.30"), 111);
    ASSERT_EQ(answer_from(console, 2, "127.0.161.30"), 111);

    // 5,000 requests from the other 1,023 addresses of 127.0.160.0/22, for
    // both recorders: 2,046 (recorder, address) pairs.
    std::vector<std::pair<int, std::string>> asks;
    for (int i = 0; asks.size() < 5000; ++i) {
        const int a = i % 1024;
        const std::string address =
            "127.0." + std::to_string(160 + a / 256) + "." + std::to_string(a % 256);
        if (address != "127.0.161.30") asks.emplace_back(1 + (i / 1024) % 2, address);
    }
    ask_from(console, asks);

    const Json::Value state = console.get_json("/api/state", cookie);
    const Json::Value& conflicts = state["guard"]["conflicts"];
    ASSERT_EQ(conflicts.size(), 2u);
    int requests = 0;
    for (const auto& c : conflicts) {
        requests += c["requests"].asInt();
        EXPECT_LE(c["askers"].size(), server::AccessGuard::kConflictAddresses);
    }
    EXPECT_EQ(requests, 5000);
    EXPECT_LT(JsonFunc_std::to_string(&state).size(), 8000u);

    // A table's calls after the flood: each event stays small, and one that
    // follows nothing but a call carries no guard at all.
    // The table's tablet is bound to 127.0.161.30: the in-process peer of
    // table_of() would be refused the recorder.
    auto send = [&console](const CommMsg_kk& r) {
        return console.handler().handle(r, "127.0.161.30").answer;
    };
    ScriptedTable<decltype(send)> t(send, 1);
    t.open_board(1);
    ASSERT_EQ(t.call(1, CBid_static::kFirstBid).Get_yaMsgID(), 151);
    ASSERT_TRUE(wait_until([&] { return stream.seen("\"call\":\"1"); }));
    const std::size_t mark = stream.text().size();
    ASSERT_EQ(t.call(1, CBid_static::kPass).Get_yaMsgID(), 151);
    ASSERT_TRUE(wait_until([&] { return stream.seen("\"call\":\"Pass\"", mark); }));
    stream.stop();
    const std::string all = stream.text();
    std::size_t events = 0;
    for (std::size_t at = all.find("data: "); at != std::string::npos;
         at = all.find("data: ", at + 1)) {
        const std::size_t end = all.find('\n', at);
        EXPECT_LT((end == std::string::npos ? all.size() : end) - at, 6000u);
        ++events;
    }
    EXPECT_GE(events, 3u);
    EXPECT_EQ(all.find("\"guard\"", mark), std::string::npos);
}

namespace {

// A live stream whose page reads nothing until asked, over a small window:
// what the server sends soon waits in its own queue.
class StalledStream {
public:
    StalledStream(const std::string& address, const std::string& cookie) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int window = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kHttpPort);
        inet_pton(AF_INET, address.c_str(), &to.sin_addr);
        const std::string request = "GET /api/events HTTP/1.1\r\nHost: " + address + ":" +
                                    std::to_string(kHttpPort) + "\r\nCookie: " + cookie +
                                    "\r\n\r\n";
        ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
              ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) ==
                  static_cast<ssize_t>(request.size());
    }
    ~StalledStream() { ::close(fd_); }

    bool ok() const { return ok_; }
    // Reads on until `until` holds for what came, or the server closes, or
    // `ms` pass; true unless the time ran out.
    bool read(const std::function<bool(const std::string&)>& until, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        char buffer[16384];
        while (!until(text)) {
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  end - std::chrono::steady_clock::now())
                                                  .count());
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) != 1) return false;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed = true;
                return true;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    std::string text;
    bool closed = false;

private:
    int fd_ = -1;
    bool ok_ = false;
};

// Whether `text` is the stream's head and then whole chunks, the last of
// which may be cut where the server closed: a send cut short by a full
// window must go on where it stopped.
::testing::AssertionResult whole_chunks(const std::string& text, bool last_may_be_cut) {
    std::size_t at = text.find("\r\n\r\n");
    if (text.rfind("HTTP/1.1 200", 0) != 0 || at == std::string::npos) {
        return ::testing::AssertionFailure() << "no head: " << text.substr(0, 100);
    }
    at += 4;
    int chunks = 0;
    while (at < text.size()) {
        const std::size_t line = text.find("\r\n", at);
        if (line == std::string::npos) break;
        const std::size_t size = std::stoul(text.substr(at, line - at), nullptr, 16);
        const std::size_t data = line + 2;
        if (data + size + 2 > text.size()) break;
        const std::string chunk = text.substr(data, size);
        if (text.compare(data + size, 2, "\r\n") != 0 ||
            !(chunk.rfind("event: ", 0) == 0 || chunk.rfind("retry: ", 0) == 0 ||
              chunk.rfind(": ", 0) == 0) ||
            chunk.compare(chunk.size() - 2, 2, "\n\n") != 0) {
            return ::testing::AssertionFailure() << "chunk " << chunks << " is broken at " << at;
        }
        at = data + size + 2;
        ++chunks;
    }
    if (at < text.size() && !last_may_be_cut) {
        return ::testing::AssertionFailure() << text.size() - at << " bytes after chunk " << chunks;
    }
    return ::testing::AssertionSuccess() << chunks << " chunks";
}

}  // namespace

// A page that stops reading: what its window does not take waits on the
// server, and goes out whole once the page reads again, however large the
// state it starts with; but once more than the stream's backlog waits
// beyond that state, the stream is closed. On a loop of the test's own,
// with a state and changes larger than any socket's buffers.
TEST(Console, ALiveStreamThatFallsBehindGetsItsEventsWholeOrIsClosedPastItsBacklog) {
    const std::string address = loopback_address();
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    std::thread loop([&] { io.run(); });
    const std::string state = "event: state\ndata: " + std::string(6 << 20, 's') + "\n\n";
    const std::string change = "event: tables\ndata: " + std::string(512 << 10, 'c') + "\n\n";
    server::ConsoleHttpOptions o;
    o.address = address;
    o.port = kHttpPort;
    o.stream_backlog = 1 << 20;
    o.stream_interval = std::chrono::milliseconds(1);
    auto http = std::make_unique<server::ConsoleHttp>(
        io, o,
        [](const server::ConsoleRequest&) {
            server::ConsoleResponse res;
            res.event_stream = true;
            return res;
        },
        [&] { return state; }, [&] { return change; });
    ASSERT_TRUE(http->open(nullptr));

    StalledStream page(address, "none");
    ASSERT_TRUE(page.ok());
    // Read to the end of the first state's chunk: its size alone is reached
    // before the chunk's framing (head, size line, closing CRLF) has come.
    ASSERT_TRUE(page.read(
        [&](const std::string& t) {
            return t.size() > state.size() && t.compare(t.size() - 4, 4, "\n\n\r\n") == 0;
        },
        10000));
    EXPECT_TRUE(whole_chunks(page.text, false));
    EXPECT_NE(page.text.find(state), std::string::npos);
    EXPECT_EQ(http->streams(), 1);

    // The page stops reading; the changes go on.
    EXPECT_TRUE(wait_until(
        [&] {
            http->changed();
            return http->streams() == 0;
        },
        10000));
    ASSERT_TRUE(page.read([](const std::string&) { return false; }, 10000));
    EXPECT_TRUE(page.closed);
    EXPECT_TRUE(whole_chunks(page.text, true));
    EXPECT_NE(page.text.find(change), std::string::npos);

    http.reset();
    work.reset();
    io.stop();
    loop.join();
}
