// The bidding tray and the dialogs that belong to it: its accessor, the
// answers it takes (131 with bidding boxes, 151, 155) and the undo command.
#include "app/HelloWorld.h"
#include "bridge/BoardOne_InputData.h"

Input_Tray2024_Ctrl* HelloWorld::getInput_Tray2024_Ctrl() {
    return nullptr;
}

Dlg_Undo* HelloWorld::getDlg_Undo() {
    return nullptr;
}

Dlg_SendMsg_toServer* HelloWorld::getDlg_SendMsg_toServer() {
    return nullptr;
}

int HelloWorld::tray_board() {
    return 0;
}

void HelloWorld::open_tray(const BoardOne_InputData&) {}
void HelloWorld::receive_bid(int, bool) {}
void HelloWorld::receive_partner_alert(int) {}
