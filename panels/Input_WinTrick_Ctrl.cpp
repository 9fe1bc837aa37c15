/*
 * Takes a board's result in three steps, declarer, strain and tricks, and passes it on for a
 * check. A tap reaches one of the onChangedSel methods, which keeps the tapped box, clears the
 * later steps, and then works out again which steps, button and hint to show. The choices are read
 * back from the boxes each time, so the steps have to be refreshed in order, each after the one it
 * depends on. OnClick_btn turns the three choices into a record and hands it to the result check.
 */
#include "panels/Input_WinTrick_Ctrl.h"

#include "bridge/BoardOne_InputData.h"
#include "bridge/CBid_static.h"
#include "bridge/CSeat_const.h"
#include "bridge/ContractInfo_oneHistory.h"
#include "engine/scene/NodeInfo.h"
#include "panels/EntryPanel_boxes.h"
#include "panels/RectFunc_WinTrick.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/Convert_bb.h"
#include "util/KK_CnEn.h"

namespace {

using RectFunc = Input_WinTrick_Ctrl::RectFunc_WinTrick;

const engine::Color4B kTitleGrey(64, 64, 64, 255);
const engine::Color4B kNotesBlue(0, 0, 128, 255);
const engine::Color4B kPointsRed(220, 0, 0, 255);

// The wordings of one text are joined by "||", so each string has to go through pickupText_byLag
// with the current language before it is shown.
constexpr const char* kSelectDeclarer = "请选择庄家||Please select the declarer||<其它>";
constexpr const char* kSelectSuit = "请选择花色||Please select the suit||<其它>";
constexpr const char* kSelectResult = "请选择结果||Please select the result||<其它>";
constexpr const char* kCheck = "请检查||Please carefully check||<其它>";
constexpr const char* kSure = "确 认||OK||<其它>";

// Returns the lowest selected index, or -1 when nothing is selected. An empty slot counts as not
// selected, so the input can be read before the boxes have been created.
int first_selected(const engine::Ref<engine::CheckBox>* boxes, int count) {
    for (int i = 0; i < count; ++i)
        if (boxes[i] && boxes[i]->is_selected()) return i;
    return -1;
}

}  // namespace

Input_WinTrick_Ctrl* Input_WinTrick_Ctrl::create() {
    return engine::Node::create_initialised<Input_WinTrick_Ctrl>();
}

bool Input_WinTrick_Ctrl::init() {
    // No widgets are built here: each getter creates its own on first use and returns the same one
    // afterwards.
    return Layout_absolute_InterceptTouch::init();
}

void Input_WinTrick_Ctrl::describe(engine::NodeInfo& info) const {
    Layout_absolute_InterceptTouch::describe(info);
    info.type = "Input_WinTrick_Ctrl";
}

int Input_WinTrick_Ctrl::language() {
    return entry_boxes::language();
}

int Input_WinTrick_Ctrl::get_iBoardNum() {
    // The label's text is the only place the board number is kept, so writing anything else into
    // that label would change the number put in the record.
    return Convert_bb::atoi(getLabel_BoardNum()->get_string(), 0);
}

// --- widgets -----------------------------------------------------------------

engine::Label* Input_WinTrick_Ctrl::make_title_label(engine::Ref<engine::Label>& slot,
                                                     const char* text, float fontSize, int z) {
    // Text, font size and grey colour apply only when the label is first made; later calls return
    // it as it stands. The anchor at the middle of the left edge makes the label's x its left end,
    // which fit_to_title relies on.
    if (!slot) {
        slot = engine::Label::create(text, PublicFunc_ui::getFontName_wy(), fontSize);
        slot->set_text_color(kTitleGrey);
        slot->set_anchor_point(engine::Point(0, 0.5f));
        slot->set_horizontal_alignment(engine::HAlign::Left);
        add_child(slot.get(), z);
    }
    return slot.get();
}

engine::Label* Input_WinTrick_Ctrl::getLabel_BoardNum() {
    return make_title_label(m_pLabelBoardNum, "Board Num", PublicFunc_ui::getcalc_FontSize_Button(),
                            100);
}

engine::Label* Input_WinTrick_Ctrl::getLabel_Notes_() {
    return make_title_label(m_pLabelNotes, "Notes", PublicFunc_ui::getcalc_FontSize_Button(), 1);
}

