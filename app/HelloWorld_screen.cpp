// The main screen: title, teams, players around the board grid, the refresh
// and menu buttons, the command menu, the idle clear and the notes box.
#include <algorithm>
#include <cmath>

#include "app/Dlg_Setting.h"
#include "app/HelloWorld.h"
#include "bridge/CSeat_const.h"
#include "dialogs/MessageBox_20181012.h"
#include "engine/base/ViewArea.h"
#include "net/Protocol.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/Convert_bb.h"
#include "util/KK_CnEn.h"

namespace {

// OnClick_btn serves both buttons and tells them apart by these tags alone, so the two must
// differ. A board button carries its board number as tag but has a callback of its own, so a board
// 121 is not taken for a refresh.
constexpr int kTagRefresh = 121;
constexpr int kTagSetting = 881;
constexpr const char* kRefreshText = "刷新||Main||<其它>";
const engine::Color4B kLabelColour(216, 226, 228, 255);
const engine::Color4B kTitleColour(255, 255, 0, 255);
const engine::Color4B kButtonTitle(216, 226, 228, 255);
const engine::Color4B kDisabledTitle(64, 64, 64, 255);

// False for a panel that has not been created yet, so asking about a panel does not create it.
bool shown(const engine::Ref<engine::Node>& node) {
    return node && node->is_visible();
}

}  // namespace

// --- rectangles -------------------------------------------------------------

engine::Rect HelloWorld::calcRect_Title_Varnol() {
    // y grows upwards, so the top strip starts one button height below max_y: on a screen from 0
    // to 800 with a button height of 40 it covers 760 to 800.
    const engine::Rect r = PublicFunc_ui::getcalcRect_Screen();
    const float b = PublicFunc_ui::getcalc_Height_button();
    return engine::Rect(r.min_x(), r.max_y() - b, r.width(), b);
}

engine::Rect HelloWorld::calcRect_Title_sub() {
    engine::Rect t = calcRect_Title_Varnol();
    t.origin.y -= t.height();
    return t;
}

// Third and fourth strip from the top, under the two titles. With a height of 800 and a button of
// 40, home covers 680 to 720 and away 640 to 680.
engine::Rect HelloWorld::calcRect_TeamName(bool home) {
    const engine::Rect r = PublicFunc_ui::getcalcRect_Screen();
    const float b = PublicFunc_ui::getcalc_Height_button();
    return engine::Rect(r.min_x() + b / 2, r.max_y() - (home ? 3 : 4) * b, r.width(), b);
}

engine::Rect HelloWorld::calcRect_MainMenu() {
    const engine::Rect r = PublicFunc_ui::getcalcRect_Screen();
    const float b = PublicFunc_ui::getcalc_Height_button();
    return engine::Rect(r.min_x(), r.min_y(), r.width(), 1.5f * b);
}

// What is left between the bottom strip and the four strips at the top, with 2 units of space
// above the bottom strip. For a height of 800 and a button of 40 it starts at 62 and is 800 - 60 -
// 40 - 120 - 2 = 578 high, so it ends at 640, just where the away team's strip begins. A change to
// the height of one of those strips has to be made here too.
engine::Rect HelloWorld::calcRect_PlayerSeat_and_BoardList() {
    const engine::Rect r = PublicFunc_ui::getcalcRect_Screen();
    const float b = PublicFunc_ui::getcalc_Height_button();
    return engine::Rect(r.min_x(), r.min_y() + 1.5f * b + 2, r.width(),
                        r.height() - 1.5f * b - b - 3 * b - 2);
}

// Seats count 0 North, 1 East, 2 South and 3 West; another value gets West's strip. Each strip
// runs the full length of its side, so neighbouring strips overlap in a square at the corner,
// which show_player_names allows for.
engine::Rect HelloWorld::calcRect_PlayerSeat(int seat) {
    const engine::Rect a = calcRect_PlayerSeat_and_BoardList();
    const float t = 1.25f * PublicFunc_ui::getcalc_Height_button();
    switch (seat) {
        case 0:
            return engine::Rect(a.min_x(), a.max_y() - t, a.width(), t);
        case 1:
            return engine::Rect(a.max_x() - t, a.min_y(), t, a.height());
        case 2:
            return engine::Rect(a.min_x(), a.min_y(), a.width(), t);
        default:
            return engine::Rect(a.min_x(), a.min_y(), t, a.height());
    }
}

