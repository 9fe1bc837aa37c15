// Opening the list dialogs, built and drawn for the first time (every text
// rasterised), at the size of a real session and at the bounds that keep a
// faulty answer from stalling the terminal: a 16-board history against 256
// rows, a 40-call bidding against the longest legal auction, an 8-table
// movement against 200 tables and 99 rounds.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/HeadlessDirector.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "dialogs/Dlg_BidList.h"
#include "dialogs/Dlg_HistoryDetailList.h"
#include "dialogs/Dlg_MovementSheet.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "ui/RectFunc_ui.h"

namespace {

using bench_support::headless_director;

// Adds `dialog` to a fresh scene on its dialog rectangle, fills it, draws.
template <class T, class Fill>
void open_and_draw(benchmark::State& state, int kind, bool noRaise, Fill fill) {
    engine::Director& d = headless_director();
    for (auto _ : state) {
        engine::Scene* scene = engine::Scene::create();
        d.run_with_scene(scene);
        T* dlg = T::create();
        RectFunc_ui::SetRect_cc_CenterPoint(dlg, RectFunc_ui::getcalcRect_Dlg_new(kind, noRaise));
        scene->add_child(dlg, 990);
        fill(dlg);
        d.request_redraw();
        d.draw_frame();
        d.replace_scene(nullptr);
        engine::AutoreleasePool::drain();
    }
}

void BM_HistoryOpen(benchmark::State& state) {
    BoardHistoryList_toPad history;
    for (int i = 0; i < state.range(0); ++i) {
        BoardHistoryList_toPad::BoardHistory_one row;
        row.iBoardNum = i + 1;
        row.strDeclarer_Contract_Result = "N 4♠ X +1";
        row.iBaseScore = i % 2 ? 790 : -500;
        history.m_vecHistory.push_back(row);
    }
    open_and_draw<Dlg_HistoryDetailList>(state, 1, true, [&](Dlg_HistoryDetailList* dlg) {
        dlg->ImportData_and_show("Open room", &history);
    });
}
BENCHMARK(BM_HistoryOpen)
    ->Arg(16)
    ->Arg(MPIMPsearch_ScrollView::kMaxRows)
    ->Unit(benchmark::kMillisecond);

void BM_BidListOpen(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += (i ? ";" : "") + std::string("1♠! 12s");
    open_and_draw<Dlg_BidList>(
        state, 0, false, [&](Dlg_BidList* dlg) { dlg->Import_ShowDlg_BidList(text, 5, false); });
}
BENCHMARK(BM_BidListOpen)->Arg(40)->Arg(Dlg_BidList::kMaxCalls)->Unit(benchmark::kMillisecond);

void BM_MovementOpen(benchmark::State& state) {
    Movement_Sheet_recorder_toPad sheet;
    for (int t = 0; t < state.range(0); ++t) {
        Movement_Sheet_recorder_toPad::Table_Movement_Sheet_toPad row;
        row.strHomeTeam_Pair0_Indi0 = "Northern Lights";
        row.strAwayTeam_Pair1_Indi1 = "Harbour Club";
        row.strTableNum = std::to_string(t + 1);
        sheet.m_vecTable.push_back(row);
    }
    const int rounds = static_cast<int>(state.range(1));
    open_and_draw<MovementSheet_group::Dlg_MovementSheet>(
        state, 1, false, [&](MovementSheet_group::Dlg_MovementSheet* dlg) {
            dlg->Import_data_and_showDlg_MovementSheet1(rounds, 2, "Home;Table;Away", 3, &sheet);
        });
}
BENCHMARK(BM_MovementOpen)
    ->Args({8, 7})
    ->Args({MovementSheet_group::Round_MovementSheet_ScrollView::kMaxTables, 0x7fffffff})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
