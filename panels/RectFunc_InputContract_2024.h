#pragma once

#include "engine/base/Geometry.h"
#include "panels/Input_normal_Ctrl2024.h"

// Where everything of the contract entry panel stands, computed from the
// panel's own rectangle R each time it is laid out. Every length is a
// fraction of the input zone, so the panel keeps its shape on any screen.
class Input_normal_Ctrl2024::RectFunc_InputContract_2024 {
public:
    // The largest rectangle of width : height = 0.677777 centred in R.
    static engine::Rect calcRect_InputZone(const engine::Rect& R);
    static engine::Rect calcRect_title(const engine::Rect& R);
    // The part of the input zone below the title.
    static engine::Rect calcRect_BtnZone(const engine::Rect& R);
    // Slot k of the row of chosen items at the top of the button zone.
    static engine::Rect calcRect_btn_Seleted(const engine::Rect& R, int k);
    // The part below the row of chosen items, where the open step is.
    static engine::Rect calcRect_BtnZone_notSelected(const engine::Rect& R);
    static engine::Rect calcRect_Btn_normal_Bid(const engine::Rect& R, int code);
    static engine::Rect calcRect_Btn_normal_Double(const engine::Rect& R, int code);
    static engine::Rect calcRect_Btn_normal_Declarer(const engine::Rect& R, int seat);
    static engine::Rect calcRect_Btn_LeadSuit(const engine::Rect& R, int suit);
    static engine::Rect calcRect_Btn_LeadRank(const engine::Rect& R, int rank);
    static engine::Rect calcRect_Btn_Result(const engine::Rect& R, int index);
    static engine::Rect calcRect_Btn_OK(const engine::Rect& R);

private:
    static float gap(const engine::Rect& R);
};
