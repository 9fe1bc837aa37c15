#pragma once

#include "engine/base/Geometry.h"
#include "panels/Input_WinTrick_Ctrl.h"

// Where everything of the tricks entry panel stands, from the panel's own
// rectangle R: rows of boxes one under the other below the title, all in
// fractions of the input zone's width.
class Input_WinTrick_Ctrl::RectFunc_WinTrick {
public:
    static engine::Rect calcRect_InputZone_winTrick(const engine::Rect& R);
    static float calcHeight_btn(const engine::Rect& R);
    static float calc_Padding(const engine::Rect& R);
    static engine::Rect calcRect_title(const engine::Rect& R);
    static engine::Rect calcRect_Btn_Declarer(const engine::Rect& R, int seat);
    static engine::Rect calcRect_Btn_SuitID_contract(const engine::Rect& R, int strain);
    static engine::Rect calcRect_Btn_Result_winTrick(const engine::Rect& R, int tricks);
    static engine::Rect calcRect_Btn_OK(const engine::Rect& R);
};
