/*
 * Lets players enter a finished board in steps: contract, double, declarer, opening lead, result.
 * A tap lands in one of the onChangedSel handlers, which clears the steps that depend on the
 * tapped one and then lays the boxes out again. The layout methods decide what to show by calling
 * the get..._from... readers, and those readers build on one another, so a missing early step
 * makes the later ones read as missing too. Ticks therefore have to be changed before the layout
 * that reads them, and result boxes laid out before the OK button. OnClick_btn reads the boxes a
 * last time and hands over the record with a readable text.
 */
#include "panels/Input_normal_Ctrl2024.h"

#include "bridge/BoardOne_InputData.h"
#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "bridge/CSeat_const.h"
#include "bridge/ContractInfo_oneHistory.h"
#include "bridge/DuplicateScore.h"
#include "engine/scene/NodeInfo.h"
#include "panels/EntryPanel_boxes.h"
#include "panels/RectFunc_InputContract_2024.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/Convert_bb.h"
#include "util/KK_CnEn.h"

namespace {

using RectFunc = Input_normal_Ctrl2024::RectFunc_InputContract_2024;

constexpr int kDouble = CBid_static::kDouble;
constexpr int kRedouble = CBid_static::kRedouble;
constexpr int kNoCard = CCard_brg::kNoCard;
// Zero cannot mean a missing result, because 0 is a contract made exactly. The marker has to stay
// outside -13 to +6, the values result_of_box can give for levels 1 to 7.
constexpr int kNoResult = BoardOne_InputData::kNoResult;

const engine::Color4B kTitleGrey(64, 64, 64, 255);
const engine::Color4B kNotesBlue(0, 0, 128, 255);
const engine::Color4B kOverColour(192, 0, 0, 255);
const engine::Color4B kUnderColour(0, 0, 144, 255);

// The Chinese and English wordings share one string, split by ||. The whole string goes to
// pickupText_byLag together with the language, so the order of the parts matters.
constexpr const char* kCheck = "请仔细检查录入||Please carefully check||<其它>";
constexpr const char* kSelectContract = "请选择定约||Please select the contract||<其它>";
constexpr const char* kSelectDeclarer = "请选择庄家||Please select the declarer||<其它>";
constexpr const char* kSelectLead = "请选择首攻||Please select the opening lead||<其它>";
constexpr const char* kSelectResult = "请选择结果||Please select the result||<其它>";
constexpr const char* kSure = "确 认||OK||<其它>";

// A box that has not been made yet counts as not selected. This lets the readers below scan the
// arrays directly without creating widgets.
bool selected(const engine::Ref<engine::CheckBox>& box) {
    return box && box->is_selected();
}

void show(engine::CheckBox* box, bool visible) {
    if (box != nullptr) box->set_visible(visible);
}

}  // namespace

Input_normal_Ctrl2024* Input_normal_Ctrl2024::create() {
    return engine::Node::create_initialised<Input_normal_Ctrl2024>();
}

bool Input_normal_Ctrl2024::init() {
    return Layout_absolute_InterceptTouch::init();
}

// The base class fills the info first, so that the type set here is the one that remains.
void Input_normal_Ctrl2024::describe(engine::NodeInfo& info) const {
    Layout_absolute_InterceptTouch::describe(info);
    info.type = "Input_normal_Ctrl2024";
}

int Input_normal_Ctrl2024::language() {
    return entry_boxes::language();
}

engine::Rect Input_normal_Ctrl2024::client() {
    return getRect_client_zr();
}

// The board number is kept nowhere but in the label's text, and OnClick_btn sends what is parsed
// here. Any extra wording put into that label would end up in this conversion.
int Input_normal_Ctrl2024::get_iBoardNum() {
    return Convert_bb::atoi(getLabel_BoardNum()->get_string(), 0);
}

// The 14 boxes cover 13 down to 0 tricks for a level from 1 to 7. At level 4 there is room for 7 -
// 4 = 3 overtricks: boxes 1 to 3 give +1 to +3, box 4 gives 3 - 4 = -1, and box 13 gives 3 - 13 =
// -10, no trick at all. At level 7 box 1 is already -1.
int Input_normal_Ctrl2024::result_of_box(int level, int index) {
    if (index <= 0) return 0;
    const int over = 7 - level;
    if (index <= over) return index;
    return over - index;
}

