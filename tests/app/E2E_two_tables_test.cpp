// Two tables at once against one scoring server: each terminal runs in its
// own process (the engine has one director per process), both play the
// demo's first round on the tray at the same time, and neither ever sees
// the other's calls or results. The parent starts the server and the two
// players, then checks what the server stored for both tables.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "E2E_fixture.h"
#include "dialogs/Dlg_HistoryDetailList.h"
#include "dialogs/Dlg_InputPWD_TD.h"
#include "dialogs/History_Row_layout.h"
#include "engine/scene/EditBox.h"
#include "server/Storage.h"

extern char** environ;

namespace test_support {
namespace {

constexpr const char* kTableVariable = "TT_E2E_PLAYS_TABLE";
// Where the parent's server listens, handed to the players.
constexpr const char* kServerVariable = "TT_E2E_SERVER_ADDRESS";

// What each table bids on every board: table 1's dealer opens 1NT, table 2's
// dealer passes and the next seat opens 1♠; three passes end each auction.
std::vector<int> auction_of(int table) {
    if (table == 1) return {call(1, 4), kPass, kPass, kPass};
    return {kPass, call(1, 3), kPass, kPass, kPass};
}
// Table 1 makes its contract, table 2 one more.
int result_box_of(int table) {
    return table == 1 ? 0 : 1;
}

// One table's player, run as a child process of the parent test below.
class E2ETablePlayer : public E2ETest {
protected:
    static int table() {
        const char* t = std::getenv(kTableVariable);
        return t ? std::atoi(t) : 0;
    }
    std::string peer_address() const override {
        const char* address = std::getenv(kServerVariable);
        return address ? address : std::string();
    }
    bool own_server() const override { return false; }
    int recorder() const override { return table(); }
};

TEST_F(E2ETablePlayer, PlaysItsTablesRound) {
    if (table() == 0) GTEST_SKIP() << "run by E2ETwoTables";
    start();
    refresh();
    const std::string own = "Round 1 - Table " + std::to_string(table());
    EXPECT_EQ(scene()->getLabel_Title_sub_()->get_string().rfind(own, 0), 0u)
        << scene()->getLabel_Title_sub_()->get_string();
    // Table 2 has the away team North-South.
    EXPECT_EQ(scene()->getLabel_TeamName_home()->get_string(),
              table() == 1 ? "Northern Lights" : "Harbour Club");
    ASSERT_EQ(board_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (int board = 1; board <= 8; ++board) {
        SCOPED_TRACE(board);
        // Whatever the other table did with this board, this table's tray
        // opens empty.
        open_tray_board(board);
        ASSERT_TRUE(tray()->bid_list().m_vecBid.empty());
        for (int code : auction_of(table())) bid(code);
        ASSERT_TRUE(tray()->bid_list().IsEnd_Biding());
        if (board == 1) shot("table-" + std::to_string(table()) + "-board-1-lead");
        const std::string line = lead_result_and_confirm(0, 2, result_box_of(table()));
        EXPECT_EQ(line.rfind("Board " + std::to_string(board), 0), 0u) << line;
        close_notes();
        if (board == 8) break;
        ASSERT_NE(board_button(board), nullptr);
        EXPECT_FALSE(board_button(board)->is_enabled());
    }
    // The round is over: the next one's boards are offered.
    EXPECT_EQ(board_numbers(), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16}));

