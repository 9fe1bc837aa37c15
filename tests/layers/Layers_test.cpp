#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What each folder may include besides itself; what those may include, it
// may too. The build says the same through the libraries each target links
// (a target sees only their headers), and the README shows this table.
struct Layer {
    std::string folder;
    std::vector<std::string> uses;
};

const std::vector<Layer>& layers() {
    static const std::vector<Layer> table = {
        {"util", {}},
        {"engine/base", {"util"}},
        {"engine/scene", {"engine/base", "util"}},
        {"net", {"engine/base", "util"}},
        {"bridge", {"net", "util"}},
        {"ui", {"engine/scene", "engine/base", "util"}},
        {"dialogs", {"ui", "bridge", "net"}},
        {"panels", {"dialogs", "ui", "bridge", "net"}},
        {"app",
         {"panels", "dialogs", "ui", "bridge", "net", "engine/scene", "engine/base", "util"}},
        {"server", {"net", "bridge", "engine/base", "util"}},
        {"assets", {"engine/base"}},
        // Tests use what they test; the terminal's end-to-end tests and the
        // fuzz targets drive the built server too. The test-support library
        // (stand-in servers, handed-out addresses, wire values) is shared by
        // the tests that speak the protocol and the benchmarks.
        // Reading back what the code under test wrote needs nothing of the
        // repository, so every test may.
        {"tests/files", {}},
        {"tests/support", {"net", "bridge", "tests/files"}},
        {"tests/util", {"util"}},
        {"tests/engine/base", {"engine/base", "tests/files"}},
        {"tests/engine/scene", {"engine/scene", "tests/files"}},
        {"tests/net", {"net", "tests/support"}},
        {"tests/bridge", {"bridge", "tests/support"}},
        {"tests/ui", {"ui"}},
        {"tests/panels", {"panels", "tests/support"}},
        {"tests/app", {"app", "server", "tests/support", "tests/files"}},
        {"tests/server", {"server", "tests/support"}},
        {"tests/fuzz", {"app", "server"}},
        {"tests/layers", {}},
        {"bench", {"app", "server", "tests/support"}},
    };
    return table;
}

std::map<std::string, std::set<std::string>> allowed_folders() {
    std::map<std::string, std::set<std::string>> allowed;
    for (const Layer& l : layers()) {
        std::set<std::string>& mine = allowed[l.folder];
        mine.insert(l.folder);
        std::vector<std::string> pending = l.uses;
        while (!pending.empty()) {
            const std::string f = pending.back();
            pending.pop_back();
            if (!mine.insert(f).second) continue;
            for (const Layer& m : layers())
                if (m.folder == f) pending.insert(pending.end(), m.uses.begin(), m.uses.end());
        }
    }
    return allowed;
}

// The table's folder that holds `relative` (the deepest one), or "".
std::string folder_of(const std::string& relative) {
    std::string best;
    for (const Layer& l : layers()) {
        const std::string& f = l.folder;
        if (relative.compare(0, f.size() + 1, f + "/") == 0 && f.size() > best.size()) best = f;
    }
    return best;
}

bool is_source(const fs::path& p) {
    static const std::set<std::string> kinds = {".h", ".hpp", ".cpp", ".cc", ".inl"};
    return kinds.count(p.extension().string()) != 0;
}

