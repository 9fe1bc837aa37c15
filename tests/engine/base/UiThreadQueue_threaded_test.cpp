/*
 * Checks a queue that carries tasks from any thread to the one that drains it. Posting stores a
 * task and calls the wake callback when a new batch begins; drain runs the tasks queued so far and
 * returns how many it ran. Order is checked for each posting thread, not between threads. Results
 * are collected by the tasks themselves, so they are touched on the draining thread and need no
 * lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/UiThreadQueue.h"

namespace engine {
namespace {

// Each task records its number under its poster's index, so mixing between threads is allowed but
// seen[t] must read 0, 1, 2 and so on up to 1999.
TEST(UiThreadQueue, EachPostingThreadsTasksRunInTheOrderItPostedThem) {
    UiThreadQueue queue;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::atomic<int> wakes{0};
    queue.set_wake([&wakes] { wakes.fetch_add(1); });

    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    // Holds the posters back until all of them have been created, so that their posts really
    // overlap.
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            // The tasks only touch `seen`, on the draining thread.
            for (int i = 0; i < kPerThread; ++i)
                queue.post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    go = true;
    std::size_t ran = 0;
    // Drain while the posters run, as the UI loop does.
    while (ran < static_cast<std::size_t>(kThreads * kPerThread)) ran += queue.drain();
    for (auto& th : threads) th.join();
    // Normally finds nothing; a task that ran twice or was left over would push the total beyond 8
    // * 2000 = 16000.
    ran += queue.drain();

    EXPECT_EQ(ran, static_cast<std::size_t>(kThreads * kPerThread));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
    // The exact number of wakes depends on how the posts fall between drains, so just a lower
    // bound can be checked.
    EXPECT_GE(wakes.load(), 1);
}

// Draining overlaps with posting here, so the tasks arrive in batches of unpredictable size. The
// loop can read order.size() freely because the tasks append to it inside drain, on this same
// thread.
TEST(UiThreadQueue, OneThreadsPostsKeepTheirOrderAcrossDrains) {
    UiThreadQueue queue;
    std::vector<int> order;
    std::thread poster([&] {
        for (int i = 0; i < 5000; ++i) queue.post([&order, i] { order.push_back(i); });
    });
    while (order.size() < 5000) queue.drain();
    poster.join();
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(order[i], i);
}

// A drain runs what was queued when it began. The nested task therefore comes after 2, and a task
// that keeps posting itself cannot hold the draining thread inside one drain.
TEST(UiThreadQueue, TaskPostedByATaskRunsInTheNextDrain) {
    UiThreadQueue queue;
    std::vector<int> order;
    queue.post([&] {
        order.push_back(1);
        queue.post([&] { order.push_back(3); });
    });
    queue.post([&] { order.push_back(2); });
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(queue.empty());
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// The first post into an empty queue wakes and the second joins the same batch. Draining ends the
// batch, so the next post wakes again.
TEST(UiThreadQueue, WakeIsCalledOncePerBatchOutsideTheLock) {
    UiThreadQueue queue;
    int wakes = 0;
    // A wake that posts would deadlock if it ran under the queue's lock.
    queue.set_wake([&] {
        ++wakes;
        // The task must already be queued when the wake runs, or a woken thread could find nothing
        // and go back to waiting.
        EXPECT_FALSE(queue.empty());
    });
    queue.post([] {});
    queue.post([] {});
    EXPECT_EQ(wakes, 1);
    queue.drain();
    queue.post([] {});
    EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace engine