// The thickness taken off must stay the same 1.25 button heights as in calcRect_PlayerSeat, or the
// board grid and the names would run into each other or drift apart.
engine::Rect HelloWorld::calcRect_BoardList() {
    const float t = 1.25f * PublicFunc_ui::getcalc_Height_button();
    return RectFunc_ui::Rect_add_sub(calcRect_PlayerSeat_and_BoardList(), engine::Size(-t, -t));
}

// --- widgets ----------------------------------------------------------------

engine::LayerColor* HelloWorld::getLayer_HelloWorldBack() {
    if (!m_pLayerBack) {
        m_pLayerBack = engine::LayerColor::create(engine::Color4B(83, 128, 121, 255));
        add_child(m_pLayerBack.get(), 0);
    }
    // Read on every call, not just at creation, so that running layout_main_screen again fits the
    // backdrop to a changed visible area.
    const engine::Rect v = engine::ViewArea::visible();
    m_pLayerBack->set_position(v.origin);
    m_pLayerBack->set_content_size(v.size);
    return m_pLayerBack.get();
}

// Creates the label on first use and hands back the same one afterwards. The font size counts only
// at creation: a later call with another size changes nothing. Order 1 puts the labels above the
// backdrop at 0.
engine::Label* HelloWorld::make_label(engine::Ref<engine::Label>& slot, float font_size) {
    if (!slot) {
        slot = engine::Label::create("NS:0", PublicFunc_ui::getFontName_wy(), font_size);
        slot->set_text_color(kLabelColour);
        add_child(slot.get(), 1);
    }
    return slot.get();
}

engine::Label* HelloWorld::getLabel_Title_main_() {
    return make_label(m_pLabelTitle, PublicFunc_ui::getcalc_FontSize_Button());
}
engine::Label* HelloWorld::getLabel_Title_sub_() {
    return make_label(m_pLabelTitleSub, PublicFunc_ui::getcalc_FontSize_Button());
}
engine::Label* HelloWorld::getLabel_TeamName_home() {
    return make_label(m_pLabelTeamHome, PublicFunc_ui::getcalc_FontSize_Button());
}
engine::Label* HelloWorld::getLabel_TeamName_away() {
    return make_label(m_pLabelTeamAway, PublicFunc_ui::getcalc_FontSize_Button());
}
engine::Label* HelloWorld::getLabel_PLayerName_n() {
    return make_label(m_pLabelPlayerN, PublicFunc_ui::getcalc_FontSize_smallButton());
}
engine::Label* HelloWorld::getLabel_PLayerName_s() {
    return make_label(m_pLabelPlayerS, PublicFunc_ui::getcalc_FontSize_smallButton());
}
engine::Label* HelloWorld::getLabel_PLayerName_e() {
    return make_label(m_pLabelPlayerE, PublicFunc_ui::getcalc_FontSize_smallButton());
}
engine::Label* HelloWorld::getLabel_PLayerName_w() {
    return make_label(m_pLabelPlayerW, PublicFunc_ui::getcalc_FontSize_smallButton());
}

Button_bb* HelloWorld::getBtn_setting_2024() {
    if (!m_pBtnSetting) {
        m_pBtnSetting =
            Button_bb::CreateButton_20190721("image/button_back_blue.png", "≡", kTagSetting, this,
                                             [this](int tag) { OnClick_btn(tag); });
        if (!m_pBtnSetting) return nullptr;
        // Above the tray, which is added at 101, so the menu can still be opened while the tray
        // covers the screen.
        m_pBtnSetting->set_local_z_order(888);
        m_pBtnSetting->set_title_color(kButtonTitle);
    }
    // Placed again on each call, so a new layout moves the existing button. It fills the right end
    // of the bottom strip.
    const engine::Rect r = PublicFunc_ui::getcalcRect_Screen();
    const float b = PublicFunc_ui::getcalc_Height_button();
    RectFunc_ui::SetRect_cc_CenterPoint(
        m_pBtnSetting.get(), engine::Rect(r.max_x() - 2.25f * b, r.min_y(), 2.25f * b, 1.5f * b));
    return m_pBtnSetting.get();
}

