#pragma once

#include <mutex>

#include "net/BinaryBuffer_bc.h"

class SendRcvBinary_onePacket_wy;

// Bytes received and not yet cut into packets.
//
// The valid bytes are the window [m_iHead, m_iHead + m_iCount) of m_buffer,
// whose array only grows (by doubling) and is never shrunk. Appending copies
// only the new bytes, and taking a packet out only moves the window, so a
// large answer arriving in small reads costs time linear in its size.
class RecvRemain_buffer_wy {
public:
    // Appends `len` bytes behind the valid ones.
    void PushData_receive(const char* data, int len);
    // Cuts the first packet out into `packet` when it is complete.
    bool PopOnePackage(SendRcvBinary_onePacket_wy* packet);

    // The valid bytes start with a total that can never make a packet: the
    // connection is broken and nothing more should be read from it.
    bool is_broken() const;
    // Number of valid bytes.
    int size() const;
    // Bytes allocated for them.
    int capacity() const;

private:
    // Makes room for `extra` more bytes behind the window.
    void reserve_tail(int extra);

    mutable std::mutex m_mutex;
    BinaryBuffer_bc m_buffer;  // storage; its count is the capacity
    int m_iHead = 0;
    int m_iCount = 0;
};
