#pragma once

#include <string>

#include "net/CommMsg_base.h"

// The message class the program instantiates; also the home of its fixed texts.
class CommMsg_kk : public CommMsg_base {
public:
    explicit CommMsg_kk(int id) : CommMsg_base(id) {}
    CommMsg_kk(const CommMsg_kk& other) = default;
    CommMsg_kk& operator=(const CommMsg_kk& other) = default;
    CommMsg_kk(CommMsg_kk&& other) noexcept = default;
    CommMsg_kk& operator=(CommMsg_kk&& other) noexcept = default;
    ~CommMsg_kk() override;

    std::string getVertion_VarnolServer() const { return "7.20.28"; }
    std::string getTitle_Varnol(int languageCode, bool withVersion) const;
    // The scoring server a terminal uses before its settings name one; a
    // build setting (TT_DEFAULT_SERVER_IP), loopback unless a deployment
    // sets its event network's address.
    std::string getIP_zrServer() const;
};
