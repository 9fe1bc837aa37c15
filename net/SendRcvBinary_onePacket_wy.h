#pragma once

#include <string>

#include "net/BinaryBuffer_bc.h"

class CommMsg_base;

// One packet on the wire: total length (4 bytes), tail length B (4 bytes),
// the message's JSON text, then B bytes of binary tail. Integers are 32-bit
// signed little-endian; the total counts the 8 header bytes.
class SendRcvBinary_onePacket_wy {
public:
    static constexpr int kHeaderLength = 8;
    // The largest total a peer may announce. A larger (or a non-positive)
    // total means the stream is broken: the receiver closes the connection
    // instead of waiting for, or allocating, that many bytes. The largest
    // answers (a whole event's history) stay well below it.
    static constexpr int kMaxPacketLength = 8 * 1024 * 1024;

    // Frames `msg`. A message whose packet would exceed kMaxPacketLength
    // leaves the buffer empty: no peer would accept it.
    void Put_CommMessage(CommMsg_base* msg);
    // The same packet with the JSON text written compactly, into `out`
    // (emptied first, its capacity kept for the next): the scoring server's
    // answers, which no person reads on the wire. False, with `out` empty,
    // when the packet would exceed kMaxPacketLength.
    static bool frame_compact(const CommMsg_base& msg, std::string* out);
    // Decodes the held packet into `msg`; false when it is not a packet
    // (8 bytes or fewer, or a tail length that does not fit).
    bool Get_CommMessage_(CommMsg_base* msg);

    // Length of the first packet in `data` when all of it is there, else -1.
    static int GetLen_FirstPackage(const char* data, int avail);
    static bool IsContainIntactPackage(const char* data, int avail);

    // True once the first 4 bytes are there and announce a total outside
    // 1..kMaxPacketLength: no amount of further input makes a packet of it.
    static bool has_bad_total(const char* data, int avail);

    // The 32-bit little-endian signed integer at `data`.
    static int read_int32(const char* data);
    static void write_int32(char* data, int value);

    BinaryBuffer_bc m_buffer;
};
