/*
 * Checks how a byte stream is cut back into packets, whatever the sizes of the reads that deliver
 * it. Bytes enter the buffer by copy through push, or in place through receive_space with
 * commit_receive, or through receive_with; PopOnePackage takes them out again. A packet starts
 * with two four-byte integers, the total length and the tail length, and the total counts these
 * eight bytes as well. Besides order and content, the tests pin down when a bad total breaks the
 * stream and how the storage is reserved, handed over and reused.
 */
#include "net/RecvRemain_buffer_wy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/LoopbackServer.h"
#include "net/SendRcvBinary_onePacket_wy.h"

namespace {

using test_support::make_header;
using test_support::make_packet;

// The copying way in. The length is passed on its own, so zero bytes inside a packet survive.
void push(RecvRemain_buffer_wy& buffer, const std::string& bytes) {
    buffer.PushData_receive(bytes.data(), static_cast<int>(bytes.size()));
}

// Every packet the buffer gives now, as raw bytes.
std::vector<std::string> pop_all(RecvRemain_buffer_wy& buffer) {
    // Stops at the first refusal, which can mean an incomplete packet or a broken stream; tests
    // that care ask is_broken() as well. The same packet object takes every pop, so each pop has
    // to replace what the one before left in it.
    std::vector<std::string> out;
    SendRcvBinary_onePacket_wy packet;
    while (buffer.PopOnePackage(&packet))
        out.emplace_back(packet.m_buffer.m_pData, static_cast<std::size_t>(packet.m_buffer.m_iLen));
    return out;
}

// A realistic packet with fields and a binary tail. The tail starts with a zero byte, so code that
// treated the data as a C string would lose it.
std::string answer_packet() {
    CommMsg_kk msg(151);
    JsonFunc_std::Add_int_(&msg, 27, 12);
    JsonFunc_std::Add_bool_byINT(&msg, 82, true);
    msg.push_BinaryData("\x00tail", 5);
    SendRcvBinary_onePacket_wy packet;
    packet.Put_CommMessage(&msg);
    return std::string(packet.m_buffer.m_pData, static_cast<std::size_t>(packet.m_buffer.m_iLen));
}

TEST(RecvBuffer, PacketSplitAtEveryPositionIsCutOnceWhenItsLastByteArrives) {
    const std::string packet = answer_packet();
    // Starting at 1 and stopping before the size keeps both pushes non-empty. Splits 1 to 3 cut
    // the total itself, 4 to 7 cut the header behind it, and later ones cut the text or the tail.
    for (std::size_t split = 1; split < packet.size(); ++split) {
        SCOPED_TRACE(split);
        RecvRemain_buffer_wy buffer;
        push(buffer, packet.substr(0, split));
        EXPECT_TRUE(pop_all(buffer).empty());
        EXPECT_FALSE(buffer.is_broken());
        push(buffer, packet.substr(split));
        EXPECT_EQ(pop_all(buffer), std::vector<std::string>{packet});
        EXPECT_EQ(buffer.size(), 0);
    }
}

TEST(RecvBuffer, PacketArrivingByteByByteIsCutOnce) {
    const std::string packet = answer_packet();
    RecvRemain_buffer_wy buffer;
    std::vector<std::string> got;
    // Popping after every byte shows that the first packet comes out once only, and that the
    // second one's total is read from the right place after it.
    for (char c : packet + packet) {
        push(buffer, std::string(1, c));
        for (auto& p : pop_all(buffer)) got.push_back(p);
    }
    EXPECT_EQ(got, (std::vector<std::string>{packet, packet}));
}

TEST(RecvBuffer, SeveralPacketsInOneReadComeOutInOrder) {
    const std::string a = make_packet(R"({"pub_MsgID":1})");
    const std::string b = make_packet(R"({"pub_MsgID":2})", "xy");
    const std::string c = make_packet("{}");
    RecvRemain_buffer_wy buffer;
    // The three bytes at the end are fewer than the four of a total, so the buffer must keep them
    // without judging them.
    push(buffer, a + b + c + c.substr(0, 3));
    EXPECT_EQ(pop_all(buffer), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(buffer.size(), 3);
    push(buffer, c.substr(3));
    EXPECT_EQ(pop_all(buffer), std::vector<std::string>{c});
}

TEST(RecvBuffer, SixOrSevenBytesAnnouncingThemselvesAreCutAndDecodeToNoId) {
    for (int total : {6, 7}) {
        SCOPED_TRACE(total);
        RecvRemain_buffer_wy buffer;
        // make_header gives eight bytes; cutting to 6 or 7 leaves a whole total and only part of
        // the tail length. The buffer cuts by the total alone, and it is the decoding that refuses
        // such a packet.
        push(buffer, make_header(total, 0).substr(0, static_cast<std::size_t>(total)));
        SendRcvBinary_onePacket_wy packet;
        ASSERT_TRUE(buffer.PopOnePackage(&packet));
        EXPECT_EQ(packet.m_buffer.m_iLen, total);
        CommMsg_kk msg(0);
        EXPECT_FALSE(packet.Get_CommMessage_(&msg));
        EXPECT_EQ(msg.Get_yaMsgID(), 0);
    }
}

// Five bytes are never cut, even when their total says 5: a sixth has to be there first. The pop
// then takes five bytes by the total, and the "z" stays as the start of the next packet.
TEST(RecvBuffer, FiveBytesWaitForMore) {
    RecvRemain_buffer_wy buffer;
    push(buffer, make_header(5, 0).substr(0, 5));
    EXPECT_TRUE(pop_all(buffer).empty());
    push(buffer, "z");
    EXPECT_EQ(pop_all(buffer), std::vector<std::string>{make_header(5, 0).substr(0, 5)});
    EXPECT_EQ(buffer.size(), 1);
}

TEST(RecvBuffer, BadTotalBreaksTheStreamAsSoonAsItsFourBytesAreIn) {
    struct Case {
        const char* name;
        int total;
    } cases[] = {
        {"zero", 0},
        {"negative", -5},
        {"most negative", -2147483647 - 1},
        {"above the bound", SendRcvBinary_onePacket_wy::kMaxPacketLength + 1},
        {"int max", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string header = make_header(c.total, 0);
        RecvRemain_buffer_wy buffer;
        // Three bytes are not yet a total, so even a hopeless one goes unnoticed until the fourth
        // arrives.
        push(buffer, header.substr(0, 3));
        EXPECT_FALSE(buffer.is_broken());
        push(buffer, header.substr(3, 1));
        EXPECT_TRUE(buffer.is_broken());
        // Bytes that come after the break must neither yield a packet nor bring the stream back.
        push(buffer, header.substr(4) + std::string(100, 'x'));
        EXPECT_TRUE(pop_all(buffer).empty());
        EXPECT_TRUE(buffer.is_broken());
        EXPECT_LT(buffer.capacity(), 4096);  // nothing sized by the total
    }
}

TEST(RecvBuffer, BadTotalBehindGoodPacketsBreaksOnlyAfterThem) {
    const std::string good = make_packet(R"({"pub_MsgID":3})");
    RecvRemain_buffer_wy buffer;
    // Only the total at the front is judged. The zero total stays hidden behind the good packet
    // until that one is popped, so a valid packet is not lost to what follows it.
    push(buffer, good + make_header(0, 0));
    EXPECT_FALSE(buffer.is_broken());
    EXPECT_EQ(pop_all(buffer), std::vector<std::string>{good});
    EXPECT_TRUE(buffer.is_broken());
}

TEST(RecvBuffer, LargestPacketIsAccepted) {
    const int total = SendRcvBinary_onePacket_wy::kMaxPacketLength;
    // The total includes the header, so total - 8 bytes of filler make the packet exactly as long
    // as it announces.
    std::string packet =
        make_header(total, 0) + std::string(static_cast<std::size_t>(total - 8), ' ');
    RecvRemain_buffer_wy buffer;
    for (std::size_t at = 0; at < packet.size(); at += 1024) push(buffer, packet.substr(at, 1024));
    EXPECT_FALSE(buffer.is_broken());
    SendRcvBinary_onePacket_wy out;
    ASSERT_TRUE(buffer.PopOnePackage(&out));
    EXPECT_EQ(out.m_buffer.m_iLen, total);
}

// Once the total is readable the whole packet is reserved in one step (no
// doubling, no copies of what arrived), and a packet that is all the buffer
// holds leaves with the storage itself.
TEST(RecvBuffer, StorageIsReservedForTheWholePacketAndHandedToIt) {
    const int total = 1024 * 1024;
    const std::string packet =
        make_header(total, 0) + std::string(static_cast<std::size_t>(total - 8), 'p');
    RecvRemain_buffer_wy buffer;
    // Counts changes of capacity. Two allow for one allocation before the reservation; doubling
    // from 1024 bytes to 1 MiB would need ten steps.
    int grows = 0;
    int last = 0;
    for (std::size_t at = 0; at < packet.size(); at += 1024) {
        push(buffer, packet.substr(at, 1024));
        if (buffer.capacity() != last) ++grows;
        last = buffer.capacity();
    }
    EXPECT_LE(grows, 2);
    EXPECT_EQ(buffer.capacity(), total);
    SendRcvBinary_onePacket_wy out;
    ASSERT_TRUE(buffer.PopOnePackage(&out));
    EXPECT_EQ(std::string(out.m_buffer.m_pData, static_cast<std::size_t>(out.m_buffer.m_iLen)),
              packet);
    // Zero capacity shows that the storage went out with the packet and was not copied.
    EXPECT_EQ(buffer.capacity(), 0);
    EXPECT_EQ(buffer.size(), 0);
    // The buffer goes on as new.
    const std::string next = make_packet(R"({"pub_MsgID":2})");
    push(buffer, next);
    EXPECT_EQ(pop_all(buffer), std::vector<std::string>{next});
}

// Chooses the way in for receive(): PerStep calls receive_space and then commit_receive,
// OnePerRead does both through one receive_with call.
enum class Locking { PerStep, OnePerRead };

// The receive thread reads into the buffer's own free space.
void receive(RecvRemain_buffer_wy& buffer, const std::string& bytes, std::size_t read_size,
             Locking locking = Locking::PerStep) {
    std::size_t at = 0;
    // The locking does not change in the loop, so OnePerRead delivers all bytes here and leaves
    // nothing for the loop below, while PerStep skips straight to it.
    while (locking == Locking::OnePerRead && at < bytes.size()) {
        int got = 0;
        buffer.receive_with(
            1024,
            [&](char* space, int room) {
                // An EXPECT, because gtest's ASSERT macros return without a value and do not
                // compile in a lambda that returns int.
                EXPECT_LE(room, 1024);
                const std::size_t n =
                    std::min({read_size, static_cast<std::size_t>(room), bytes.size() - at});
                std::memcpy(space, bytes.data() + at, n);
                return static_cast<int>(n);
            },
            &got);
        // A read that got nothing would leave `at` unchanged and the loop would never end. The
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_GT(got, 0);
        at += static_cast<std::size_t>(got);
    }
    while (at < bytes.size()) {
        int room = 0;
        char* space = buffer.receive_space(1024, &room);
        ASSERT_NE(space, nullptr);
        ASSERT_GT(room, 0);
        // Never more than the simulated read, the space offered, or what is left of the input.
        const std::size_t n =
            std::min({read_size, static_cast<std::size_t>(room), bytes.size() - at});
        std::memcpy(space, bytes.data() + at, n);
        buffer.commit_receive(static_cast<int>(n));
        at += n;
    }
}

struct InPlaceCase {
    const char* name;
    std::size_t read_size;
    // Cases that name no locking run with PerStep.
    Locking locking = Locking::PerStep;
};

// Runs the same stream once for each read size and way of locking listed below.
class RecvBufferInPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(RecvBufferInPlace, PacketsReceivedInPlaceComeOutWholeAndInOrder) {
    // The stream is 23 + 300000 + 26 + 23 = 300072 bytes. The first 4096-byte piece holds `a` and
    // the start of `big`; the last one, 1064 bytes, holds the end of `big` and both packets after
    // it. So small packets share pieces with a large one at either end.
    const std::string big = make_header(300000, 0) + std::string(300000 - 8, 'b');
    const std::string a = make_packet(R"({"pub_MsgID":1})");
    const std::string tail = make_packet(R"({"pub_MsgID":3})", "xyz");
    RecvRemain_buffer_wy buffer;
    std::vector<std::string> got;
    const std::string stream = a + big + tail + a;
    for (std::size_t at = 0; at < stream.size(); at += 4096) {
        receive(buffer, stream.substr(at, 4096), GetParam().read_size, GetParam().locking);
        for (auto& p : pop_all(buffer)) got.push_back(p);
    }
    EXPECT_EQ(got, (std::vector<std::string>{a, big, tail, a}));
    EXPECT_EQ(buffer.size(), 0);
}

// A read size of 1 << 20 exceeds every 4096-byte piece, so there the room or the piece sets the
// limit. The names become part of the test names, so they have to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    ReadSizes, RecvBufferInPlace,
    ::testing::Values(InPlaceCase{"OneByte", 1}, InPlaceCase{"Odd", 777},
                      InPlaceCase{"Chunk", 1024}, InPlaceCase{"Large", 1 << 20},
                      InPlaceCase{"OneLockOneByte", 1, Locking::OnePerRead},
                      InPlaceCase{"OneLockOdd", 777, Locking::OnePerRead},
                      InPlaceCase{"OneLockLarge", 1 << 20, Locking::OnePerRead}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecvBuffer, RoomOfferedOnceTheTotalIsKnownIsTheRestOfThePacket) {
    const int total = 100000;
    const std::string packet =
        make_header(total, 0) + std::string(static_cast<std::size_t>(total - 8), 'r');
    RecvRemain_buffer_wy buffer;
    int room = 0;
    char* space = buffer.receive_space(1024, &room);
    ASSERT_NE(space, nullptr);
    EXPECT_GE(room, 1024);
    // Ten bytes are enough to make the total readable, and too few to complete anything.
    std::memcpy(space, packet.data(), 10);
    buffer.commit_receive(10);
    // Again 1024 is asked for, but the room is now the whole rest, 100000 - 10 = 99990 bytes, so
    // that one read could finish the packet.
    space = buffer.receive_space(1024, &room);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(room, total - 10);
    std::memcpy(space, packet.data() + 10, static_cast<std::size_t>(room));
    buffer.commit_receive(room);
    EXPECT_EQ(pop_all(buffer), std::vector<std::string>{packet});
}

// Read by read to the last byte, the storage stays the packet's size: the
// last reads ask for less than a whole read and grow nothing.
TEST(RecvBuffer, ReadsToThePacketsEndKeepItsStorageAsReserved) {
    // 293 full reads make 300032 bytes, which leaves 485 for the last. Growing to offer a full
    // 1024 there would break the capacity check.
    const int total = 300000 + 517;  // not a multiple of the read size
    const std::string packet =
        make_header(total, 0) + std::string(static_cast<std::size_t>(total - 8), 'e');
    RecvRemain_buffer_wy buffer;
    for (std::size_t at = 0; at < packet.size();) {
        int room = 0;
        char* space = buffer.receive_space(1024, &room);
        ASSERT_NE(space, nullptr);
        // From the first read on, the total is known when room is asked for.
        if (at > 0) {
            ASSERT_EQ(buffer.capacity(), total) << "after " << at << " bytes";
        }
        const std::size_t n =
            std::min<std::size_t>({1024, static_cast<std::size_t>(room), packet.size() - at});
        std::memcpy(space, packet.data() + at, n);
        buffer.commit_receive(static_cast<int>(n));
        at += n;
    }
    EXPECT_EQ(pop_all(buffer), std::vector<std::string>{packet});
}

// What a commit tells the reader, so that it pops only when a packet is
// there and stops at a total that no packet can have.
TEST(RecvBuffer, CommitTellsWhetherAPacketIsComplete) {
    using Received = RecvRemain_buffer_wy::Received;
    const std::string a = make_packet(R"({"pub_MsgID":1})");
    struct Case {
        const char* name;
        std::string bytes;
        Received expected;
    };
    // "Nothing" commits zero bytes, which must be harmless. "WholeAndPartOfNext" shows that a
    // started packet does not hide a complete one, and "FiveBytesOfTotalSix" is one byte short.
    const Case cases[] = {
        {"Nothing", "", Received::Partial},
        {"HeaderOnly", a.substr(0, 8), Received::Partial},
        {"AllButOneByte", a.substr(0, a.size() - 1), Received::Partial},
        {"Whole", a, Received::Packet},
        {"WholeAndPartOfNext", a + a.substr(0, 3), Received::Packet},
        {"FiveBytesOfTotalSix", make_header(6, 0).substr(0, 5), Received::Partial},
        {"TotalZero", make_header(0, 0), Received::Broken},
        {"TotalAboveTheBound", make_header(SendRcvBinary_onePacket_wy::kMaxPacketLength + 1, 0),
         Received::Broken},
    };
    for (const Case& c : cases) {
        RecvRemain_buffer_wy buffer;
        int room = 0;
        char* space = buffer.receive_space(1024, &room);
        ASSERT_NE(space, nullptr) << c.name;
        ASSERT_GE(room, static_cast<int>(c.bytes.size())) << c.name;
        std::memcpy(space, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(buffer.commit_receive(static_cast<int>(c.bytes.size())), c.expected) << c.name;
    }
}

TEST(RecvBuffer, BadTotalReceivedInPlaceStillBreaksTheStream) {
    RecvRemain_buffer_wy buffer;
    const std::string bad = make_header(SendRcvBinary_onePacket_wy::kMaxPacketLength + 1, 0);
    receive(buffer, bad, 1024);
    EXPECT_TRUE(buffer.is_broken());
    int room = 0;
    // A broken buffer still gives the reader valid space, so the pointer alone does not tell it to
    // stop; commit_receive or is_broken() does.
    EXPECT_NE(buffer.receive_space(1024, &room), nullptr);
    EXPECT_LE(room, 4096) << "nothing is reserved for a total that cannot be";
}

TEST(RecvBuffer, ConsumedFrontIsReusedInsteadOfGrowing) {
    // A packet is 8 + 500 = 508 bytes, so the buffer starts with 608. Each round pops 508, keeps
    // 100 and pushes 408 + 100, which makes 608 again. Over 1000 rounds the capacity may not
    // change, so the space of popped packets has to be used again.
    const std::string packet = make_packet(std::string(500, 'j'));
    RecvRemain_buffer_wy buffer;
    push(buffer, packet + packet.substr(0, 100));
    const int capacity = buffer.capacity();
    for (int round = 0; round < 1000; ++round) {
        ASSERT_EQ(pop_all(buffer).size(), 1u);
        push(buffer, packet.substr(100) + packet.substr(0, 100));
    }
    EXPECT_EQ(buffer.capacity(), capacity);
    EXPECT_EQ(buffer.size(), static_cast<int>(packet.size()) + 100);
}

TEST(RecvBuffer, EmptyOrNullInputIsIgnored) {
    RecvRemain_buffer_wy buffer;
    // A null pointer with a positive length, then a valid pointer with a zero and a negative one:
    // each alone is enough for the push to be ignored.
    buffer.PushData_receive(nullptr, 10);
    buffer.PushData_receive("abc", 0);
    buffer.PushData_receive("abc", -1);
    EXPECT_EQ(buffer.size(), 0);
    SendRcvBinary_onePacket_wy packet;
    EXPECT_FALSE(buffer.PopOnePackage(&packet));
    EXPECT_FALSE(buffer.PopOnePackage(nullptr));
    EXPECT_FALSE(buffer.is_broken());
}

}  // namespace
