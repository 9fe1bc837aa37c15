/*
 * Pins down the helpers that keep a message's fields in a Json::Value under numbers used as member
 * names. The Add_ functions leave out values that equal the reader's default, and the GetValue_
 * functions answer with that default for a missing or wrongly typed member, so the two sides have
 * to agree. The Value_2_json_ functions do both directions in one call, chosen by their bool
 * argument. The rest covers the text side: fromString with its bounds and grammar, checked against
 * jsoncpp's own reader, and the compact writer.
 */
#include "net/JsonFunc_std.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "util/StringArray_bb.h"

namespace {

// Drops the success flag: a text that does not parse gives a null value, on which the readers only
// return defaults.
Json::Value parse(const std::string& text) {
    Json::Value v;
    JsonFunc_std::fromString(&v, text);
    return v;
}

TEST(JsonFuncStd, KeyTextIsPlainDecimal) {
    EXPECT_EQ(JsonFunc_std::key_text(21), "21");
    EXPECT_EQ(JsonFunc_std::key_text(0), "0");
    EXPECT_EQ(JsonFunc_std::key_text(-1), "-1");
    // The largest int, and so the longest text a positive key can have.
    EXPECT_EQ(JsonFunc_std::key_text(2147483647), "2147483647");
}

TEST(JsonFuncStd, IntKeyAndStringKeyNameTheSameMember) {
    Json::Value v(Json::objectValue);
    JsonFunc_std::Add_int_(&v, 21, 7);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, "21"), 7);
    JsonFunc_std::Add_str_(&v, "-1", "x");
    EXPECT_EQ(JsonFunc_std::GetValue_str(&v, -1), "x");
    // Small keys are written under texts of the program's own; larger and
    // negative ones under texts made for them. Either kind is one member
    // with the other, in a copy too, whichever wrote it first.
    for (int key : {0, 9, 10, 99, 100, 255, 256, 1000, -1, -256}) {
        SCOPED_TRACE(key);
        Json::Value w(Json::objectValue);
        // The member is first created through a text key and then overwritten through the int key;
        // a second member of the same name would show in the copy's name list.
        JsonFunc_std::Add_str_(&w, std::to_string(key), "by text");
        JsonFunc_std::Add_int_(&w, key, 3);
        // Taken before the removal below, so the copy must own its member and its name
        // independently of w.
        Json::Value copy = w;
        JsonFunc_std::Add_bool_byINT(&w, key, false);
        EXPECT_EQ(w.size(), 0u);
        ASSERT_EQ(copy.getMemberNames(), std::vector<std::string>{std::to_string(key)});
        EXPECT_EQ(JsonFunc_std::GetValue_int(&copy, std::to_string(key)), 3);
        Json::Value item(Json::objectValue);
        // The copy is moved in under its own key, so for key 10 the value 3 ends up at
        // item["10"]["10"].
        JsonFunc_std::AddItem_JsonValue(&item, key, std::move(copy));
        EXPECT_EQ(JsonFunc_std::GetValue_int(&item[std::to_string(key)], key), 3);
    }
}

TEST(JsonFuncStd, ZeroEmptyAndFalseAreNeverWrittenAndRemoveWhatWasThere) {
    Json::Value v(Json::objectValue);
    JsonFunc_std::Add_int_(&v, 21, 5);
    JsonFunc_std::Add_str_(&v, 2, "code");
    JsonFunc_std::Add_bool_byINT(&v, 82, true);
    // Makes sure that there is something to remove; without it the empty object below would prove
    // nothing.
    ASSERT_EQ(v.size(), 3u);

    // Writing a default erases the member instead of skipping the write, or the old 5 would
    // survive and be read as current.
    JsonFunc_std::Add_int_(&v, 21, 0);
    JsonFunc_std::Add_str_(&v, 2, "");
    JsonFunc_std::Add_bool_byINT(&v, 82, false);
    EXPECT_EQ(v.size(), 0u);
    // Absence reads as exactly the value that was left out, so nothing is lost by not writing it.
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 21), 0);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&v, 2), "");
    EXPECT_FALSE(JsonFunc_std::GetValue_bool_byINT(&v, 82));
}