// --- widgets -----------------------------------------------------------------

engine::Label* Input_normal_Ctrl2024::getLabel_BoardNum() {
    if (!m_pLabelBoardNum) {
        // The text is a placeholder until Show_InputContractCtrl_ExternalCall writes the number.
        m_pLabelBoardNum = engine::Label::create("Board Num", PublicFunc_ui::getFontName_wy(),
                                                 PublicFunc_ui::getcalc_FontSize_Button());
        m_pLabelBoardNum->set_text_color(kTitleGrey);
        add_child(m_pLabelBoardNum.get(), 100);
    }
    return m_pLabelBoardNum.get();
}

engine::Label* Input_normal_Ctrl2024::getLabel_Notes() {
    if (!m_pLabelNotes) {
        m_pLabelNotes = engine::Label::create("Notes", PublicFunc_ui::getFontName_wy(),
                                              PublicFunc_ui::getcalc_FontSize_Button());
        m_pLabelNotes->set_text_color(kTitleGrey);
        // With the anchor on the left edge, the label's x position is where its text begins.
        // Update_LabelNotes counts on that when it works out the width left for the text.
        m_pLabelNotes->set_anchor_point(engine::Point(0, 0.5f));
        m_pLabelNotes->set_horizontal_alignment(engine::HAlign::Left);
        add_child(m_pLabelNotes.get(), 1);
    }
    return m_pLabelNotes.get();
}

engine::CheckBox* Input_normal_Ctrl2024::getCheckBox_contract(int code) {
    // The range check guards the array index below, and callers have to expect null for a code
    // outside it.
    if (code < kFirstContract || code > kPassedOut) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_contracts[code - kFirstContract];
    if (!slot) {
        const int strain = CBid_static::GetSuitID_fromBid(static_cast<char>(code));
        const std::string base =
            code == kPassedOut ? "image/input_contract/bidcard_35"
                               : "image/input_contract/bidcard_suit_" + std::to_string(strain);
        // The code travels with the box as its tag, which is how onChangedSel_contract learns what
        // was tapped.
        slot = entry_boxes::make_box(this, base + "_off.png", base + "_on.png", code, code,
                                     [this](engine::CheckBox* b) { onChangedSel_contract(b); });
    }
    return slot.get();
}

engine::Label* Input_normal_Ctrl2024::getLabel_contract(int code) {
    if (code < kFirstContract || code > kPassedOut) return nullptr;
    engine::Ref<engine::Label>& slot = m_contractLabels[code - kFirstContract];
    if (!slot) {
        const char bid = static_cast<char>(code);
        const bool passed = code == kPassedOut;
        const std::string level =
            passed ? std::string() : std::to_string(CBid_static::GetLevel_fromBid(bid));
        const engine::Color4B colour = PublicFunc_ui::colour_of_strain(
            passed ? CCard_brg::SuitID::kNoTrump : CBid_static::GetSuitID_fromBid(bid));
        // The level stands at 0.38 of the width and 0.55 of the height.
        slot = entry_boxes::make_label(getCheckBox_contract(code), level, 0.8f, 0.38f, 0.55f,
                                       colour, 10000);
        // make_label may leave the slot empty; the next call then tries again.
        if (slot) slot->set_font_weight(engine::FontWeight::Bold);
    }
    return slot.get();
}

engine::CheckBox* Input_normal_Ctrl2024::getCheckBox_double(int code) {
    if (code != kDouble && code != kRedouble) return nullptr;
    // Slot 0 is the double and slot 1 the redouble, as getDoubleValue_fromInput expects. This
    // holds only while kRedouble is kDouble + 1.
    engine::Ref<engine::CheckBox>& slot = m_doubles[code - kDouble];
    if (!slot) {
        const std::string base =
            std::string("image/input_contract/bidcard_") + (code == kDouble ? "36" : "37");
        slot = entry_boxes::make_box(this, base + "_off.png", base + "_on.png", code, code,
                                     [this](engine::CheckBox* b) { onChangedSel_double(b); });
    }
    return slot.get();
}

