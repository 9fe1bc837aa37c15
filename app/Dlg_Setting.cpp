/*
 * Shows the join settings in three rows of title and edit box, and turns what was typed into a
 * join request. The rows are created on first use by their getters, so the layout can run before
 * or after the dialog is filled. Filling sets the texts for one language, lays the rows out and
 * shows the dialog. OnOK checks the entries and passes them to the main scene; it stores nothing
 * itself.
 */
#include "app/Dlg_Setting.h"

#include <cmath>
#include <limits>

#include "app/HelloWorld.h"
#include "dialogs/MainScene_host.h"
#include "dialogs/TdDialog_parts.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/Convert_bb.h"
#include "util/KK_CnEn.h"
#include "util/StringFunc_bb.h"

namespace {

const engine::Color4B kBlack(0, 0, 0, 255);
// One string carries the Chinese, the English and a further text, split by "||". The toast takes
// it whole with the language still to be chosen; the dialog's own captions go through
// pickupText_byLag first.
constexpr const char* kInvalidIp = "请输入有效的IP||Please enter a valid IP||<其它>";
constexpr const char* kNoJoinCode = "请输入接入码||Please enter a jion code||<其它>";
constexpr const char* kNoRecorder = "录分器编号不能为0||The recorder number cannot be 0||<其它>";

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // Without this return a text of blanks alone would reach substr with npos as its start, which
    // throws.
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

Dlg_Setting* Dlg_Setting::create() {
    return engine::Node::create_initialised<Dlg_Setting>();
}

// Creates the label in `slot` on the first call and returns the same one afterwards. The anchor
// (1, 0.5) and the right alignment make the titles end level beside their boxes.
engine::Label* Dlg_Setting::make_title(engine::Ref<engine::Label>& slot) {
    if (!slot) {
        slot = engine::Label::create("NS:0", PublicFunc_ui::getFontName_wy(),
                                     PublicFunc_ui::getcalc_FontSize_smallButton());
        slot->set_text_color(engine::Color4B(64, 64, 64, 255));
        slot->set_anchor_point(engine::Point(1, 0.5f));
        slot->set_horizontal_alignment(engine::HAlign::Right);
        add_child(slot.get(), 1);
    }
    return slot.get();
}

engine::Label* Dlg_Setting::getLabel_ServerIP_title1() {
    return make_title(m_pLabelServerIP);
}
engine::Label* Dlg_Setting::getLabel_Password_Jion_title1() {
    return make_title(m_pLabelPasswordJion);
}
engine::Label* Dlg_Setting::getLabel_RecorderNum_title1() {
    return make_title(m_pLabelRecorderNum);
}
engine::EditBox* Dlg_Setting::getEditBox_ServerIP() {
    return td_parts::edit_box(m_pEditServerIP, this, false);
}
engine::EditBox* Dlg_Setting::getEditBox_Password_Jion() {
    return td_parts::edit_box(m_pEditPasswordJion, this, true);
}
engine::EditBox* Dlg_Setting::getEditBox_RecorderNum() {
    return td_parts::edit_box(m_pEditRecorderNum, this, false);
}

void Dlg_Setting::ImportData_and_Visible_settingDlg(const std::string& serverAddress,
                                                    int recorderNum, int languageCode) {
    auto pick = [languageCode](const char* text) {
        return KK_CnEn::pickupText_byLag(text, languageCode);
    };
    SetTitleText_wy(pick("设置||Setting||<其它>"), kBlack);
    getLabel_ServerIP_title1()->set_string("IP ");
    getEditBox_ServerIP()->set_text(serverAddress);
    getEditBox_ServerIP()->set_font_color(kBlack);
    getLabel_Password_Jion_title1()->set_string(pick("接入码||Jion code||<其它>"));
    // Cleared at each opening: OnOK refuses an empty code, so it has to be typed again for every
    // join.
    getEditBox_Password_Jion()->set_text("");
    getLabel_RecorderNum_title1()->set_string(pick("录分器编号||Recoder num||<其它>"));
    // 0 stands for no number yet and shows as an empty box, as OnOK would refuse it anyway.
    getEditBox_RecorderNum()->set_text(
        recorderNum == 0 ? "" : Convert_bb::int_2_string(recorderNum, true));
    getEditBox_RecorderNum()->set_font_color(kBlack);
    if (Button_bb* ok = GetButton_sure()) ok->set_title_text(pick("确定||OK||<其它>"));
    if (Button_bb* cancel = GetButton_cancel())
        cancel->set_title_text(pick("取消||Cancel||<其它>"));
    layout_rows();
    set_visible(true);
}

void Dlg_Setting::on_content_size_changed() {
    DailogBase_20220905::on_content_size_changed();
    layout_rows();
}

// Rows go down from the top of the client area in steps of 1.35 button heights. With b = 40 and an
// area 400 wide whose top is at 300, the row bottoms are 232, 178 and 124. Titles get 132 - 8 =
// 124 of width; the boxes start 132 from the left in a column of 268 - 40 = 228.
void Dlg_Setting::layout_rows() {
    const float b = PublicFunc_ui::getcalc_Height_button();
    const engine::Rect k = getRect_client_zr();
    engine::Label* titles[] = {getLabel_ServerIP_title1(), getLabel_Password_Jion_title1(),
                               getLabel_RecorderNum_title1()};
    engine::EditBox* boxes[] = {getEditBox_ServerIP(), getEditBox_Password_Jion(),
                                getEditBox_RecorderNum()};
    // Shares of the box column: of 228, the address gets 228, the join code 182.4 and the recorder
    // number 91.2.
    const float widths[] = {1.0f, 0.8f, 1 / 2.5f};
    const float column_x = k.min_x() + 0.33f * k.width();
    const float column_w = 0.67f * k.width() - b;
    for (int row = 0; row < 3; ++row) {
        const float bottom = k.max_y() - 1.7f * b - 1.35f * b * static_cast<float>(row);
        const engine::Rect title(k.min_x(), bottom, 0.33f * k.width() - 0.2f * b, b);
        RectFunc_ui::SetLabel_Pos_HAlignment(titles[row], title, 2);
        RectFunc_ui::fit_label_width(titles[row], title.width());
        if (boxes[row] == nullptr) continue;
        const float w = column_w * widths[row];
        RectFunc_ui::SetRect_cc_CenterPoint(boxes[row], engine::Rect(column_x, bottom, w, b));
        boxes[row]->set_font_size(std::floor(0.76f * b));
        boxes[row]->set_font_color(kBlack);
    }
}

bool Dlg_Setting::is_dotted_ipv4(const std::string& text) {
    int parts = 0;
    std::size_t i = 0;
    // `<=` allows one more pass at the end of the text, so "1.2.3." reads an empty fourth number
    // there and is refused.
    while (i <= text.size()) {
        std::size_t digits = 0;
        int value = 0;
        // Stopping after four digits keeps `value` from overflowing on a long run, and the fourth
        // digit is enough to refuse the number below. Leading zeros pass: "007" is 7.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (i == text.size()) break;
        // A fourth number must end the text; even a dot after it is refused.
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
    return parts == 4;
}

bool Dlg_Setting::OnOK() {
    MainScene_host* host = MainScene_host::get();
    HelloWorld* scene = HelloWorld::getInstance_zr();
    if (host == nullptr || scene == nullptr) return false;
    const std::string address = trimmed(getEditBox_ServerIP()->get_text());
    const std::string code = getEditBox_Password_Jion()->get_text();
    // Read wide, so that a number past the int range is refused rather than
    // wrapped into some other table's recorder.
    const long long number = Convert_bb::atoi(getEditBox_RecorderNum()->get_text(), 0LL);
    // The address is what the next connection uses: a text that is no
    // address at all is refused here rather than failing later.
    if (address.size() <= 4 || !is_dotted_ipv4(address)) {
        host->ShowToast_wy_language(kInvalidIp);
        return false;
    }
    if (code.empty()) {
        host->ShowToast_wy_language(kNoJoinCode);
        return false;
    }
    // The cast to int below keeps the value only because of this range check.
    if (number <= 0 || number > std::numeric_limits<int>::max()) {
        host->ShowToast_wy_language(kNoRecorder);
        return false;
    }
    return scene->SendMsg_RecorderSetting(address, code, static_cast<int>(number));
}
