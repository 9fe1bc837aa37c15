#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class CheckBox;
class Label;
class Node;
}  // namespace engine

// Rectangle arithmetic for layouts and the standard dialog rectangles.
// Rectangles are (x, y, width, height) with (x, y) the lower-left corner.
class RectFunc_ui {
public:
    // kind > 0: 0.9 of the screen height; 0: square; -2: half a square; any
    // other negative kind: 0.7 of a square. Without noRaise the dialog is
    // lifted towards the top edge.
    static engine::Rect getcalcRect_Dlg_new(int kind, bool noRaise);
    static engine::Rect getcalcRect_Dlg_new(int kind, bool noRaise, const engine::Rect& screen);

    // S wide and S / 2 high, centred on the screen.
    static engine::Rect getcalcRect_MessegeBox();
    static engine::Rect getcalcRect_MessegeBox(const engine::Rect& screen);

    // r moved so that its centre is the centre of `in`.
    static engine::Rect CenterRect(const engine::Rect& r, const engine::Rect& in);
    // r grown by d on every side; a negative d shrinks it.
    static engine::Rect Rect_add_sub(const engine::Rect& r, const engine::Size& d);
    // r shrunk on every side by the fraction f of its own size.
    static engine::Rect Rect_sub(const engine::Rect& r, float f);

    static float CenterX(const engine::Rect& r);
    static float CenterY(const engine::Rect& r);
    static engine::Point LeftTopPoint(const engine::Rect& r);
    static engine::Point RightCenterPoint(const engine::Rect& r);

    // Placement. `align` is the label's text alignment: 0 left, 1 centre,
    // 2 right. The label's left edge, centre or right edge goes to the same
    // place of r, vertically centred.
    static void SetLabel_Pos_HAlign_new(engine::Label* label, const engine::Rect& r, int align);
    // The same place, with the older text alignment: 0 ends centred, 1 left
    // and 2 right (it shows only on labels of more than one line).
    static void SetLabel_Pos_HAlignment(engine::Label* label, const engine::Rect& r, int align);
    static void SetLabel_Pos_HAlignment(engine::Label* label, engine::Point p, int align);
    // Anchor at the centre, content size r's size, position r's centre.
    static void SetRect_cc_CenterPoint(engine::Node* node, const engine::Rect& r);
    // A label wider than `width` is scaled down until it fits, so that a
    // long text (a translation, a name from the server) is never cut off;
    // one that fits is drawn at its own size.
    static void fit_label_width(engine::Label* label, float width);
    // As fit_label_width, but never below the legible font size: what still
    // does not fit there is cut at its end with an ellipsis. The label's
    // text is the shortened one; callers that read a value back keep the
    // whole text elsewhere.
    static void fit_label_legibly(engine::Label* label, float width);
    // Scales the box to r's size and centres it in r.
    static void setRect_checkBox_centerPoint(engine::CheckBox* box, const engine::Rect& r);
};
