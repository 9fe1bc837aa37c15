// Feeds arbitrary bytes to the receive side exactly as a peer could: cut
// into reads, reassembled, decoded into messages and read with every
// numbered-key reader; and the same bytes as a message text on their own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/RecvRemain_buffer_wy.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "util/StringArray_bb.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void read_all_keys(CommMsg_kk* msg) {
    (void)msg->Get_yaMsgID();
    const int int_keys[] = {0, 1, 2, 5, 21, 25, 27, 82, 83, 97, 99, -1};
    for (int key : int_keys) {
        (void)JsonFunc_std::GetValue_int(msg, key, 0, 0);
        (void)JsonFunc_std::GetValue_str(msg, key);
        (void)JsonFunc_std::GetValue_bool_byINT(msg, key);
        Json::Value item = JsonFunc_std::GetItem_JsonValue(msg, key);
        (void)JsonFunc_std::GetValue_int(&item, 1, 0, 0);
        (void)JsonFunc_std::GetValue_str(&item, 1);
        (void)JsonFunc_std::member_count(&item);
        (void)JsonFunc_std::array_element(&item, 0);
        int n = 0;
        char c = 0;
        bool b = false;
        std::string s;
        JsonFunc_std::Value_2_json_i(msg, key, n, false);
        JsonFunc_std::Value_2_json_ch(msg, key, c, false);
        JsonFunc_std::Value_2_json_bool_byInt(msg, key, b, false);
        JsonFunc_std::Value_2_json_str(msg, key, s, false);
        StringArray_bb list;
        JsonFunc_std::Value_2_json_strArray(msg, &list, key, false);
        check(list.m_vecString.size() <= static_cast<std::size_t>(JsonFunc_std::kMaxListTexts));
    }
    (void)JsonFunc_std::GetValue_str(msg, CommMsg_base::jsonkey_NotesText);
    (void)JsonFunc_std::to_string(msg);
}

void decode(SendRcvBinary_onePacket_wy& packet) {
    const int length = packet.m_buffer.m_iLen;
    check(length >= 1 && length <= SendRcvBinary_onePacket_wy::kMaxPacketLength);
    CommMsg_kk msg(0);
    if (packet.Get_CommMessage_(&msg))
        check(msg.m_iBinaryLen >= 0 && msg.m_iBinaryLen <= length - 8);
    read_all_keys(&msg);
    // Framing what was decoded gives a packet that decodes again.
    SendRcvBinary_onePacket_wy again;
    again.Put_CommMessage(&msg);
    if (again.m_buffer.m_iLen > 0) {
        CommMsg_kk back(0);
        check(again.Get_CommMessage_(&back));
        check(back.m_iBinaryLen == msg.m_iBinaryLen);
    }
}

// fromString's short way for flat objects must read every text as the
// jsoncpp reader it stands in for.
bool reads_as_jsoncpp(const std::string& text) {
    static const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        builder["allowComments"] = true;
        builder["allowTrailingCommas"] = false;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value expected;
    bool expected_ok = false;
    try {
        expected_ok = reader->parse(text.data(), text.data() + text.size(), &expected, nullptr);
    } catch (const std::exception&) {
        expected_ok = false;
    }
    Json::Value got;
    const bool got_ok = JsonFunc_std::fromString(&got, text);
    if (got_ok != expected_ok) return false;
    if (!got_ok) return true;
    std::string got_text;
    std::string expected_text;
    JsonFunc_std::append_compact(got, &got_text);
    JsonFunc_std::append_compact(expected, &expected_text);
    return got == expected && got_text == expected_text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    // The first byte picks the read size, so that splits at every position
    // of a header and a text are tried.
    const std::size_t chunk = 1 + static_cast<std::uint8_t>(bytes[0]) % 64;
    const char* stream = bytes + 1;
    const std::size_t stream_size = size - 1;

    RecvRemain_buffer_wy buffer;
    SendRcvBinary_onePacket_wy packet;
    for (std::size_t at = 0; at < stream_size; at += chunk) {
        const std::size_t n = stream_size - at < chunk ? stream_size - at : chunk;
        buffer.PushData_receive(stream + at, static_cast<int>(n));
        while (buffer.PopOnePackage(&packet)) decode(packet);
        if (buffer.is_broken()) break;  // the receive thread stops reading here
    }

    const std::string text(stream, stream_size);
    check(reads_as_jsoncpp(text));
    CommMsg_kk msg(0);
    msg.push_SendString(text);
    read_all_keys(&msg);
    const std::string written = msg.to_SendString();
    CommMsg_kk copy(0);
    copy.Copy_from(&msg);
    read_all_keys(&copy);
    CommMsg_kk reparsed(0);
    reparsed.push_SendString(written);
    check(reparsed.isObject());
    return 0;
}
