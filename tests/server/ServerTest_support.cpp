/*
 * Test support that builds tournament events and request messages, then delivers the requests in
 * one of two ways. HandlerFixture hands them straight to a RequestHandler over its own storage,
 * while WireClient sends them as packets over a TCP socket and decodes what comes back. WireClient
 * keeps received but unused bytes in pending_, so packets may arrive split or joined, and
 * connect() has to succeed before anything is sent or read. The event builders abort the process
 * when an event does not load, since no test could go on without it.
 */
#include "ServerTest_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bridge/BoardNumList_toPad.h"
#include "net/JsonFunc_std.h"
#include "net/RecvRemain_buffer_wy.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "server/EventLoader.h"

namespace servertest {

server::EventConfig demo_event() {
    std::string error;
    auto event = server::EventLoader::load_file(TT_DEMO_EVENT, "", &error);
    if (!event) std::abort();
    return *event;
}

// The event is written as JSON text and loaded through EventLoader, so it goes through the loader
// just as the demo event does. An event that does not load prints the loader's message before
// aborting.
server::EventConfig mitchell_event(int tables, const std::string& extra_settings) {
    // Pairs 1..T stay North-South at tables 1..T; pairs T+1..2T move up a
    // table each round. Every board of a round is played at every table.
    std::string rounds;
    for (int r = 0; r < 3; ++r) {
        std::string movement;
        for (int t = 0; t < tables; ++t) {
            // The modulo wraps the East-West pairs round within T+1..2T. With three tables, table
            // 1 meets p4, p5 and p6 in rounds 1 to 3, and table 3 meets p6, p4 and p5.
            movement += std::string(t ? "," : "") + "{\"table\": " + std::to_string(t + 1) +
                        ", \"ns\": \"p" + std::to_string(t + 1) + "\", \"ew\": \"p" +
                        std::to_string(tables + 1 + (t + r) % tables) + "\"}";
        }
        // Board numbers run on from round to round: r = 0 gives 1 and 2, r = 2 gives 5 and 6.
        rounds += std::string(r ? "," : "") + "{\"mode\": \"" + (r == 0 ? "tray" : "contract") +
                  "\", \"boards\": [" + std::to_string(2 * r + 1) + ", " +
                  std::to_string(2 * r + 2) + "], \"movement\": [" + movement + "]}";
    }
    std::string pairs;
    for (int p = 1; p <= 2 * tables; ++p) {
        const std::string n = std::to_string(p);
        pairs += std::string(p > 1 ? "," : "") + "{\"id\": \"p" + n + "\", \"name\": \"Pair " + n +
                 "\", \"players\": [\"First " + n + "\", \"Second " + n + "\"]}";
    }
    std::string table_list;
    std::string recorders;
    for (int t = 1; t <= tables; ++t) {
        const std::string n = std::to_string(t);
        table_list += std::string(t > 1 ? "," : "") + "{\"table\": " + n + "}";
        recorders +=
            std::string(t > 1 ? "," : "") + "{\"recorder\": " + n + ", \"table\": " + n + "}";
    }
    // extra_settings is pasted between two members, right after a comma and before "pairs", so an
    // empty string also leaves valid JSON.
    const std::string text =
        "{\"name\": \"Club pairs\", \"join_code\": \"DEMO2026\", \"td_password\": \"td-demo\"," +
        extra_settings + " \"pairs\": [" + pairs + "], \"tables\": [" + table_list +
        "], \"recorders\": [" + recorders + "], \"rounds\": [" + rounds + "]}";
    std::string error;
    auto event = server::EventLoader::load_text(text, "", &error);
    if (!event) {
        std::fprintf(stderr, "mitchell_event: %s\n", error.c_str());
        std::abort();
    }
    return *event;
}

// The version under key 99 is asked of the message itself, so requests follow the message class
// when its version changes.
CommMsg_kk request(int id, int recorder, int language) {
    CommMsg_kk r(id);
    JsonFunc_std::Add_str_(&r, 99, r.getVertion_VarnolServer());
    JsonFunc_std::Add_int_(&r, 21, recorder);
    JsonFunc_std::Add_str_(&r, 2, kJoinCode);
    JsonFunc_std::Add_int_(&r, 97, language);
    return r;
}

CommMsg_kk call_request(int board, int bid) {
    CommMsg_kk r = request(151);
    JsonFunc_std::Add_int_(&r, 25, board);
    JsonFunc_std::Add_int_(&r, 27, bid);
    return r;
}

HandlerFixture::HandlerFixture() : HandlerFixture(demo_event()) {}

// The parameter e is moved from, so the handler is built from the member. Storage must be opened
// first because it is dereferenced here, and the declaration order in the struct destroys the
// handler before the storage and the event.
HandlerFixture::HandlerFixture(server::EventConfig e) : event(std::move(e)) {
    storage = server::Storage::open(":memory:", nullptr);
    handler = std::make_unique<server::RequestHandler>(event, *storage);
}

std::string notes(const CommMsg_kk& answer) {
    return JsonFunc_std::GetValue_str(&answer, CommMsg_base::jsonkey_NotesText);
}

::testing::AssertionResult shows_notice(const CommMsg_kk& answer, const std::string& text) {
    if (answer.Get_yaMsgID() == 999 && notes(answer) == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answer " << answer.Get_yaMsgID() << " \""
                                         << notes(answer) << "\", not 999 \"" << text << "\"";
}

std::vector<std::pair<int, bool>> boards_of(const CommMsg_kk& answer) {
    Json::Value v = JsonFunc_std::GetItem_JsonValue(&answer, 85);
    BoardNumList_toPad list;
    list.Data_x_Json(&v, false);
    return list.m_vecBoardNum;
}

// The string is built from pointer and length, so zero bytes inside the packet are kept.
std::string packet_bytes(CommMsg_kk& message) {
    SendRcvBinary_onePacket_wy packet;
    packet.Put_CommMessage(&message);
    return std::string(packet.m_buffer.m_pData, static_cast<std::size_t>(packet.m_buffer.m_iLen));
}

WireClient::~WireClient() {
    close();
}

// Closing first lets one client connect again without bytes of the earlier connection left in
// pending_. Each failure path closes too, so fd_ is -1 after a false return.
bool WireClient::connect(const std::string& address, int port, const std::string& from) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    if (!from.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        // The port of `local` stays zero, so the system picks a free one and only the address is
        // fixed. Binding has to come before connecting.
        if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close();
            return false;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close();
        return false;
    }
    return true;
}

bool WireClient::send_raw(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return instead of a SIGPIPE that would end the test
        // process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool WireClient::send(CommMsg_kk& message) {
    return send_raw(packet_bytes(message));
}

// Buffered bytes are tried before the socket, so when two packets came in one read the second is
// returned without waiting. The timeout applies to each wait, so an answer arriving in pieces can
// take longer in total.
std::optional<CommMsg_kk> WireClient::receive(int timeout_ms) {
    for (;;) {
        const int total = SendRcvBinary_onePacket_wy::GetLen_FirstPackage(
            pending_.data(), static_cast<int>(pending_.size()));
        if (total > 0) {
            SendRcvBinary_onePacket_wy packet;
            packet.m_buffer.Init_BinaryBuffer(total);
            std::copy(pending_.data(), pending_.data() + total, packet.m_buffer.m_pData);
            // Only the first packet is removed; bytes behind it stay for the next call.
            pending_.erase(0, static_cast<std::size_t>(total));
            CommMsg_kk message(0);
            packet.Get_CommMessage_(&message);
            return message;
        }
        pollfd p{fd_, POLLIN, 0};
        if (fd_ < 0 || ::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

// An end of stream makes the socket readable, and recv then returns 0; a reset counts as closed as
// well. If data was waiting instead, the answer is false and the byte read is dropped, so take
// expected answers first.
bool WireClient::closed_by_peer(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&p, 1, timeout_ms) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, 0) <= 0;
}

bool WireClient::receive_until_closed(std::string* text, int timeout_ms) {
    // One deadline covers the whole call, unlike receive(): each wait gets only the time left, so
    // a server that keeps sending cannot prolong it. The steady clock is unaffected by changes to
    // the system time.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        // Text gathered so far is handed over on a timeout too, including bytes an earlier
        // receive() left in pending_.
        if (fd_ < 0 || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            *text = pending_;
            return false;
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            *text = pending_;
            return true;
        }
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

// Setting fd_ to -1 makes a second call harmless to a descriptor number the system may have reused
// meanwhile.
void WireClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

// Failure to connect, to send or to get an answer all give nullopt. The client's destructor closes
// the connection on return.
std::optional<CommMsg_kk> round_trip(const std::string& address, int port, CommMsg_kk& message) {
    WireClient client;
    if (!client.connect(address, port) || !client.send(message)) return std::nullopt;
    return client.receive();
}

}  // namespace servertest