Button_bb* HelloWorld::getButton_Refresh_() {
    if (!m_pBtnRefresh) {
        m_pBtnRefresh =
            Button_bb::CreateButton_20190721("image/button_back_blue.png", "", kTagRefresh, this,
                                             [this](int tag) { OnClick_btn(tag); });
        if (!m_pBtnRefresh) return nullptr;
        // Above the labels at 1 but below the tray at 101, which therefore covers this button,
        // unlike the menu button.
        m_pBtnRefresh->set_local_z_order(5);
        m_pBtnRefresh->set_title_color(kButtonTitle);
    }
    const engine::Rect r = PublicFunc_ui::getcalcRect_Screen();
    const float b = PublicFunc_ui::getcalc_Height_button();
    RectFunc_ui::SetRect_cc_CenterPoint(m_pBtnRefresh.get(),
                                        engine::Rect(r.min_x(), r.min_y(), 3 * b, 1.5f * b));
    return m_pBtnRefresh.get();
}

// Can be run again at any time: the accessors reuse the widgets that exist, and the board grid is
// rebuilt from the stored list without hiding an open panel. Player names are blanked on the way
// and have to be shown again by show_player_names.
void HelloWorld::layout_main_screen() {
    getLayer_HelloWorldBack();
    getBtn_setting_2024();
    getButton_Refresh_();
    RectFunc_ui::SetLabel_Pos_HAlign_new(getLabel_Title_main_(), calcRect_Title_Varnol(), 1);
    RectFunc_ui::SetLabel_Pos_HAlign_new(getLabel_Title_sub_(), calcRect_Title_sub(), 1);
    RectFunc_ui::SetLabel_Pos_HAlign_new(getLabel_TeamName_home(), calcRect_TeamName(true), 0);
    RectFunc_ui::SetLabel_Pos_HAlign_new(getLabel_TeamName_away(), calcRect_TeamName(false), 0);
    Clear_PLayerName_show();
    BuildButton_BoardNums(m_boardNumList, false);
}

// Picks the texts again for the current language, so it has to run after the language or the
// recorder number changes. It also blanks the player names.
void HelloWorld::UpdateText_ctrl() {
    const int lang = getLanguageCode_zr();
    if (Button_bb* refresh = getButton_Refresh_()) {
        refresh->set_title_text(KK_CnEn::pickupText_byLag(kRefreshText, lang) + " " +
                                Convert_bb::int_2_string(m_setting.get_iRecorderNum(), true));
    }
    engine::Label* title = getLabel_Title_main_();
    title->set_string(CommMsg_kk(0).getTitle_Varnol(lang, false));
    // make_label gave the title the common label colour; its own colour is set here.
    title->set_text_color(kTitleColour);
    Clear_PLayerName_show();
}

void HelloWorld::show_fitted(engine::Label* label, const std::string& text, float length) {
    // The text goes in first, so that the fit works on the new name and not on the previous one.
    label->set_string(text);
    RectFunc_ui::fit_label_legibly(label, length);
}

// Sets the texts only. Position and rotation come from Clear_PLayerName_show, which must have run
// before.
void HelloWorld::show_player_names(const BoardNumList_toPad& list) {
    // Each name keeps to the middle of its side: the corners, where two
    // strips meet, belong to neither, so long names never run into each
    // other there. East and West read along the table's edge.
    const float corner = 1.25f * PublicFunc_ui::getcalc_Height_button();
    const float gap = 0.25f * corner;
    // With a button height of 40, corner is 50 and gap 12.5, so 125 is taken off the side: a strip
    // 480 wide leaves 355 for the name.
    const float across = calcRect_PlayerSeat(2).size.width - 2 * (corner + gap);
    // East and West are rotated, so their text runs along the strip's height, not its width.
    const float along = calcRect_PlayerSeat(1).size.height - 2 * (corner + gap);
    show_fitted(getLabel_PLayerName_s(), list.get_strPlayerName_s(), across);
    show_fitted(getLabel_PLayerName_n(), list.get_strPlayerName_n(), across);
    show_fitted(getLabel_PLayerName_e(), list.get_strPlayerName_e(), along);
    show_fitted(getLabel_PLayerName_w(), list.get_strPlayerName_w(), along);
}

// Blanks the names and also puts the four labels in their places, which is why layout_main_screen
// calls it to position them.
void HelloWorld::Clear_PLayerName_show() {
    struct Seat {
        engine::Label* label;
        int seat;
        float rotation;
    };
    const Seat seats[] = {{getLabel_PLayerName_s(), 2, 0},
                          {getLabel_PLayerName_n(), 0, 0},
                          {getLabel_PLayerName_e(), 1, 270},
                          {getLabel_PLayerName_w(), 3, 90}};
    for (const Seat& s : seats) {
        RectFunc_ui::SetLabel_Pos_HAlign_new(s.label, calcRect_PlayerSeat(s.seat), 1);
        s.label->set_rotation(s.rotation);
        s.label->set_string("");
    }
}

