// Splitting a server text of many short fields. The time per byte must stay
// flat as the text grows: a split that copies the rest of the text for every
// field turns a long answer into minutes.
#include <benchmark/benchmark.h>

#include <string>

#include "util/StringArray_bb.h"

namespace {

void BM_SplitShortFields(benchmark::State& state) {
    std::string text;
    const auto fields = static_cast<std::size_t>(state.range(0));
    text.reserve(fields * 3);
    for (std::size_t i = 0; i < fields; ++i) text += "1S;";
    for (auto _ : state) {
        StringArray_bb list;
        list.string_2_ThisArray(text, ";", false);
        benchmark::DoNotOptimize(list.m_vecString.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_SplitShortFields)->Arg(1 << 12)->Arg(1 << 16)->Arg(1 << 20);

BENCHMARK_MAIN();
