/*
 * Exercises the message class: a JSON object that carries an id, an optional binary tail and
 * members kept as ready-made JSON text until they are needed. Messages are filled through the
 * numbered-key helpers, push_BinaryData and put_written, then sent through Init_CommMsg, the text
 * round trip, Copy_from, copies and moves. After such a step the tests look at the tree, the tail
 * pointer with its length, and the compact frame. WrittenPair and compact let the text-backed form
 * be compared with a plain tree by what goes on the wire.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/SendRcvBinary_onePacket_wy.h"

namespace {

// Id 0 is left out of the tree, as the helpers do with a zero, yet the value must be an empty
// object and not null, so that members can be added afterwards.
TEST(CommMsg, IdZeroGivesAMessageWithoutMembers) {
    CommMsg_kk msg(0);
    EXPECT_TRUE(msg.isObject());
    EXPECT_EQ(msg.size(), 0u);
    EXPECT_EQ(msg.Get_yaMsgID(), 0);
    EXPECT_EQ(msg.m_pBinary, nullptr);
    EXPECT_EQ(msg.m_iBinaryLen, 0);
}

TEST(CommMsg, NegativeIdIsWritten) {
    CommMsg_kk msg(-1);
    EXPECT_EQ(msg.Get_yaMsgID(), -1);
    EXPECT_EQ(msg[CommMsg_base::jsonkey_MessageID].asInt(), -1);
    EXPECT_EQ(CommMsg_base::jsonkey_MessageID, "pub_MsgID");
    EXPECT_EQ(CommMsg_base::jsonkey_NotesText, "pub_Notes");
}

TEST(CommMsg, InitDropsMembersAndTail) {
    CommMsg_kk msg(151);
    JsonFunc_std::Add_int_(&msg, 25, 3);
    msg.push_BinaryData("abc", 3);
    msg.Init_CommMsg(111);
    // The one member left is the new id; key 25 and the old id 151 are gone.
    EXPECT_EQ(msg.size(), 1u);
    EXPECT_EQ(msg.Get_yaMsgID(), 111);
    EXPECT_EQ(msg.m_pBinary, nullptr);
    EXPECT_EQ(msg.m_iBinaryLen, 0);
}

TEST(CommMsg, SendStringIsTheStyledTextAndParsesBack) {
    CommMsg_kk msg(151);
    JsonFunc_std::Add_int_(&msg, 25, 3);
    JsonFunc_std::Add_str_(&msg, 83, "1S");
    const std::string text = msg.to_SendString();
    EXPECT_EQ(text, msg.toStyledString());
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');

    CommMsg_kk back(0);
    // Key 99 is missing from the text, so the comparison below fails if push_SendString merges
    // into the old members instead of replacing them.
    JsonFunc_std::Add_int_(&back, 99, 1);
    back.push_SendString(text);
    // The casts compare the JSON trees alone; tail and connection tag take no part.
    EXPECT_EQ(static_cast<const Json::Value&>(back), static_cast<const Json::Value&>(msg));
}

TEST(CommMsg, PushSendStringOfANonObjectLeavesNoMembers) {
    // The first four texts are valid JSON of another type and the last two do not parse. Both
    // kinds must end as an empty object, with the former id 151 dropped too.
    for (const char* text : {"[1,2]", "5", "\"x\"", "null", "{", ""}) {
        SCOPED_TRACE(text);
        CommMsg_kk msg(151);
        msg.push_SendString(text);
        EXPECT_TRUE(msg.isObject());
        EXPECT_EQ(msg.size(), 0u);
    }
}

TEST(CommMsg, CopyFromCopiesTextAndOwnsItsTail) {
    CommMsg_kk source(131);
    JsonFunc_std::Add_int_(&source, 25, 7);
    // The middle byte is NUL, so a length taken with strlen would be 1 and not 3.
    source.push_BinaryData("\x01\x00\x02", 3);
    CommMsg_kk target(999);
    // A longer tail of five bytes is in place first: a length of 3 afterwards proves replacement,
    // not appending or reuse of the old length.
    target.push_BinaryData("zzzzz", 5);
    target.Copy_from(&source);
    EXPECT_EQ(static_cast<const Json::Value&>(target), static_cast<const Json::Value&>(source));
    ASSERT_EQ(target.m_iBinaryLen, 3);
    EXPECT_NE(target.m_pBinary, source.m_pBinary);
    EXPECT_EQ(std::memcmp(target.m_pBinary, "\x01\x00\x02", 3), 0);

    // A source without a tail must clear the target's, or the new message would go out with the
    // binary data of the previous one.
    CommMsg_kk no_tail(5);
    target.Copy_from(&no_tail);
    EXPECT_EQ(target.m_iBinaryLen, 0);
    EXPECT_EQ(target.m_pBinary, nullptr);
    EXPECT_EQ(target.Get_yaMsgID(), 5);
}

TEST(CommMsg, CopyAndAssignmentDuplicateTheTail) {
    CommMsg_kk source(131);
    source.push_BinaryData("tail", 4);
    source.set_connection_tag(12);
    CommMsg_kk copy(source);
    CommMsg_kk assigned(0);
    assigned = source;
    // Different addresses with equal bytes show that the tail was duplicated, so that neither
    // message depends on the other's buffer.
    for (const CommMsg_kk* m : {&copy, &assigned}) {
        EXPECT_EQ(m->Get_yaMsgID(), 131);
        ASSERT_EQ(m->m_iBinaryLen, 4);
        EXPECT_NE(m->m_pBinary, source.m_pBinary);
        EXPECT_EQ(std::memcmp(m->m_pBinary, "tail", 4), 0);
        EXPECT_EQ(m->connection_tag(), 12);
    }
    // Through a reference: written out as `a = a`, the compiler takes the
    // self-assignment for a slip.
    const CommMsg_kk& self = assigned;
    // An assignment that gave up its own tail before copying the source's would lose the four
    // bytes here.
    assigned = self;
    EXPECT_EQ(assigned.m_iBinaryLen, 4);
}

TEST(CommMsg, MoveTakesMembersAndTailAndLeavesTheSourceWithoutThem) {
    CommMsg_kk source(131);
    JsonFunc_std::Add_str_(&source, 83, "1S2H");
    source.push_BinaryData("tail", 4);
    source.set_connection_tag(12);
    // Remembered before the moves: the same address at the end shows that the buffer itself was
    // handed on twice and not copied.
    const char* tail = source.m_pBinary;
    CommMsg_kk moved(std::move(source));
    EXPECT_EQ(source.m_pBinary, nullptr);
    EXPECT_EQ(source.m_iBinaryLen, 0);
    CommMsg_kk assigned(151);
    // The target already owns a tail, which the move assignment has to replace with the incoming
    // one.
    assigned.push_BinaryData("old", 3);
    assigned = std::move(moved);
    EXPECT_EQ(moved.m_pBinary, nullptr);
    EXPECT_EQ(assigned.Get_yaMsgID(), 131);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&assigned, 83), "1S2H");
    EXPECT_EQ(assigned.m_pBinary, tail);
    EXPECT_EQ(assigned.m_iBinaryLen, 4);
    EXPECT_EQ(assigned.connection_tag(), 12);
    // What is left of a source takes a message again.
    source.Init_CommMsg(5);
    EXPECT_EQ(source.Get_yaMsgID(), 5);
}

TEST(CommMsg, PushBinaryReplacesTheOldTail) {
    CommMsg_kk msg(0);
    msg.push_BinaryData("abcdef", 6);
    msg.push_BinaryData("xy", 2);
    ASSERT_EQ(msg.m_iBinaryLen, 2);
    EXPECT_EQ(std::memcmp(msg.m_pBinary, "xy", 2), 0);
}

// A message with members written as text, and the same message built as
// a tree: every form of it must be the tree's.
struct WrittenPair {
    CommMsg_kk written{151};
    CommMsg_kk built{151};
    WrittenPair() {
        // Both sides share 25, 9 and 850. Names sort as text, so the finished order is 1, 25, 85,
        // 850, 9, 99, pub_MsgID, and the written members 1, 85 and 99 have to be merged in between
        // the tree's.
        for (CommMsg_kk* m : {&written, &built}) {
            JsonFunc_std::Add_int_(m, 25, 3);
            JsonFunc_std::Add_str_(m, 9, "nine");
            JsonFunc_std::Add_int_(m, 850, 7);
        }
        // Names that sort between, before and after the tree's, and one
        // that replaces the tree's member of its name.
        JsonFunc_std::Add_str_(&written, 85, "left in the tree");
        written.put_written(85, R"({"V_":[{"7":1,"9":1}]})");
        // The text is put in as JSON, so a string value brings its own quotes.
        written.put_written(1, R"("first")");
        written.put_written(99, "[1,2]");
        Json::Value record;
        JsonFunc_std::fromString(&record, R"({"V_":[{"7":1,"9":1}]})");
        JsonFunc_std::AddItem_JsonValue(&built, 85, std::move(record));
        JsonFunc_std::Add_str_(&built, 1, "first");
        Json::Value list;
        list.append(1);
        list.append(2);
        JsonFunc_std::AddItem_JsonValue(&built, 99, std::move(list));
    }
};

// A failed frame is reported but does not stop the test; the caller then compares whatever text
// was produced.
std::string compact(const CommMsg_base& m) {
    std::string out;
    EXPECT_TRUE(SendRcvBinary_onePacket_wy::frame_compact(m, &out));
    return out;
}

TEST(CommMsg, WrittenMembersGoOnTheWireInTheirPlace) {
    WrittenPair p;
    EXPECT_EQ(compact(p.written), compact(p.built));
    // Copy, assignment and move must carry the written members along, not only the tree, or they
    // would be missing from these frames.
    CommMsg_kk copy(p.written);
    EXPECT_EQ(compact(copy), compact(p.built));
    CommMsg_kk assigned(0);
    assigned = copy;
    CommMsg_kk moved(std::move(copy));
    EXPECT_EQ(compact(assigned), compact(p.built));
    EXPECT_EQ(compact(moved), compact(p.built));
    EXPECT_EQ(p.written.to_SendString(), p.built.to_SendString());
}

TEST(CommMsg, SettlingPutsWrittenMembersIntoTheTree) {
    WrittenPair p;
    // Settling empties the written list and has the written 85 replace the tree's text of that
    // name; only then can the trees themselves be compared.
    p.written.settle_written();
    EXPECT_TRUE(p.written.written().empty());
    EXPECT_EQ(static_cast<const Json::Value&>(p.written), static_cast<const Json::Value&>(p.built));
}

TEST(CommMsg, ANewContentDropsWrittenMembers) {
    // Way 0 starts the message anew by id, way 1 by parsing a text. Both must leave nothing of the
    // written 85, so the frame equals that of a fresh message 111.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        CommMsg_kk msg(111);
        msg.put_written(85, "{}");
        if (way == 0) {
            msg.Init_CommMsg(111);
        } else {
            msg.push_SendString(R"({"pub_MsgID":111})");
        }
        EXPECT_TRUE(msg.written().empty());
        EXPECT_EQ(compact(msg), compact(CommMsg_kk(111)));
    }
}

TEST(CommMsg, FixedTexts) {
    CommMsg_kk msg(0);
    EXPECT_EQ(msg.getVertion_VarnolServer(), "7.20.28");
    EXPECT_EQ(msg.getTitle_Varnol(0, false), "Pelmorin");
    EXPECT_EQ(msg.getTitle_Varnol(1, false), "Tessavar");
    // Title 0 has a name of its own, while both 1 and -1 give the other one; the flag appends " V"
    // and the version text.
    EXPECT_EQ(msg.getTitle_Varnol(-1, false), "Tessavar");
    EXPECT_EQ(msg.getTitle_Varnol(0, true), "Pelmorin V7.20.28");
    EXPECT_EQ(msg.getTitle_Varnol(1, true), "Tessavar V7.20.28");
    in_addr parsed{};
    // inet_pton returns 1 only for a numeric IPv4 address, so a host name would fail here.
    EXPECT_EQ(inet_pton(AF_INET, msg.getIP_zrServer().c_str(), &parsed), 1) << msg.getIP_zrServer();
}

}  // namespace
