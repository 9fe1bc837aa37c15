#pragma once

#include <json/json.h>

#include <string>

// The recorder's settings and their file: server address, join code,
// recorder number and language code.
class Setting_Recorder_zr {
public:
    Setting_Recorder_zr();
    // Not virtual: the settings live by value inside the main scene and are
    // never deleted through a base pointer.
    ~Setting_Recorder_zr() = default;
    Setting_Recorder_zr(const Setting_Recorder_zr&) = default;
    Setting_Recorder_zr& operator=(const Setting_Recorder_zr&) = default;

    virtual std::string get_strServerIP() const { return m_strServerIP; }
    virtual void set_strServerIP(const std::string& ip) { m_strServerIP = ip; }
    virtual std::string get_strPassword_jion() const { return m_strPassword_jion; }
    virtual void set_strPassword_jion(const std::string& code) { m_strPassword_jion = code; }
    virtual int get_iRecorderNum() const { return m_iRecorderNum; }
    virtual void set_iRecorderNum(int n) { m_iRecorderNum = n; }
    virtual int get_iLanguageCode_() const { return m_iLanguageCode; }
    virtual void set_iLanguageCode_(int code) { m_iLanguageCode = code; }

    // Keys 1 address, 3 join code, 5 recorder number, 9 language code; one
    // body writes (bSave) and reads. Reading takes "" or 0 for every missing
    // key, so a value without members clears all four.
    void Data_2_Json(Json::Value* value, bool bSave);
    // The settings file of the writable directory. Loading a missing or empty
    // file keeps the current values; write failures are not reported.
    void File_SaveLoad_Setting_Recorder_zr(bool bSave);

    static constexpr const char* kFileName = "Setting_zr1.txt";

    std::string m_strServerIP;
    std::string m_strPassword_jion;
    int m_iRecorderNum = 0;
    // 0 Chinese, 1 English, anything else: not chosen, the system decides.
    int m_iLanguageCode = -1;
};
