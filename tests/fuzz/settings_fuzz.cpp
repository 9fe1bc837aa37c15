// Any bytes as the content of the settings file: reading never throws and
// never faults, and what was read survives a save and a second read.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Setting_Recorder_zr.h"
#include "net/JsonFunc_std.h"

namespace {

bool ascii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value value;
    JsonFunc_std::fromString(&value, text);
    Setting_Recorder_zr settings;
    settings.Data_2_Json(&value, false);
    std::string ip = settings.get_strServerIP();
    std::string code = settings.get_strPassword_jion();
    int number = settings.get_iRecorderNum();
    int language = settings.get_iLanguageCode_();

    Json::Value saved(Json::objectValue);
    settings.Data_2_Json(&saved, true);
    Json::Value reparsed;
    if (!JsonFunc_std::fromString(&reparsed, JsonFunc_std::to_string(&saved))) __builtin_trap();
    Setting_Recorder_zr again;
    again.Data_2_Json(&reparsed, false);
    if (again.get_iRecorderNum() != number || again.get_iLanguageCode_() != language)
        __builtin_trap();
    // The compact writer re-encodes non-ASCII text, so only ASCII must come
    // back byte for byte.
    if (ascii(ip) && again.get_strServerIP() != ip) __builtin_trap();
    if (ascii(code) && again.get_strPassword_jion() != code) __builtin_trap();
    return 0;
}