// A view of the live vector: BuildButton_BoardNums empties and refills it, so a button taken from
// it must not be relied on after a rebuild.
const std::vector<engine::Ref<Button_bb>>& HelloWorld::board_buttons() const {
    return m_vecBoardButtons;
}

// Replaces the whole grid: stores the list, drops the old buttons, creates the new ones, then
// sizes and titles them once their number is known.
void HelloWorld::BuildButton_BoardNums(const BoardNumList_toPad& list, bool hidePanels) {
    // layout_main_screen passes m_boardNumList itself, so this may be a self-assignment. Clearing
    // the member before this line would lose the boards.
    m_boardNumList = list;
    if (hidePanels) Hide_PopWnd_all(false);

    // The buttons are taken off the screen first; clearing the vector alone would only drop the
    // references held here.
    for (engine::Ref<Button_bb>& button : m_vecBoardButtons)
        if (button) button->remove_from_parent();
    m_vecBoardButtons.clear();

    // Boards beyond kMaxBoardButtons get no button, though the stored list keeps them.
    const int n = std::min(static_cast<int>(list.m_vecBoardNum.size()), kMaxBoardButtons);
    for (int i = 0; i < n; ++i) {
        const auto& [board, enabled] = list.m_vecBoardNum[static_cast<std::size_t>(i)];
        // Titled below, once the grid has given the font its size: a title
        // laid out at the default size first would be measured twice.
        Button_bb* button =
            Button_bb::CreateButton_20190721("image/button_back_blue.png", "", board, this,
                                             [this](int tag) { OnBtn_BoardNum_newfunc(tag); });
        // A button that could not be made leaves no hole in the grid, since the layout counts the
        // buttons and not the list.
        if (button == nullptr) continue;
        button->set_title_color(kButtonTitle);
        if (!enabled && m_bHandRecords) {
            // Done at this table: it still looks done, and opens the
            // board's hand record.
            button->set_greyed(true);
            button->set_title_color(kDisabledTitle);
            // Replaces the callback given at creation, so the tap asks for the hand record instead
            // of opening the board. The button must stay enabled for that.
            button->Set_SEL_CallFunc_INT([this](int tag) { Send_getHandRecord(tag); }, this);
        } else if (!enabled) {
            button->set_enabled(false);
            button->set_title_color(kDisabledTitle);
        }
        m_vecBoardButtons.emplace_back(button);
    }

    // Traced for 13 boards in an area 400 by 300: four columns, (13 + 3) / 4 = 4 rows and a gap of
    // 8. A button is (400 - 40) / 4 = 90 wide; its height is the smaller of (300 - 40) / 4 = 65
    // and 0.75 * 90 = 67.5, so 65.
    const engine::Rect a = calcRect_BoardList();
    const int count = static_cast<int>(m_vecBoardButtons.size());
    const int k = count <= 12 ? 3 : 4;
    const float g = 2 * a.width() / 100;
    // With no boards the rounded-up division gives 0; the minimum of 1 keeps the height below from
    // being divided by zero.
    const int rows = std::max(1, (count + k - 1) / k);
    const float bw = (a.width() - g * static_cast<float>(k + 1)) / static_cast<float>(k);
    // However many boards come, a button keeps a size and a font size of at
    // least one unit.
    const float bh = std::max(
        1.0f, std::min((a.height() - g * static_cast<float>(rows + 1)) / static_cast<float>(rows),
                       0.75f * bw));
    for (int i = 0; i < count; ++i) {
        const int row = i / k;
        const int column = i % k;
        Button_bb* button = m_vecBoardButtons[static_cast<std::size_t>(i)].get();
        // Row 0 is at the top. In the example above, index 5 falls in row 1, column 1: its left
        // edge is 8 + 98 = 106 from the area's left, its bottom 73 + 73 = 146 below the area's
        // top.
        RectFunc_ui::SetRect_cc_CenterPoint(
            button, engine::Rect(a.min_x() + g + (g + bw) * static_cast<float>(column),
                                 a.max_y() - (g + bh) - (g + bh) * static_cast<float>(row),
                                 std::max(1.0f, bw), bh));
        button->set_title_font_size(std::max(1.0f, bh * 75 / 100));
        // The number comes from the tag, because position i here need not be position i in the
        // list once a button has been skipped.
        button->set_title_text(Convert_bb::int_2_string(button->get_tag(), true));
    }
    // Remembers for which mode the callbacks were chosen, so that board_buttons_show can tell when
    // that mode has changed since.
    m_bButtonsForHandRecords = m_bHandRecords;
}

