// Mutexes and events for threads of the processor, waited for one at a time
// or all together, by handle.
//
// A mutex belongs to the thread that holds it and may be taken again by
// that thread (it counts how often); an event resets itself when a wait
// takes its signal. Objects created with the same name are one object
// within the process. The processor starts no thread yet; these serve the
// worker-thread record of sysutil.h.
#pragma once

#include <cstdint>

struct SYNC_OBJECT;
using SYNC_HANDLE = SYNC_OBJECT*;

constexpr uint32_t WAIT_FOREVER = UINT32_MAX;

// A mutex, held by the calling thread when initially_owned is set and the
// mutex is new (a mutex of an existing name is returned as it is); null
// when the name belongs to an event.
SYNC_HANDLE create_mutex(bool initially_owned, const char* name);
// An automatically resetting event, not signalled; null when the name
// belongs to a mutex.
SYNC_HANDLE create_event(const char* name);
// True when the calling thread held the mutex.
bool release_mutex(SYNC_HANDLE mutex);
// Signals the event until a wait takes it; false for a null handle or a mutex.
bool set_event(SYNC_HANDLE event);
// Takes the object (holds the mutex, consumes the event's signal); true
// unless the time-out (ms) expired.
bool wait_for_object(SYNC_HANDLE object, uint32_t milliseconds);
// Takes all the objects at once; false on time-out or a null handle.
bool wait_for_all(uint32_t count, const SYNC_HANDLE* objects, uint32_t milliseconds);
// Drops the caller's reference; the object goes with the last one.
bool close_sync_handle(SYNC_HANDLE object);
