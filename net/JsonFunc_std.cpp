#include "net/JsonFunc_std.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include "util/Convert_bb.h"
#include "util/StringArray_bb.h"

namespace {

// The decimal text of a key, in a buffer of its own: the readers look a
// numbered member up without building a std::string for every field.
class KeyText {
public:
    explicit KeyText(int key) : end_(std::to_chars(buf_, buf_ + sizeof buf_, key).ptr) {}
    const char* begin() const { return buf_; }
    const char* end() const { return end_; }

private:
    char buf_[12];
    char* end_;
};

const Json::Value* member_at(const Json::Value* object, const KeyText& key) {
    if (object == nullptr || !object->isObject()) return nullptr;
    return object->find(key.begin(), key.end());
}

int int_of(const Json::Value* m, int lo) {
    if (m == nullptr) return lo;
    switch (m->type()) {
        case Json::intValue:
        case Json::uintValue:
            // isInt() is the range check: asInt() throws past it.
            return m->isInt() ? m->asInt() : lo;
        case Json::realValue: {
            double d = m->asDouble();
            if (!std::isfinite(d) || d <= -2147483649.0 || d >= 2147483648.0) return lo;
            return static_cast<int>(d);
        }
        case Json::booleanValue:
            return m->asBool() ? 1 : 0;
        default:
            return lo;
    }
}

std::string str_of(const Json::Value* m) {
    if (m == nullptr || !m->isString()) return std::string();
    return m->asString();
}

bool bool_of(const Json::Value* m) {
    if (m == nullptr) return false;
    if (m->type() == Json::intValue) return m->asLargestInt() > 0;
    if (m->type() == Json::uintValue) return m->asLargestUInt() > 0;
    return false;
}

// One reader per thread (a CharReader keeps parse state): comments are
// skipped rather than kept, and the rest is what jsoncpp's old reader
// accepted. Building one costs an allocation or two, so it is made once.
Json::CharReader& char_reader() {
    thread_local std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        builder["allowComments"] = true;
        builder["allowTrailingCommas"] = false;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    return *reader;
}

// Writing is only possible into an object (or a null value, which jsoncpp
// turns into one); any other value is left as it is.
bool writable(const Json::Value* object) {
    return object != nullptr && (object->isObject() || object->isNull());
}

void remove_member(Json::Value* object, const std::string& key) {
    if (object != nullptr && object->isObject()) object->removeMember(key);
}

void remove_member(Json::Value* object, int key) {
    const KeyText text(key);
    if (object != nullptr && object->isObject())
        object->removeMember(text.begin(), text.end(), nullptr);
}

// The texts of the keys the protocol uses, made once at compile time. jsoncpp
// keeps a member name it is told is static by its address instead of a copy
// of its own: one allocation less for every member a message is given, and
// for every copy of it.
constexpr int kStaticKeys = 256;
struct StaticKeyTexts {
    char text[kStaticKeys][4] = {};
    constexpr StaticKeyTexts() {
        for (int k = 0; k < kStaticKeys; ++k) {
            int at = 0;
            if (k >= 100) text[k][at++] = static_cast<char>('0' + k / 100);
            if (k >= 10) text[k][at++] = static_cast<char>('0' + k / 10 % 10);
            text[k][at] = static_cast<char>('0' + k % 10);
        }
    }
};
constexpr StaticKeyTexts kKeyTexts;

Json::Value& member(Json::Value& object, const std::string& key) {
    return object[key];
}

Json::Value& member(Json::Value& object, int key) {
    if (key >= 0 && key < kStaticKeys) return object[Json::StaticString(kKeyTexts.text[key])];
    return object[JsonFunc_std::key_text(key)];
}

// The bodies of the Add_ helpers, for a key of either kind.
template <typename Key, typename Value>
void put_or_remove(Json::Value* object, const Key& key, bool put, Value&& value) {
    if (!put) {
        remove_member(object, key);
        return;
    }
    if (writable(object)) member(*object, key) = std::forward<Value>(value);
}

template <typename Key, typename Item>
void put_item(Json::Value* object, const Key& key, Item&& item) {
    if (item.isNull()) return;
    if (writable(object)) member(*object, key) = std::forward<Item>(item);
}

}  // namespace