TEST(JsonFuncStd, TrueTravelsAsTheInteger1) {
    Json::Value v(Json::objectValue);
    JsonFunc_std::Add_bool_byINT(&v, 82, true);
    ASSERT_TRUE(v.isMember("82"));
    EXPECT_TRUE(v["82"].isInt());
    // The JSON type matters because the bool reader refuses a real true; written as a bool, the
    // value would read back as false.
    EXPECT_FALSE(v["82"].isBool());
    EXPECT_EQ(v["82"].asInt(), 1);
    EXPECT_EQ(JsonFunc_std::to_string(&v), "{\"82\":1}\n");
}

TEST(JsonFuncStd, BoolReadsTrueOnlyForAPositiveInteger) {
    // jsoncpp's isInt() also accepts a real without a fraction, so 1.0 is refused only if the
    // stored type decides. Text "1" and a JSON true are refused as well.
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {R"({"82":1})", true},    {R"({"82":2})", true},     {R"({"82":0})", false},
        {R"({"82":-1})", false},  {R"({"82":"1"})", false},  {R"({"82":true})", false},
        {R"({"82":1.0})", false}, {R"({"82":null})", false}, {R"({})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Json::Value v = parse(c.text);
        EXPECT_EQ(JsonFunc_std::GetValue_bool_byINT(&v, 82), c.expected);
        // Starts as the opposite of the expected answer, so a helper that left the variable
        // untouched would fail in every row.
        bool b = !c.expected;
        JsonFunc_std::Value_2_json_bool_byInt(&v, 82, b, false);
        EXPECT_EQ(b, c.expected);
    }
}

TEST(JsonFuncStd, StringReaderGivesEmptyForNonStrings) {
    // jsoncpp's asString() would turn 5 into "5" and true into "true", and would throw on the
    // array and the object. The reader has to check the type first; key 7 is the missing member.
    Json::Value v = parse(R"({"1":5,"2":"text","3":null,"4":["a"],"5":{"a":"b"},"6":true})");
    EXPECT_EQ(JsonFunc_std::GetValue_str(&v, 1), "");
    EXPECT_EQ(JsonFunc_std::GetValue_str(&v, 2), "text");
    for (int key : {3, 4, 5, 6, 7}) EXPECT_EQ(JsonFunc_std::GetValue_str(&v, key), "") << key;
}

TEST(JsonFuncStd, IntReaderTruncatesRealsAndGivesLoForEverythingElse) {
    Json::Value v = parse(R"({"1":2.9,"2":-2.9,"3":"12","4":[1],"5":{"a":1},"6":null,"7":-7})");
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 1, 0, 0), 2);
    // Cut toward zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 2, 0, 0), -2);
    for (int key : {3, 4, 5, 6, 8}) EXPECT_EQ(JsonFunc_std::GetValue_int(&v, key, 0, 0), 0) << key;
    // The two zeros do not act as a range here: -7 comes back as it is and is not raised to 0.
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 7, 0, 0), -7);
}

TEST(JsonFuncStd, MissingItemIsNullAndANullItemIsNotWritten) {
    Json::Value v(Json::objectValue);
    Json::Value item = JsonFunc_std::GetItem_JsonValue(&v, 40);
    EXPECT_TRUE(item.isNull());
    // Neither a null item nor a null pointer creates a member, so a reader cannot be handed a
    // "present but null" record by this writer.
    JsonFunc_std::AddItem_JsonValue(&v, 40, &item);
    JsonFunc_std::AddItem_JsonValue(&v, 41, nullptr);
    EXPECT_EQ(v.size(), 0u);
}

TEST(JsonFuncStd, ItemIsCopiedInAndOut) {
    Json::Value v(Json::objectValue);
    Json::Value record(Json::objectValue);
    JsonFunc_std::Add_int_(&record, 1, 9);
    JsonFunc_std::AddItem_JsonValue(&v, 40, &record);
    // Changes the record after it was added; the 9 read below shows that the object holds a copy
    // and not a reference.
    JsonFunc_std::Add_int_(&record, 1, 3);
    Json::Value out = JsonFunc_std::GetItem_JsonValue(&v, 40);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&out, 1), 9);

    // A null that arrives in a text reads the same as a missing member.
    Json::Value with_null = parse(R"({"40":null})");
    EXPECT_TRUE(JsonFunc_std::GetItem_JsonValue(&with_null, 40).isNull());
}

