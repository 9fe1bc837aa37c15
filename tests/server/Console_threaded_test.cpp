// The director's console over real HTTP on loopback: sessions, CSRF,
// the live stream, the TD's actions and the exports. Terminals' requests go
// straight to the request handler, as the listener would hand them over.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "PbnReader_support.h"
#include "ServedEvent_support.h"
#include "net/JsonFunc_std.h"
#include "server/ConsoleHost.h"
#include "support/HttpClient.h"
#include "support/WireValues.h"
#include "util/Clock.h"

using namespace servertest;

namespace {

constexpr int kHttpPort = 18080;

class Console {
public:
    explicit Console(const std::string& address)
        : address_(address), log_(std::make_unique<server::RequestLog>(&log_text_)) {
        dir_ = std::filesystem::temp_directory_path() /
               ("tt-console-" + address + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        db_ = (dir_ / "event.db").string();
        std::string error;
        storage_ = server::Storage::open(db_, &error);
        EXPECT_TRUE(storage_ && storage_->bind_event(event_.name, &error)) << error;
        handler_ = std::make_unique<server::RequestHandler>(event_, *storage_);
        // The console serves on the terminals' loop, as in the server.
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
        started_ = host_->start(db_, options, listener_->context(), &error);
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
    server::RequestHandler& handler() { return *handler_; }
    server::Storage& storage() { return *storage_; }
    const server::EventConfig& event() const { return event_; }

private:
    std::string address_;
    server::EventConfig event_ = demo_event();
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
    for (const auto& l : state["guard"]["lockouts"]) shown = shown || l["kind"].asString() == "event";
    EXPECT_TRUE(shown);
    auto lifted = console.post("/api/lift", "{\"kind\":\"event\"}",
                               {{"Cookie", cookie}, {"X-CSRF-Token", csrf}});
    EXPECT_EQ(lifted.status, 200) << lifted.body;
    EXPECT_EQ(guess_from_new_address(kTdPassword), "/");
}

TEST(Console, APostWithoutTheSessionsCsrfTokenIsRefused) {
    const std::string address = loopback_address();
    Console console(address);
    ASSERT_TRUE(console.started());
    std::string cookie, csrf;
    ASSERT_TRUE(console.log_in(&cookie, &csrf));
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
    const std::string address = loopback_address();
    Console console(address);
    ASSERT_TRUE(console.started());
    std::string cookie, csrf;
    ASSERT_TRUE(console.log_in(&cookie, &csrf));
    std::mutex mutex;
    std::string stream;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        auto c = console.client();
        c->stream("/api/events", {{"Cookie", cookie}}, [&](const std::string& data) {
            std::lock_guard<std::mutex> lock(mutex);
            stream.append(data);
            return !done.load();
        });
    });
    auto seen = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        return stream.find(text) != std::string::npos;
    };
    ASSERT_TRUE(wait_until([&] { return seen("event: state\n"); }));
    EXPECT_TRUE(seen("\"name\":\"Club teams demo\""));
    // Board 1 is dealt by North: 1C, then pass.
    auto t = table_of(console, 1);
    t.open_board(1);
    EXPECT_EQ(t.call(1, CBid_static::kFirstBid).Get_yaMsgID(), 151);
    EXPECT_EQ(t.call(1, CBid_static::kPass).Get_yaMsgID(), 151);
    EXPECT_TRUE(wait_until([&] { return seen("event: tables\n") && seen("\"call\":\"Pass\""); }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        const std::size_t at = stream.find("event: tables\n");
        const std::string rest = stream.substr(at);
        EXPECT_NE(rest.find("\"call\":\"1"), std::string::npos);
        EXPECT_NE(rest.find("\"board\":1"), std::string::npos);
    }
    done = true;
    reader.join();
}

TEST(Console, DirectorsActionsReachTheTerminals) {
    const std::string address = loopback_address();
    Console console(address);
    ASSERT_TRUE(console.started());
    std::string cookie, csrf;
    ASSERT_TRUE(console.log_in(&cookie, &csrf));
    const HttpHeaders h = {{"Cookie", cookie}, {"X-CSRF-Token", csrf}};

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
    auto cleared = console.post("/api/clear", "{\"table\":1,\"boards\":\"1\",\"with_bidding\":true}", h);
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
    const std::string address = loopback_address();
    Console console(address);
    ASSERT_TRUE(console.started());
    std::string cookie, csrf;
    ASSERT_TRUE(console.log_in(&cookie, &csrf));
    const HttpHeaders h = {{"Cookie", cookie}, {"X-CSRF-Token", csrf}};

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

    EXPECT_EQ(guard.check_recorder(2, 2, "127.0.42.98"), server::AccessGuard::RecorderAccess::Allowed);
    EXPECT_EQ(guard.check_recorder(2, 2, "127.0.42.97"), server::AccessGuard::RecorderAccess::Refused);
    state = console.get_json("/api/state", cookie);
    ASSERT_EQ(state["guard"]["conflicts"].size(), 1u);
    EXPECT_EQ(state["guard"]["conflicts"][0]["other_address"].asString(), "127.0.42.97");
    EXPECT_EQ(console.post("/api/release", "{\"recorder\":2}", h).status, 200);
    EXPECT_EQ(console.get_json("/api/state", cookie)["guard"]["conflicts"].size(), 0u);
    EXPECT_EQ(guard.check_recorder(2, 2, "127.0.42.97"), server::AccessGuard::RecorderAccess::Allowed);
}

TEST(Console, ResultsAndExportsFromThePage) {
    const std::string address = loopback_address();
    Console console(address);
    ASSERT_TRUE(console.started());
    std::string cookie, csrf;
    ASSERT_TRUE(console.log_in(&cookie, &csrf));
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
    EXPECT_EQ(pbn.header("Content-Disposition"),
              "attachment; filename=\"Club-teams-demo.pbn\"");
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