// True when the grid on screen already matches the list, so that rebuilding it would show nothing
// new. Boards beyond the cap are not compared, as they have no button.
bool HelloWorld::board_buttons_show(const BoardNumList_toPad& list) const {
    const std::size_t n =
        std::min(list.m_vecBoardNum.size(), static_cast<std::size_t>(kMaxBoardButtons));
    // The last test guards the indexing of the stored list in the loop below.
    if (m_bHandRecords != m_bButtonsForHandRecords || m_vecBoardButtons.size() != n ||
        m_boardNumList.m_vecBoardNum.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        // Compares number and enabled flag together: a board that has just been finished counts as
        // a difference.
        if (list.m_vecBoardNum[i] != m_boardNumList.m_vecBoardNum[i]) return false;
        if (!m_vecBoardButtons[i] || m_vecBoardButtons[i]->is_being_pressed()) return false;
    }
    return true;
}

// Hides the panels without destroying them, so their accessors can hand out the same ones again.
// Panels not created yet are passed over. With clearBoards the stored list is emptied too; the
// false passed on there keeps the two methods from calling each other without end.
void HelloWorld::Hide_PopWnd_all(bool clearBoards) {
    for (engine::Ref<engine::Node>* panel :
         {&m_pTray, &m_pInputContract, &m_pInputWinTrick, &m_pDlgBidList}) {
        if (*panel) (*panel)->set_visible(false);
    }
    // Done on every call, whether or not the bid list was open.
    forget_bid_list_password();
    if (clearBoards) BuildButton_BoardNums(BoardNumList_toPad(), false);
}

bool HelloWorld::is_tray_visible() {
    return shown(m_pTray);
}

// The bid list dialog is not counted: with it alone on screen, BuildMenuItems still offers the
// main screen's commands.
bool HelloWorld::is_input_panel_visible() {
    return shown(m_pTray) || shown(m_pInputContract) || shown(m_pInputWinTrick);
}

// --- buttons, menu, idle clear ----------------------------------------------

void HelloWorld::OnClick_btn(int tag) {
    if (tag == kTagRefresh) {
        Clear_PLayerName_show();
        const BB_CTime now = BB_CTime::GetTime_current();
        // Also puts off the idle clear, which counts its 60 seconds from this time.
        m_timeLastRefresh = now;
        if (!m_bTimeLastSendSet) {
            // Ten seconds back, so that the first tap passes the two-second test below.
            m_timeLastSend = now - BB_TimeSpan(10);
            m_bTimeLastSendSet = true;
        }
        // Limits requests to one in two seconds. A refused tap does not move m_timeLastSend, so of
        // taps at 0, 1 and 2 seconds the first and the third send. The absolute value keeps a
        // clock that was set back from blocking requests until it has caught up.
        if (std::llabs((now - m_timeLastSend).GetTotalSecond()) >= 2) {
            m_timeLastSend = now;
            Send_getBoardNumList(false, false);
        }
    } else if (tag == kTagSetting) {
        Clear_PLayerName_show();
        ShowMenu_LanguageChoice();
    }
}

// Built anew for each opening, so it follows the panels and the language: eight items on the main
// screen, four with the tray open, and two, back and Call TD, with another input panel.
std::vector<DropMenu::MenuItem_data> HelloWorld::BuildMenuItems() {
    const int lang = getLanguageCode_zr();
    const bool panel = is_input_panel_visible();
    const bool tray = is_tray_visible();
    std::vector<DropMenu::MenuItem_data> items;
    auto add = [&](int id, const char* text) {
        items.emplace_back(id, KK_CnEn::pickupText_byLag(text, lang), true);
    };
    if (panel) add(kMenuBack, "显示主界面||Back||<其它>");
    if (!panel) add(kMenuMovement, "轮转表||Movement (table)||<其它>");
    if (!panel) add(kMenuLineUp, "填写出场表||Fill line-up||<其它>");
    if (!panel) add(kMenuRecheck, "重新核对||Re check||<其它>");
    add(kMenuCallTd, "招请裁判||Call TD||<其它>");
    if (tray) add(kMenuUndo, "撤回叫牌||Undo||<其它>");
    if (tray) add(kMenuBidList, "查看叫牌过程||View bid list||<其它>");
    if (!panel) add(kMenuClearInput, "清除录入||Clear input||<其它>");
    if (!panel) add(kMenuCancelTimeout, "取消超时牌||Cancel timeout board||<其它>");
    // Not passed through the language choice, as the word is the same in both; the mark shows that
    // English is on.
    if (!panel) items.emplace_back(kMenuEnglish, lang == 1 ? "▪English" : "English", true);
    if (!panel) add(kMenuSettings, "设置||Settings||<其它>");
    return items;
}