TEST(JsonFuncStd, IntFieldAtItsDefaultIsNotWrittenAndMissingReadsAsDefault) {
    Json::Value v = parse(R"({"9":4})");
    int n = -1;
    // The variable equals the given default of -1, so nothing is written. Unlike Add_int_ with 0,
    // this call does not remove the member: the 4 stays.
    JsonFunc_std::Value_2_json_i(&v, "9", n, true, -1);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 9), 4);  // left as it was

    int read = 0;
    JsonFunc_std::Value_2_json_i(&v, "10", read, false, -1);
    EXPECT_EQ(read, -1);
    // Without a given default a missing member reads as 0; the -1 left from the call before must
    // be overwritten.
    JsonFunc_std::Value_2_json_i(&v, 10, read, false);
    EXPECT_EQ(read, 0);

    Json::Value with_null = parse(R"({"9":null})");
    // Starts at 5, so that the 0 below must come from the reader. The default stands in for a
    // missing member only, and a null member counts as present.
    read = 5;
    JsonFunc_std::Value_2_json_i(&with_null, "9", read, false, -1);
    EXPECT_EQ(read, 0);  // present, so not the default
}

TEST(JsonFuncStd, CharFieldKeepsItsSign) {
    Json::Value v(Json::objectValue);
    // Must be stored as the number -3; taken as an unsigned byte it would be 253.
    char c = static_cast<char>(-3);
    JsonFunc_std::Value_2_json_ch(&v, 27, c, true);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 27), -3);
    char back = 0;
    JsonFunc_std::Value_2_json_ch(&v, 27, back, false);
    EXPECT_EQ(back, static_cast<char>(-3));

    char def = 'x';
    // A char at its default is not written, and the read below restores it from the same default.
    // Writer and reader must therefore be given the same one.
    JsonFunc_std::Value_2_json_ch(&v, "28", def, true, 'x');
    EXPECT_FALSE(v.isMember("28"));
    char missing = 0;
    JsonFunc_std::Value_2_json_ch(&v, "28", missing, false, 'x');
    EXPECT_EQ(missing, 'x');
}

TEST(JsonFuncStd, FieldsRoundTripThroughOneBody) {
    std::string s = "Team";
    int n = 12;
    bool b = true;
    Json::Value v(Json::objectValue);
    // The flag is the only difference between the two directions: with true the variable is the
    // source, with false it is the target. A class can thus list its fields once for both.
    JsonFunc_std::Value_2_json_str(&v, 1, s, true);
    JsonFunc_std::Value_2_json_i(&v, 5, n, true);
    JsonFunc_std::Value_2_json_bool_byInt(&v, 7, b, true);

    Json::Value again;
    // Goes through text instead of reading v directly, so the types as the parser makes them are
    // covered too.
    JsonFunc_std::fromString(&again, JsonFunc_std::to_string(&v));
    std::string s2;
    int n2 = 0;
    bool b2 = false;
    JsonFunc_std::Value_2_json_str(&again, 1, s2, false);
    JsonFunc_std::Value_2_json_i(&again, 5, n2, false);
    JsonFunc_std::Value_2_json_bool_byInt(&again, 7, b2, false);
    EXPECT_EQ(s2, s);
    EXPECT_EQ(n2, n);
    EXPECT_EQ(b2, b);
}

