#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/Color.h"
#include "engine/scene/Label.h"
#include "ui/Button_bb.h"

class BoardOne_InputData;

// The check boxes and their labels that the two entry panels are built of.
// A box is stretched to its rectangle, which rarely has its picture's
// shape; a label on it is widened back by the same ratio so that its glyphs
// keep their shape at the box's height.
namespace entry_boxes {

using Handler = std::function<void(engine::CheckBox*)>;

// A box with the value it stands for as its tag, added to `parent`; null
// when a picture is missing.
engine::CheckBox* make_box(engine::Node* parent, const std::string& off, const std::string& on,
                           int tag, int z, Handler onTap);

// A label on `box`, its font size a fraction of the box's height, centred
// at the fractions (fx, fy) of the box.
engine::Label* make_label(engine::CheckBox* box, const std::string& text, float sizeOfHeight,
                          float fx, float fy, engine::Color4B colour, int z);

// The input zone of both panels: the largest rectangle of width : height
// = 0.677777 centred in R, so that the panels keep their shape on a
// screen of any proportions.
engine::Rect input_zone(const engine::Rect& R);

// Scales the box into `r`, centred, and keeps the labels on it upright.
void place(engine::CheckBox* box, const engine::Rect& r);

// The players' language (Chinese when there is no main scene).
int language();

// The panel's OK button (ID 11), on the blue button picture.
Button_bb* make_ok_button(engine::Node* parent, Button_bb::SEL_CallFuncInt onClick);

// Message 141 with the base fields and `record` under key 85, shown with
// `text` in the result check, which sends it when the players confirm.
void open_result_check(BoardOne_InputData& record, const std::string& text, int seat);

}  // namespace entry_boxes
