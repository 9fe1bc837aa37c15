#include "net/RecvRemain_buffer_wy.h"

#include <climits>
#include <cstring>

#include "net/SendRcvBinary_onePacket_wy.h"

void RecvRemain_buffer_wy::reserve_tail(int extra) {
    const int capacity = m_buffer.m_iLen;
    if (m_iHead + m_iCount + extra <= capacity) return;
    const long long needed = static_cast<long long>(m_iCount) + extra;
    // Sliding the window to the front costs m_iCount bytes; doing it only
    // when the consumed front is at least as large as the window charges
    // each move to bytes already taken out, which keeps appends linear.
    if (needed <= capacity && m_iHead >= m_iCount) {
        std::memmove(m_buffer.m_pData, m_buffer.m_pData + m_iHead,
                     static_cast<std::size_t>(m_iCount));
        m_iHead = 0;
        return;
    }
    long long grown = capacity > 0 ? static_cast<long long>(capacity) * 2 : 1024;
    while (grown < needed) grown *= 2;
    if (grown > INT_MAX) grown = needed;
    // Not zero-filled: only the window is ever read, and it is written first.
    char* bigger = new char[static_cast<std::size_t>(grown)];
    if (m_iCount > 0)
        std::memcpy(bigger, m_buffer.m_pData + m_iHead, static_cast<std::size_t>(m_iCount));
    delete[] m_buffer.m_pData;
    m_buffer.m_pData = bigger;
    m_buffer.m_iLen = static_cast<int>(grown);
    m_iHead = 0;
}

void RecvRemain_buffer_wy::PushData_receive(const char* data, int len) {
    if (data == nullptr || len <= 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (static_cast<long long>(m_iCount) + len > INT_MAX) return;
    if (m_iCount == 0) m_iHead = 0;
    reserve_tail(len);
    std::memcpy(m_buffer.m_pData + m_iHead + m_iCount, data, static_cast<std::size_t>(len));
    m_iCount += len;
}

bool RecvRemain_buffer_wy::PopOnePackage(SendRcvBinary_onePacket_wy* packet) {
    if (packet == nullptr) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_iCount == 0) return false;
    const char* front = m_buffer.m_pData + m_iHead;
    const int total = SendRcvBinary_onePacket_wy::GetLen_FirstPackage(front, m_iCount);
    if (total == -1) return false;
    packet->m_buffer.Init_BinaryBuffer(total);
    std::memcpy(packet->m_buffer.m_pData, front, static_cast<std::size_t>(total));
    m_iHead += total;
    m_iCount -= total;
    if (m_iCount == 0) m_iHead = 0;
    return true;
}

bool RecvRemain_buffer_wy::is_broken() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_iCount == 0) return false;
    return SendRcvBinary_onePacket_wy::has_bad_total(m_buffer.m_pData + m_iHead, m_iCount);
}

int RecvRemain_buffer_wy::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iCount;
}

int RecvRemain_buffer_wy::capacity() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffer.m_iLen;
}
