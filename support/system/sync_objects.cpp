// Mutexes and events (see sync_objects.h). One lock and one condition
// variable guard every object, so that a wait for several objects can take
// them all in one step.
#include "support/system/sync_objects.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// Each handle points to one of these records, shared by reference count when it is created again
// under the same name. Waiting threads sleep on the common condition variable until all their
// objects are available, then take them before the lock is let go; releasing a mutex or setting an
// event wakes them to look again. The lock, the condition variable and the name map are built on
// first use.
struct SYNC_OBJECT {
    bool is_mutex = false;
    bool signalled = false; // events
    std::thread::id owner;  // mutexes: holder, none when free
    uint32_t holds = 0;
    uint32_t references = 1;
    std::string name;
};

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}
std::condition_variable& changed()
{
    static std::condition_variable c;
    return c;
}
std::map<std::string, SYNC_OBJECT*>& names()
{
    static std::map<std::string, SYNC_OBJECT*> n;
    return n;
}

bool available(const SYNC_OBJECT* o)
{
    // The holder may take its mutex again; two takes then need two releases before another thread
    // gets it.
    if (o->is_mutex)
        return o->holds == 0 || o->owner == std::this_thread::get_id();
    return o->signalled;
}

void take(SYNC_OBJECT* o)
{
    if (o->is_mutex) {
        o->owner = std::this_thread::get_id();
        ++o->holds;
    } else {
        // Taking an event resets it, so one set_event lets a single wait through.
        o->signalled = false;
    }
}

// A new object, or the existing one of that name (*existed then set).
SYNC_HANDLE create(bool is_mutex, const char* name, bool* existed)
{
    std::lock_guard<std::mutex> guard(lock());
    *existed = false;
    if (name != nullptr && name[0] != '\0') {
        auto found = names().find(name);
        if (found != names().end()) {
            // A name already used by the other kind gives null and leaves the reference count
            // unchanged.
            if (found->second->is_mutex != is_mutex)
                return nullptr;
            ++found->second->references;
            *existed = true;
            return found->second;
        }
    }
    auto* o = new SYNC_OBJECT;
    o->is_mutex = is_mutex;
    if (name != nullptr && name[0] != '\0') {
        o->name = name;
        names()[o->name] = o;
    }
    return o;
}

bool wait_until_available(std::unique_lock<std::mutex>& guard, uint32_t count, const SYNC_HANDLE* objects,
                          uint32_t milliseconds)
{
    // Nothing is taken while one object is missing, so a waiting thread never keeps part of its
    // set from others.
    auto ready = [&] {
        for (uint32_t i = 0; i < count; ++i)
            if (!available(objects[i]))
                return false;
        return true;
    };
    if (milliseconds == WAIT_FOREVER) {
        changed().wait(guard, ready);
        return true;
    }
    // The result is the last value of the condition; with 0 milliseconds this is a plain test.
    return changed().wait_for(guard, std::chrono::milliseconds(milliseconds), ready);
}

} // namespace

SYNC_HANDLE create_mutex(bool initially_owned, const char* name)
{
    bool existed;
    // The lock is free again when create returns, which the wait below needs because it locks the
    // same non-recursive mutex.
    SYNC_HANDLE m = create(true, name, &existed);
    // Only a new mutex starts held: waiting for an existing one that another
    // thread holds would block the creator.
    if (m != nullptr && initially_owned && !existed)
        wait_for_object(m, WAIT_FOREVER);
    return m;
}

SYNC_HANDLE create_event(const char* name)
{
    bool existed;
    return create(false, name, &existed);
}

bool release_mutex(SYNC_HANDLE mutex)
{
    if (mutex == nullptr || !mutex->is_mutex)
        return false;
    std::lock_guard<std::mutex> guard(lock());
    if (mutex->holds == 0 || mutex->owner != std::this_thread::get_id())
        return false;
    if (--mutex->holds == 0) {
        mutex->owner = std::thread::id();
        changed().notify_all();
    }
    return true;
}

bool set_event(SYNC_HANDLE event)
{
    if (event == nullptr || event->is_mutex)
        return false;
    std::lock_guard<std::mutex> guard(lock());
    event->signalled = true;
    // Waiters for different objects share the condition variable, so waking just one could pick a
    // thread that this event does not help.
    changed().notify_all();
    return true;
}

bool wait_for_object(SYNC_HANDLE object, uint32_t milliseconds)
{
    return wait_for_all(1, &object, milliseconds);
}

bool wait_for_all(uint32_t count, const SYNC_HANDLE* objects, uint32_t milliseconds)
{
    for (uint32_t i = 0; i < count; ++i)
        if (objects[i] == nullptr)
            return false;
    std::unique_lock<std::mutex> guard(lock());
    if (!wait_until_available(guard, count, objects, milliseconds))
        return false;
    // Still under the lock of the check, so no other thread can take an object in between.
    for (uint32_t i = 0; i < count; ++i)
        take(objects[i]);
    return true;
}

bool close_sync_handle(SYNC_HANDLE object)
{
    if (object == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(lock());
    // The name leaves the map before the record is deleted, otherwise a later create would find a
    // dangling pointer.
    if (--object->references == 0) {
        if (!object->name.empty())
            names().erase(object->name);
        delete object;
    }
    return true;
}
