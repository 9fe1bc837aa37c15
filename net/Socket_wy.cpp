#include "net/Socket_wy.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "engine/base/NotificationCenter.h"
#include "engine/base/UiThreadQueue.h"
#include "net/CommMsg_kk.h"
#include "net/RecvRemain_buffer_wy.h"
#include "net/SendRcvBinary_onePacket_wy.h"

const char* const Socket_wy::kNotificationName = "socket_receive";

namespace {

std::atomic<std::int64_t> g_last_connection_tag{0};

// Posts a heap message; with nobody registered nobody owns it, so it is
// deleted here.
void post_message(CommMsg_kk* msg) {
    if (engine::NotificationCenter::instance().post(Socket_wy::kNotificationName, msg) == 0)
        delete msg;
}

CommMsg_kk* new_message(int id, std::int64_t tag) {
    auto* msg = new CommMsg_kk(id);
    msg->set_connection_tag(tag);
    return msg;
}

enum class Posted { None, Some, Superseded };

// Posts every complete packet in `pending`, in order, unless a newer
// connection was opened meanwhile.
Posted post_packets(RecvRemain_buffer_wy& pending, Socket_wy::SharedState& state,
                    std::int64_t tag) {
    Posted posted = Posted::None;
    SendRcvBinary_onePacket_wy packet;
    while (pending.PopOnePackage(&packet)) {
        std::lock_guard<std::mutex> lock(state.m_mutex);
        if (state.latest_tag.load() != tag) return Posted::Superseded;
        // A packet that does not decode still goes out, as a message
        // without ID that the dispatcher ignores.
        CommMsg_kk* msg = new_message(0, tag);
        packet.Get_CommMessage_(msg);
        post_message(msg);
        posted = Posted::Some;
    }
    return posted;
}

void post_end(Socket_wy::SharedState& state, std::int64_t tag) {
    std::lock_guard<std::mutex> lock(state.m_mutex);
    if (state.latest_tag.load() == tag) post_message(new_message(-1, tag));
}

}  // namespace

// The current connection read on the UI thread, between a request's send
// and the end of the loop's hold for its answer. Everything it does runs
// on the UI thread, as the socket's own calls do.
class Socket_wy::HeldReader : public engine::AwaitedAnswer {
public:
    HeldReader(Socket_wy* owner, engine::TcpClientSocket::Reader connection,
               std::shared_ptr<SharedState> state, std::int64_t tag)
        : owner_(owner),
          connection_(std::move(connection)),
          pending_(std::make_unique<RecvRemain_buffer_wy>()),
          state_(std::move(state)),
          tag_(tag) {}

    void wait_on_ui_thread(std::chrono::steady_clock::time_point until) override {
        using namespace std::chrono;
        while (owner_ != nullptr && !ended_) {
            const long long left =
                (duration_cast<microseconds>(until - steady_clock::now()).count() + 999) / 1000;
            if (!connection_.wait_readable(static_cast<int>(std::max(0LL, left)))) return;
            if (read_what_came(until)) return;
            if (steady_clock::now() >= until) return;
        }
    }

    void hand_off() override {
        Socket_wy* owner = owner_;
        owner_ = nullptr;
        if (owner != nullptr && !ended_) owner->read_after_hold(this, std::move(pending_));
    }

    void detach() { owner_ = nullptr; }

private:
    // Reads until nothing more is there, or `until`: a peer that never
    // pauses must not keep the UI thread past its hold. True when something
    // was posted or the connection ended.
    bool read_what_came(std::chrono::steady_clock::time_point until) {
        bool posted = false;
        for (bool first = true;; first = false) {
            if (!first && std::chrono::steady_clock::now() > until) return posted;
            int n = 0;
            const RecvRemain_buffer_wy::Received got = pending_->receive_with(
                kReadChunk,
                [this](char* space, int room) { return connection_.read_now(space, room); }, &n);
            if (n == engine::TcpClientSocket::Reader::kNothingYet) return posted;
            if (n <= 0) return end();
            if (got == RecvRemain_buffer_wy::Received::Partial) continue;
            const Posted p = post_packets(*pending_, *state_, tag_);
            if (p == Posted::Superseded) {
                ended_ = true;
                return true;
            }
            posted = posted || p == Posted::Some;
            if (pending_->is_broken()) {
                // As on the receive thread: nothing after such a total can
                // be read as packets.
                connection_.shutdown();
                return end();
            }
        }
    }

    bool end() {
        ended_ = true;
        post_end(*state_, tag_);
        return true;
    }

    Socket_wy* owner_;
    engine::TcpClientSocket::Reader connection_;
    std::unique_ptr<RecvRemain_buffer_wy> pending_;
    std::shared_ptr<SharedState> state_;
    std::int64_t tag_;
    bool ended_ = false;
};

Socket_wy::Socket_wy() : state_(std::make_shared<SharedState>()) {}

Socket_wy::~Socket_wy() {
    closeSocket_wy();
}