TEST(JsonFuncStd, TextListKeepsGapsAsEmptyTexts) {
    StringArray_bb list;
    // The empty middle entry gets no member. The positions are the member names, so "South" at 2
    // tells the reader to make three entries and leave entry 1 empty.
    list.m_vecString = {"North", "", "South"};
    Json::Value v(Json::objectValue);
    JsonFunc_std::Value_2_json_strArray(&v, &list, 30, true);
    EXPECT_EQ(JsonFunc_std::to_string(&v), "{\"30\":{\"0\":\"North\",\"2\":\"South\"}}\n");

    StringArray_bb back;
    // Old content has to be replaced, not extended, or "stale" would remain in the result.
    back.m_vecString = {"stale"};
    JsonFunc_std::Value_2_json_strArray(&v, &back, 30, false);
    EXPECT_EQ(back.m_vecString, list.m_vecString);
}

TEST(JsonFuncStd, TextListIgnoresPositionsThatAreNotSmallNumbers) {
    // Only "0" counts. "01" is not the plain decimal form of a position, "x" and "-1" are no
    // positions, and taking 999999999 would mean growing the list to a thousand million entries
    // for one text.
    Json::Value v = parse(R"({"30":{"0":"a","01":"b","x":"c","999999999":"d","-1":"e"}})");
    StringArray_bb back;
    JsonFunc_std::Value_2_json_strArray(&v, &back, 30, false);
    EXPECT_EQ(back.m_vecString, std::vector<std::string>{"a"});
}

TEST(JsonFuncStd, CompactTextIsOneLineWithALineEnd) {
    Json::Value v = parse("{\n \"1\" : \"a\",\n \"5\" : 3\n}");
    EXPECT_EQ(JsonFunc_std::to_string(&v), "{\"1\":\"a\",\"5\":3}\n");
    // A null pointer is written like a null value, line end included.
    EXPECT_EQ(JsonFunc_std::to_string(nullptr), "null\n");
}

TEST(JsonFuncStd, CompactTextHasNoWhitespaceAndEscapesOnlyWhatJsonMust) {
    struct Case {
        const char* name;
        Json::Value value;
        std::string text;
    };
    Json::Value list(Json::arrayValue);
    list.append(1);
    list.append(Json::Value(Json::objectValue));
    list.append(Json::Value(Json::arrayValue));
    // Assigning places 2 and 4 gives the array five entries, of which 0, 1 and 3 were not set;
    // they must be written as null so that the others keep their positions.
    Json::Value holes(Json::arrayValue);
    holes[2] = "c";
    holes[4] = 5;
    Json::Value record;
    record["85"]["1"] = -7;
    record["pub_Notes"] = "已呼叫裁判.";
    // JSON demands escapes for the quote, the backslash and characters below 0x20 only, so the
    // slash, 0x7f and UTF-8 stay as they are. The texts with control characters have explicit
    // lengths because a NUL would end the literal early. The smallest 64-bit integer is built as a
    // subtraction, since its digits without the sign do not fit a signed 64-bit literal.
    const Case cases[] = {
        {"null", Json::Value(), "null"},
        {"integers", Json::Value(Json::Int64(-9223372036854775807LL - 1)), "-9223372036854775808"},
        {"unsigned", Json::Value(Json::UInt64(18446744073709551615ULL)), "18446744073709551615"},
        {"real", Json::Value(0.5), "0.5"},
        {"bools", Json::Value(true), "true"},
        {"quote, backslash, slash", Json::Value("a\"b\\c/d"), R"("a\"b\\c/d")"},
        {"control characters", Json::Value(std::string("\b\f\n\r\t\x01\x1f\x7f", 8)),
         "\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\""},
        {"NUL inside", Json::Value(std::string("a\0b", 3)), R"("a\u0000b")"},
        {"UTF-8 stays as it is", Json::Value("♠K 首攻"), "\"♠K 首攻\""},
        {"arrays", list, "[1,{},[]]"},
        {"an array's unset places", holes, R"([null,null,"c",null,5])"},
        {"objects", record, R"({"85":{"1":-7},"pub_Notes":"已呼叫裁判."})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Output is appended: what the caller already has in the string must survive in front of
        // the new text.
        std::string out = "kept:";
        JsonFunc_std::append_compact(c.value, &out);
        EXPECT_EQ(out, "kept:" + c.text);
    }
}

TEST(JsonFuncStd, TextThatDoesNotParseGivesNull) {
    // Filled first, so that the null below shows a failed parse clearing the old content; a caller
    // that ignores the result cannot mistake old members for new ones.
    Json::Value v = parse(R"({"1":2})");
    EXPECT_FALSE(JsonFunc_std::fromString(&v, "{\"1\":"));
    EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(JsonFunc_std::fromString(&v, "// note\n{\"1\":2}"));
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 1), 2);
}

