#pragma once

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

class StringArray_bb;

// Numbered-key JSON helpers. One convention for every message and record:
// 0, "" and false are never written, and a missing member reads as its
// default. Every reader is total: a value of any type, size or depth reads as
// a default or a value, never as an exception (jsoncpp throws on several
// shapes a peer can send; nothing here lets that through).
class JsonFunc_std {
public:
    // Plain decimal text of a key: 21 is "21", -1 is "-1", 0 is "0".
    static std::string key_text(int key);

    static void Add_int_(Json::Value* object, int key, int n, bool unused = false);
    static void Add_int_(Json::Value* object, const std::string& key, int n, bool unused = false);
    static void Add_str_(Json::Value* object, int key, const std::string& s, bool unused = false);
    static void Add_str_(Json::Value* object, const std::string& key, const std::string& s,
                         bool unused = false);
    static void Add_bool_byINT(Json::Value* object, int key, bool b, bool unused = false);
    static void Add_bool_byINT(Json::Value* object, const std::string& key, bool b,
                               bool unused = false);
    static void AddItem_JsonValue(Json::Value* object, int key, const Json::Value* item,
                                  bool unused = false);
    static void AddItem_JsonValue(Json::Value* object, const std::string& key,
                                  const Json::Value* item, bool unused = false);
    // The same, taking the item instead of copying it: for a record built
    // only to be sent.
    static void AddItem_JsonValue(Json::Value* object, int key, Json::Value&& item);
    static void AddItem_JsonValue(Json::Value* object, const std::string& key, Json::Value&& item);

    static int GetValue_int(const Json::Value* object, int key, int lo = 0, int hi = 0);
    static int GetValue_int(const Json::Value* object, const std::string& key, int lo = 0,
                            int hi = 0);
    static std::string GetValue_str(const Json::Value* object, int key);
    static std::string GetValue_str(const Json::Value* object, const std::string& key);
    static bool GetValue_bool_byINT(const Json::Value* object, int key);
    static bool GetValue_bool_byINT(const Json::Value* object, const std::string& key);
    static Json::Value GetItem_JsonValue(const Json::Value* object, int key);
    static Json::Value GetItem_JsonValue(const Json::Value* object, const std::string& key);

    static void Value_2_json_str(Json::Value* object, int key, std::string& s, bool bSave);
    static void Value_2_json_i(Json::Value* object, int key, int& n, bool bSave, int def = 0);
    static void Value_2_json_i(Json::Value* object, const std::string& key, int& n, bool bSave,
                               int def);
    static void Value_2_json_ch(Json::Value* object, int key, char& c, bool bSave, char def = 0);
    static void Value_2_json_ch(Json::Value* object, const std::string& key, char& c, bool bSave,
                                char def);
    static void Value_2_json_bool_byInt(Json::Value* object, int key, bool& b, bool bSave);
    // A list of texts as an object with members "0", "1", ... in list order.
    static void Value_2_json_strArray(Json::Value* object, StringArray_bb* list, int key,
                                      bool bSave);

    // The whole value on one line followed by a line end.
    static std::string to_string(const Json::Value* value);
    // Appends `value` as JSON without any whitespace. Texts keep their bytes
    // as they are (only quotes, backslashes and control characters are
    // escaped), so that a reader gets back exactly the value written, and
    // nothing is allocated beyond the growth of `out`.
    static void append_compact(const Json::Value& value, std::string* out);
    // The object `object` (no members unless it is one) with `written`
    // members (name, compact JSON text) among its own, in the order jsoncpp
    // keeps names; a written member stands for one of the same name.
    static void append_compact(const Json::Value& object,
                               const std::vector<std::pair<std::string, std::string>>& written,
                               std::string* out);
    // A text as a JSON string, escaped as append_compact escapes it.
    static void append_compact_text(const std::string& text, std::string* out);
    // Parses `text` into `value`; on any failure `value` is null. Returns
    // whether the text parsed; the message and record readers ignore it.
    // Comments are allowed and skipped.
    static bool fromString(Json::Value* value, const std::string& text);
    // The same for the bytes [begin, end), parsed where they lie.
    static bool fromString(Json::Value* value, const char* begin, const char* end);

    // The member, or null when `object` is not an object or has no such member.
    static const Json::Value* find_member(const Json::Value* object, const std::string& key);
    static const Json::Value* find_member(const Json::Value* object, int key);
    // The member itself, not a copy as GetItem_JsonValue gives: a null value
    // when missing. A sub-record is read in place with
    // `record.Data_x_Json(const_cast<Json::Value*>(&member_or_null(msg, 85)), false)`;
    // the readers never write, so the cast is safe for them (and only them).
    static const Json::Value& member_or_null(const Json::Value* object, int key);
    // Number of members of an object, 0 for every other value.
    static int member_count(const Json::Value* value);
    // Element `i` of an array, or null when `value` is not an array or too short.
    static const Json::Value* array_element(const Json::Value* value, int i);
    static int array_size(const Json::Value* value);

    // A text list longer than this is not a team's players; positions past it
    // are ignored rather than turned into a list of a billion empty texts.
    static constexpr int kMaxListTexts = 1000;

private:
    // The position a member name stands for ("0", "17"), or -1.
    static int list_position(const std::string& name);
};
