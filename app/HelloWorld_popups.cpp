// The settings dialog's accessor and the routing of a board to its panel.
#include "app/Dlg_Setting.h"
#include "app/HelloWorld.h"
#include "app/HelloWorld_dialog_support.h"
#include "bridge/BoardOne_InputData.h"

Dlg_Setting* HelloWorld::getDlg_Setting() {
    return hello_world::add_dialog<Dlg_Setting>(this, -1, false);
}

void HelloWorld::open_board(const BoardOne_InputData& board) {
    // A board for the bidding boxes goes to the tray even when it also
    // says tricks mode.
    if (board.get_bElectronic_BidBox_()) {
        open_tray(board);
    } else if (board.get_bWinTrickBridge()) {
        open_tricks(board);
    } else {
        open_contract(board);
    }
}