    // The history holds this table's eight boards and their scores only.
    advance(3);
    open_menu_command("Re check");
    auto* pwd = static_cast<Dlg_InputPWD_TD*>(find_node("Dlg_InputPWD_TD"));
    ASSERT_NE(pwd, nullptr);
    ASSERT_TRUE(tap(pwd->getEditBox_Password()));
    ASSERT_TRUE(type(td_password()));
    ASSERT_TRUE(tap(pwd->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_HistoryDetailList") != nullptr; }));
    auto* history = static_cast<Dlg_HistoryDetailList*>(find_node("Dlg_HistoryDetailList"));
    int rows = 0;
    for (engine::Node* n : history->GetMPIMPsearch_ScrollView()->get_children())
        if (auto* row = dynamic_cast<History_Row_layout*>(n)) {
            if (row->getLabel_BoardNum()->get_string() == "No.") continue;
            ++rows;
            const std::string contract = row->getLabel_Contract()->get_string();
            EXPECT_NE(contract.find(table() == 1 ? "NT" : "♠"), std::string::npos) << contract;
        }
    EXPECT_EQ(rows, 8);
    shot("table-" + std::to_string(table()) + "-history");
    ASSERT_TRUE(tap(history->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return notes_contain("Results confirmed, thank you."); }));
}

// Starts this test program again as one table's player.
pid_t spawn_player(int table, const std::string& server, const std::filesystem::path& log) {
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    std::vector<std::string> args = {self, "--gtest_filter=E2ETablePlayer.PlaysItsTablesRound"};
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind(std::string(kTableVariable) + "=", 0) != 0 &&
            std::string(*e).rfind(std::string(kServerVariable) + "=", 0) != 0)
            env_text.push_back(*e);
    env_text.push_back(std::string(kTableVariable) + "=" + std::to_string(table));
    env_text.push_back(std::string(kServerVariable) + "=" + server);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    return test_support::spawn_logged(std::move(args), log.string(), false, envp.data());
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(E2ETwoTables, TwoTablesPlayTheFirstRoundAtOnceAndNeitherSeesTheOther) {
    if (std::getenv(kTableVariable) != nullptr) GTEST_SKIP();
    RealServer server(TT_SCORING_SERVER, TT_DEMO_EVENT, loopback_address());
    ASSERT_TRUE(server.serving()) << server.log();
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::filesystem::path logs[] = {
        dir / ("tt-e2e-table-1-" + std::to_string(::getpid()) + ".log"),
        dir / ("tt-e2e-table-2-" + std::to_string(::getpid()) + ".log")};
    const pid_t players[] = {spawn_player(1, server.address(), logs[0]),
                             spawn_player(2, server.address(), logs[1])};
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(players[i], 0);
    }
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        ASSERT_EQ(::waitpid(players[i], &status, 0), players[i]);
        const std::string log = read_text(logs[i]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "table " << i + 1 << ":\n"
                                                                   << log;
        // The child ran its test, not nothing.
        EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
        std::filesystem::remove(logs[i]);
    }

    auto number = [&](const std::string& sql) { return server.query_int(sql); };
    for (int table = 1; table <= 2; ++table) {
        SCOPED_TRACE(table);
        const std::string where = " WHERE table_no=" + std::to_string(table);
        EXPECT_EQ(number("SELECT count(*) FROM results" + where + " AND round=1 AND status=" +
                         std::to_string(static_cast<int>(server::ResultStatus::Played))),
                  8);
        EXPECT_EQ(number("SELECT count(*) FROM confirmations" + where + " AND round=2"), 1);
        const std::vector<int> auction = auction_of(table);
        for (int board = 1; board <= 8; ++board) {
            const std::string b = where + " AND board=" + std::to_string(board);
            EXPECT_EQ(number("SELECT count(*) FROM calls" + b), static_cast<int>(auction.size()));
            // Only this table's calls, in its order.
            for (std::size_t seq = 0; seq < auction.size(); ++seq)
                EXPECT_EQ(number("SELECT code FROM calls" + b + " AND seq=" + std::to_string(seq)),
                          auction[seq]);
            EXPECT_EQ(number("SELECT contract FROM results" + b),
                      table == 1 ? call(1, 4) : call(1, 3));
            EXPECT_EQ(number("SELECT result FROM results" + b), table == 1 ? 0 : 1);
            EXPECT_EQ(number("SELECT lead FROM results" + b), card(0, 2));
        }
    }
    // Nothing was stored for a table that does not play.
    EXPECT_EQ(number("SELECT count(*) FROM calls WHERE table_no NOT IN (1, 2)"), 0);
}

}  // namespace
}  // namespace test_support
