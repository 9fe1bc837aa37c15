// Whatever a peer sends, every reader answers with a default or a value and
// nothing throws.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "util/StringArray_bb.h"

namespace {

// Puts the opening texts before the closing ones: "[", "]" and depth 3 give "[[[]]]". With depth
// 100000 a reader that recursed without a limit could exhaust the stack.
std::string nested(const std::string& open, const std::string& close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// One message text with the answer expected from each kind of reader for key 5. The three answers
// are independent: a value may be a default to one reader and a real value to another.
struct Shape {
    std::string name;
    std::string text;  // the whole message text
    int as_int;        // GetValue_int of key 5
    std::string as_str;
    bool as_bool;
    // Key 5 after Copy_from, which writes and parses the text again: the
    // writer replaces bytes that are not UTF-8 by U+FFFD.
    std::optional<std::string> copied_str = std::nullopt;
};

// The bool reader accepts a positive integer even where the int reader falls back to 0: 2147483648
// is one past the int range, so it gives 0 and true. 18446744073709551616 no longer fits 64 bits
// and gives false, as the reals do. 7.75 is cut to 7 for the int reader but is false as a bool.
std::vector<Shape> shapes() {
    // A text that breaks off yields nothing at all: the truncated one has a complete 12 for key 5
    // and still reads as 0. Text after a complete object is ignored, and of duplicate keys the
    // last one wins. Raw bytes need ordinary literals instead of raw ones, and the value with a
    // NUL inside needs its length of 3 spelled out, or it would end after "a".
    return {
        {"int max", R"({"5":2147483647})", 2147483647, "", true},
        {"beyond int", R"({"5":2147483648})", 0, "", true},
        {"below int", R"({"5":-2147483649})", 0, "", false},
        {"beyond int64", R"({"5":9223372036854775808})", 0, "", true},
        {"beyond uint64", R"({"5":18446744073709551616})", 0, "", false},
        {"below int64", R"({"5":-9223372036854775809})", 0, "", false},
        {"1e400", R"({"5":1e400})", 0, "", false},
        {"-1e400", R"({"5":-1e400})", 0, "", false},
        {"real beyond int", R"({"5":3e9})", 0, "", false},
        {"minus zero", R"({"5":-0})", 0, "", false},
        {"minus zero real", R"({"5":-0.0})", 0, "", false},
        {"real", R"({"5":7.75})", 7, "", false},
        {"tiny real", R"({"5":1e-320})", 0, "", false},
        {"true", R"({"5":true})", 1, "", false},
        {"false", R"({"5":false})", 0, "", false},
        {"number as text", R"({"5":"12"})", 0, "12", false},
        {"empty text", R"({"5":""})", 0, "", false},
        {"array", R"({"5":[1,2]})", 0, "", false},
        {"object", R"({"5":{"5":1}})", 0, "", false},
        {"null", R"({"5":null})", 0, "", false},
        {"message is an array", R"([5,{"5":1}])", 0, "", false},
        {"message is a number", "5", 0, "", false},
        {"message is a text", R"("5")", 0, "", false},
        {"message is null", "null", 0, "", false},
        {"empty text", "", 0, "", false},
        {"deep arrays", R"({"5":)" + nested("[", "]", 100000) + "}", 0, "", false},
        {"deep objects", nested(R"({"5":)", "}", 100000), 0, "", false},
        {"invalid UTF-8", "{\"5\":\"\xff\xfe\xc3\"}", 0, "\xff\xfe\xc3", false,
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"invalid UTF-8 key", "{\"\xff\":1,\"5\":2}", 2, "", true},
        {"duplicate keys", R"({"5":1,"5":"two"})", 0, "two", false},
        {"truncated", R"({"5":12,"6":)", 0, "", false},
        {"truncated text", R"({"5":"abc)", 0, "", false},
        {"trailing garbage", R"({"5":3} xyz)", 3, "", true},
        {"control characters", "{\"5\":\"a\x01\x02\"}", 0, "a\x01\x02", false},
        {"escaped NUL", R"({"5":"a\u0000b"})", 0, std::string("a\0b", 3), false},
        {"lone surrogate", R"({"5":"\ud800"})", 0, "", false},
    };
}

// Every reader of the numbered-key helpers on key 5 and a few other keys.
void read_everything(Json::Value* v) {
    // Key 5 is the one the shapes fill; 0, -1 and 6 bring in a zero, a negative and a mostly
    // absent key. Results are thrown away, since the callers only care that nothing throws.
    for (int key : {5, 0, -1, 6}) {
        (void)JsonFunc_std::GetValue_int(v, key, 0, 0);
        (void)JsonFunc_std::GetValue_str(v, key);
        (void)JsonFunc_std::GetValue_bool_byINT(v, key);
        // Missing members come back as null, so the readers below also run on null, scalars,
        // arrays and objects, depending on the shape.
        Json::Value item = JsonFunc_std::GetItem_JsonValue(v, key);
        (void)JsonFunc_std::GetValue_int(&item, key, 0, 0);
        int n = 0;
        char c = 0;
        bool b = false;
        std::string s;
        // With false as the last argument these two-way helpers read from the JSON into the
        // variable.
        JsonFunc_std::Value_2_json_i(v, key, n, false);
        JsonFunc_std::Value_2_json_ch(v, key, c, false);
        JsonFunc_std::Value_2_json_bool_byInt(v, key, b, false);
        JsonFunc_std::Value_2_json_str(v, key, s, false);
        StringArray_bb list;
        // The list reader expects an object of positions, but here it also meets numbers, texts
        // and arrays.
        JsonFunc_std::Value_2_json_strArray(v, &list, key, false);
        (void)JsonFunc_std::member_count(&item);
        (void)JsonFunc_std::array_size(&item);
        (void)JsonFunc_std::array_element(&item, 0);
    }
    (void)JsonFunc_std::to_string(v);
}

TEST(JsonShapes, EveryReaderTakesEveryShapeWithoutThrowing) {
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        Json::Value v;
        // The return value is ignored on purpose: several shapes do not parse, and v is then null,
        // from which the readers must still give defaults.
        EXPECT_NO_THROW(JsonFunc_std::fromString(&v, shape.text));
        EXPECT_NO_THROW(read_everything(&v));
        // Checked after read_everything has run on the same value, so a reader that changed it
        // would show up here.
        EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 5, 0, 0), shape.as_int);
        EXPECT_EQ(JsonFunc_std::GetValue_str(&v, 5), shape.as_str);
        EXPECT_EQ(JsonFunc_std::GetValue_bool_byINT(&v, 5), shape.as_bool);
    }
}