engine::Label* Input_WinTrick_Ctrl::getLabel_Notes_HCP_NS() {
    engine::Label* label =
        make_title_label(m_pLabelNotesNS, "", PublicFunc_ui::getcalc_FontSize_smallButton(), 1);
    label->set_text_color(kPointsRed);
    return label;
}

engine::Label* Input_WinTrick_Ctrl::getLabel_Notes_HCP_EW() {
    engine::Label* label =
        make_title_label(m_pLabelNotesEW, "", PublicFunc_ui::getcalc_FontSize_smallButton(), 1);
    label->set_text_color(kPointsRed);
    return label;
}

engine::CheckBox* Input_WinTrick_Ctrl::getCheckBox_Declarer(int seat) {
    if (seat < 0 || seat > 3) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_declarers[seat];
    if (!slot) {
        // The handler gets only the box, and learns which seat was tapped from the box's tag.
        slot = entry_boxes::make_box(this, "image/zr_checkbox_off.png", "image/zr_checkbox_on.png",
                                     seat, 3,
                                     [this](engine::CheckBox* b) { onChangedSel_Declarer(b); });
        entry_boxes::make_label(slot.get(), CSeat_const::GetSeatName(seat, false), 0.66f, 0.5f,
                                0.5f, engine::Color4B(0, 0, 96, 255), 100);
    }
    return slot.get();
}

engine::CheckBox* Input_WinTrick_Ctrl::getCheckBox_SuitID_contract(int strain) {
    if (strain < 0 || strain > 4) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_strains[strain];
    if (!slot) {
        // Strain 3, for example, uses suit_3_off.png and suit_3_on.png, so each strain from 0 to 4
        // needs its own pair of images.
        const std::string base = "image/bidbox_big/suit_" + std::to_string(strain);
        slot =
            entry_boxes::make_box(this, base + "_off.png", base + "_on.png", strain, strain + 100,
                                  [this](engine::CheckBox* b) { onChangedSel_SuitID_contract(b); });
    }
    return slot.get();
}

engine::CheckBox* Input_WinTrick_Ctrl::getCheckBox_Result_winTrick(int tricks) {
    // With kTricksCount at 14 the valid values are 0 to 13, both ends included, since a side can
    // win no trick or all thirteen.
    if (tricks < 0 || tricks >= kTricksCount) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_tricks[tricks];
    if (!slot) {
        slot = entry_boxes::make_box(this, "image/zr_checkbox_off.png", "image/zr_checkbox_on.png",
                                     tricks, 3,
                                     [this](engine::CheckBox* b) { onChangedSel_Result(b); });
    }
    return slot.get();
}

engine::Label* Input_WinTrick_Ctrl::getLabel_Result(int tricks) {
    if (tricks < 0 || tricks >= kTricksCount) return nullptr;
    engine::Ref<engine::Label>& slot = m_tricksLabels[tricks];
    if (!slot) {
        // The tricks that make a contract at the one level in red.
        const engine::Color4B colour =
            tricks <= 6 ? engine::Color4B(0, 0, 144, 255) : engine::Color4B(192, 0, 0, 255);
        slot = entry_boxes::make_label(getCheckBox_Result_winTrick(tricks), std::to_string(tricks),
                                       0.5f, 0.5f, 0.5f, colour, 100);
    }
    return slot.get();
}

Button_bb* Input_WinTrick_Ctrl::getBtn_SureSend() {
    if (!m_pBtnSure) {
        m_pBtnSure = entry_boxes::make_ok_button(this, [this](int id) { OnClick_btn(id); });
    }
    return m_pBtnSure.get();
}

// --- reading the input -------------------------------------------------------

int Input_WinTrick_Ctrl::getDeclarer_fromInput() {
    return first_selected(m_declarers.data(), 4);
}

int Input_WinTrick_Ctrl::getSuitID_Contract_fromInput() {
    return first_selected(m_strains.data(), 5);
}

int Input_WinTrick_Ctrl::getResult_fromCheckBox() {
    return first_selected(m_tricks.data(), kTricksCount);
}

// --- the steps ---------------------------------------------------------------

