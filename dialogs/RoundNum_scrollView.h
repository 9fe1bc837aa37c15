#pragma once

#include "engine/scene/ScrollView.h"

namespace MovementSheet_group {

class Dlg_MovementSheet;

// The rounds of the event, one button each, the round shown marked; a tap
// asks the server for that round.
class RoundNum_scrollView : public engine::ScrollView, public engine::ScrollViewDelegate {
public:
    // Rounds offered at most. No event has more; a faulty count (up to
    // the largest int) must not keep the terminal building buttons.
    static constexpr int kMaxRounds = 99;
    static constexpr int kFirstTag = 121;

    static RoundNum_scrollView* create();
    bool init() override;

    void Import_and_Show_Round_scrollView(int roundCount, int currentRound,
                                          Dlg_MovementSheet* owner);
    void OnClick_btn(int tag);

protected:
    RoundNum_scrollView() = default;
    friend class engine::Node;

private:
    // The dialog that holds this list as its child.
    Dlg_MovementSheet* m_pOwner = nullptr;
};

}  // namespace MovementSheet_group