// The grammar messages are read with: comments are skipped, anything else
// beyond plain JSON is refused, and a text given by its bounds is read
// within them only (a packet's text is followed by its binary tail).
TEST(JsonFuncStd, TextIsReadWithinItsBoundsByPlainJsonWithComments) {
    // A length of 0 stands for the whole text; value is what member 1 reads as, which is 0
    // whenever the text is refused.
    struct Case {
        const char* name;
        std::string text;
        std::size_t length;
        bool parses;
        int value;  // member "1"
    };
    const std::string bounded = R"({"1":2})";
    // The bounded text is 7 bytes long. With length 7 the bytes of the tail behind it are not
    // looked at. With length 6 the closing brace lies just past the end and must not be used,
    // although it is there in memory.
    const Case cases[] = {
        {"LineComment", "// note\n{\"1\":2}", 0, true, 2},
        {"BlockComment", "{/* why */\"1\":3}", 0, true, 3},
        {"TrailingComma", R"({"1":2,})", 0, false, 0},
        {"SingleQuotes", "{'1':2}", 0, false, 0},
        {"BoundedByItsLength", bounded + "\x01\x02tail", bounded.size(), true, 2},
        {"CutShortByItsLength", bounded, bounded.size() - 1, false, 0},
        {"Empty", "", 0, false, 0},
    };
    for (const Case& c : cases) {
        const std::size_t n = c.length > 0 ? c.length : c.text.size();
        Json::Value v;
        // Passes a begin and an end pointer, the end being one past the last byte that may be
        // read; for the empty text both are equal.
        EXPECT_EQ(JsonFunc_std::fromString(&v, c.text.data(), c.text.data() + n), c.parses)
            << c.name;
        EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 1), c.value) << c.name;
    }
}

// A request is read by a short way of its own when it is a flat object;
// every text must still come out as jsoncpp's reader makes it, types and
// all, or be refused as it refuses it.
TEST(JsonFuncStd, FlatObjectsReadAsJsoncppReadsThem) {
    // The reference reader. Its settings must describe the same grammar as the helpers' reader:
    // comments are accepted and skipped, and trailing commas, which the builder allows by default,
    // are refused. Changing the grammar in one place only makes this test fail.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Besides ordinary requests these texts sit where a short reader can go wrong: leading zeros,
    // -0 and a lone minus, numbers of nine and ten digits, cut or misspelt literals, names such as
    // "00", "007" and "" that are not plain keys, escapes, raw control bytes, duplicate names,
    // nesting, and text after the object. The last one ends in a NUL, hence its length of 8.
    const std::string texts[] = {
        "{}",
        " \t\r\n{ \n}\n ",
        R"({"pub_MsgID":151,"99":"7.20.28","21":5,"2":"DEMO2026","97":1,"25":3,"27":36})",
        "{\n   \"2\" : \"DEMO2026\",\n   \"21\" : 5\n}\n",
        R"({"1":-7,"2":0,"3":999999999,"4":-999999999,"5":1234567890,"6":-2147483649})",
        R"({"1":01,"2":-0,"3":-,"4":1.5,"5":2e3,"6":18446744073709551616})",
        R"({"1":true,"2":false,"3":null,"4":truex,"5":nul})",
        R"({"0":1,"00":2,"255":3,"256":4,"007":5,"":6,"-1":7,"1x":8})",
        R"({"1":"a\"b","2":"\u4e2d","3":"tab\there"})",
        "{\"1\":\"\xe4\xb8\xad\xff\",\"2\":\"raw\x01control\"}",
        R"({"1":1,"1":2})",
        R"({"1":{"2":3},"4":[5]})",
        R"({"1":2,})",
        R"({"1":2} trailing)",
        R"({"1":2}/* note */)",
        R"({"1" 2})",
        R"({"1":2)",
        R"([1,2])",
        "\"text\"",
        std::string("{\"1\":2}\0", 8),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Json::Value expected;
        bool expected_ok = false;
        // A throw from the reference reader counts as a refusal, since expected_ok is still false
        // then; the helper has to report the same by its return value.
        try {
            expected_ok = reader->parse(text.data(), text.data() + text.size(), &expected, nullptr);
        } catch (const std::exception&) {
        }
        Json::Value got;
        EXPECT_EQ(JsonFunc_std::fromString(&got, text), expected_ok);
        if (!expected_ok) {
            // Whatever a refused text had filled in before the error must not be left behind. The
            // contents of expected are not compared in that case.
            EXPECT_TRUE(got.isNull());
            continue;
        }
        // jsoncpp's comparison includes the type, so 5 held as unsigned on one side and signed on
        // the other would fail here.
        EXPECT_EQ(got, expected);
        std::string got_text;
        std::string expected_text;
        // The compact texts are compared too, which shows that the writer handles a tree from the
        // helper's reader just like one built by jsoncpp.
        JsonFunc_std::append_compact(got, &got_text);
        JsonFunc_std::append_compact(expected, &expected_text);
        EXPECT_EQ(got_text, expected_text);
    }
}