void Input_WinTrick_Ctrl::setRect_NotSeleted_Visible_declarer(int keep) {
    // The box numbered keep stays as the tap left it and the others are cleared. With keep -1 all
    // are cleared and the server's declarer, if it is a seat, is selected: a preset of 2 selects
    // seat 2 on opening, but a later tap on seat 1 passes keep 1, so seat 2 is cleared and the
    // preset does not come back.
    const engine::Rect R = getRect_client_zr();
    const int preset = get_iDeclarer_fromServer();
    for (int seat = 0; seat < 4; ++seat) {
        engine::CheckBox* box = getCheckBox_Declarer(seat);
        if (box == nullptr) continue;
        if (seat != keep) box->set_selected(false);
        // Only a seat preselects: any other number from the server leaves
        // the choice to the players.
        if (keep == -1 && preset == seat) box->set_selected(true);
        box->set_visible(true);
        entry_boxes::place(box,
                           RectFunc_ui::Rect_sub(RectFunc::calcRect_Btn_Declarer(R, seat), 0.035f));
    }
}

void Input_WinTrick_Ctrl::setRect_NotSeleted_Visible_SuitID_contract(int keep) {
    const engine::Rect R = getRect_client_zr();
    // Read from the declarer boxes, so those must be up to date before this method runs.
    const bool open = getDeclarer_fromInput() >= 0;
    for (int strain = 0; strain < 5; ++strain) {
        engine::CheckBox* box = getCheckBox_SuitID_contract(strain);
        if (box == nullptr) continue;
        if (strain != keep) box->set_selected(false);
        box->set_visible(open);
        entry_boxes::place(box, RectFunc::calcRect_Btn_SuitID_contract(R, strain));
    }
}

void Input_WinTrick_Ctrl::setRect_NotSeleted_Visible_Result(int keep) {
    const engine::Rect R = getRect_client_zr();
    // Depends on the strain boxes in the same way: once they are cleared, the tricks are hidden
    // too.
    const bool open = getSuitID_Contract_fromInput() >= 0;
    for (int tricks = 0; tricks < kTricksCount; ++tricks) {
        engine::CheckBox* box = getCheckBox_Result_winTrick(tricks);
        // Called only so that the number on the box gets created; the returned label is not
        // needed.
        getLabel_Result(tricks);
        if (box == nullptr) continue;
        box->set_visible(open);
        if (tricks != keep) box->set_selected(false);
        entry_boxes::place(box, RectFunc::calcRect_Btn_Result_winTrick(R, tricks));
    }
}

void Input_WinTrick_Ctrl::setRect_Visible_SureBtn() {
    Button_bb* ok = getBtn_SureSend();
    if (ok == nullptr) return;
    // A result alone is enough to test, because a change of declarer or strain clears the result
    // first.
    ok->set_visible(getResult_fromCheckBox() >= 0);
    RectFunc_ui::SetRect_cc_CenterPoint(ok, RectFunc::calcRect_Btn_OK(getRect_client_zr()));
    ok->set_title_text(KK_CnEn::pickupText_byLag(kSure, language()));
}

void Input_WinTrick_Ctrl::Update_LabelNotes() {
    // The first missing step decides the hint; the request to check stays only when all three are
    // chosen.
    const char* text = kCheck;
    if (getDeclarer_fromInput() < 0)
        text = kSelectDeclarer;
    else if (getSuitID_Contract_fromInput() < 0)
        text = kSelectSuit;
    else if (getResult_fromCheckBox() < 0)
        text = kSelectResult;
    engine::Label* notes = getLabel_Notes_();
    notes->set_text_color(kNotesBlue);
    notes->set_string(KK_CnEn::pickupText_byLag(text, language()));
    // The new text may be wider than the last one, so the fit is repeated after each change.
    fit_to_title(notes);
}

void Input_WinTrick_Ctrl::fit_to_title(engine::Label* label) {
    // The room runs from the label's left end to the title's right edge, less 2% of the title's
    // width. In a title from x 100 to 500, a label at 180 gets 500 - 180 - 8 = 312. The label must
    // therefore be positioned before this is called.
    const engine::Rect T = RectFunc::calcRect_title(getRect_client_zr());
    RectFunc_ui::fit_label_width(label, T.max_x() - label->get_position().x - 0.02f * T.width());
}

// --- opening and the players' taps --------------------------------------------