bool Socket_wy::connectServer1(std::string address, int port, Reading reading) {
    drop_held_reader();
    reading_ = false;
    reading_mode_ = reading;
    if (!connect(address, port)) return false;
    const std::int64_t tag = ++g_last_connection_tag;
    {
        // From here on the older threads of this socket post nothing more.
        std::lock_guard<std::mutex> lock(state_->m_mutex);
        state_->latest_tag.store(tag);
    }
    if (reading == Reading::AtConnect && !_ThreadStart_receive_cpp11()) {
        close();
        return false;
    }
    return true;
}

bool Socket_wy::_ThreadStart_receive_cpp11(std::unique_ptr<RecvRemain_buffer_wy> pending) {
    const std::int64_t tag = state_->latest_tag.load();
    if (!pending) pending = std::make_unique<RecvRemain_buffer_wy>();
    state_->live_threads.fetch_add(1);
    try {
        std::thread(&Socket_wy::_Thread_receiveSocket, reader(), std::move(pending), state_, tag)
            .detach();
    } catch (const std::exception&) {
        state_->live_threads.fetch_sub(1);
        return false;
    }
    reading_ = true;
    return true;
}

void Socket_wy::_Thread_receiveSocket(engine::TcpClientSocket::Reader reader,
                                      std::unique_ptr<RecvRemain_buffer_wy> buffer,
                                      std::shared_ptr<SharedState> state, std::int64_t tag) {
    {
        const engine::TcpClientSocket::Reader connection = std::move(reader);
        const std::unique_ptr<RecvRemain_buffer_wy> pending = std::move(buffer);
        bool superseded = false;
        for (;;) {
            // Straight into the buffer: once a packet's total is known its
            // whole length is reserved, so a large answer costs one
            // allocation and no copy between the read and the message.
            int n = 0;
            const RecvRemain_buffer_wy::Received got = pending->receive_with(
                kReadChunk,
                [&connection](char* space, int room) { return connection.read(space, room); }, &n);
            if (n <= 0) break;
            if (got == RecvRemain_buffer_wy::Received::Partial) continue;
            if (post_packets(*pending, *state, tag) == Posted::Superseded) {
                superseded = true;
                break;
            }
            if (pending->is_broken()) {
                // The peer announced a length no packet can have: everything
                // after it is noise, so the connection ends here.
                connection.shutdown();
                break;
            }
        }
        if (!superseded) post_end(*state, tag);
        // Leaving this scope lets go of the descriptor; it closes when the
        // socket has let go of it as well.
    }
    state->live_threads.fetch_sub(1);
}

void Socket_wy::read_after_hold(HeldReader* held, std::unique_ptr<RecvRemain_buffer_wy> pending) {
    if (held != held_.get()) return;
    held_.reset();
    if (!is_open() || reading_) return;
    if (!_ThreadStart_receive_cpp11(std::move(pending))) {
        // Its answers could never be read: as a failed send, the connection
        // is closed and its end posted.
        close();
        post_message(new_message(-1, state_->latest_tag.load()));
    }
}

void Socket_wy::drop_held_reader() {
    if (!held_) return;
    held_->detach();
    engine::UiThreadQueue::instance().forget_awaited_answer(held_.get());
    held_.reset();
}

bool Socket_wy::send_wy(CommMsg_base* msg) {
    int result = -1;
    if (msg != nullptr && is_open()) {
        SendRcvBinary_onePacket_wy packet;
        packet.Put_CommMessage(msg);
        if (packet.m_buffer.m_iLen > 0) {
            // Every request is answered on its connection, and the answer
            // reaches the UI thread through its queue: the loop may hold the
            // frame of the touch that sent it until then. Announced before
            // the bytes leave, so that an answer quicker than this call's
            // return still ends the hold.
            const bool held = reading_mode_ == Reading::AfterHold && !reading_;
            if (held && !held_)
                held_ =
                    std::make_shared<HeldReader>(this, reader(), state_, state_->latest_tag.load());
            engine::UiThreadQueue::instance().expect_post(
                std::chrono::steady_clock::now() + kAnswerHold, held ? held_ : nullptr);
            result = send_all(packet.m_buffer.m_pData, packet.m_buffer.m_iLen);
            if (result >= 0 && !held && !reading_ && !_ThreadStart_receive_cpp11()) {
                close();
                result = -1;
            }
        }
    }
    if (result < 0) {
        engine::UiThreadQueue::instance().cancel_expected_post();
        post_message(new_message(-1, state_->latest_tag.load()));
    }
    return result >= 0;
}

void Socket_wy::closeSocket_wy(Teardown teardown) {
    drop_held_reader();
    if (teardown == Teardown::Now) {
        close();
        return;
    }
    // The next drain runs at the start of the loop's next turn, which does
    // not wait: a post from the UI thread leaves its queue non-empty.
    if (std::function<void()> finish = close_later())
        engine::UiThreadQueue::instance().post_aside(std::move(finish));
}

bool Socket_wy::is_stale(const CommMsg_base* msg) const {
    if (msg == nullptr) return true;
    const std::int64_t tag = msg->connection_tag();
    return tag != 0 && tag < state_->latest_tag.load();
}

std::int64_t Socket_wy::current_connection_tag() const {
    return state_->latest_tag.load();
}

int Socket_wy::receive_threads() const {
    return state_->live_threads.load();
}
