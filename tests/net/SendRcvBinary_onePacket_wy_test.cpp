/*
 * Checks the packet format itself, apart from any stream: framing a message, decoding it, and
 * finding the length of the first packet in raw bytes. A packet is an eight-byte header with the
 * total and the tail length, then JSON text, then the binary tail, and the text is whatever lies
 * between header and tail. Decoding starts from bytes placed by hold, framing is compared with
 * bytes built by make_packet, and the limits are tested on both sides.
 */
#include "net/SendRcvBinary_onePacket_wy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/LoopbackServer.h"

namespace {

using test_support::make_header;
using test_support::make_packet;

// Puts raw bytes into a packet without any framing, so that malformed ones can be decoded too. For
// an empty string the buffer has a null pointer, which memcpy must not be given even for zero
// bytes.
void hold(SendRcvBinary_onePacket_wy& packet, const std::string& bytes) {
    packet.m_buffer.Init_BinaryBuffer(static_cast<int>(bytes.size()));
    if (!bytes.empty()) std::memcpy(packet.m_buffer.m_pData, bytes.data(), bytes.size());
}

// Needs a packet that holds data: after a refused framing m_pData is null.
std::string held(const SendRcvBinary_onePacket_wy& packet) {
    return std::string(packet.m_buffer.m_pData, static_cast<std::size_t>(packet.m_buffer.m_iLen));
}

TEST(BinaryBuffer, HoldsZeroedBytesAndNothingForANonPositiveCount) {
    BinaryBuffer_bc b;
    b.Init_BinaryBuffer(5);
    ASSERT_NE(b.m_pData, nullptr);
    EXPECT_EQ(b.m_iLen, 5);
    EXPECT_EQ(std::string(b.m_pData, 5), std::string(5, '\0'));
    b.Init_BinaryBuffer(0);
    EXPECT_EQ(b.m_pData, nullptr);
    b.Init_BinaryBuffer(-3);
    EXPECT_EQ(b.m_pData, nullptr);
    // The length keeps the negative count, so it must not be used as a size without a look at the
    // pointer.
    EXPECT_EQ(b.m_iLen, -3);
}

TEST(Packet, PutWritesHeaderTextAndTail) {
    CommMsg_kk msg(151);
    JsonFunc_std::Add_int_(&msg, 25, 3);
    msg.push_BinaryData("\x00\x01\x02", 3);
    SendRcvBinary_onePacket_wy packet;
    packet.Put_CommMessage(&msg);
    const std::string text = msg.to_SendString();
    // The tail is built with an explicit length because its first byte is zero; from a plain
    // literal it would be empty.
    EXPECT_EQ(held(packet), make_packet(text, std::string("\x00\x01\x02", 3)));
    EXPECT_EQ(SendRcvBinary_onePacket_wy::read_int32(packet.m_buffer.m_pData),
              8 + static_cast<int>(text.size()) + 3);
    EXPECT_EQ(SendRcvBinary_onePacket_wy::read_int32(packet.m_buffer.m_pData + 4), 3);
}

TEST(Packet, IntegersAreLittleEndianAndSigned) {
    char bytes[4];
    SendRcvBinary_onePacket_wy::write_int32(bytes, 0x01020304);
    EXPECT_EQ(std::string(bytes, 4), "\x04\x03\x02\x01");
    // -2 is 0xfffffffe in two's complement, so its lowest byte, fe, comes first.
    SendRcvBinary_onePacket_wy::write_int32(bytes, -2);
    EXPECT_EQ(std::string(bytes, 4), "\xfe\xff\xff\xff");
    EXPECT_EQ(SendRcvBinary_onePacket_wy::read_int32(bytes), -2);
}

TEST(Packet, RoundTripWithAndWithoutTailStyledOrCompact) {
    // The seven-byte tail has a zero byte in the middle, so a length taken from the first zero
    // would give 3.
    for (const std::string& tail : {std::string(), std::string("abc\0def", 7)}) {
        for (const bool compact : {false, true}) {
            SCOPED_TRACE(std::to_string(tail.size()) + (compact ? " compact" : " styled"));
            CommMsg_kk msg(131);
            JsonFunc_std::Add_str_(&msg, 83, "1S2H");
            if (!tail.empty()) msg.push_BinaryData(tail.data(), static_cast<int>(tail.size()));
            SendRcvBinary_onePacket_wy packet;
            if (compact) {
                // Old content in the output string shows that framing replaces it and does not
                // append.
                std::string out = "left from the answer before";
                ASSERT_TRUE(SendRcvBinary_onePacket_wy::frame_compact(msg, &out));
                EXPECT_EQ(out, make_packet(R"({"83":"1S2H","pub_MsgID":131})", tail));
                hold(packet, out);
            } else {
                packet.Put_CommMessage(&msg);
            }
            CommMsg_kk back(0);
            ASSERT_TRUE(packet.Get_CommMessage_(&back));
            // Compares the JSON part alone; the tail is not in it and gets its own check.
            EXPECT_EQ(static_cast<const Json::Value&>(back), static_cast<const Json::Value&>(msg));
            EXPECT_EQ(std::string(back.m_pBinary ? back.m_pBinary : "",
                                  static_cast<std::size_t>(back.m_iBinaryLen)),
                      tail);
        }
    }
}

TEST(Packet, TailIsTheLastBBytesAndTheTextEndsBeforeIt) {
    SendRcvBinary_onePacket_wy packet;
    // The tail is itself valid JSON, so a text that ran on into it would be easy to miss. With a
    // tail of 2, the text ends two bytes before the packet does.
    hold(packet, make_packet(R"({"pub_MsgID":5})", "{}"));
    CommMsg_kk msg(0);
    ASSERT_TRUE(packet.Get_CommMessage_(&msg));
    EXPECT_EQ(msg.Get_yaMsgID(), 5);
    ASSERT_EQ(msg.m_iBinaryLen, 2);
    EXPECT_EQ(std::string(msg.m_pBinary, 2), "{}");
}

// One byte more than a bare header is the shortest packet without a tail that decodes. A text that
// is valid JSON but no object still counts as decoded and leaves the message empty.
TEST(Packet, NineBytesWithoutTailDecodeOneByteOfText) {
    SendRcvBinary_onePacket_wy packet;
    hold(packet, make_header(9, 0) + "7");
    CommMsg_kk msg(0);
    EXPECT_TRUE(packet.Get_CommMessage_(&msg));
    EXPECT_EQ(msg.size(), 0u);  // "7" is not an object
    EXPECT_EQ(msg.m_iBinaryLen, 0);
}

TEST(Packet, WhatIsNotAPacketDoesNotDecode) {
    // A bare header with no tail is refused although its total of 8 is correct. In the last two
    // cases four bytes follow the header, so a tail of -1 or 5 cannot fit.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", make_header(8, 0)},
        {"shorter than a header", make_header(6, 0).substr(0, 6)},
        {"negative tail", make_header(12, -1) + "{}{}"},
        {"tail longer than the rest", make_header(12, 5) + "{}{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendRcvBinary_onePacket_wy packet;
        hold(packet, c.bytes);
        CommMsg_kk msg(0);
        EXPECT_FALSE(packet.Get_CommMessage_(&msg));
        EXPECT_EQ(msg.Get_yaMsgID(), 0);
        EXPECT_EQ(msg.m_iBinaryLen, 0);
    }
}

TEST(Packet, TailFillingEverythingGivesAnEmptyText) {
    SendRcvBinary_onePacket_wy packet;
    // 12 - 8 - 4 leaves no text. Unlike the bare header, this decodes, because the tail carries
    // data.
    hold(packet, make_header(12, 4) + "abcd");
    CommMsg_kk msg(0);
    EXPECT_TRUE(packet.Get_CommMessage_(&msg));
    EXPECT_EQ(msg.size(), 0u);
    ASSERT_EQ(msg.m_iBinaryLen, 4);
    EXPECT_EQ(std::string(msg.m_pBinary, 4), "abcd");
}

TEST(Packet, FirstPackageLength) {
    const std::string packet = make_packet("{}");  // 10 bytes
    // The result is the announced total once at least six bytes are there and the total is covered
    // by them. So six bytes announcing one give 1, while five announcing five give -1. A bad total
    // gives the same -1 as a missing byte; has_bad_total tells the two apart.
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"complete", packet, 10},
        {"complete with more behind", packet + packet, 10},
        {"one byte short", packet.substr(0, 9), -1},
        {"five bytes", packet.substr(0, 5), -1},
        {"six bytes announcing six", make_header(6, 0).substr(0, 6), 6},
        {"seven bytes announcing seven", make_header(7, 0).substr(0, 7), 7},
        {"six bytes announcing one", make_header(1, 0).substr(0, 6), 1},
        {"five bytes announcing five", make_header(5, 0).substr(0, 5), -1},
        {"total zero", make_header(0, 0) + "{}", -1},
        {"total negative", make_header(-10, 0) + "{}", -1},
        {"total above the bound", make_header(SendRcvBinary_onePacket_wy::kMaxPacketLength + 1, 0),
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int avail = static_cast<int>(c.bytes.size());
        EXPECT_EQ(SendRcvBinary_onePacket_wy::GetLen_FirstPackage(c.bytes.data(), avail),
                  c.expected);
        // Both functions have to agree on every input, so -1 is the only answer that means no
        // packet.
        EXPECT_EQ(SendRcvBinary_onePacket_wy::IsContainIntactPackage(c.bytes.data(), avail),
                  c.expected != -1);
    }
    EXPECT_EQ(SendRcvBinary_onePacket_wy::GetLen_FirstPackage(nullptr, 10), -1);
}