engine::CheckBox* Input_normal_Ctrl2024::getCheckBox_Declarer(int seat) {
    if (seat < 0 || seat > 3) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_declarers[seat];
    if (!slot) {
        slot = entry_boxes::make_box(this, "image/zr_checkbox_off.png", "image/zr_checkbox_on.png",
                                     seat, 3,
                                     [this](engine::CheckBox* b) { onChangedSel_Declarer(b); });
        // The seat name is written once, when the box is made, so the label is not kept for later
        // updates.
        entry_boxes::make_label(slot.get(), CSeat_const::GetSeatName(seat, false), 0.66f, 0.5f,
                                0.5f, engine::Color4B(0, 0, 32, 255), 100);
    }
    return slot.get();
}

engine::CheckBox* Input_normal_Ctrl2024::getCheckBox_lead_suit(int suit) {
    if (suit < 0 || suit > 3) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_leadSuits[suit];
    if (!slot) {
        const std::string base = "image/lead/suit_" + std::to_string(suit);
        slot = entry_boxes::make_box(this, base + "_off.png", base + "_on.png", suit, 3,
                                     [this](engine::CheckBox* b) { onChangedSel_lead_suit(b); });
    }
    return slot.get();
}

// This label sits on the suit box and stays blank until setTitle_leadSuitCheckBox writes the
// chosen rank into it, so that suit and rank read as one card.
engine::Label* Input_normal_Ctrl2024::getLabel_Suit_Rank(int suit) {
    if (suit < 0 || suit > 3) return nullptr;
    engine::Ref<engine::Label>& slot = m_leadSuitLabels[suit];
    if (!slot) {
        slot = entry_boxes::make_label(getCheckBox_lead_suit(suit), "", 0.75f, 0.66f, 0.5f,
                                       PublicFunc_ui::colour_of_strain(suit), 100);
    }
    return slot.get();
}

engine::CheckBox* Input_normal_Ctrl2024::getCheckBox_lead_Rank(int rank) {
    if (rank < 2 || rank > 14) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_leadRanks[rank - 2];
    if (!slot) {
        // One picture serves both states: once a rank is chosen the rank boxes are hidden, and the
        // choice is shown on the suit box instead.
        const std::string picture = "image/lead/rank_" + std::to_string(rank) + "_off.png";
        slot = entry_boxes::make_box(this, picture, picture, rank, 3,
                                     [this](engine::CheckBox* b) { onChangedSel_lead_Rank(b); });
    }
    return slot.get();
}

// The index is a position, not a result. What it stands for depends on the level of the contract
// and comes from result_of_box.
engine::CheckBox* Input_normal_Ctrl2024::getCheckBox_Result(int index) {
    if (index < 0 || index >= kResultCount) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_results[index];
    if (!slot) {
        slot = entry_boxes::make_box(this, "image/zr_checkbox_off.png", "image/zr_checkbox_on.png",
                                     index, 3,
                                     [this](engine::CheckBox* b) { onChangedSel_Result(b); });
    }
    return slot.get();
}

engine::Label* Input_normal_Ctrl2024::getLabel_Result(int index) {
    if (index < 0 || index >= kResultCount) return nullptr;
    engine::Ref<engine::Label>& slot = m_resultLabels[index];
    if (!slot) {
        // The text and colour are starting values; setRect_Visible_Result replaces them when the
        // boxes are opened.
        slot = entry_boxes::make_label(getCheckBox_Result(index), "make", 0.5f, 0.5f, 0.5f,
                                       kOverColour, 100);
    }
    return slot.get();
}

Button_bb* Input_normal_Ctrl2024::getBtn_SureSend() {
    if (!m_pBtnSure) {
        m_pBtnSure = entry_boxes::make_ok_button(this, [this](int id) { OnClick_btn(id); });
    }
    return m_pBtnSure.get();
}

// --- reading the input -------------------------------------------------------

int Input_normal_Ctrl2024::getContract_fromInput() {
    // The first ticked box wins. setRect_NotSeleted_Visible_contract leaves at most one ticked,
    // and 0 stands for no contract, so kFirstContract must not be 0.
    for (int i = 0; i < kContractCount; ++i)
        if (selected(m_contracts[i])) return kFirstContract + i;
    return 0;
}

