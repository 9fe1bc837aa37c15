#pragma once

#include "app/HelloWorld.h"
#include "ui/RectFunc_ui.h"

namespace hello_world {

// A dialog made anew for one use: hidden, placed on the dialog rectangle of
// `kind`, added above the screen with z-order 990. Its import function
// shows it; it removes itself when it closes.
template <class T>
T* add_dialog(HelloWorld* scene, int kind, bool noRaise) {
    T* dlg = T::create();
    if (dlg == nullptr) return nullptr;
    dlg->set_visible(false);
    RectFunc_ui::SetRect_cc_CenterPoint(dlg, RectFunc_ui::getcalcRect_Dlg_new(kind, noRaise));
    scene->add_child(dlg, 990);
    return dlg;
}

}  // namespace hello_world
