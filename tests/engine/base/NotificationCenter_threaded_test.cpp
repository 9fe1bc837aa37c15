/*
 * Checks the guarantees of the notification centre when threads post, add and remove at the same
 * time. Handlers run on the thread that posts, and removing an owner waits for its handler running
 * on another thread, so after the removal returns the handler's captured data may be destroyed.
 * Some tests force one exact interleaving with a condition variable, others run many threads and
 * check totals. Shared counters are atomic or are read after the threads have been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/NotificationCenter.h"

namespace {

using engine::NotificationCenter;

TEST(NotificationCenterThreads, HandlerRunsOnThePostingThread) {
    NotificationCenter centre;
    int owner = 0;
    // Needs no lock: both ids are written on the posting thread, and join makes them visible here
    // before they are compared.
    std::thread::id seen;
    centre.add_observer(&owner, "x", [&](void*) { seen = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread t([&] {
        poster = std::this_thread::get_id();
        centre.post("x", nullptr);
    });
    t.join();
    EXPECT_EQ(seen, poster);
}

// Forces a removal to begin while the handler is still running. The handler signals entered, waits
// for remover_started, then stays busy a little longer and records whether the removal has already
// returned.
TEST(NotificationCenterThreads, RemoveWaitsForTheHandlerRunningOnAnotherThread) {
    NotificationCenter centre;
    int owner = 0;
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool remover_started = false;
    std::atomic<bool> remove_returned{false};
    std::atomic<bool> returned_while_running{false};
    std::atomic<int> calls{0};
    centre.add_observer(&owner, "x", [&](void*) {
        ++calls;
        std::unique_lock<std::mutex> lock(m);
        entered = true;
        cv.notify_all();
        // The wait releases the mutex, which lets the remover lock it and set its flag.
        cv.wait(lock, [&] { return remover_started; });
        // Unlocked before the sleep, so the test's own mutex is not what holds the remover back.
        lock.unlock();
        // Give a remove that does not wait every chance to return early.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (remove_returned) returned_while_running = true;
    });
    std::thread poster([&] { centre.post("x", nullptr); });
    {
        std::unique_lock<std::mutex> lock(m);
        // The remover thread starts after this point, so the handler is certain to be inside its
        // call by then.
        cv.wait(lock, [&] { return entered; });
    }
    std::thread remover([&] {
        {
            std::lock_guard<std::mutex> lock(m);
            remover_started = true;
        }
        cv.notify_all();
        centre.remove_all_observers(&owner);
        // Set after the removal returns, so the handler seeing it true would mean that the removal
        // did not wait.
        remove_returned = true;
    });
    remover.join();
    poster.join();
    EXPECT_FALSE(returned_while_running);
    EXPECT_EQ(centre.post("x", nullptr), 0);
    EXPECT_EQ(calls, 1);
}

// Four threads post without pause across the removal. The flag is raised after the removal has
// returned, so a handler that reads it as true was called too late.
TEST(NotificationCenterThreads, NoCallAfterRemoveReturnsWhilePostersRun) {
    NotificationCenter centre;
    int owner = 0;
    std::atomic<bool> removed{false};
    std::atomic<int> late_calls{0};
    std::atomic<bool> stop{false};
    centre.add_observer(&owner, "x", [&](void*) {
        if (removed) ++late_calls;
    });
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&] {
            while (!stop) centre.post("x", nullptr);
        });
    // This pause gives the posters time to be calling the handler when the removal comes; the one
    // after it gives a late call time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    centre.remove_all_observers(&owner);
    removed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& t : posters) t.join();
    EXPECT_EQ(late_calls, 0);
}

// Concurrent posts must neither lose nor double a delivery. Each of the 8 threads posts 2000
// times, so delivered is 16000, and thread t sends t + 1, so the sum is 2000 * (1 + ... + 8) =
// 72000.
TEST(NotificationCenterThreads, ManyPostersEachDeliverEveryPost) {
    NotificationCenter centre;
    constexpr int kThreads = 8;
    constexpr int kPosts = 2000;
    int owner = 0;
    std::atomic<long> sum{0};
    centre.add_observer(&owner, "x", [&](void* o) { sum += *static_cast<int*>(o); });
    std::atomic<int> delivered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                // The payload may live on the poster's stack because post runs the handlers before
                // it returns.
                int value = t + 1;
                delivered += centre.post("x", &value);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(delivered, kThreads * kPosts);
    EXPECT_EQ(sum, static_cast<long>(kPosts) * kThreads * (kThreads + 1) / 2);
}

// Four threads post while two others add and remove their own observers 500 times each. In the end
// just the steady observer may be left.
TEST(NotificationCenterThreads, ObserversComeAndGoWhileOthersPost) {
    NotificationCenter centre;
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    int steady = 0;
    centre.add_observer(&steady, "x", [&](void*) { ++calls; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop) centre.post("x", nullptr);
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            // The owner's address is its identity, so each thread uses its own and the removal
            // does not touch the other thread's observers.
            int owner = 0;
            for (int i = 0; i < 500; ++i) {
                centre.add_observer(&owner, "x", [&](void*) { ++calls; });
                centre.add_observer(&owner, "y", [&](void*) { ++calls; });
                centre.remove_all_observers(&owner);
            }
        });
    // The threads from index 4 on end by themselves and are joined first, so posting continues
    // during all their changes. The posters loop until stop is set, so joining them earlier would
    // hang.
    for (std::size_t i = 4; i < threads.size(); ++i) threads[i].join();
    stop = true;
    for (std::size_t i = 0; i < 4; ++i) threads[i].join();
    EXPECT_EQ(centre.observer_count("x"), 1);
    EXPECT_EQ(centre.observer_count("y"), 0);
    EXPECT_GT(calls, 0);
}

}  // namespace