void Input_WinTrick_Ctrl::Show_Input_WinTrick_Ctrl_ExternalCall(engine::Rect rect, int boardNum,
                                                                int declarerFromServer,
                                                                std::string notesNS,
                                                                std::string notesEW) {
    // Stored first, because the declarer step reads it further down when it preselects a seat.
    set_iDeclarer_fromServer(declarerFromServer);
    RectFunc_ui::SetRect_cc_CenterPoint(this, rect);

    const engine::Rect T = RectFunc::calcRect_title(getRect_client_zr());
    engine::Label* board = getLabel_BoardNum();
    board->set_font_size(0.85f * T.height());
    board->set_string(Convert_bb::int_2_string(boardNum, true));
    RectFunc_ui::SetLabel_Pos_HAlign_new(board, T, 0);

    // Measured only after the font size and number are set, since the other lines start to the
    // right of it. With the title at x 100 and a number 60 wide and 40 high, they start at 100 +
    // 60 + 20 = 180.
    const engine::Size b = board->get_content_size();
    const float x = T.min_x() + b.width + b.height / 2;
    const float line = T.height() / 3;
    struct Line {
        engine::Label* label;
        int index;
    };
    getLabel_Notes_HCP_NS()->set_string(notesNS);
    getLabel_Notes_HCP_EW()->set_string(notesEW);
    for (const Line& l : {Line{getLabel_Notes_(), 0}, Line{getLabel_Notes_HCP_NS(), 1},
                          Line{getLabel_Notes_HCP_EW(), 2}}) {
        // Puts each label in the middle of its third of the title: at a height of 60 the centres
        // lie 10, 30 and 50 below max_y.
        l.label->set_position(x, T.max_y() - line * (l.index + 0.5f));
        fit_to_title(l.label);
    }

    // Opening discards all earlier choices. If the server gave a valid declarer, the strains show
    // at once and the hint asks for the suit; otherwise only the declarer boxes are visible.
    setRect_NotSeleted_Visible_declarer(-1);
    setRect_NotSeleted_Visible_SuitID_contract(-1);
    setRect_NotSeleted_Visible_Result(-1);
    setRect_Visible_SureBtn();
    Update_LabelNotes();
    set_visible(true);
}

void Input_WinTrick_Ctrl::onChangedSel_Declarer(engine::CheckBox* box) {
    // A new declarer drops the strain and the tricks, so a result entered for one declarer can't
    // be carried over to another.
    setRect_NotSeleted_Visible_declarer(box->get_tag());
    setRect_NotSeleted_Visible_SuitID_contract(-1);
    setRect_NotSeleted_Visible_Result(-1);
    setRect_Visible_SureBtn();
    Update_LabelNotes();
}

void Input_WinTrick_Ctrl::onChangedSel_SuitID_contract(engine::CheckBox* box) {
    // The declarer is left alone; only the tricks, which follow the strain, are cleared.
    setRect_NotSeleted_Visible_SuitID_contract(box->get_tag());
    setRect_NotSeleted_Visible_Result(-1);
    setRect_Visible_SureBtn();
    Update_LabelNotes();
}

void Input_WinTrick_Ctrl::onChangedSel_Result(engine::CheckBox* box) {
    setRect_NotSeleted_Visible_Result(box->get_tag());
    setRect_Visible_SureBtn();
    Update_LabelNotes();
}

// --- sending -----------------------------------------------------------------

void Input_WinTrick_Ctrl::OnClick_btn(int id) {
    if (id != kBtnSure) return;
    const int declarer = getDeclarer_fromInput();
    const int strain = getSuitID_Contract_fromInput();
    const int tricks = getResult_fromCheckBox();
    // Any -1 means a step is still open, and building a record from it would give a meaningless
    // bid or result.
    if (declarer < 0 || strain < 0 || tricks < 0) return;

    const std::string text =
        Convert_bb::int_2_string(get_iBoardNum(), true) + " : " +
        ContractInfo_oneHistory::getText_Contract_winTrick(declarer, strain, tricks, language());
    BoardOne_InputData record;
    record.set_iBoardNum(get_iBoardNum());
    // The level is not asked for in this panel, so the bid is built at level one whatever the
    // tricks.
    record.set_charBid_contract(CBid_static::BuildBid(1, strain));
    record.set_iDeclarerNum(declarer);
    // Seven tricks make the contract at the one level.
    record.set_iResult_Contract(tricks - 7);
    entry_boxes::open_result_check(record, text, declarer);
}