TEST(Packet, BadTotalIsKnownFromTheFirstFourBytes) {
    // Totals from 1 up to the bound pass, even those shorter than a header; refusing them is left
    // to the decoding.
    struct Case {
        int total;
        bool bad;
    } cases[] = {
        {0, true},
        {-1, true},
        {-2147483647 - 1, true},
        {1, false},
        {8, false},
        {SendRcvBinary_onePacket_wy::kMaxPacketLength, false},
        {SendRcvBinary_onePacket_wy::kMaxPacketLength + 1, true},
        {2147483647, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const std::string header = make_header(c.total, 0);
        EXPECT_EQ(SendRcvBinary_onePacket_wy::has_bad_total(header.data(), 4), c.bad);
        // With three bytes the answer is no for every total, which means "not known yet" and not
        // "good".
        EXPECT_FALSE(SendRcvBinary_onePacket_wy::has_bad_total(header.data(), 3));
    }
}

TEST(Packet, MessageTooLargeForAnyPeerIsNotFramed) {
    CommMsg_kk msg(131);
    // The tail alone fills the bound, so the header and the text push the packet over it.
    std::string big(SendRcvBinary_onePacket_wy::kMaxPacketLength, 'x');
    msg.push_BinaryData(big.data(), static_cast<int>(big.size()));
    SendRcvBinary_onePacket_wy packet;
    packet.Put_CommMessage(&msg);
    // Put_CommMessage returns nothing that is checked here; the empty buffer is how a refusal
    // shows.
    EXPECT_EQ(packet.m_buffer.m_iLen, 0);
    EXPECT_EQ(packet.m_buffer.m_pData, nullptr);
}

TEST(Packet, FourMebibyteAnswerFitsTheBound) {
    CommMsg_kk msg(115);
    JsonFunc_std::Add_str_(&msg, 5, std::string(4 * 1024 * 1024, 'h'));
    SendRcvBinary_onePacket_wy packet;
    packet.Put_CommMessage(&msg);
    // The header and the JSON around the string come on top of its 4 MiB. An ASSERT, since a
    // refused framing would leave no data for the check below.
    ASSERT_GT(packet.m_buffer.m_iLen, 4 * 1024 * 1024);
    EXPECT_EQ(SendRcvBinary_onePacket_wy::GetLen_FirstPackage(packet.m_buffer.m_pData,
                                                              packet.m_buffer.m_iLen),
              packet.m_buffer.m_iLen);
}

TEST(Packet, CompactFramingRefusesWhatNoPeerWouldAccept) {
    CommMsg_kk msg(131);
    std::string big(SendRcvBinary_onePacket_wy::kMaxPacketLength, 'x');
    msg.push_BinaryData(big.data(), static_cast<int>(big.size()));
    std::string out = "old";
    EXPECT_FALSE(SendRcvBinary_onePacket_wy::frame_compact(msg, &out));
    // The old content is gone after a refusal, so a caller that ignored the result would have no
    // stale packet to send.
    EXPECT_TRUE(out.empty());
}

}  // namespace
