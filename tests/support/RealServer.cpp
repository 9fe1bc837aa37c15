/*
 * Runs a server binary as a child process and watches it from outside: through its port, its log
 * file and its SQLite database. The constructor makes an empty scratch directory, then launch()
 * spawns the child and polls until the port accepts. pid_ above zero marks a child that has not
 * been waited for; signal() clears it after SIGKILL or SIGTERM, and restart() then launches again
 * on the same database and log. The free functions at the end spawn a program with its output in a
 * file and read or reshape event JSON.
 */
#include "support/RealServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "files/Files.h"
#include "net/JsonFunc_std.h"

extern char** environ;

namespace test_support {
namespace {

// One connection attempt, closed again at once. The server therefore sees short connections that
// send nothing while launch() polls.
bool accepts(const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(9975);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

RealServer::RealServer(const std::string& binary, const std::string& event,
                       const std::string& address)
    : binary_(binary), event_(event), address_(address) {
    // Address and pid together keep apart two servers of one test process as well as servers of
    // parallel processes.
    dir_ = std::filesystem::temp_directory_path() /
           ("tt-real-" + address + "-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same pid would bring its old database along.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    launch();
}

bool RealServer::launch() {
    serving_ = false;
    const std::string log = (dir_ / "server.log").string();
    const std::string db = database().string();
    // No console: servers of parallel tests would all want its default port.
    std::vector<std::string> args = {binary_,    "--event", event_,   "--db", db,
                                     "--listen", address_,  "--http", "off"};
    // Appending keeps the output from before a restart() in the log. A failed spawn gives -1,
    // which skips the polling below.
    pid_ = spawn_logged(std::move(args), log, true);
    // Started means listening: poll the port, not a fixed sleep.
    for (int i = 0; pid_ > 0 && i < 400 && !serving_; ++i) {
        // At most 400 tries 10 ms apart, so about 4 seconds. If the port never opens, pid_ stays
        // set and the destructor still ends the child.
        serving_ = accepts(address_);
        if (!serving_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return serving_;
}

void RealServer::signal(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    // waitpid blocks until the child has ended, so signals that leave it alive, such as SIGSTOP,
    // must not come in here.
    if (sig == SIGKILL || sig == SIGTERM) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Once waited for, the pid may go to another process; clearing it keeps later signals away
        // from that one.
        pid_ = -1;
        serving_ = false;
    }
}

bool RealServer::restart() {
    if (pid_ > 0) signal(SIGTERM);
    return launch();
}

int RealServer::query_int(const std::string& sql) const {
    const std::string text = query_text(sql);
    // A NULL column or a failed query also gives -1000, as query_text returns "" for both; text
    // that does not start with a number makes stoi throw.
    return text.empty() ? -1000 : std::stoi(text);
}

RealServer::~RealServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);  // a stopped server cannot act on TERM
        signal(SIGTERM);
    }
    // The overload with an error code does not throw for a file system error, which would end the
    // program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string RealServer::log() const {
    std::ifstream f(dir_ / "server.log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string RealServer::query_text(const std::string& sql) const {
    sqlite3* db = nullptr;
    std::string out;
    // Read-only, so a missing database is an error and yields "" instead of creating an empty
    // file.
    if (sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            // The text belongs to the statement and must be copied before sqlite3_finalize; the
            // statement in turn must go before the connection closes.
            const unsigned char* text = sqlite3_column_text(st, 0);
            if (text) out = reinterpret_cast<const char*>(text);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

pid_t spawn_logged(std::vector<std::string> args, const std::string& log, bool append,
                   char* const* envp) {
    // argv points into the strings of args, so args must stay unchanged until the spawn. It must
    // hold at least the program's path, as argv[0] is used below.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(),
                                     O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0600);
    // Runs after the open of descriptor 1. Both descriptors then share one file offset, so output
    // and errors do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp ? envp : environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string event_td_password(const std::string& event_file) {
    Json::Value event = test_files::read_json_file(event_file);
    return JsonFunc_std::GetValue_str(&event, "td_password");
}

void give_each_table_its_teams(Json::Value* event, int tables) {
    // A copy, because the next line replaces the array it is read from.
    const Json::Value demo_teams = (*event)["teams"];
    Json::Value& teams = (*event)["teams"] = Json::Value(Json::arrayValue);
    for (int i = 1; i <= tables; ++i) {
        // Each team is copied too, so a suffix goes on the original id: ids "7" and "8" with two
        // tables give "71", "81", "72", "82".
        for (Json::Value team : demo_teams) {
            team["id"] = team["id"].asString() + std::to_string(i);
            teams.append(team);
        }
    }
}

}  // namespace test_support
