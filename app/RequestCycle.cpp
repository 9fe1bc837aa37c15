#include "app/RequestCycle.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/scene/Director.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "net/Socket_wy.h"
#include "util/Log.h"
#include "util/Utf8.h"

namespace {

constexpr const char* kDeadlineKey = "answer_deadline";
constexpr std::size_t kGivenUpKept = 16;

// Our own server answers every request; after the ones that a server built
// to the protocol leaves unanswered it sends the screen that follows them.
int follow_up_of(int requestId) {
    switch (requestId) {
        case msg::kRecheck:
            return msg::kHistoryCheck;
        case msg::kLineUpFilled:
        case msg::kBoardInput:
        case msg::kClearInput:
            return msg::kBoardList;
        case msg::kUndo:
            return msg::kBoardDetail;
        default:
            return msg::kNone;
    }
}

// Whether every text in `root`, keys too, is well-formed UTF-8.
bool texts_are_utf8(const Json::Value& root) {
    std::vector<const Json::Value*> open{&root};
    while (!open.empty()) {
        const Json::Value& v = *open.back();
        open.pop_back();
        if (v.isString()) {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (v.getString(&begin, &end) &&
                !util::is_utf8({begin, static_cast<std::size_t>(end - begin)}))
                return false;
        } else if (v.isObject()) {
            for (auto it = v.begin(); it != v.end(); ++it) {
                const char* key_end = nullptr;
                const char* key = it.memberName(&key_end);
                if (!util::is_utf8({key, static_cast<std::size_t>(key_end - key)})) return false;
                open.push_back(&*it);
            }
        } else if (v.isArray()) {
            for (const Json::Value& item : v) open.push_back(&item);
        }
    }
    return true;
}

const char* why(RequestCycle::Verdict v) {
    return v == RequestCycle::Verdict::Stale ? "it came after its request was given up"
                                             : "it answers no pending request";
}

}  // namespace

RequestCycle::RequestCycle(Socket_wy& socket, Host& host) : socket_(socket), host_(host) {}

RequestCycle::~RequestCycle() {
    engine::Director::instance().scheduler().unschedule_all(this);
}

bool RequestCycle::is_one_way(int requestId) {
    switch (requestId) {
        case msg::kRecheck:
        case msg::kLineUpFilled:
        case msg::kBoardInput:
        case msg::kUndo:
        case msg::kCallTd:
        case msg::kClearInput:
            return true;
        default:
            return false;
    }
}

bool RequestCycle::may_answer(int requestId, int answerId) {
    if (answerId == msg::kNotes) return true;
    if (is_one_way(requestId)) return answerId != msg::kNone && answerId == follow_up_of(requestId);
    return answerId == requestId;
}

// --- the ledger ---------------------------------------------------------------

void RequestCycle::note_sent(int id, int board, std::int64_t connection, TimePoint now) {
    Entry e;
    e.id = id;
    e.board = board;
    e.connection = connection;
    e.deadline = now + std::chrono::seconds(kAnswerTimeoutSeconds);
    e.one_way = is_one_way(id);
    entries_.push_back(e);
}

RequestCycle::Entry* RequestCycle::oldest_open(std::int64_t connection, TimePoint now,
                                               bool two_way_only) {
    for (Entry& e : entries_) {
        if (e.connection != connection || e.deadline <= now || !e.open()) continue;
        if (two_way_only && e.one_way) continue;
        return &e;
    }
    return nullptr;
}

RequestCycle::Match RequestCycle::match(int answerId, std::int64_t connection, TimePoint now) {
    Match m;
    Entry* live_last = nullptr;
    bool any = false;
    for (Entry& e : entries_) {
        if (e.connection != connection) continue;
        any = true;
        if (e.deadline > now) live_last = &e;
    }
    if (live_last == nullptr) {
        const bool given_up =
            any || std::find(given_up_.begin(), given_up_.end(), connection) != given_up_.end();
        m.verdict = given_up ? Verdict::Stale : Verdict::Unmatched;
        return m;
    }
    if (answerId == msg::kNotes) {
        // A note answers the oldest request still owed one, a request that
        // expects an answer before one that may get none; when all have had
        // theirs it is a second message for the last, shown all the same.
        Entry* owner = oldest_open(connection, now, true);
        if (owner == nullptr) owner = oldest_open(connection, now, false);
        if (owner != nullptr) owner->noted = true;
        const Entry& shown = owner != nullptr ? *owner : *live_last;
        m.verdict = Verdict::Apply;
        m.request = Request{shown.id, shown.board};
        return m;
    }
    for (Entry& e : entries_) {
        if (e.connection != connection || e.deadline <= now || e.answered) continue;
        if (!may_answer(e.id, answerId)) continue;
        if (e.noted) {
            // The note counted for this request belonged to another one
            // still open: it was answered before its own answer came.
            if (Entry* other = oldest_open(connection, now, false)) other->noted = true;
        }
        e.answered = true;
        m.verdict = Verdict::Apply;
        m.request = Request{e.id, e.board};
        return m;
    }
    return m;
}

std::vector<std::int64_t> RequestCycle::expire(TimePoint now) {
    std::vector<std::int64_t> give_up;
    for (const Entry& e : entries_) {
        if (e.deadline > now || !e.open() || e.one_way) continue;
        if (std::find(give_up.begin(), give_up.end(), e.connection) == give_up.end())
            give_up.push_back(e.connection);
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.deadline <= now; }),
                   entries_.end());
    for (std::int64_t c : give_up) forget(c);
    return give_up;
}

