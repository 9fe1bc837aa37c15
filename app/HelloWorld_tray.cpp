// The bidding tray and the dialogs that belong to it: its accessor, the
// answers it takes (131 with bidding boxes, 151, 155) and the undo command.
#include "app/HelloWorld.h"
#include "app/HelloWorld_dialog_support.h"
#include "bridge/BidList_data_zr.h"
#include "bridge/BoardOne_InputData.h"
#include "dialogs/Dlg_SendMsg_toServer.h"
#include "dialogs/Dlg_Undo.h"
#include "engine/scene/Director.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"

namespace {

constexpr const char* kUnreadableBidding =
    "这副牌的叫牌过程无法读取, 请刷新.||The bidding of this board cannot be read, please "
    "refresh.||<其它>";

}  // namespace

Input_Tray2024_Ctrl* HelloWorld::getInput_Tray2024_Ctrl() {
    if (!m_pTray) {
        Input_Tray2024_Ctrl* tray = Input_Tray2024_Ctrl::create();
        if (tray == nullptr) return nullptr;
        tray->set_content_size(engine::Size(10, 10));
        tray->set_visible(false);
        add_child(tray, 101);
        m_pTray = tray;
    }
    return static_cast<Input_Tray2024_Ctrl*>(m_pTray.get());
}

Dlg_Undo* HelloWorld::getDlg_Undo() {
    return hello_world::add_dialog<Dlg_Undo>(this, -1, false);
}

Dlg_SendMsg_toServer* HelloWorld::getDlg_SendMsg_toServer() {
    Dlg_SendMsg_toServer* dlg = hello_world::add_dialog<Dlg_SendMsg_toServer>(this, -1, false);
    if (dlg != nullptr) {
        const engine::Rect r = RectFunc_ui::getcalcRect_Dlg_new(-1, false);
        RectFunc_ui::SetRect_cc_CenterPoint(
            dlg, RectFunc_ui::CenterRect(r, PublicFunc_ui::getcalcRect_Screen()));
    }
    return dlg;
}

int HelloWorld::tray_board() {
    if (!is_tray_visible()) return 0;
    return getInput_Tray2024_Ctrl()->get_iBoardNum();
}

void HelloWorld::open_tray(const BoardOne_InputData& board) {
    Dlg_Undo::m_bUndo_fast = false;
    // A bidding no table can have made (longer than the longest auction,
    // or a call the rules forbid) is not drawn: the board opens without it
    // and the players are told to ask for it again.
    BidList_data_zr bids;
    const std::string& text = board.get_strBidList();
    bool readable = !BidList_data_zr::is_too_long(text);
    if (readable) {
        bids.BidList_2_str(text, false);
        readable = bids.is_legal_auction();
        if (!readable) bids = BidList_data_zr();
    }
    if (Input_Tray2024_Ctrl* tray = getInput_Tray2024_Ctrl()) {
        // The menu button stays above the panels along the bottom strip.
        tray->set_reserved_bottom(calcRect_MainMenu().height());
        tray->ShowWnd_Tray_ExternalCall(PublicFunc_ui::getcalcRect_Screen(), board.get_iBoardNum(),
                                        board.get_iVul(), bids, board.get_bHaveScreen());
        // Decoded while the players read the tray, not in the first call's
        // answer (about a millisecond a picture on the UI thread); only now,
        // so that the main screen never holds them. Pictures already loaded
        // are skipped.
        engine::Director::instance().prefetch_pictures_after_frame(
            Input_Tray2024_Ctrl::call_card_pictures());
    }
    if (!readable) ShowToast_wy_language(kUnreadableBidding);
}

void HelloWorld::receive_bid(int bid, bool alert) {
    // Only the answer to a call for the board on the tray, naming a call
    // that can follow its bidding, is drawn; the code is checked before it
    // is narrowed to a byte, so that no stray number becomes a pass.
    if (!is_tray_visible() || !Input_Tray2024_Ctrl::is_call_code(bid)) return;
    Input_Tray2024_Ctrl* tray = getInput_Tray2024_Ctrl();
    if (answering_board() != tray->get_iBoardNum()) return;
    if (!tray->ReceiveBid_Tray(static_cast<char>(bid), alert)) return;
    Dlg_Undo::m_bUndo_fast = true;
}

void HelloWorld::receive_partner_alert(int seat) {
    if (!is_tray_visible()) return;
    Input_Tray2024_Ctrl* tray = getInput_Tray2024_Ctrl();
    if (answering_board() != tray->get_iBoardNum()) return;
    tray->Receive_Alert_pd(seat);
}
