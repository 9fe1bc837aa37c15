#include "net/SendRcvBinary_onePacket_wy.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "net/CommMsg_base.h"
#include "net/JsonFunc_std.h"

int SendRcvBinary_onePacket_wy::read_int32(const char* data) {
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    std::uint32_t v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                      static_cast<std::uint32_t>(b[2]) << 16 |
                      static_cast<std::uint32_t>(b[3]) << 24;
    return static_cast<std::int32_t>(v);
}

void SendRcvBinary_onePacket_wy::write_int32(char* data, int value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void SendRcvBinary_onePacket_wy::Put_CommMessage(CommMsg_base* msg) {
    m_buffer.Init_BinaryBuffer(0);
    if (msg == nullptr) return;
    const std::string text = msg->to_SendString();
    const long long tail =
        msg->m_iBinaryLen > 0 && msg->m_pBinary != nullptr ? msg->m_iBinaryLen : 0;
    const long long total = kHeaderLength + static_cast<long long>(text.size()) + tail;
    if (total > kMaxPacketLength) return;

    m_buffer.Init_BinaryBuffer(static_cast<int>(total));
    char* p = m_buffer.m_pData;
    write_int32(p, static_cast<int>(total));
    write_int32(p + 4, static_cast<int>(tail));
    std::memcpy(p + kHeaderLength, text.data(), text.size());
    if (tail > 0)
        std::memcpy(p + kHeaderLength + text.size(), msg->m_pBinary,
                    static_cast<std::size_t>(tail));
}

bool SendRcvBinary_onePacket_wy::frame_compact(const CommMsg_base& msg, std::string* out) {
    out->assign(kHeaderLength, '\0');
    if (msg.written().empty()) {
        JsonFunc_std::append_compact(msg, out);
    } else {
        JsonFunc_std::append_compact(msg, msg.written(), out);
    }
    const int tail = msg.m_iBinaryLen > 0 && msg.m_pBinary != nullptr ? msg.m_iBinaryLen : 0;
    const long long total = static_cast<long long>(out->size()) + tail;
    if (total > kMaxPacketLength) {
        out->clear();
        return false;
    }
    if (tail > 0) out->append(msg.m_pBinary, static_cast<std::size_t>(tail));
    write_int32(out->data(), static_cast<int>(total));
    write_int32(out->data() + 4, tail);
    return true;
}

bool SendRcvBinary_onePacket_wy::Get_CommMessage_(CommMsg_base* msg) {
    const int n = m_buffer.m_iLen;
    const char* p = m_buffer.m_pData;
    if (msg == nullptr || p == nullptr || n <= kHeaderLength) return false;
    const int tail = read_int32(p + 4);
    if (tail < 0 || tail > n - kHeaderLength) return false;
    const int text_length = n - kHeaderLength - tail;
    msg->push_SendText(p + kHeaderLength, static_cast<std::size_t>(text_length));
    if (tail > 0) msg->push_BinaryData(p + n - tail, tail);
    return true;
}

int SendRcvBinary_onePacket_wy::GetLen_FirstPackage(const char* data, int avail) {
    if (data == nullptr || avail < 6) return -1;
    const int total = read_int32(data);
    if (total < 1 || total > kMaxPacketLength || total > avail) return -1;
    return total;
}

bool SendRcvBinary_onePacket_wy::IsContainIntactPackage(const char* data, int avail) {
    return GetLen_FirstPackage(data, avail) != -1;
}

bool SendRcvBinary_onePacket_wy::has_bad_total(const char* data, int avail) {
    if (data == nullptr || avail < 4) return false;
    const int total = read_int32(data);
    return total < 1 || total > kMaxPacketLength;
}
