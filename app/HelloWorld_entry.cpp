// The contract and tricks entry panels and the result check they open.
#include "app/HelloWorld.h"
#include "bridge/BoardOne_InputData.h"
#include "dialogs/Dlg_EW_Sure.h"
#include "panels/Input_WinTrick_Ctrl.h"
#include "panels/Input_normal_Ctrl2024.h"
#include "ui/PublicFunc_ui.h"

namespace {

// A panel is made once, small and hidden, and kept above the main screen;
// its show function places it.
template <class T>
T* kept_panel(HelloWorld* scene, engine::Ref<engine::Node>& slot) {
    if (!slot) {
        T* panel = T::create();
        if (panel == nullptr) return nullptr;
        panel->set_content_size(engine::Size(10, 10));
        panel->set_visible(false);
        scene->add_child(panel, 101);
        slot = panel;
    }
    return static_cast<T*>(slot.get());
}

}  // namespace

Input_normal_Ctrl2024* HelloWorld::getInput_normal_Ctrl2024() {
    return kept_panel<Input_normal_Ctrl2024>(this, m_pInputContract);
}

Input_WinTrick_Ctrl* HelloWorld::getInput_WinTrick_Ctrl() {
    return kept_panel<Input_WinTrick_Ctrl>(this, m_pInputWinTrick);
}

Dlg_EW_Sure* HelloWorld::getDlg_EW_Sure() {
    // Placed and turned by its own show function; added shown.
    Dlg_EW_Sure* dlg = Dlg_EW_Sure::create();
    if (dlg != nullptr) add_child(dlg, 990);
    return dlg;
}

void HelloWorld::open_contract(const BoardOne_InputData& board) {
    if (Input_normal_Ctrl2024* panel = getInput_normal_Ctrl2024()) {
        panel->Show_InputContractCtrl_ExternalCall(
            PublicFunc_ui::getcalcRect_Screen(), board.get_iBoardNum(), board.get_bWinTrickBridge(),
            board.get_bMiniBridge());
    }
}

void HelloWorld::open_tricks(const BoardOne_InputData& board) {
    if (Input_WinTrick_Ctrl* panel = getInput_WinTrick_Ctrl()) {
        panel->Show_Input_WinTrick_Ctrl_ExternalCall(
            PublicFunc_ui::getcalcRect_Screen(), board.get_iBoardNum(),
            board.get_iDeclarer_winTrick(), board.get_strHCP_NS_winTrick(),
            board.get_strHCP_EW_winTrick());
    }
}
