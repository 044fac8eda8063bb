// Mutexes and events between two threads.
#include "support/system/sync_objects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Exercises mutexes and events across two threads: a wait takes the signal of an event, a mutex
// counts how often its owner has taken it, and a wait for several objects takes all of them or
// none. Short timeouts are used where a wait has to fail, and WAIT_FOREVER where another thread
// will set the event or the mutex is already free. Results stored by a helper thread are read
// after its join. Handles are closed once for each creation call that returned them, so a name
// opened twice is closed twice.
TEST(SyncObjects, AutoResetEventWakesOneWait)
{
    SYNC_HANDLE event = create_event(nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(wait_for_object(event, 10));
    std::thread t([&] { set_event(event); });
    EXPECT_TRUE(wait_for_object(event, WAIT_FOREVER));
    t.join();
    EXPECT_FALSE(wait_for_object(event, 10)); // the wait took the signal
    EXPECT_FALSE(release_mutex(event));
    EXPECT_TRUE(close_sync_handle(event));
}

TEST(SyncObjects, MutexBelongsToItsThread)
{
    SYNC_HANDLE mutex = create_mutex(true, "tlm_test_mutex");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(create_mutex(false, "tlm_test_mutex"), mutex);
    // Events and mutexes share their names: the name is held by a mutex, so the event is refused
    // with null instead of getting the mutex's handle.
    EXPECT_EQ(create_event("tlm_test_mutex"), nullptr);
    EXPECT_TRUE(wait_for_object(mutex, 0)); // taken again by its holder
    // Both start as true, so the false expected after the join can only come from the thread.
    std::atomic<bool> other_got{true}, other_released{true};
    std::thread t([&] {
        other_got = wait_for_object(mutex, 20);
        other_released = release_mutex(mutex);
    });
    t.join();
    EXPECT_FALSE(other_got);
    EXPECT_FALSE(other_released);
    // Owned from its creation and taken once more by the wait above, the mutex needs two releases;
    // the third fails because this thread no longer holds it.
    EXPECT_TRUE(release_mutex(mutex));
    EXPECT_TRUE(release_mutex(mutex));
    EXPECT_FALSE(release_mutex(mutex));
    std::thread u([&] {
        other_got = wait_for_object(mutex, WAIT_FOREVER);
        other_released = release_mutex(mutex);
    });
    u.join();
    EXPECT_TRUE(other_got);
    EXPECT_TRUE(other_released);
    close_sync_handle(mutex);
    close_sync_handle(mutex);
}

TEST(SyncObjects, WaitForAllTakesEveryObjectAtOnce)
{
    SYNC_HANDLE a = create_event(nullptr), b = create_event(nullptr);
    SYNC_HANDLE both[2] = {a, b};
    set_event(a);
    EXPECT_FALSE(wait_for_all(2, both, 10));
    EXPECT_TRUE(wait_for_object(a, 0)); // a kept its signal through the failed wait
    // The wait just above took the signal of a, so it is set again before both are waited for.
    set_event(a);
    std::thread t([&] { set_event(b); });
    EXPECT_TRUE(wait_for_all(2, both, WAIT_FOREVER));
    t.join();
    EXPECT_FALSE(wait_for_object(a, 0));
    EXPECT_FALSE(wait_for_object(b, 0));
    SYNC_HANDLE with_null[2] = {a, nullptr};
    EXPECT_FALSE(wait_for_all(2, with_null, 0));
    close_sync_handle(a);
    close_sync_handle(b);
}

TEST(SyncObjects, OwnedCreationOfAnExistingMutexDoesNotWaitForIt)
{
    SYNC_HANDLE mutex = create_mutex(true, "tlm_test_held_mutex");
    ASSERT_NE(mutex, nullptr);
    std::atomic<bool> same{false}, released{true};
    std::thread t([&] {
        SYNC_HANDLE again = create_mutex(true, "tlm_test_held_mutex");
        same = again == mutex;
        released = release_mutex(again); // not granted: another thread holds it
        // Matches the thread's own creation call; the handle must stay usable for the releases
        // after the join.
        close_sync_handle(again);
    });
    t.join();
    EXPECT_TRUE(same);
    EXPECT_FALSE(released);
    EXPECT_TRUE(release_mutex(mutex));
    EXPECT_FALSE(release_mutex(mutex));
    close_sync_handle(mutex);
}