std::string JsonFunc_std::key_text(int key) {
    return Convert_bb::int_2_string(key, true);
}

const Json::Value* JsonFunc_std::find_member(const Json::Value* object, const std::string& key) {
    if (object == nullptr || !object->isObject()) return nullptr;
    return object->find(key.data(), key.data() + key.size());
}

int JsonFunc_std::member_count(const Json::Value* value) {
    if (value == nullptr || !value->isObject()) return 0;
    return static_cast<int>(value->size());
}

const Json::Value* JsonFunc_std::array_element(const Json::Value* value, int i) {
    if (value == nullptr || !value->isArray() || i < 0 ||
        static_cast<Json::ArrayIndex>(i) >= value->size())
        return nullptr;
    return &(*value)[static_cast<Json::ArrayIndex>(i)];
}

int JsonFunc_std::array_size(const Json::Value* value) {
    if (value == nullptr || !value->isArray()) return 0;
    Json::ArrayIndex n = value->size();
    return n > static_cast<Json::ArrayIndex>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

void JsonFunc_std::Add_int_(Json::Value* object, int key, int n, bool) {
    put_or_remove(object, key, n != 0, n);
}

void JsonFunc_std::Add_int_(Json::Value* object, const std::string& key, int n, bool) {
    put_or_remove(object, key, n != 0, n);
}

void JsonFunc_std::Add_str_(Json::Value* object, int key, const std::string& s, bool) {
    put_or_remove(object, key, !s.empty(), s);
}

void JsonFunc_std::Add_str_(Json::Value* object, const std::string& key, const std::string& s,
                            bool) {
    put_or_remove(object, key, !s.empty(), s);
}

void JsonFunc_std::Add_bool_byINT(Json::Value* object, int key, bool b, bool) {
    put_or_remove(object, key, b, 1);
}

void JsonFunc_std::Add_bool_byINT(Json::Value* object, const std::string& key, bool b, bool) {
    put_or_remove(object, key, b, 1);
}

void JsonFunc_std::AddItem_JsonValue(Json::Value* object, int key, const Json::Value* item, bool) {
    if (item != nullptr) put_item(object, key, *item);
}

void JsonFunc_std::AddItem_JsonValue(Json::Value* object, const std::string& key,
                                     const Json::Value* item, bool) {
    if (item != nullptr) put_item(object, key, *item);
}

void JsonFunc_std::AddItem_JsonValue(Json::Value* object, int key, Json::Value&& item) {
    put_item(object, key, std::move(item));
}

void JsonFunc_std::AddItem_JsonValue(Json::Value* object, const std::string& key,
                                     Json::Value&& item) {
    put_item(object, key, std::move(item));
}

int JsonFunc_std::GetValue_int(const Json::Value* object, int key, int lo, int hi) {
    (void)hi;
    return int_of(member_at(object, KeyText(key)), lo);
}

int JsonFunc_std::GetValue_int(const Json::Value* object, const std::string& key, int lo, int hi) {
    (void)hi;
    return int_of(find_member(object, key), lo);
}

std::string JsonFunc_std::GetValue_str(const Json::Value* object, int key) {
    return str_of(member_at(object, KeyText(key)));
}

std::string JsonFunc_std::GetValue_str(const Json::Value* object, const std::string& key) {
    return str_of(find_member(object, key));
}

bool JsonFunc_std::GetValue_bool_byINT(const Json::Value* object, int key) {
    return bool_of(member_at(object, KeyText(key)));
}

bool JsonFunc_std::GetValue_bool_byINT(const Json::Value* object, const std::string& key) {
    return bool_of(find_member(object, key));
}

Json::Value JsonFunc_std::GetItem_JsonValue(const Json::Value* object, int key) {
    const Json::Value* m = member_at(object, KeyText(key));
    return m == nullptr ? Json::Value() : *m;
}

Json::Value JsonFunc_std::GetItem_JsonValue(const Json::Value* object, const std::string& key) {
    const Json::Value* m = find_member(object, key);
    return m == nullptr ? Json::Value() : *m;
}

const Json::Value* JsonFunc_std::find_member(const Json::Value* object, int key) {
    return member_at(object, KeyText(key));
}

const Json::Value& JsonFunc_std::member_or_null(const Json::Value* object, int key) {
    const Json::Value* m = member_at(object, KeyText(key));
    return m == nullptr ? Json::Value::nullSingleton() : *m;
}

void JsonFunc_std::Value_2_json_str(Json::Value* object, int key, std::string& s, bool bSave) {
    if (bSave)
        Add_str_(object, key, s);
    else
        s = str_of(member_at(object, KeyText(key)));
}

void JsonFunc_std::Value_2_json_i(Json::Value* object, int key, int& n, bool bSave, int def) {
    if (bSave) {
        if (n != def) Add_int_(object, key, n);
        return;
    }
    const Json::Value* m = member_at(object, KeyText(key));
    n = m == nullptr ? def : int_of(m, 0);
}

void JsonFunc_std::Value_2_json_i(Json::Value* object, const std::string& key, int& n, bool bSave,
                                  int def) {
    if (bSave) {
        if (n != def) Add_int_(object, key, n);
        return;
    }
    const Json::Value* m = find_member(object, key);
    n = m == nullptr ? def : int_of(m, 0);
}

void JsonFunc_std::Value_2_json_ch(Json::Value* object, int key, char& c, bool bSave, char def) {
    int n = static_cast<signed char>(c);
    Value_2_json_i(object, key, n, bSave, static_cast<signed char>(def));
    if (!bSave) c = static_cast<char>(n);
}

void JsonFunc_std::Value_2_json_ch(Json::Value* object, const std::string& key, char& c, bool bSave,
                                   char def) {
    int n = static_cast<signed char>(c);
    Value_2_json_i(object, key, n, bSave, static_cast<signed char>(def));
    if (!bSave) c = static_cast<char>(n);
}

void JsonFunc_std::Value_2_json_bool_byInt(Json::Value* object, int key, bool& b, bool bSave) {
    if (bSave)
        Add_bool_byINT(object, key, b);
    else
        b = bool_of(member_at(object, KeyText(key)));
}

void JsonFunc_std::Value_2_json_strArray(Json::Value* object, StringArray_bb* list, int key,
                                         bool bSave) {
    if (list == nullptr) return;
    if (bSave) {
        Json::Value items;
        for (std::size_t i = 0; i < list->m_vecString.size(); ++i)
            Add_str_(&items, static_cast<int>(i), list->m_vecString[i]);
        AddItem_JsonValue(object, key, &items);
        return;
    }
    list->m_vecString.clear();
    const Json::Value* items = member_at(object, KeyText(key));
    if (items == nullptr || !items->isObject()) return;
    // Writing leaves empty texts out, so positions can have gaps ("0", "2"):
    // the list runs to the highest position present and a gap reads as the
    // empty text. Counting members instead would drop the texts after a gap.
    int highest = -1;
    for (const std::string& name : items->getMemberNames()) {
        int index = list_position(name);
        if (index > highest) highest = index;
    }
    for (int i = 0; i <= highest; ++i) list->m_vecString.push_back(GetValue_str(items, i));
}

int JsonFunc_std::list_position(const std::string& name) {
    if (name.empty() || name.size() > 4 || (name.size() > 1 && name[0] == '0')) return -1;
    int n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n < kMaxListTexts ? n : -1;
}

namespace {

// The characters JSON escapes with a backslash and one letter; any other
// control character becomes \u00XX.
constexpr std::pair<char, char> kShortEscapes[] = {
    {'"', '"'}, {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};

void append_quoted(const char* begin, const char* end, std::string* out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out->push_back('"');
    const char* run = begin;
    for (const char* p = begin; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out->append(run, p);
        run = p + 1;
        char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        std::size_t length = sizeof escaped;
        for (const auto& [from, letter] : kShortEscapes) {
            if (*p == from) {
                escaped[1] = letter;
                length = 2;
            }
        }
        out->append(escaped, length);
    }
    out->append(run, end);
    out->push_back('"');
}

template <typename Number>
void append_number(Number n, std::string* out) {
    char text[24];
    out->append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

}  // namespace

void JsonFunc_std::append_compact(const Json::Value& value, std::string* out) {
    switch (value.type()) {
        case Json::nullValue:
            out->append("null");
            return;
        case Json::intValue:
            append_number(value.asLargestInt(), out);
            return;
        case Json::uintValue:
            append_number(value.asLargestUInt(), out);
            return;
        case Json::realValue:
            // jsoncpp's own text, so that a real reads back as it does from
            // the styled form (its precision and its words for infinities).
            out->append(Json::valueToString(value.asDouble()));
            return;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            value.getString(&begin, &end);
            append_quoted(begin, end, out);
            return;
        }
        case Json::booleanValue:
            out->append(value.asBool() ? "true" : "false");
            return;
        case Json::arrayValue: {
            // Walked, not indexed: jsoncpp keeps an array as a map, and
            // value[i] would search it for every element. A position never
            // set (a[5] written into an empty array) reads as null.
            out->push_back('[');
            Json::ArrayIndex next = 0;
            for (auto it = value.begin(); it != value.end(); ++it, ++next) {
                for (; next < it.index(); ++next) out->append(next > 0 ? ",null" : "null");
                if (next > 0) out->push_back(',');
                append_compact(*it, out);
            }
            out->push_back(']');
            return;
        }
        case Json::objectValue: {
            out->push_back('{');
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out->push_back(',');
                first = false;
                const char* end = nullptr;
                const char* name = it.memberName(&end);
                append_quoted(name, end, out);
                out->push_back(':');
                append_compact(*it, out);
            }
            out->push_back('}');
            return;
        }
    }
}

void JsonFunc_std::append_compact_text(const std::string& text, std::string* out) {
    append_quoted(text.data(), text.data() + text.size(), out);
}

void JsonFunc_std::append_compact(const Json::Value& object,
                                  const std::vector<std::pair<std::string, std::string>>& written,
                                  std::string* out) {
    // Written names in jsoncpp's order (bytes compared, the shorter first on
    // a tie, which is std::string's), merged into the tree's walk.
    std::vector<const std::pair<std::string, std::string>*> sorted;
    sorted.reserve(written.size());
    for (const auto& w : written) sorted.push_back(&w);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    auto next = sorted.begin();
    bool first = true;
    auto put_written = [&] {
        if (!first) out->push_back(',');
        first = false;
        append_quoted((*next)->first.data(), (*next)->first.data() + (*next)->first.size(), out);
        out->push_back(':');
        out->append((*next)->second);
        ++next;
    };
    out->push_back('{');
    if (object.isObject()) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            const std::string_view own(name, static_cast<std::size_t>(end - name));
            while (next != sorted.end() && std::string_view((*next)->first) < own) put_written();
            if (next != sorted.end() && std::string_view((*next)->first) == own) {
                put_written();
                continue;
            }
            if (!first) out->push_back(',');
            first = false;
            append_quoted(name, end, out);
            out->push_back(':');
            append_compact(*it, out);
        }
    }
    while (next != sorted.end()) put_written();
    out->push_back('}');
}