TEST(JsonShapes, AMessageReadsTheSameShapesAsDefaultsOrValues) {
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        // The id 151 is there to be lost: no shape carries pub_MsgID, so the id must read 0 once
        // the text has replaced the content.
        CommMsg_kk msg(151);
        EXPECT_NO_THROW(msg.push_SendString(shape.text));
        EXPECT_TRUE(msg.isObject());
        EXPECT_EQ(msg.Get_yaMsgID(), 0);
        EXPECT_EQ(JsonFunc_std::GetValue_int(&msg, 5, 0, 0), shape.as_int);
        EXPECT_NO_THROW(read_everything(&msg));
        CommMsg_kk copy(0);
        EXPECT_NO_THROW(copy.Copy_from(&msg));
        // Only the shape with invalid bytes differs after copying: each of its three bytes becomes
        // one U+FFFD. Elsewhere copied_str is unset and as_str holds for the copy too.
        EXPECT_EQ(JsonFunc_std::GetValue_str(&copy, 5), shape.copied_str.value_or(shape.as_str));
    }
}

// The server's answers go out compactly: whatever a value holds (bytes that
// are not UTF-8, control characters, NUL, reals at the edges) reads back as
// exactly that value.
TEST(JsonShapes, CompactTextReadsBackAsTheSameValue) {
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        Json::Value v;
        // A shape that is refused leaves null, which is written as "null" and must read back like
        // any other value; hence the success expected below for every shape.
        JsonFunc_std::fromString(&v, shape.text);
        std::string text;
        JsonFunc_std::append_compact(v, &text);
        Json::Value back;
        EXPECT_TRUE(JsonFunc_std::fromString(&back, text)) << text;
        EXPECT_EQ(back, v) << text;
        // as_str and not copied_str: the compact writer passes bytes that are not UTF-8 through
        // unchanged, unlike the writer behind Copy_from.
        EXPECT_EQ(JsonFunc_std::GetValue_str(&back, 5), shape.as_str);
    }
}

TEST(JsonShapes, MessageIdOfAnyTypeButAnIntReadsAsZero) {
    // A text of digits is not converted, 1e10 is held as a real, and 4294967296 is an integer but
    // beyond the int range, so each gives 0 instead of a converted or cut value.
    for (const char* text :
         {R"({"pub_MsgID":"151"})", R"({"pub_MsgID":1e10})", R"({"pub_MsgID":[151]})",
          R"({"pub_MsgID":{"a":1}})", R"({"pub_MsgID":null})", R"({"pub_MsgID":4294967296})"}) {
        SCOPED_TRACE(text);
        CommMsg_kk msg(0);
        msg.push_SendString(text);
        EXPECT_EQ(msg.Get_yaMsgID(), 0);
    }
}

TEST(JsonShapes, HugeTextIsReadWhole) {
    // Four MiB, 4194304 characters, in a single member.
    const std::string huge(4 * 1024 * 1024, 'x');
    CommMsg_kk msg(0);
    msg.push_SendString("{\"5\":\"" + huge + "\",\"pub_MsgID\":131}");
    // The id stands after the huge member, so finding it shows that parsing went on to the end of
    // the text.
    EXPECT_EQ(msg.Get_yaMsgID(), 131);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&msg, 5).size(), huge.size());
    CommMsg_kk copy(0);
    // Sends the same amount through the writer and the parser once more, where a size limit on
    // either side would shorten or lose the text.
    copy.Copy_from(&msg);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&copy, 5), huge);
}

}  // namespace
