#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sprite.h"

// The title strip of one seat on the tray: the seat's letter on a
// background that tells whether the seat is vulnerable, lying along the
// seat's strip and reading towards its player.
class Layout_SeatTitle : public engine::Layout {
public:
    static Layout_SeatTitle* create();

    // `name` is not shown: the players know who sits where.
    void SetInfo_(int seat, const std::string& name, int vul);
    void ResetPos_Rotation(const engine::Rect& tray, int seat, bool ended);
    void SetPos_Rotation(const engine::Rect& seatRect, int seat);
    engine::Sprite* GetSprite_VulBack(bool vulnerable, bool recreate);
    engine::Label* getLabel_PlayerName1();

    bool is_vulnerable() const { return m_bVul; }
    void describe(engine::NodeInfo& info) const override;

protected:
    Layout_SeatTitle() = default;
    friend class engine::Node;

private:
    bool m_bVul = false;
    engine::Ref<engine::Sprite> m_pVulBack;
    engine::Ref<engine::Label> m_pLabelName;
};