std::string JsonFunc_std::to_string(const Json::Value* value) {
    if (value == nullptr) return "null\n";
    Json::FastWriter writer;
    return writer.write(*value);
}

bool JsonFunc_std::fromString(Json::Value* value, const std::string& text) {
    return fromString(value, text.data(), text.data() + text.size());
}

namespace {

// The short way through a flat object, jsoncpp's reader being the long
// one: it cost the scoring server more than anything else it did with a
// request on its loop threads. Whatever it does not know, it leaves to
// jsoncpp, which then decides.
class FlatReader {
public:
    FlatReader(const char* begin, const char* end) : at_(begin), end_(end) {}

    bool read(Json::Value* out) {
        Json::Value object(Json::objectValue);
        skip_spaces();
        if (!take('{')) return false;
        skip_spaces();
        if (!take('}')) {
            for (;;) {
                const char* name = nullptr;
                const char* name_end = nullptr;
                if (!read_text(&name, &name_end)) return false;
                skip_spaces();
                if (!take(':')) return false;
                skip_spaces();
                Json::Value* member = &slot(object, name, name_end);
                if (!read_value(member)) return false;
                skip_spaces();
                if (take('}')) break;
                if (!take(',')) return false;
                skip_spaces();
            }
        }
        skip_spaces();
        if (at_ != end_) return false;
        *out = std::move(object);
        return true;
    }

private:
    // jsoncpp's white space.
    void skip_spaces() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n')) ++at_;
    }
    bool take(char c) {
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }
    // A text without escapes or control characters; its bytes as they are.
    bool read_text(const char** begin, const char** end) {
        if (!take('"')) return false;
        *begin = at_;
        for (; at_ != end_; ++at_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                *end = at_++;
                return true;
            }
            if (c == '\\' || c < 0x20) return false;
        }
        return false;
    }
    // A numbered member under the static text of its key, as the writers
    // put it (no copy of the name); any other under a copy.
    static Json::Value& slot(Json::Value& object, const char* name, const char* name_end) {
        const std::size_t length = static_cast<std::size_t>(name_end - name);
        int key = -1;
        if (length >= 1 && length <= 3 && (length == 1 || name[0] != '0')) {
            key = 0;
            for (const char* p = name; p != name_end && key >= 0; ++p)
                key = *p >= '0' && *p <= '9' ? key * 10 + (*p - '0') : -1;
        }
        if (key >= 0 && key < kStaticKeys) return object[Json::StaticString(kKeyTexts.text[key])];
        return object[std::string(name, length)];
    }
    bool read_value(Json::Value* v) {
        if (at_ == end_) return false;
        const char c = *at_;
        if (c == '"') {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (!read_text(&begin, &end)) return false;
            *v = Json::Value(begin, end);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return read_int(v);
        if (take_word("true")) {
            *v = true;
        } else if (take_word("false")) {
            *v = false;
        } else if (take_word("null")) {
            *v = Json::Value();
        } else {
            return false;
        }
        return true;
    }
    bool take_word(const char* word) {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(end_ - at_) < n || std::memcmp(at_, word, n) != 0 ||
            continues_token(at_ + n))
            return false;
        at_ += n;
        return true;
    }
    // Up to nine digits, without a leading zero: an int whatever they are,
    // as jsoncpp makes it. Fractions, exponents and longer numbers are left
    // to jsoncpp.
    bool read_int(Json::Value* v) {
        const bool negative = take('-');
        const char* digits = at_;
        int n = 0;
        // A tenth digit is left where it is, and continues the token.
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9' && at_ - digits < 9) {
            n = n * 10 + (*at_ - '0');
            ++at_;
        }
        const std::ptrdiff_t count = at_ - digits;
        if (count == 0 || (digits[0] == '0' && (count > 1 || negative))) return false;
        if (continues_token(at_)) return false;
        *v = negative ? -n : n;
        return true;
    }
    // What may not follow a number or word directly.
    bool continues_token(const char* p) const {
        if (p == end_) return false;
        const char c = *p;
        return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '}');
    }

    const char* at_;
    const char* end_;
};

}  // namespace

bool JsonFunc_std::fromString(Json::Value* value, const char* begin, const char* end) {
    if (value == nullptr) return false;
    Json::Value parsed;
    bool ok = false;
    if (begin != nullptr && end != nullptr && begin <= end &&
        FlatReader(begin, end).read(&parsed)) {
        *value = std::move(parsed);
        return true;
    }
    if (begin != nullptr && end != nullptr && begin <= end) {
        try {
            // Throws past its depth limit, as the old reader did.
            ok = char_reader().parse(begin, end, &parsed, nullptr);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    *value = ok ? std::move(parsed) : Json::Value();
    return ok;
}