// Without a contract, or with the board passed out, a double that is still ticked does not count.
// The result 0 means undoubled as well as not chosen, since a double is not a required step.
int Input_normal_Ctrl2024::getDoubleValue_fromInput() {
    const int contract = getContract_fromInput();
    if (contract == 0 || contract == kPassedOut) return 0;
    if (selected(m_doubles[0])) return kDouble;
    if (selected(m_doubles[1])) return kRedouble;
    return 0;
}

// Answers -1 when no seat is ticked, and also when there is no contract to play, even if an old
// seat is still ticked. The lead and the result rest on this answer.
int Input_normal_Ctrl2024::getDeclarer_fromInput() {
    const int contract = getContract_fromInput();
    if (contract == 0 || contract == kPassedOut) return -1;
    for (int seat = 0; seat < 4; ++seat)
        if (selected(m_declarers[seat])) return seat;
    return -1;
}

int Input_normal_Ctrl2024::getSuitID_lead_fromCheckBox() {
    if (getDeclarer_fromInput() < 0) return -1;
    for (int suit = 0; suit < 4; ++suit)
        if (selected(m_leadSuits[suit])) return suit;
    return -1;
}

// Unlike the suit, the rank is read without asking for a declarer. It becomes a lead only in
// getCard_lead_fromCheckBox, which makes that check.
int Input_normal_Ctrl2024::getRank_lead_fromCheckBox() {
    for (int rank = 2; rank <= 14; ++rank)
        if (selected(m_leadRanks[rank - 2])) return rank;
    return -1;
}

int Input_normal_Ctrl2024::getCard_lead_fromCheckBox() {
    if (getDeclarer_fromInput() < 0) return kNoCard;
    const int suit = getSuitID_lead_fromCheckBox();
    const int rank = getRank_lead_fromCheckBox();
    // Half a card is no card: a suit without a rank reads as kNoCard, which keeps the result step
    // closed.
    if (suit < 0 || rank < 2) return kNoCard;
    return CCard_brg::card_of(suit, rank);
}

// A result counts only on top of a complete lead card, which in turn needs a declarer and a
// contract. Undoing any earlier step therefore withdraws the result at once, even while its box is
// still ticked.
int Input_normal_Ctrl2024::getResult_fromCheckBox() {
    if (getCard_lead_fromCheckBox() == kNoCard) return kNoResult;
    // A lead card implies a contract other than pass, so there is a real level to read here.
    const int level = CBid_static::GetLevel_fromBid(static_cast<char>(getContract_fromInput()));
    for (int i = 0; i < kResultCount; ++i) {
        const engine::Ref<engine::CheckBox>& box = m_results[i];
        // A hidden box does not count, so setRect_Visible_Result has to run before anything that
        // asks for the result.
        if (selected(box) && box->is_visible()) return result_of_box(level, i);
    }
    return kNoResult;
}

// --- the steps ---------------------------------------------------------------

void Input_normal_Ctrl2024::setRect_NotSeleted_Visible_contract(int keep) {
    // The first pass unticks all contracts but `keep`; -1 matches none and clears them all. The
    // box `keep` is left as the tap left it, so a tap that unticks the chosen contract leads to no
    // contract, and the full choice comes back.
    for (int code = kFirstContract; code <= kPassedOut; ++code) {
        engine::CheckBox* box = getCheckBox_contract(code);
        getLabel_contract(code);
        if (box != nullptr && code != keep) box->set_selected(false);
    }
    const engine::Rect R = client();
    // Read after the first pass, since the second one has to follow the ticks as they now stand.
    const int chosen = getContract_fromInput();
    for (int code = kFirstContract; code <= kPassedOut; ++code) {
        engine::CheckBox* box = getCheckBox_contract(code);
        if (box == nullptr) continue;
        if (chosen != 0) {
            show(box, code == chosen);
            // Slot 0 of the row of chosen items belongs to the contract.
            if (code == chosen) entry_boxes::place(box, RectFunc::calcRect_btn_Seleted(R, 0));
            continue;
        }
        // Tricks mode plays every board at the one level.
        const bool offered = !get_bWinTrickBridge() || code < kFirstContract + 5;
        // In tricks mode only the first five codes are offered, which hides the pass box as well.
        show(box, offered);
        entry_boxes::place(box, RectFunc::calcRect_Btn_normal_Bid(R, code));
    }
}

