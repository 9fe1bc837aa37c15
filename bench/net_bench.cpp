// Reassembly of one large answer arriving in 1024-byte reads, against a
// plain memcpy of the same bytes. The ratio between the two must stay flat
// as the answer grows: reassembly is linear in the size of the answer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/RecvRemain_buffer_wy.h"
#include "net/SendRcvBinary_onePacket_wy.h"

namespace {

constexpr int kRead = 1024;

std::string answer_bytes(int total) {
    std::string bytes(static_cast<std::size_t>(total), 'a');
    SendRcvBinary_onePacket_wy::write_int32(bytes.data(), total);
    SendRcvBinary_onePacket_wy::write_int32(bytes.data() + 4, 0);
    return bytes;
}

void BM_Reassemble(benchmark::State& state) {
    const std::string bytes = answer_bytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RecvRemain_buffer_wy buffer;
        SendRcvBinary_onePacket_wy packet;
        int packets = 0;
        for (std::size_t at = 0; at < bytes.size(); at += kRead) {
            const std::size_t n = std::min<std::size_t>(kRead, bytes.size() - at);
            buffer.PushData_receive(bytes.data() + at, static_cast<int>(n));
            while (buffer.PopOnePackage(&packet)) ++packets;
        }
        benchmark::DoNotOptimize(packets);
        benchmark::DoNotOptimize(packet.m_buffer.m_pData);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

// The floor: the same bytes copied once, in the same reads, into a buffer
// allocated per iteration, as the reassembly allocates its own.
void BM_Memcpy(benchmark::State& state) {
    const std::string bytes = answer_bytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<char> out(bytes.size());
        for (std::size_t at = 0; at < bytes.size(); at += kRead) {
            const std::size_t n = std::min<std::size_t>(kRead, bytes.size() - at);
            std::memcpy(out.data() + at, bytes.data() + at, n);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(BM_Reassemble)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20);
BENCHMARK(BM_Memcpy)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20);

BENCHMARK_MAIN();
