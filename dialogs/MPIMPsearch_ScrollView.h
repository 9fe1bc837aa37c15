#pragma once

#include <string>

#include "bridge/BoardHistoryList_toPad.h"
#include "engine/scene/ScrollView.h"

// The scrolling list of the history check: a heading row, then one row per
// board in the server's order.
class MPIMPsearch_ScrollView : public engine::ScrollView, public engine::ScrollViewDelegate {
public:
    // Rows shown at most; far more than a table plays in a session.
    static constexpr int kMaxRows = 256;

    static MPIMPsearch_ScrollView* create();
    bool init() override;

    // Rebuilds the list. True when every row of `list` is shown.
    bool ImportData(BoardHistoryList_toPad* list, int languageCode);
    void AddRowOne(int boardNum, std::string text, int baseScore, engine::Size size, float top);

protected:
    MPIMPsearch_ScrollView() = default;
    friend class engine::Node;
};
