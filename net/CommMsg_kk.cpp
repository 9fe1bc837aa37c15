#include "net/CommMsg_kk.h"

#ifndef TT_DEFAULT_SERVER_IP
#define TT_DEFAULT_SERVER_IP "127.0.0.1"
#endif

CommMsg_kk::~CommMsg_kk() = default;

std::string CommMsg_kk::getTitle_Varnol(int languageCode, bool withVersion) const {
    std::string title = languageCode != 0 ? "Tessavar" : "Pelmorin";
    if (withVersion) title += " V" + getVertion_VarnolServer();
    return title;
}

std::string CommMsg_kk::getIP_zrServer() const {
    return TT_DEFAULT_SERVER_IP;
}
