/*
 * Checks single-threaded delivery of named notifications: handlers are registered under an owner
 * and a name, and post calls those matching the name and returns how many it ran. The payload
 * travels as an untyped pointer, so sender and handler must agree on its type. Owners are plain
 * addresses of local ints, which serve as identity for later removal. Several tests change the
 * registrations from inside a handler, where the centre must neither deadlock nor call a handler
 * that has been removed.
 */
#include "engine/base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::NotificationCenter;

// Owner b also observes another name, so the result 2 and the missing "other" entry show that
// selection goes by name and not by owner.
TEST(NotificationCenter, PostReachesEveryObserverOfTheNameInRegistrationOrder) {
    NotificationCenter centre;
    std::vector<std::string> calls;
    int a = 0, b = 0;
    centre.add_observer(&a, "socket_receive",
                        [&](void* o) { calls.push_back("a" + *static_cast<std::string*>(o)); });
    centre.add_observer(&b, "socket_receive",
                        [&](void* o) { calls.push_back("b" + *static_cast<std::string*>(o)); });
    centre.add_observer(&b, "other", [&](void*) { calls.push_back("other"); });
    std::string payload = "1";
    EXPECT_EQ(centre.post("socket_receive", &payload), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
}

TEST(NotificationCenter, PostWithNobodyRegisteredReturnsZero) {
    NotificationCenter centre;
    int owner = 0;
    centre.add_observer(&owner, "other", [](void*) {});
    EXPECT_EQ(centre.post("socket_receive", nullptr), 0);
}

// Owner a registers twice under x and once under y, and a single removal must clear all three
// while leaving b's handler in place.
TEST(NotificationCenter, RemoveTakesEveryRegistrationOfTheOwnerOnly) {
    NotificationCenter centre;
    int a = 0, b = 0;
    int a_calls = 0, b_calls = 0;
    centre.add_observer(&a, "x", [&](void*) { ++a_calls; });
    centre.add_observer(&a, "y", [&](void*) { ++a_calls; });
    centre.add_observer(&a, "x", [&](void*) { ++a_calls; });
    centre.add_observer(&b, "x", [&](void*) { ++b_calls; });
    centre.remove_all_observers(&a);
    EXPECT_EQ(centre.post("x", nullptr), 1);
    EXPECT_EQ(centre.post("y", nullptr), 0);
    EXPECT_EQ(a_calls, 0);
    EXPECT_EQ(b_calls, 1);
    EXPECT_EQ(centre.observer_count("x"), 1);
    centre.remove_all_observers(&a);  // nothing left: no effect
    EXPECT_EQ(centre.observer_count("x"), 1);
}

// Both handlers share one owner, and the first removes them while the post is still under way. The
// post must check again before each call, and its result counts handlers that ran, not those
// registered at the start.
TEST(NotificationCenter, HandlerMayRemoveItsOwnOwner) {
    NotificationCenter centre;
    int owner = 0;
    int calls = 0;
    centre.add_observer(&owner, "x", [&](void*) {
        ++calls;
        centre.remove_all_observers(&owner);
    });
    int later_calls = 0;
    centre.add_observer(&owner, "x", [&](void*) { ++later_calls; });
    EXPECT_EQ(centre.post("x", nullptr), 1);  // the second was removed before its turn
    EXPECT_EQ(centre.post("x", nullptr), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(later_calls, 0);
}

// The outer handler posts once with one inner observer, making inner 1, and then adds a second.
// The later post reaches both, so the total is 1 + 2 = 3.
TEST(NotificationCenter, HandlerMayPostAndObserveWithoutDeadlock) {
    NotificationCenter centre;
    int owner = 0;
    int inner = 0;
    centre.add_observer(&owner, "inner", [&](void*) { ++inner; });
    centre.add_observer(&owner, "outer", [&](void*) {
        centre.post("inner", nullptr);
        centre.add_observer(&owner, "inner", [&](void*) { ++inner; });
    });
    EXPECT_EQ(centre.post("outer", nullptr), 1);
    EXPECT_EQ(inner, 1);  // the observer added during the post joins later posts
    centre.post("inner", nullptr);
    EXPECT_EQ(inner, 3);
}

// A default-constructed handler has nothing to call, so it must be dropped at registration instead
// of being counted or invoked by post.
TEST(NotificationCenter, EmptyHandlerIsNotRegistered) {
    NotificationCenter centre;
    int owner = 0;
    centre.add_observer(&owner, "x", NotificationCenter::Handler());
    EXPECT_EQ(centre.observer_count("x"), 0);
    EXPECT_EQ(centre.post("x", nullptr), 0);
}

TEST(NotificationCenter, ProcessWideInstanceIsOne) {
    EXPECT_EQ(&NotificationCenter::instance(), &NotificationCenter::instance());
}

}  // namespace
