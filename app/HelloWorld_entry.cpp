// The contract and tricks entry panels and the result check they open.
#include "app/HelloWorld.h"
#include "bridge/BoardOne_InputData.h"
#include "dialogs/Dlg_EW_Sure.h"

Input_normal_Ctrl2024* HelloWorld::getInput_normal_Ctrl2024() {
    return nullptr;
}

Input_WinTrick_Ctrl* HelloWorld::getInput_WinTrick_Ctrl() {
    return nullptr;
}

Dlg_EW_Sure* HelloWorld::getDlg_EW_Sure() {
    // Placed and turned by its own show function; added shown.
    Dlg_EW_Sure* dlg = Dlg_EW_Sure::create();
    if (dlg != nullptr) add_child(dlg, 990);
    return dlg;
}

void HelloWorld::open_contract(const BoardOne_InputData&) {}
void HelloWorld::open_tricks(const BoardOne_InputData&) {}
