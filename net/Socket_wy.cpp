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

}  // namespace

Socket_wy::Socket_wy() : state_(std::make_shared<SharedState>()) {}

Socket_wy::~Socket_wy() {
    closeSocket_wy();
}

bool Socket_wy::connectServer1(std::string address, int port, Reading reading) {
    reading_ = false;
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

bool Socket_wy::_ThreadStart_receive_cpp11() {
    const std::int64_t tag = state_->latest_tag.load();
    state_->live_threads.fetch_add(1);
    try {
        std::thread(&Socket_wy::_Thread_receiveSocket, reader(), state_, tag).detach();
    } catch (const std::exception&) {
        state_->live_threads.fetch_sub(1);
        return false;
    }
    reading_ = true;
    return true;
}

void Socket_wy::_Thread_receiveSocket(engine::TcpClientSocket::Reader reader,
                                      std::shared_ptr<SharedState> state, std::int64_t tag) {
    {
        const engine::TcpClientSocket::Reader connection = std::move(reader);
        RecvRemain_buffer_wy pending;
        bool superseded = false;
        for (;;) {
            // Straight into the buffer: once a packet's total is known its
            // whole length is reserved, so a large answer costs one
            // allocation and no copy between the read and the message.
            int n = 0;
            const RecvRemain_buffer_wy::Received got = pending.receive_with(
                kReadChunk,
                [&connection](char* space, int room) { return connection.read(space, room); }, &n);
            if (n <= 0) break;
            if (got == RecvRemain_buffer_wy::Received::Partial) continue;
            SendRcvBinary_onePacket_wy packet;
            while (!superseded && pending.PopOnePackage(&packet)) {
                std::lock_guard<std::mutex> lock(state->m_mutex);
                if (state->latest_tag.load() != tag) {
                    superseded = true;
                    break;
                }
                // A packet that does not decode still goes out, as a message
                // without ID that the dispatcher ignores.
                CommMsg_kk* msg = new_message(0, tag);
                packet.Get_CommMessage_(msg);
                post_message(msg);
            }
            if (superseded) break;
            if (pending.is_broken()) {
                // The peer announced a length no packet can have: everything
                // after it is noise, so the connection ends here.
                connection.shutdown();
                break;
            }
        }
        std::lock_guard<std::mutex> lock(state->m_mutex);
        if (state->latest_tag.load() == tag) post_message(new_message(-1, tag));
        // Leaving this scope lets go of the descriptor; it closes when the
        // socket has let go of it as well.
    }
    state->live_threads.fetch_sub(1);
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
            engine::UiThreadQueue::instance().expect_post(std::chrono::steady_clock::now() +
                                                          kAnswerHold);
            result = send_all(packet.m_buffer.m_pData, packet.m_buffer.m_iLen);
            if (result >= 0 && !reading_ && !_ThreadStart_receive_cpp11()) {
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

void Socket_wy::closeSocket_wy() {
    close();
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
