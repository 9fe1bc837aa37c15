#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/UiThreadQueue.h"
#include "engine/scene/CoreTestSupport.h"

namespace engine {
namespace {

// Receive threads post while the UI loop sleeps and runs; every task runs on
// the loop's thread, each thread's tasks in the order it posted them.
TEST(DirectorWake, TasksPostedByManyThreadsRunOnTheLoopInEachThreadsOrder) {
    ASSERT_TRUE(test::open_headless_view());
    Director& d = Director::instance();
    d.run_with_scene(Scene::create());
    constexpr int kThreads = 6;
    constexpr int kPerThread = 300;
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> wrong_thread{0};
    int ran = 0;

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                UiThreadQueue::instance().post([&, t, i] {
                    if (std::this_thread::get_id() != ui) ++wrong_thread;
                    seen[t].push_back(i);
                    ++ran;
                });
                if (i % 50 == 0) std::this_thread::yield();
            }
        });
    }
    // Each turn waits until woken; a lost wake shows as a ten-second stall.
    while (ran < kThreads * kPerThread) d.step(10000);
    for (auto& p : posters) p.join();
    d.step(0);

    EXPECT_EQ(wrong_thread.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
    }
    d.replace_scene(nullptr);
    AutoreleasePool::drain();
}

}  // namespace
}  // namespace engine