// Unticks the doubles other than `keep`, then shows one of three pictures: nothing without a
// playable contract, just the chosen one once a double or a declarer is settled, or both as an
// offer.
void Input_normal_Ctrl2024::setRect_NotSeleted_Visible_doubles(int keep) {
    for (int code : {kDouble, kRedouble}) {
        engine::CheckBox* box = getCheckBox_double(code);
        if (box != nullptr && code != keep) box->set_selected(false);
    }
    const engine::Rect R = client();
    const int contract = getContract_fromInput();
    const int chosen = getDoubleValue_fromInput();
    const bool declarer = getDeclarer_fromInput() >= 0;
    for (int code : {kDouble, kRedouble}) {
        engine::CheckBox* box = getCheckBox_double(code);
        if (box == nullptr) continue;
        if (contract == 0 || contract == kPassedOut) {
            show(box, false);
        } else if (declarer || chosen != 0) {
            // If a declarer was picked without a double, `chosen` is 0 and matches neither code,
            // so both boxes disappear and the board counts as undoubled.
            show(box, code == chosen);
            if (code == chosen) entry_boxes::place(box, RectFunc::calcRect_btn_Seleted(R, 1));
        } else {
            // Neither tricks mode nor MiniBridge offers doubling; the declarer step is open at the
            // same time, so the players are not held up.
            show(box, !get_bWinTrickBridge() && !get_bMiniBridge());
            entry_boxes::place(
                box, RectFunc_ui::Rect_sub(RectFunc::calcRect_Btn_normal_Double(R, code), 0.035f));
        }
    }
}

// The seats appear as soon as there is a contract to play, next to the doubles. Picking a seat
// straight away is how an undoubled contract is entered.
void Input_normal_Ctrl2024::setRect_NotSeleted_Visible_declarer(int keep) {
    for (int seat = 0; seat < 4; ++seat) {
        engine::CheckBox* box = getCheckBox_Declarer(seat);
        if (box != nullptr && seat != keep) box->set_selected(false);
    }
    const engine::Rect R = client();
    const int contract = getContract_fromInput();
    const int chosen = getDeclarer_fromInput();
    const int dbl = getDoubleValue_fromInput();
    if (chosen >= 0) {
        // Choosing the declarer closes the double step, so a double that was not taken is
        // withdrawn here.
        for (int code : {kDouble, kRedouble})
            if (code != dbl) show(getCheckBox_double(code), false);
    }
    for (int seat = 0; seat < 4; ++seat) {
        engine::CheckBox* box = getCheckBox_Declarer(seat);
        if (box == nullptr) continue;
        if (contract == 0 || contract == kPassedOut) {
            show(box, false);
        } else if (chosen < 0) {
            show(box, true);
            entry_boxes::place(box, RectFunc_ui::Rect_sub(
                                        RectFunc::calcRect_Btn_normal_Declarer(R, seat), 0.035f));
        } else {
            show(box, seat == chosen);
            if (seat == chosen)
                entry_boxes::place(box, RectFunc::calcRect_btn_Seleted(R, dbl != 0 ? 2 : 1));
        }
    }
}

// Ticks exactly the given suit, whatever the tap did to its box, and -1 ticks none. The contract,
// double and declarer steps differ: they leave the state of the kept box alone.
void Input_normal_Ctrl2024::set_NotSelected_LeadSuit_zeroRank(int suit) {
    for (int s = 0; s < 4; ++s) {
        engine::CheckBox* box = getCheckBox_lead_suit(s);
        if (box != nullptr) box->set_selected(s == suit);
    }
}

void Input_normal_Ctrl2024::setRect_Visible_LeadSuit() {
    const engine::Rect R = client();
    const bool declarer = getDeclarer_fromInput() >= 0;
    for (int s = 0; s < 4; ++s) {
        engine::CheckBox* box = getCheckBox_lead_suit(s);
        getLabel_Suit_Rank(s);
        if (box == nullptr) continue;
        // Without a declarer there is no leader, so a suit left over from before is dropped along
        // with the display.
        if (!declarer) box->set_selected(false);
        // All four suits stay on show after one is chosen, so that another can be tapped to
        // correct the lead.
        show(box, declarer);
        entry_boxes::place(box,
                           RectFunc_ui::Rect_sub(RectFunc::calcRect_Btn_LeadSuit(R, s), 0.035f));
    }
}

