#include "net/CommMsg_base.h"

#include <cstring>

#include "net/JsonFunc_std.h"

const std::string CommMsg_base::jsonkey_MessageID = "pub_MsgID";
const std::string CommMsg_base::jsonkey_NotesText = "pub_Notes";

CommMsg_base::CommMsg_base(int id) : Json::Value(Json::objectValue) {
    Init_CommMsg(id);
}

CommMsg_base::CommMsg_base(const CommMsg_base& other)
    : Json::Value(static_cast<const Json::Value&>(other)),
      m_iConnectionTag(other.m_iConnectionTag),
      m_written(other.m_written) {
    if (other.m_iBinaryLen > 0 && other.m_pBinary != nullptr)
        push_BinaryData(other.m_pBinary, other.m_iBinaryLen);
}

CommMsg_base& CommMsg_base::operator=(const CommMsg_base& other) {
    if (this == &other) return *this;
    Json::Value::operator=(static_cast<const Json::Value&>(other));
    free_tail();
    if (other.m_iBinaryLen > 0 && other.m_pBinary != nullptr)
        push_BinaryData(other.m_pBinary, other.m_iBinaryLen);
    m_iConnectionTag = other.m_iConnectionTag;
    m_written = other.m_written;
    return *this;
}

CommMsg_base::CommMsg_base(CommMsg_base&& other) noexcept
    : Json::Value(static_cast<Json::Value&&>(other)),
      m_pBinary(other.m_pBinary),
      m_iBinaryLen(other.m_iBinaryLen),
      m_iConnectionTag(other.m_iConnectionTag),
      m_written(std::move(other.m_written)) {
    other.m_pBinary = nullptr;
    other.m_iBinaryLen = 0;
}

CommMsg_base& CommMsg_base::operator=(CommMsg_base&& other) noexcept {
    if (this == &other) return *this;
    Json::Value::operator=(static_cast<Json::Value&&>(other));
    free_tail();
    m_pBinary = other.m_pBinary;
    m_iBinaryLen = other.m_iBinaryLen;
    m_iConnectionTag = other.m_iConnectionTag;
    m_written = std::move(other.m_written);
    other.m_pBinary = nullptr;
    other.m_iBinaryLen = 0;
    return *this;
}

// The members go with the JSON object itself; only the tail is ours.
CommMsg_base::~CommMsg_base() {
    free_tail();
}

void CommMsg_base::free_tail() {
    delete[] m_pBinary;
    m_pBinary = nullptr;
    m_iBinaryLen = 0;
}

void CommMsg_base::Init_CommMsg(int id) {
    free_tail();
    m_written.clear();
    // Emptied in place where it is an object already: a fresh one costs an
    // allocation, and every message passes through here when it is made and
    // again when it goes.
    if (isObject()) {
        clear();
    } else {
        Json::Value::operator=(Json::Value(Json::objectValue));
    }
    if (id != 0) (*this)[jsonkey_MessageID] = id;
}

int CommMsg_base::Get_yaMsgID() const {
    return JsonFunc_std::GetValue_int(this, jsonkey_MessageID, 0, 0);
}

void CommMsg_base::push_BinaryData(const char* data, int len) {
    free_tail();
    if (len <= 0 || data == nullptr) return;
    m_pBinary = new char[static_cast<std::size_t>(len)];
    std::memcpy(m_pBinary, data, static_cast<std::size_t>(len));
    m_iBinaryLen = len;
}

std::string CommMsg_base::to_SendString() {
    settle_written();
    return toStyledString();
}

void CommMsg_base::push_SendString(std::string text) {
    push_SendText(text.data(), text.size());
}

void CommMsg_base::push_SendText(const char* text, std::size_t length) {
    m_written.clear();
    Json::Value parsed;
    JsonFunc_std::fromString(&parsed, text, text + length);
    if (parsed.isObject())
        Json::Value::operator=(std::move(parsed));
    else
        Json::Value::operator=(Json::Value(Json::objectValue));
}

void CommMsg_base::Copy_from(CommMsg_base* other) {
    if (other == nullptr || other == this) return;
    push_SendString(other->to_SendString());
    if (other->m_iBinaryLen > 0 && other->m_pBinary != nullptr) {
        push_BinaryData(other->m_pBinary, other->m_iBinaryLen);
    } else {
        free_tail();
    }
}

void CommMsg_base::put_written(int key, std::string compact_json) {
    std::string name = JsonFunc_std::key_text(key);
    for (auto& [present, text] : m_written) {
        if (present == name) {
            text = std::move(compact_json);
            return;
        }
    }
    m_written.emplace_back(std::move(name), std::move(compact_json));
}

void CommMsg_base::settle_written() {
    for (auto& [name, text] : m_written) {
        Json::Value parsed;
        JsonFunc_std::fromString(&parsed, text);
        (*this)[name] = std::move(parsed);
    }
    m_written.clear();
}