// Every include of a source under `root` that reaches a file of a folder its
// own folder may not use, as "file:line includes target (folder)". An
// include is found as the compiler finds it: beside the including file, then
// from the root, then (for tests and benchmarks) from tests/.
std::vector<std::string> forbidden_includes(const fs::path& root) {
    static const std::regex include_line(R"re(^\s*#\s*include\s*["<]([^">]+)[">])re");
    const auto allowed = allowed_folders();
    std::vector<std::string> found;
    for (const Layer& layer : layers()) {
        const fs::path dir = root / layer.folder;
        if (!fs::is_directory(dir)) continue;
        for (auto it = fs::recursive_directory_iterator(dir);
             it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && it->path().filename() == "node_modules") {
                it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file() || !is_source(it->path())) continue;
            const std::string from = it->path().lexically_relative(root).generic_string();
            const std::string from_folder = folder_of(from);
            if (from_folder != layer.folder) continue;  // a deeper row reads it
            std::ifstream in(it->path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (line.find("include") == std::string::npos ||
                    !std::regex_search(line, m, include_line))
                    continue;
                const std::string name = m[1];
                for (const fs::path& base : {it->path().parent_path(), root, root / "tests"}) {
                    const fs::path target = (base / name).lexically_normal();
                    if (!fs::is_regular_file(target)) continue;
                    const std::string to = target.lexically_relative(root).generic_string();
                    const std::string to_folder = folder_of(to);
                    if (to_folder.empty() || !allowed.at(from_folder).count(to_folder)) {
                        found.push_back(from + ":" + std::to_string(number) + " includes " + to +
                                        " (" + (to_folder.empty() ? "no layer" : to_folder) + ")");
                    }
                    break;
                }
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

std::string readme() {
    std::ifstream in(fs::path(TT_SOURCE_DIR) / "README.md");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The rows of the first table after `heading`: cells without their bars.
std::vector<std::vector<std::string>> table_after(const std::string& text,
                                                  const std::string& heading) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text.substr(std::min(text.find(heading), text.size())));
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("|", 0) != 0) {
            if (inside) break;
            continue;
        }
        inside = true;
        if (line.find("---") != std::string::npos) continue;
        std::vector<std::string> cells;
        std::stringstream cut(line.substr(1));
        std::string cell;
        while (std::getline(cut, cell, '|')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// The names in backticks of a cell, without a folder's closing slash.
std::vector<std::string> ticked(const std::string& cell) {
    std::vector<std::string> names;
    static const std::regex name("`([^`]+)`");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name);
         it != std::sregex_iterator(); ++it) {
        std::string n = (*it)[1];
        if (!n.empty() && n.back() == '/') n.pop_back();
        names.push_back(n);
    }
    return names;
}

TEST(Layers, NoIncludeOfTheRepositoryReachesPastItsLayer) {
    const std::vector<std::string> found = forbidden_includes(TT_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << joined(found);
}

// A small tree with one include of each kind, planted where the check must
// see it.
TEST(Layers, PlantedIncludesAreFoundAndAllowedOnesAreNot) {
    struct Plant {
        const char* file;
        const char* include;
        bool forbidden;
    };
    const Plant plants[] = {
        {"util/Text.h", "\"app/HelloWorld.h\"", true},
        {"net/Packet.cpp", "\"../dialogs/Dlg_Undo.h\"", true},
        {"server/Answer.cpp", "\"engine/scene/Node.h\"", true},
        {"engine/base/Clock.cpp", "<engine/scene/Node.h>", true},
        {"tests/net/Packet_test.cpp", "\"app/HelloWorld.h\"", true},
        {"tests/engine/scene/Node_test.cpp", "\"ui/Button_bb.h\"", true},
        {"bench/tray_bench.cpp", "\"tests/engine/scene/Support.h\"", true},
        {"bench/tray3_bench.cpp", "\"tests/app/Peer.h\"", true},
        {"engine/scene/Node.h", "\"util/Text.h\"", false},
        {"dialogs/Dlg_Undo.h", "\"engine/scene/Node.h\"", false},
        {"panels/Tray.cpp", "\"Tray.h\"", false},
        {"tests/engine/scene/Node2_test.cpp", "\"engine/scene/Support.h\"", false},
        {"tests/app/Tray_test.cpp", "\"server/Answer.h\"", false},
        {"bench/tray2_bench.cpp", "\"support/Peer.h\"", false},
        {"app/HelloWorld.h", "\"bridge/Bid.h\"", false},
    };
    const fs::path root = fs::temp_directory_path() / ("tt-layers-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto touch = [&](const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::app).flush();
    };
    for (const char* f :
         {"app/HelloWorld.h", "dialogs/Dlg_Undo.h", "engine/scene/Node.h", "util/Text.h",
          "ui/Button_bb.h", "panels/Tray.h", "server/Answer.h", "bridge/Bid.h",
          "tests/engine/scene/Support.h", "tests/support/Peer.h", "tests/app/Peer.h"})
        touch(root / f);
    std::vector<std::string> expected;
    for (const Plant& p : plants) {
        touch(root / p.file);
        std::ofstream(root / p.file, std::ios::app)
            << "// a comment\n  #  include " << p.include << "\n// #include \"app/HelloWorld.h\"\n";
        if (p.forbidden) expected.push_back(std::string(p.file) + ":2");
    }
    std::vector<std::string> found;
    for (const std::string& f : forbidden_includes(root)) found.push_back(f.substr(0, f.find(' ')));
    fs::remove_all(root);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(joined(found), joined(expected));
}

// The README shows the table; the two must not drift apart.
TEST(Layers, TheReadmeShowsTheTable) {
    std::map<std::string, std::set<std::string>> shown;
    for (const auto& row : table_after(readme(), "\n## Layout")) {
        if (row.size() < 3) continue;
        const std::vector<std::string> uses = ticked(row[2]);
        for (const std::string& folder : ticked(row[0]))
            shown[folder].insert(uses.begin(), uses.end());
    }
    for (const Layer& l : layers()) {
        if (l.folder.rfind("tests/", 0) == 0 || l.folder == "bench") continue;
        ASSERT_TRUE(shown.count(l.folder)) << l.folder << " is not in the README's layout table";
        EXPECT_EQ(shown[l.folder], std::set<std::string>(l.uses.begin(), l.uses.end())) << l.folder;
    }
}

// The README's map from what a reader looks for to the file must name files
// that exist.
TEST(Layers, EveryFileTheReadmeMapNamesExists) {
    const auto rows = table_after(readme(), "\n### Where to find");
    ASSERT_GE(rows.size(), 12u);
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 2u);
        for (const std::string& path : ticked(row[1]))
            EXPECT_TRUE(fs::exists(fs::path(TT_SOURCE_DIR) / path)) << path;
    }
}

}  // namespace