void HelloWorld::ShowMenu_LanguageChoice() {
    DropMenu::afxShowMenu(
        BuildMenuItems(), this, [this](int id) { OnClick_menuSetting(id); }, this, 33, 0);
    // The menu opens above the button that opened it: its margin from the
    // screen's edge is less than the bottom strip is high, and its last item
    // would lie on the top of the button.
    const float floor = calcRect_MainMenu().max_y() + 0.1f * PublicFunc_ui::getcalc_Height_button();
    // The menu is looked for among the children, from the last one back, and the search stops at
    // the first found, so an older menu would not be moved.
    const std::vector<engine::Node*>& children = get_children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto* menu = dynamic_cast<DropMenu*>(*it)) {
            const float low = menu->get_bounding_box().min_y();
            // With a button height of 40 and the screen's bottom at 0, floor is 60 + 4 = 64: a
            // menu whose lower edge lies at 20 is raised by 44, and one at 64 or higher stays put.
            if (low < floor) {
                const engine::Point p = menu->get_position();
                menu->set_position(p.x, p.y + floor - low);
            }
            break;
        }
    }
}

void HelloWorld::OnClick_menuSetting(int id) {
    switch (id) {
        case kMenuBack:
            Hide_PopWnd_all(false);
            Send_getBoardNumList(false, false);
            break;
        case kMenuMovement:
            SendMsg_MovementSheet(0);
            break;
        case kMenuLineUp: {
            // Lives only until the end of this case, so the pointer given to SendMessage_toServer
            // must not be used after that call.
            CommMsg_kk msg(msg::kLineUpForm);
            BuildCommMsg_recorderBaseData(&msg, "", 0);
            SendMessage_toServer(&msg);
            break;
        }
        case kMenuClearInput:
            Send_getBoardNumList(true, false);
            break;
        case kMenuCancelTimeout:
            // Differs from the clear command above only in the second flag.
            Send_getBoardNumList(true, true);
            break;
        case kMenuEnglish:
            // Switches between 1, English, and 0; any other code goes to 1 first. The change comes
            // before UpdateText_ctrl so that the texts are picked with the new code.
            m_setting.set_iLanguageCode_(getLanguageCode_zr() == 1 ? 0 : 1);
            m_setting.File_SaveLoad_Setting_Recorder_zr(true);
            UpdateText_ctrl();
            break;
        case kMenuSettings:
            if (Dlg_Setting* dlg = getDlg_Setting()) {
                dlg->ImportData_and_Visible_settingDlg(m_setting.get_strServerIP(),
                                                       m_setting.get_iRecorderNum(),
                                                       getLanguageCode_zr());
            }
            break;
        default:
            // Recheck, Call TD, undo and the bid list are not handled in this switch and go on
            // from here.
            OnClick_menuSetting_dialogs(id);
            break;
    }
}

void HelloWorld::mySchedule_ClearInfo_main(float) {
    const BB_CTime now = BB_CTime::GetTime_current();
    if (std::llabs((now - m_timeLastRefresh).GetTotalSecond()) < 60) return;
    // Starts the next minute, so an idle screen is cleared once a minute and not at every tick
    // after the first 60 seconds.
    m_timeLastRefresh = now;
    Clear_PLayerName_show();
    getLabel_Title_sub_()->set_string("V " + getTextVersion());
    getLabel_TeamName_home()->set_string("");
    getLabel_TeamName_away()->set_string("");
    // Empties the stored list as well, so a later layout does not bring the old boards back. Open
    // panels stay as they are.
    BuildButton_BoardNums(BoardNumList_toPad(), false);
}

void HelloWorld::ShowToast_wy(const std::string& text) {
    MessageBox_20181012::afxNotesBox(text, this);
}

// Takes a text with its variants separated by "||"; ShowToast_wy shows its text as given, so such
// a text must come through here.
void HelloWorld::ShowToast_wy_language(const std::string& text) {
    ShowToast_wy(KK_CnEn::pickupText_byLag(text, getLanguageCode_zr()));
}
