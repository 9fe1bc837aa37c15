#pragma once

#include <json/json.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The built scoring server as a child process on one loopback address, with
// its own database and log in a scratch directory, stopped (SIGTERM, then
// waited for) when the object goes. Tests that drive the terminal against
// the real server check both sides: the screen, and what the server stored.
class RealServer {
public:
    // Starts `binary` with `event` and waits until it accepts connections.
    RealServer(const std::string& binary, const std::string& event, const std::string& address);
    ~RealServer();
    RealServer(const RealServer&) = delete;
    RealServer& operator=(const RealServer&) = delete;

    bool serving() const { return serving_; }
    // Sends a signal (SIGKILL, SIGSTOP, SIGCONT); after SIGKILL or SIGTERM
    // the process is waited for and the server is down.
    void signal(int sig);
    // Starts the server again on the same database; true once it serves.
    bool restart();
    const std::string& address() const { return address_; }
    std::filesystem::path database() const { return dir_ / "event.db"; }
    // What the server wrote to standard output and error so far.
    std::string log() const;
    // The first column of the first row a query gives ("" when none): for
    // checking what the server stored.
    std::string query_text(const std::string& sql) const;
    // The same as a number; -1000, which no stored column holds, when there
    // is no row.
    int query_int(const std::string& sql) const;

private:
    bool launch();

    std::string binary_;
    std::string event_;
    std::string address_;
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    bool serving_ = false;
};

// Starts a program (`args`, the program's path first) with its standard
// output and error both in `log`, emptied first or appended to, and with
// `envp` as its environment (this process's when null): the child's pid,
// or -1 when it cannot be started.
pid_t spawn_logged(std::vector<std::string> args, const std::string& log, bool append,
                   char* const* envp = nullptr);

// The TD password of an event file, for tests that act as the TD; compare
// it, never print it.
std::string event_td_password(const std::string& event_file);

// Gives each of an event's first `tables` tables its own copy of the event's
// teams, their ids suffixed with the table number: a team fields one pair
// in each direction, so a table cannot share its teams with another.
void give_each_table_its_teams(Json::Value* event, int tables);

}  // namespace test_support
