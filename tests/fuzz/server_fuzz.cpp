// Bytes as a connection would deliver them: cut into packets, decoded, and
// handled on a fresh in-memory database of the demo event. The first byte
// sets the read size, so packets also arrive split across reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/CommMsg_kk.h"
#include "net/RecvRemain_buffer_wy.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "server/EventLoader.h"
#include "server/RequestHandler.h"
#include "server/Storage.h"

namespace {

std::string demo_path() {
    return std::string(TT_SOURCE_DIR) + "/server/events/demo.json";
}

const server::EventConfig& demo_event() {
    static const server::EventConfig event = [] {
        std::string error;
        auto e = server::EventLoader::load_file(demo_path(), "", &error);
        if (!e) __builtin_trap();
        return *e;
    }();
    return event;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int chunk = 1 + data[0] % 64;
    ++data;
    --size;
    auto storage = server::Storage::open(":memory:", nullptr);
    if (!storage) return 0;
    server::RequestHandler handler(demo_event(), *storage);
    RecvRemain_buffer_wy received;
    for (size_t at = 0; at < size; at += static_cast<size_t>(chunk)) {
        const int n = static_cast<int>(std::min(size - at, static_cast<size_t>(chunk)));
        received.PushData_receive(reinterpret_cast<const char*>(data + at), n);
        if (received.is_broken()) return 0;
        SendRcvBinary_onePacket_wy packet;
        while (received.PopOnePackage(&packet)) {
            CommMsg_kk request(0);
            if (!packet.Get_CommMessage_(&request)) continue;
            server::HandledRequest out = handler.handle(request);
            SendRcvBinary_onePacket_wy reply;
            reply.Put_CommMessage(&out.answer);
        }
    }
    return 0;
}