void Input_normal_Ctrl2024::set_NotSelected_LeadRank_CheckBox(int keep) {
    for (int rank = 2; rank <= 14; ++rank) {
        engine::CheckBox* box = getCheckBox_lead_Rank(rank);
        if (box != nullptr && rank != keep) box->set_selected(false);
    }
}

void Input_normal_Ctrl2024::setRect_Visible_LeadRank_CheckBox() {
    const engine::Rect R = client();
    // The ranks are open only while a suit waits for its rank. Choosing suit 2 shows all thirteen;
    // tapping rank 14 completes the card and hides them; tapping a suit clears the rank and opens
    // them again.
    const bool open = getSuitID_lead_fromCheckBox() >= 0 && getCard_lead_fromCheckBox() == kNoCard;
    for (int rank = 2; rank <= 14; ++rank) {
        engine::CheckBox* box = getCheckBox_lead_Rank(rank);
        show(box, open);
        entry_boxes::place(box, RectFunc::calcRect_Btn_LeadRank(R, rank));
    }
}

void Input_normal_Ctrl2024::setTitle_leadSuitCheckBox() {
    const int suit = getSuitID_lead_fromCheckBox();
    const int rank = getRank_lead_fromCheckBox();
    for (int s = 0; s < 4; ++s) {
        engine::Label* label = getLabel_Suit_Rank(s);
        if (label == nullptr) continue;
        // Only the chosen suit carries a rank. The other three are blanked, which also removes the
        // rank from a suit that was chosen before.
        label->set_string(s == suit && rank >= 2 ? CCard_brg::Rank_card::Rank_to_Text(rank) : "");
    }
}

// Ticks exactly the box at `index`, or none for -1, so tapping the chosen result again does not
// take it away.
void Input_normal_Ctrl2024::set_NotSelected_Result(int index) {
    for (int i = 0; i < kResultCount; ++i) {
        engine::CheckBox* box = getCheckBox_Result(i);
        if (box != nullptr) box->set_selected(i == index);
    }
}

void Input_normal_Ctrl2024::setRect_Visible_Result() {
    const engine::Rect R = client();
    const bool open = getCard_lead_fromCheckBox() != kNoCard;
    // The level is worked out even without a contract, but it is used only when `open` is true,
    // and then there is one.
    const int level = CBid_static::GetLevel_fromBid(static_cast<char>(getContract_fromInput()));
    for (int i = 0; i < kResultCount; ++i) {
        engine::CheckBox* box = getCheckBox_Result(i);
        engine::Label* label = getLabel_Result(i);
        if (box == nullptr) continue;
        show(box, open);
        if (open && label != nullptr) {
            // The same box changes its meaning with the level, so the text is written anew at each
            // opening. Box 3 reads +3 at level 4 and 1 - 3 = -2 at level 6.
            const int value = result_of_box(level, i);
            label->set_string(CSeat_const::GetText_Result_Contract(value, true));
            // A contract made exactly shares the colour of the overtricks.
            label->set_text_color(value >= 0 ? kOverColour : kUnderColour);
        }
        entry_boxes::place(box, RectFunc::calcRect_Btn_Result(R, i));
    }
}

// The OK button shows for a passed-out board, which needs no further step, or once a result
// counts. Call it last in a layout, because it reads the visibility of the result boxes and then
// refreshes the notes.
void Input_normal_Ctrl2024::setRect_Visible_SureBtn() {
    if (Button_bb* ok = getBtn_SureSend()) {
        ok->set_visible(getContract_fromInput() == kPassedOut ||
                        getResult_fromCheckBox() != kNoResult);
        RectFunc_ui::SetRect_cc_CenterPoint(ok, RectFunc::calcRect_Btn_OK(client()));
        ok->set_title_text(KK_CnEn::pickupText_byLag(kSure, language()));
    }
    Update_LabelNotes();
}

