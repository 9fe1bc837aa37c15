#include "app/Setting_Recorder_zr.h"

#include "app/CFileFunc.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"

Setting_Recorder_zr::Setting_Recorder_zr() : m_strServerIP(CommMsg_kk(0).getIP_zrServer()) {}

void Setting_Recorder_zr::Data_2_Json(Json::Value* value, bool bSave) {
    if (value == nullptr) return;
    JsonFunc_std::Value_2_json_str(value, 1, m_strServerIP, bSave);
    JsonFunc_std::Value_2_json_str(value, 3, m_strPassword_jion, bSave);
    JsonFunc_std::Value_2_json_i(value, 5, m_iRecorderNum, bSave);
    // The default is 0, so "not chosen" (-1) is written and survives a restart.
    JsonFunc_std::Value_2_json_i(value, 9, m_iLanguageCode, bSave);
}

void Setting_Recorder_zr::File_SaveLoad_Setting_Recorder_zr(bool bSave) {
    if (bSave) {
        // Starting from an object keeps the file an object even when every
        // member is left out.
        Json::Value value(Json::objectValue);
        Data_2_Json(&value, true);
        CFileFunc::Write_stdstr(kFileName, JsonFunc_std::to_string(&value));
        return;
    }
    std::string text = CFileFunc::Read_stdstr(kFileName);
    if (text.empty()) return;
    Json::Value value;
    JsonFunc_std::fromString(&value, text);
    Data_2_Json(&value, false);
}
