#pragma once

// What the benchmarks that drive the terminal share: the terminal launched
// headless as the program launches it, against a loopback server, and the
// floor its request cycles are set beside.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppDelegate.h"
#include "app/HelloWorld.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/View.h"

namespace bench_support {

// The data directory launch_terminal gives the terminal named `name`.
inline std::filesystem::path data_directory(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("tt-" + name + "-" + std::to_string(getpid()));
}

// The terminal as the program starts it (the delegate makes the view and the
// main scene), headless, with a data directory of its own whose settings
// point at `address` (join code DEMO2026, recorder 1, English). Null when no
// view can be made. Once per process: the director is one.
inline HelloWorld* launch_terminal(const std::string& address, const std::string& name) {
    namespace fs = std::filesystem;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::ViewOptions options;
    options.headless = true;
    engine::View::set_default_options(options);
    const fs::path data = data_directory(name);
    fs::create_directories(data);
    std::ofstream(data / "Setting_zr1.txt")
        << R"({"1":")" << address << R"(","3":"DEMO2026","5":1,"9":1})";
    engine::FileUtils::set_writable_directory(data.string());
    // Pictures are generated into the build's bin/, beside bench/.
    const fs::path bench = engine::FileUtils::executable_directory();
    engine::TextureCache::shared().set_resource_root((bench.parent_path() / "bin").string());
    static AppDelegate app;
    engine::Director& d = engine::Director::instance();
    if (!d.launch(app)) return nullptr;
    d.step(0);
    return HelloWorld::getInstance_zr();
}

// The floor: one request on a plain socket to `address` at the terminals'
// port, the whole answer read (its little-endian total from its first four
// bytes, as the terminal frames it), and close. False when the whole answer
// did not come. `answer`, when given, receives the answer's packet, so that
// a floor can check that it was answered as the terminal was.
inline bool plain_exchange(const std::string& address, const std::string& packet,
                           std::string* answer = nullptr) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(9975);
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    char buf[65536];
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return false;
    }
    (void)!::write(fd, packet.data(), packet.size());
    std::size_t got = 0, total = 4;
    while (got < total) {
        const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        if (got >= 4 && total == 4) {
            total = 0;
            for (int i = 3; i >= 0; --i) total = (total << 8) | static_cast<unsigned char>(buf[i]);
            if (total < 4 || total > sizeof buf) break;
        }
    }
    ::close(fd);
    const bool whole = got >= total && total >= 4;
    if (whole && answer != nullptr) answer->assign(buf, total);
    return whole;
}

}  // namespace bench_support
