#pragma once

// A scripted peer in a child process, as the scoring server is a process of
// its own beside the terminal: its threads, allocations and scheduling are
// not the measured process's. Fork before the benchmark starts any thread.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/ScriptedPeer.h"

namespace bench_support {

class PeerProcess {
public:
    PeerProcess(const std::string& address,
                const std::function<void(test_support::ScriptedPeer&)>& setup) {
        int ready[2], control[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(control) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(control[1]);
            test_support::ScriptedPeer peer(address);
            if (peer.listening()) setup(peer);
            const char state = peer.listening() ? '1' : '0';
            (void)!::write(ready[1], &state, 1);
            // Serves until the parent closes its end (or dies).
            char c;
            while (::read(control[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(control[0]);
        control_ = control[1];
        char state = '0';
        if (pid_ > 0 && ::read(ready[0], &state, 1) == 1) ready_ = state == '1';
        ::close(ready[0]);
    }
    ~PeerProcess() {
        if (control_ >= 0) ::close(control_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    int control_ = -1;
    bool ready_ = false;
};

}  // namespace bench_support