int RequestCycle::awaited(std::int64_t connection, TimePoint now) const {
    int n = 0;
    for (const Entry& e : entries_)
        if (e.connection == connection && e.deadline > now && e.open()) ++n;
    return n;
}

std::optional<RequestCycle::TimePoint> RequestCycle::next_deadline() const {
    std::optional<TimePoint> next;
    for (const Entry& e : entries_)
        if (!next || e.deadline < *next) next = e.deadline;
    return next;
}

void RequestCycle::forget(std::int64_t connection) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.connection == connection; }),
                   entries_.end());
    if (std::find(given_up_.begin(), given_up_.end(), connection) == given_up_.end()) {
        given_up_.push_back(connection);
        if (given_up_.size() > kGivenUpKept) given_up_.erase(given_up_.begin());
    }
}

// --- the connection -------------------------------------------------------------

int RequestCycle::awaited() const {
    if (!socket_.is_open()) return 0;
    return awaited(socket_.current_connection_tag(), util::Clock::now());
}

bool RequestCycle::connect(const std::string& address, int port, Next next) {
    return open(address, port, next == Next::Send);
}

bool RequestCycle::open(const std::string& address, int port, bool read_after_send) {
    close();
    if (socket_.connectServer1(
            address, port,
            read_after_send ? Socket_wy::Reading::AfterHold : Socket_wy::Reading::AtConnect)) {
        // Older connections' answers are stale from here on.
        const std::int64_t current = socket_.current_connection_tag();
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [&](const Entry& e) { return e.connection != current; }),
                       entries_.end());
        set_listening(true);
        return true;
    }
    host_.connection_failed();
    return false;
}

void RequestCycle::close() {
    if (socket_.current_connection_tag() != 0) forget(socket_.current_connection_tag());
    arm_deadline();
    close_socket();
    set_listening(false);
}

void RequestCycle::close_socket() {
    if (socket_.is_open()) socket_.closeSocket_wy();
}

void RequestCycle::set_listening(bool on) {
    if (listening_ == on) return;
    listening_ = on;
    host_.listen(on);
}

bool RequestCycle::send(CommMsg_kk* msg, const std::string& address, int port) {
    if (msg == nullptr) return false;
    if (!socket_.is_open() && !open(address, port, true)) return false;
    if (!socket_.send_wy(msg)) {
        // The players are told, and the caller keeps what they entered: a
        // request that never left must not look as if it had been sent.
        close();
        host_.connection_failed();
        return false;
    }
    const Json::Value* board = JsonFunc_std::find_member(msg, std::to_string(key::kBoardNum));
    note_sent(msg->Get_yaMsgID(), board != nullptr && board->isInt() ? board->asInt() : 0,
              socket_.current_connection_tag(), util::Clock::now());
    arm_deadline();
    return true;
}

void RequestCycle::receive(CommMsg_kk* posted) {
    if (posted == nullptr) return;
    std::unique_ptr<CommMsg_kk> msg(posted);
    if (!texts_are_utf8(*msg)) {
        // Written out and read again, every byte that is not UTF-8 becomes
        // U+FFFD, so that no label is handed a broken sequence. Any other
        // message reads the same either way and is answered where it lies.
        auto copy = std::make_unique<CommMsg_kk>(0);
        copy->Copy_from(msg.get());
        copy->set_connection_tag(msg->connection_tag());
        msg = std::move(copy);
    }
    if (socket_.is_stale(msg.get())) {
        const int id = msg->Get_yaMsgID();
        if (id != msg::kConnectionEnded)
            util::log(util::LogLevel::Warning, "table-terminal", "message %d dropped: %s", id,
                      why(Verdict::Stale));
        return;
    }
    const int id = msg->Get_yaMsgID();
    const std::int64_t tag = msg->connection_tag();
    const bool current = socket_.is_open() && tag == socket_.current_connection_tag();
    if (id == msg::kConnectionEnded) {
        if (current) close();
        return;
    }
    const Match m = match(id, tag, util::Clock::now());
    if (m.verdict != Verdict::Apply) {
        util::log(util::LogLevel::Warning, "table-terminal", "message %d dropped: %s", id,
                  why(m.verdict));
        return;
    }
    host_.apply_answer(msg.get(), m.request);
    release_if_done();
}

void RequestCycle::release_if_done() {
    // The frame that shows the answer need not wait for the connection's
    // teardown; the socket counts as closed at once, so a request made
    // meanwhile opens a connection of its own as before.
    if (socket_.is_open() && awaited() == 0) socket_.closeSocket_wy(Socket_wy::Teardown::AfterTurn);
}

void RequestCycle::arm_deadline() {
    engine::Scheduler& s = engine::Director::instance().scheduler();
    const std::optional<TimePoint> next = next_deadline();
    if (!next) {
        s.unschedule(this, kDeadlineKey);
        return;
    }
    const auto left = std::max(*next - util::Clock::now(), util::Clock::Duration(0));
    s.schedule_once(
        this, kDeadlineKey, [this](float) { on_deadline(); },
        std::chrono::duration<float>(left).count());
}

void RequestCycle::on_deadline() {
    const std::int64_t current = socket_.current_connection_tag();
    // The timer's delay went through a float: a deadline a hair ahead of
    // the clock is due.
    for (std::int64_t c : expire(util::Clock::now() + std::chrono::milliseconds(1))) {
        util::log(util::LogLevel::Warning, "table-terminal",
                  "no answer from the scoring server within %d s", kAnswerTimeoutSeconds);
        if (c == current) close_socket();
    }
    release_if_done();
    arm_deadline();
}
