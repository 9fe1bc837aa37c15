// The terminal's answer handling under arbitrary bytes from a server: the
// stream is cut into reads, reassembled and decoded as the receive thread
// does, and each message is applied by the main scene, headless, as the
// answer to a request for a board the input picks; a frame is drawn after
// each, so that whatever a handler built is also laid out and painted. Nothing
// is sent: the scene has no server (its address refuses at once).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/HelloWorld.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/View.h"
#include "net/CommMsg_kk.h"
#include "net/RecvRemain_buffer_wy.h"
#include "net/SendRcvBinary_onePacket_wy.h"

namespace {

namespace fs = std::filesystem;

HelloWorld* g_scene = nullptr;
// The main screen's own children; dialogs and message boxes an input opened
// are removed after it, so that inputs do not pile them up.
std::vector<engine::Node*> g_own_children;

bool start() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::ViewOptions options;
    options.headless = true;
    engine::View::set_default_options(options);
    const fs::path exe = engine::FileUtils::executable_directory();
    const fs::path data =
        fs::temp_directory_path() / ("tt-terminal-fuzz-" + std::to_string(getpid()));
    fs::create_directories(data);
    // A loopback address nothing listens on: a handler that sends is told
    // "cannot connect" at once, as a player would be.
    std::ofstream(data / "Setting_zr1.txt") << R"({"1":"127.0.8.254","3":"FUZZ","5":1,"9":1})";
    engine::FileUtils::set_writable_directory(data.string());
    // The pictures are drawn into the build's bin/, next to fuzz/.
    engine::TextureCache::shared().set_resource_root((exe.parent_path() / "bin").string());
    // Launched as the program is: the delegate makes the view and the main
    // scene.
    static AppDelegate app;
    engine::Director& d = engine::Director::instance();
    if (!d.launch(app)) return false;
    g_scene = HelloWorld::getInstance_zr();
    d.step(0);
    if (g_scene == nullptr) return false;
    g_own_children.assign(g_scene->get_children().begin(), g_scene->get_children().end());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = start();
    if (!started) std::abort();
    if (size < 3) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::size_t chunk = 1 + static_cast<std::uint8_t>(bytes[0]) % 64;
    // The board the answered request named: small boards, 0 (none) and a
    // negative one, as a faulty server or a stale answer would meet.
    const int board = static_cast<int>(static_cast<std::int8_t>(bytes[1])) % 40;
    const char* stream = bytes + 2;
    const std::size_t stream_size = size - 2;

    engine::Director& d = engine::Director::instance();
    RecvRemain_buffer_wy buffer;
    SendRcvBinary_onePacket_wy packet;
    int messages = 0;
    for (std::size_t at = 0; at < stream_size && messages < 16; at += chunk) {
        const std::size_t n = stream_size - at < chunk ? stream_size - at : chunk;
        buffer.PushData_receive(stream + at, static_cast<int>(n));
        while (messages < 16 && buffer.PopOnePackage(&packet)) {
            CommMsg_kk msg(0);
            if (!packet.Get_CommMessage_(&msg)) continue;
            ++messages;
            g_scene->dispatch_answer(&msg, msg.Get_yaMsgID(), board);
            d.step(0);
        }
        if (buffer.is_broken()) break;
    }
    // Back to the bare main screen for the next input.
    g_scene->Hide_PopWnd_all(true);
    g_scene->DestroyConnetServer();
    std::vector<engine::Node*> opened;
    for (engine::Node* child : g_scene->get_children())
        if (std::find(g_own_children.begin(), g_own_children.end(), child) == g_own_children.end())
            opened.push_back(child);
    for (engine::Node* child : opened) child->remove_from_parent();
    d.step(0);
    engine::AutoreleasePool::drain();
    return 0;
}
