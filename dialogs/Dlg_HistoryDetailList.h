#pragma once

#include <string>

#include "bridge/BoardHistoryList_toPad.h"
#include "dialogs/DailogBase_20220905.h"
#include "dialogs/MPIMPsearch_ScrollView.h"
#include "engine/scene/Ref.h"

// The history check: every result of the table in a scrolling list, and
// one button with which the players confirm them (message 115).
class Dlg_HistoryDetailList : public DailogBase_20220905 {
public:
    static Dlg_HistoryDetailList* create();

    void ImportData_and_show(std::string text, BoardHistoryList_toPad* list);
    // Confirms what the list shows. A history longer than the list can show
    // is not confirmed: the players have not seen all of it.
    bool OnOK() override;

    MPIMPsearch_ScrollView* GetMPIMPsearch_ScrollView();
    bool shows_whole_history() const { return m_bWholeHistoryShown; }

protected:
    Dlg_HistoryDetailList() = default;
    friend class engine::Node;
    const char* dialog_type() const override { return "Dlg_HistoryDetailList"; }

private:
    // Held as a node: the scroll view's own release() hides the count's.
    engine::Ref<engine::Node> m_pList;
    bool m_bShown = false;
    bool m_bWholeHistoryShown = false;
};