void Input_normal_Ctrl2024::Update_LabelNotes() {
    const char* text = kSelectResult;
    // The tests follow the order of entry, so the notes name the earliest step still missing.
    // Passed out comes first because such a board has no declarer, lead or result to ask for.
    if (getContract_fromInput() == kPassedOut || getResult_fromCheckBox() != kNoResult)
        text = kCheck;
    else if (getContract_fromInput() == 0)
        text = kSelectContract;
    else if (getDeclarer_fromInput() < 0)
        text = kSelectDeclarer;
    else if (getCard_lead_fromCheckBox() == kNoCard)
        text = kSelectLead;
    engine::Label* notes = getLabel_Notes();
    notes->set_text_color(kNotesBlue);
    notes->set_string(KK_CnEn::pickupText_byLag(text, language()));
    // A translation may be longer than the title has room for.
    const engine::Rect T = RectFunc::calcRect_title(client());
    const engine::Rect Z = RectFunc::calcRect_InputZone(client());
    // The text may run from the label's left edge to a quarter of a title height short of the
    // zone's right edge. With the edge at 800, the label at 200 and a title 40 high, that leaves
    // 800 - 200 - 10 = 590.
    RectFunc_ui::fit_label_width(notes, Z.max_x() - notes->get_position().x - 0.25f * T.height());
}

// The order matters at the end: the OK button and the notes depend on the result boxes having been
// shown or hidden first.
void Input_normal_Ctrl2024::lay_out_lead_and_result() {
    setRect_Visible_LeadSuit();
    setRect_Visible_LeadRank_CheckBox();
    setTitle_leadSuitCheckBox();
    setRect_Visible_Result();
    setRect_Visible_SureBtn();
}

// Result ticks are left alone here. Without a lead card they are hidden and do not count, and
// onChangedSel_lead_Rank clears them before the boxes open again.
void Input_normal_Ctrl2024::reset_below_declarer() {
    set_NotSelected_LeadSuit_zeroRank(-1);
    set_NotSelected_LeadRank_CheckBox(-1);
    lay_out_lead_and_result();
}

// --- opening and the players' taps --------------------------------------------

void Input_normal_Ctrl2024::Show_InputContractCtrl_ExternalCall(engine::Rect rect, int boardNum,
                                                                bool bWinTrickBridge,
                                                                bool bMiniBridge) {
    // Both modes are set before any step is laid out, because the contract and double steps choose
    // their offers by them.
    set_bWinTrickBridge(bWinTrickBridge);
    set_bMiniBridge(bMiniBridge);
    RectFunc_ui::SetRect_cc_CenterPoint(this, rect);

    const engine::Rect T = RectFunc::calcRect_title(client());
    engine::Label* board = getLabel_BoardNum();
    board->set_font_size(0.85f * T.height());
    board->set_string(Convert_bb::int_2_string(boardNum, true));
    RectFunc_ui::SetLabel_Pos_HAlign_new(board, T, 0);
    engine::Label* notes = getLabel_Notes();
    // Measured after the font size and text are set, since both change the width. With the title
    // at 10 and a number 60 wide and 40 high, the notes begin at 10 + 60 + 20 = 90. They have to
    // be in place before setRect_Visible_SureBtn fits their text.
    const engine::Size b = board->get_content_size();
    notes->set_position(T.min_x() + b.width + b.height / 2, RectFunc_ui::CenterY(T));

    // Clears the previous board from the top down, as each step reads the ones before it. The
    // doubles are laid out while an old seat may still be ticked, but with the contract gone
    // getDeclarer_fromInput already answers -1.
    setRect_NotSeleted_Visible_contract(-1);
    setRect_NotSeleted_Visible_doubles(-1);
    setRect_NotSeleted_Visible_declarer(-1);
    set_NotSelected_LeadSuit_zeroRank(-1);
    setRect_Visible_LeadSuit();
    set_NotSelected_LeadRank_CheckBox(-1);
    setRect_Visible_LeadRank_CheckBox();
    setTitle_leadSuitCheckBox();
    setRect_Visible_Result();
    setRect_Visible_SureBtn();
    set_visible(true);
}

// A new or withdrawn contract voids everything after it. If the tapped box is pass, the later
// steps stay hidden and the OK button appears straight away.
void Input_normal_Ctrl2024::onChangedSel_contract(engine::CheckBox* box) {
    setRect_NotSeleted_Visible_contract(box->get_tag());
    setRect_NotSeleted_Visible_doubles(-1);
    setRect_NotSeleted_Visible_declarer(-1);
    reset_below_declarer();
}

