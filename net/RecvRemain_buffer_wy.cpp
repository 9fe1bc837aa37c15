#include "net/RecvRemain_buffer_wy.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "net/SendRcvBinary_onePacket_wy.h"

namespace {
constexpr long long kFirstStorage = 512;
}

bool RecvRemain_buffer_wy::front_over_limit() const {
    return m_iCount >= 4 &&
           SendRcvBinary_onePacket_wy::read_int32(m_buffer.m_pData + m_iHead) > m_iLimit;
}

bool RecvRemain_buffer_wy::bad_front() const {
    return SendRcvBinary_onePacket_wy::has_bad_total(m_buffer.m_pData + m_iHead, m_iCount) ||
           front_over_limit();
}

int RecvRemain_buffer_wy::first_packet_rest() const {
    const char* front = m_buffer.m_pData + m_iHead;
    if (m_iCount < 4 || bad_front()) return 0;
    return std::max(0, SendRcvBinary_onePacket_wy::read_int32(front) - m_iCount);
}

bool RecvRemain_buffer_wy::reserve_tail(int extra) {
    const int capacity = m_buffer.m_iLen;
    if (m_iHead + static_cast<long long>(m_iCount) + extra <= capacity) return true;
    // The total is bounded by kMaxPacketLength, so reserving all of it at
    // once is safe; it saves the doublings and their copies.
    const long long packet_rest = first_packet_rest();
    const bool total_known = packet_rest > 0;
    const long long want = std::max<long long>(extra, packet_rest);
    if (m_iHead + m_iCount + want <= capacity) return true;
    const long long needed = static_cast<long long>(m_iCount) + want;
    if (needed > INT_MAX) return false;
    // Sliding the window to the front costs m_iCount bytes; doing it only
    // when the consumed front is at least as large as the window charges
    // each move to bytes already taken out, which keeps appends linear.
    if (needed <= capacity && m_iHead >= m_iCount) {
        std::memmove(m_buffer.m_pData, m_buffer.m_pData + m_iHead,
                     static_cast<std::size_t>(m_iCount));
        m_iHead = 0;
        return true;
    }
    long long grown = needed;
    if (!total_known) {
        // The first storage is what is asked for, kFirstStorage at least:
        // under 1 KiB malloc serves it from a small bin, while a request of
        // 1 KiB or more first merges all its fast bins, which in a server
        // that fills a buffer for every connection cost more than the
        // reading.
        grown = capacity > 0 ? static_cast<long long>(capacity) * 2
                             : std::max<long long>(needed, kFirstStorage);
        while (grown < needed) grown *= 2;
        if (grown > INT_MAX) grown = needed;
    }
    // Not zero-filled: only the window is ever read, and it is written first.
    char* bigger = new (std::nothrow) char[static_cast<std::size_t>(grown)];
    if (bigger == nullptr) return false;
    if (m_iCount > 0)
        std::memcpy(bigger, m_buffer.m_pData + m_iHead, static_cast<std::size_t>(m_iCount));
    m_buffer.adopt(bigger, static_cast<int>(grown));
    m_iHead = 0;
    return true;
}

void RecvRemain_buffer_wy::PushData_receive(const char* data, int len) {
    if (data == nullptr || len <= 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (static_cast<long long>(m_iCount) + len > INT_MAX) return;
    if (m_iCount == 0) m_iHead = 0;
    if (!reserve_tail(len)) return;
    std::memcpy(m_buffer.m_pData + m_iHead + m_iCount, data, static_cast<std::size_t>(len));
    m_iCount += len;
}

char* RecvRemain_buffer_wy::receive_space(int min_room, int* room) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return space_locked(min_room, room);
}

RecvRemain_buffer_wy::Received RecvRemain_buffer_wy::commit_receive(int len) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return commit_locked(len);
}

char* RecvRemain_buffer_wy::space_locked(int min_room, int* room) {
    if (room != nullptr) *room = 0;
    if (m_iCount == 0) m_iHead = 0;
    int wanted = std::max(min_room, 1);
    // Most reads land in storage already reserved for their packet: they
    // cost one comparison here.
    if (m_iHead + static_cast<long long>(m_iCount) + wanted > m_buffer.m_iLen) {
        // Room for more than the rest of a packet whose total is known would
        // grow the storage (and copy the packet) just before it is complete.
        const int rest = first_packet_rest();
        if (rest > 0) wanted = std::min(wanted, rest);
        if (!reserve_tail(wanted)) return nullptr;
    }
    const int end = m_iHead + m_iCount;
    if (room != nullptr) *room = m_buffer.m_iLen - end;
    return m_buffer.m_pData + end;
}

RecvRemain_buffer_wy::Received RecvRemain_buffer_wy::commit_locked(int len) {
    if (len > 0) m_iCount += std::min(len, m_buffer.m_iLen - m_iHead - m_iCount);
    const char* front = m_buffer.m_pData + m_iHead;
    if (m_iCount == 0) return Received::Partial;
    if (bad_front()) return Received::Broken;
    return SendRcvBinary_onePacket_wy::IsContainIntactPackage(front, m_iCount) ? Received::Packet
                                                                               : Received::Partial;
}

bool RecvRemain_buffer_wy::PopOnePackage(SendRcvBinary_onePacket_wy* packet) {
    if (packet == nullptr) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_iCount == 0) return false;
    const char* front = m_buffer.m_pData + m_iHead;
    if (front_over_limit()) return false;
    const int total = SendRcvBinary_onePacket_wy::GetLen_FirstPackage(front, m_iCount);
    if (total == -1) return false;
    if (m_iHead == 0 && m_iCount == total) {
        // The packet is all there is: it takes the storage as it stands,
        // which for a large answer saves a copy of every byte.
        packet->m_buffer.adopt(m_buffer.release(), total);
        m_iCount = 0;
        return true;
    }
    char* bytes = new (std::nothrow) char[static_cast<std::size_t>(total)];
    if (bytes == nullptr) return false;
    std::memcpy(bytes, front, static_cast<std::size_t>(total));
    packet->m_buffer.adopt(bytes, total);
    m_iHead += total;
    m_iCount -= total;
    if (m_iCount == 0) m_iHead = 0;
    return true;
}

void RecvRemain_buffer_wy::set_packet_limit(int bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iLimit = std::clamp(bytes, 8, SendRcvBinary_onePacket_wy::kMaxPacketLength);
}

bool RecvRemain_buffer_wy::is_broken() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_iCount == 0) return false;
    return bad_front();
}

bool RecvRemain_buffer_wy::is_too_large() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return front_over_limit();
}

int RecvRemain_buffer_wy::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iCount;
}

int RecvRemain_buffer_wy::capacity() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffer.m_iLen;
}
