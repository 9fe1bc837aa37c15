#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/BidList_data_zr.h"
#include "net/CommMsg_kk.h"
#include "server/EventConfig.h"
#include "server/RequestHandler.h"
#include "server/Storage.h"
#include "support/Loopback.h"

namespace servertest {

// Where a test's server listens: an address no other test process meets.
using test_support::loopback_address;

constexpr const char* kJoinCode = "DEMO2026";
constexpr const char* kTdPassword = "td-demo";

server::EventConfig demo_event();
// A Mitchell of `tables` tables (2 * tables pairs) over three rounds of two
// boards (round 1 on the tray, the others by hand); `extra_settings` are
// more members of the event object, each followed by a comma.
server::EventConfig mitchell_event(int tables = 3, const std::string& extra_settings = "");

// A request with the base fields of recorder `recorder` (English unless
// `language` is 0).
CommMsg_kk request(int id, int recorder = 1, int language = 1);
// A call 151 of `bid` on `board` by recorder 1, without the bidding the
// terminal holds (key 83): the tests add it where they need it.
CommMsg_kk call_request(int board, int bid);

// The demo event on a private in-memory database.
struct HandlerFixture {
    HandlerFixture();
    explicit HandlerFixture(server::EventConfig e);
    server::HandledRequest send(const CommMsg_kk& r) { return handler->handle(r); }

    server::EventConfig event;
    std::unique_ptr<server::Storage> storage;
    std::unique_ptr<server::RequestHandler> handler;
};

// Builds a table's requests as the terminal would, keeping its own copy of
// the bidding for key 83, and sends them through `send`.
template <typename Send>
class ScriptedTable {
public:
    ScriptedTable(Send send, int recorder) : send_(std::move(send)), recorder_(recorder) {}

    // 131, then reads the bidding from the answer's record.
    CommMsg_kk open_board(int board);
    CommMsg_kk call(int board, int bid, bool alert = false);
    CommMsg_kk result(int board, char contract, char dbl, int declarer, char lead, int result);
    CommMsg_kk plain(int id);
    BidList_data_zr& bidding(int board) { return bidding_[board]; }

private:
    Send send_;
    int recorder_;
    // The terminal's copy of each board's bidding, as its tray holds it.
    std::map<int, BidList_data_zr> bidding_;
};

// Pieces of answers.
std::string notes(const CommMsg_kk& answer);
// Whether the answer is the notice 999 with exactly this text; on failure it
// says what the answer was.
::testing::AssertionResult shows_notice(const CommMsg_kk& answer, const std::string& text);
// The board list of an answer 111: (board, enabled) in order.
std::vector<std::pair<int, bool>> boards_of(const CommMsg_kk& answer);

// A blocking loopback client speaking the packet format.
class WireClient {
public:
    WireClient() = default;
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // `from`, when given, is the local address to connect from, so that one
    // test can speak as several tablets.
    bool connect(const std::string& address, int port, const std::string& from = std::string());
    bool send(CommMsg_kk& message);
    bool send_raw(const std::string& bytes);
    // The next answer, or nullopt when the connection ends or nothing
    // arrives within `timeout_ms`.
    std::optional<CommMsg_kk> receive(int timeout_ms = 5000);
    // Whether the server closed the connection within `timeout_ms`.
    bool closed_by_peer(int timeout_ms);
    // Everything the server sends until it closes the connection; false
    // when it has not closed it within `timeout_ms`.
    bool receive_until_closed(std::string* text, int timeout_ms);
    void close();

private:
    int fd_ = -1;
    std::string pending_;
};

// One request on a connection of its own, as the terminal does it.
std::optional<CommMsg_kk> round_trip(const std::string& address, int port, CommMsg_kk& message);

// Packet bytes of a message.
std::string packet_bytes(CommMsg_kk& message);

}  // namespace servertest

#include "ServerTest_support.inl"
