#pragma once

#include "engine/scene/ScrollView.h"
#include "util/StringArray_bb.h"

class Dlg_Fill_Line_Up;

// The list of names offered for one seat of the line-up: one button per
// name, all of them fitting in the list. Picking a name puts it on the seat
// and hides the list.
class PlayerName_scrollView : public engine::ScrollView, public engine::ScrollViewDelegate {
public:
    // Names shown at most. A team has far fewer players; a longer list
    // from a faulty answer would give rows too low to touch.
    static constexpr int kMaxNames = 40;
    static constexpr int kFirstTag = 121;

    static PlayerName_scrollView* create();
    bool init() override;

    virtual int get_iSeatNum() const { return m_iSeatNum; }
    virtual void set_iSeatNum(int seat) { m_iSeatNum = seat; }

    void Import_and_Show_PlayerName_scrollView(StringArray_bb* names, int seat,
                                               Dlg_Fill_Line_Up* dialog);
    void OnClick_btn(int tag);

    const StringArray_bb& names() const { return m_arrNames; }

protected:
    PlayerName_scrollView() = default;
    friend class engine::Node;

private:
    int m_iSeatNum = 0;
    StringArray_bb m_arrNames;
    // The dialog that holds this list as its child: it outlives the list.
    Dlg_Fill_Line_Up* m_pDialog = nullptr;
};