void Input_normal_Ctrl2024::onChangedSel_double(engine::CheckBox* box) {
    // The declarer is cleared before the doubles are laid out. Otherwise unticking a double with a
    // seat still chosen would hide both doubles instead of offering them again.
    setRect_NotSeleted_Visible_declarer(-1);
    reset_below_declarer();
    setRect_NotSeleted_Visible_doubles(box->get_tag());
}

void Input_normal_Ctrl2024::onChangedSel_Declarer(engine::CheckBox* box) {
    // The current double is passed as the one to keep, so it survives a change of declarer.
    // Unticking the seat without a double chosen brings both doubles back where the mode allows
    // them.
    setRect_NotSeleted_Visible_doubles(getDoubleValue_fromInput());
    setRect_NotSeleted_Visible_declarer(box->get_tag());
    reset_below_declarer();
}

void Input_normal_Ctrl2024::onChangedSel_lead_suit(engine::CheckBox* box) {
    // A suit stays chosen when tapped again: choosing another suit is the
    // way to change it, and tapping it again offers its ranks once more.
    set_NotSelected_LeadSuit_zeroRank(box->get_tag());
    // Dropping the rank makes the lead incomplete, which in the calls below opens the ranks,
    // closes the results and withdraws the OK button.
    set_NotSelected_LeadRank_CheckBox(-1);
    setRect_Visible_LeadRank_CheckBox();
    setTitle_leadSuitCheckBox();
    setRect_Visible_Result();
    setRect_Visible_SureBtn();
}

void Input_normal_Ctrl2024::onChangedSel_lead_Rank(engine::CheckBox* box) {
    set_NotSelected_LeadRank_CheckBox(box->get_tag());
    // An old result tick must go before the boxes open. The level may have changed since it was
    // set, and the same box would then name a different result.
    set_NotSelected_Result(-1);
    setRect_Visible_LeadRank_CheckBox();
    setTitle_leadSuitCheckBox();
    setRect_Visible_Result();
    setRect_Visible_SureBtn();
}

void Input_normal_Ctrl2024::onChangedSel_Result(engine::CheckBox* box) {
    set_NotSelected_Result(box->get_tag());
    // The result boxes keep their places and texts, so only the OK button and the notes need
    // refreshing.
    setRect_Visible_SureBtn();
}

// --- sending -----------------------------------------------------------------

void Input_normal_Ctrl2024::OnClick_btn(int id) {
    if (id != kBtnSure) return;
    const int contract = getContract_fromInput();
    const int result = getResult_fromCheckBox();
    if (contract == 0) return;
    if (contract != kPassedOut) {
        // Only a result the declarer can take (0 to 13 tricks) leaves the
        // panel, whatever the boxes say.
        const int level = CBid_static::GetLevel_fromBid(static_cast<char>(contract));
        if (result == kNoResult || !bridge::DuplicateScore::is_possible_result(level, result))
            return;
    }
    // For a passed-out board these readers give 0, -1 and kNoCard, and the result is kNoResult.
    // The record carries those markers on.
    const int dbl = getDoubleValue_fromInput();
    const int declarer = getDeclarer_fromInput();
    const int lead = getCard_lead_fromCheckBox();
    if (contract != kPassedOut && declarer < 0) return;

    const int lang = language();
    // The text is built from the same values as the record, so what the players are asked to check
    // matches what is handed on.
    const std::string text = Convert_bb::int_2_string(get_iBoardNum(), true) + " : " +
                             ContractInfo_oneHistory::getText_Contract(
                                 static_cast<char>(contract), static_cast<char>(dbl), declarer,
                                 static_cast<char>(lead), result, lang);
    BoardOne_InputData record;
    record.set_iBoardNum(get_iBoardNum());
    record.set_charBid_contract(static_cast<char>(contract));
    record.set_charDouble(static_cast<char>(dbl));
    record.set_iDeclarerNum(declarer);
    record.set_charOpenLeader(static_cast<char>(lead));
    record.set_iResult_Contract(result);
    entry_boxes::open_result_check(record, text, declarer);
}