TEST(JsonFuncStd, WritersLeaveANonObjectAlone) {
    Json::Value array(Json::arrayValue);
    array.append(1);
    Json::Value text("x");
    // jsoncpp itself refuses named access on an array or a text by throwing, so the helpers must
    // check for an object first.
    for (Json::Value* v : {&array, &text}) {
        Json::Value before = *v;
        EXPECT_NO_THROW(JsonFunc_std::Add_int_(v, 1, 5));
        // Zero takes the path that removes a member, which needs the same check as the one that
        // writes.
        EXPECT_NO_THROW(JsonFunc_std::Add_int_(v, 1, 0));
        EXPECT_NO_THROW(JsonFunc_std::Add_str_(v, 1, "a"));
        EXPECT_NO_THROW(JsonFunc_std::Add_bool_byINT(v, 1, true));
        EXPECT_NO_THROW(JsonFunc_std::AddItem_JsonValue(v, 1, &before));
        int n = 3;
        EXPECT_NO_THROW(JsonFunc_std::Value_2_json_i(v, 1, n, true));
        EXPECT_EQ(*v, before);
    }
    // A null pointer is ignored by the writer and read as the default.
    JsonFunc_std::Add_int_(nullptr, 1, 5);
    EXPECT_EQ(JsonFunc_std::GetValue_int(nullptr, 1), 0);
}

TEST(JsonFuncStd, SafeAccessorsAnswerForEveryType) {
    Json::Value v = parse(R"({"a":[1,2,3],"b":"s"})");
    EXPECT_EQ(JsonFunc_std::member_count(&v), 2);
    const Json::Value* a = JsonFunc_std::find_member(&v, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(JsonFunc_std::array_size(a), 3);
    ASSERT_NE(JsonFunc_std::array_element(a, 2), nullptr);
    EXPECT_EQ(JsonFunc_std::array_element(a, 2)->asInt(), 3);
    // With three elements the valid positions are 0 to 2; position 3 and a negative one give a
    // null pointer instead of adding an element.
    EXPECT_EQ(JsonFunc_std::array_element(a, 3), nullptr);
    EXPECT_EQ(JsonFunc_std::array_element(a, -1), nullptr);
    // A text has no members and no elements, so the counts are 0 and the lookup gives a null
    // pointer.
    const Json::Value* b = JsonFunc_std::find_member(&v, "b");
    EXPECT_EQ(JsonFunc_std::member_count(b), 0);
    EXPECT_EQ(JsonFunc_std::array_size(b), 0);
    EXPECT_EQ(JsonFunc_std::find_member(b, "x"), nullptr);
    // A null pointer is accepted as input, so the result of one lookup can be passed to the next
    // without a check in between.
    EXPECT_EQ(JsonFunc_std::find_member(nullptr, "x"), nullptr);
}

}  // namespace
