#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/ConsoleRoutes.h"

namespace boost::asio {
class io_context;
}

namespace server {

struct ConsoleHttpOptions {
    std::string address = "127.0.0.1";
    int port = 8080;
    // Names the director reaches the console by, besides the address it
    // listens on (and "localhost" on loopback): a request naming any other
    // host is refused, which keeps out pages that rebind a name of theirs
    // to this address.
    std::vector<std::string> host_names;
    // A request's line and headers together; beyond it the request is
    // answered 431 and its connection closed, so a header flood costs a
    // connection at most this much.
    std::size_t header_limit = 8 * 1024;
    std::size_t body_limit = 16 * 1024;
    // From waiting for a request (the first one, or the next on a kept
    // connection) until the whole of it is in.
    std::chrono::milliseconds request_timeout{10000};
    // An answer, or one event of a live stream, the client has not taken.
    std::chrono::milliseconds write_timeout{10000};
    int max_connections = 2048;
    int max_streams = 1024;
    // A live stream whose client reads more slowly than events come is
    // closed once this much waits unsent; its page reconnects and starts
    // from the whole state again.
    std::size_t stream_backlog = 256 * 1024;
    // A live stream sends a comment this often when nothing changes, which
    // also finds a page that has gone away.
    std::chrono::milliseconds heartbeat{5000};
    // Changes reach the live streams at most this often, together: a page
    // needs no more, and each event costs a send to every stream.
    std::chrono::milliseconds stream_interval{100};
};

// HTTP/1.1 for the director's console, with Boost.Beast, on the loop it
// is given: every connection and every live stream is a chain of asio
// operations, none holds a thread. The HTTP itself ends here: routes see a
// ConsoleRequest and answer a ConsoleResponse.
class ConsoleHttp {
public:
    using Dispatch = std::function<ConsoleResponse(const ConsoleRequest&)>;
    // Text of server-sent events ("event: ...\ndata: ...\n\n"); empty for none.
    using EventText = std::function<std::string()>;

    // `opening` gives a new live stream its first events; `changes` gives
    // every live stream what changed since the last call. Both run on one
    // strand, one at a time.
    ConsoleHttp(boost::asio::io_context& io, ConsoleHttpOptions options, Dispatch dispatch,
                EventText opening, EventText changes);
    ~ConsoleHttp();
    ConsoleHttp(const ConsoleHttp&) = delete;
    ConsoleHttp& operator=(const ConsoleHttp&) = delete;

    // Binds and accepts on the loop; false (with the reason) when the
    // address is taken or invalid.
    bool open(std::string* error);
    // From any thread: something changed. Calls close together are sent
    // as one event.
    void changed();
    // From any thread. Once it returns, none of the functions given above
    // runs any more; connections close on the loop (or with it).
    void stop();

    int connections() const;
    int streams() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace server
