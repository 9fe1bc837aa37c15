#pragma once

#include <string>

class CommMsg_kk;
class Dlg_EW_Sure;
class Dlg_SendMsg_toServer;

namespace engine {
class Node;
}

// What the dialogs and panels need of the main scene. They live in layers
// below it and cannot name it, so the main scene implements this and
// registers itself while it runs; `get()` is null before and after.
class MainScene_host {
public:
    static MainScene_host* get();
    static void set(MainScene_host* host);

    // 0 Chinese, 1 English.
    virtual int getLanguageCode_zr() = 0;
    // Adds version, recorder number, join code and language; "" and 0 take
    // the stored ones.
    virtual void BuildCommMsg_recorderBaseData(CommMsg_kk* msg, std::string joinCode,
                                               int recorderNum) = 0;
    // Connects when needed and sends. False when the message could not be
    // sent; the players have then been told, and the caller keeps what they
    // entered so that they can send it again.
    virtual bool SendMessage_toServer(CommMsg_kk* msg) = 0;
    // Sends a call (message 151), connecting first when needed.
    virtual bool Send_Bid(int boardNum, char bid, bool alert, std::string bidsBefore) = 0;
    // The notes message box, with a text already in the players' language,
    // or with a bilingual text picked first.
    virtual void ShowToast_wy(const std::string& text) = 0;
    virtual void ShowToast_wy_language(const std::string& text) = 0;
    // The node dialogs and panels are added to.
    virtual engine::Node* scene_node() = 0;
    // The confirmations the panels open, made anew by each call (null when
    // one cannot be made).
    virtual Dlg_EW_Sure* getDlg_EW_Sure() = 0;
    virtual Dlg_SendMsg_toServer* getDlg_SendMsg_toServer() = 0;

protected:
    MainScene_host() = default;
    virtual ~MainScene_host() = default;
};
