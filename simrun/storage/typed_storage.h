// Addresses of work vectors named by their typed-storage indexes.
//
// storageAlloc hands out 1-based element indexes from the
// context's workOrigin; these helpers turn an index back into an address.
// Index 0 ("nothing allocated") yields a zeroed dummy area of
// kEmptyAreaBytes bytes, never a wild pointer.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"

enum StorageType : int32_t { stInteger = 1, stType2 = 2, stDouble = 3, stType4 = 4, stType5 = 5, stChar = 6 };

enum { kEmptyAreaBytes = 256 };

extern "C" {

// Allocates n vectors of a storage type (1..6) with lengths(i) elements;
// indexes(i) = 1-based element index from workOrigin.  error: 0, 1 length
// <= 0, 2 bad type, 3 no memory.  Returns 0.
int32_t storageAlloc(int64_t* indexes, const int32_t* lengths, const int32_t* n, const int32_t* type,
                     int32_t* error);
// Releases n vectors (index 0 and bad types are skipped; indexes become 0).
int32_t storageFree(int64_t* indexes, const int32_t* lengths, const int32_t* n, const int32_t* type);
// 1-based position of the first / last character other than ' '; 0 if none.
int32_t firstNonBlank(const char* text, int32_t length);
int32_t lastNonBlank(const char* text, int32_t length);

} // extern "C"

// Element size of a storage type 1..6, 0 for any other.
constexpr int32_t storageElementSize(int32_t type)
{
    constexpr int32_t sizes[7] = {0, 4, 4, 8, 4, 4, 1};
    return type >= 1 && type <= 6 ? sizes[type] : 0;
}
// The zeroed dummy area (cleared again at every call): what index 0 names.
void* emptyWorkArea();
// The origin every index counts from: the current context's workOrigin.
inline char* workOriginAddress() { return getRuntimeContext()->workOrigin; }
// Address of the element at index (index 0: the zeroed dummy area).
inline void* workAddress(int64_t index, int32_t type)
{
    const int32_t s = storageElementSize(type);
    if (index == 0 || s == 0)
        return emptyWorkArea();
    return workOriginAddress() + (index - 1) * s;
}
inline double* workDoubles(int64_t index) { return static_cast<double*>(workAddress(index, stDouble)); }
inline int32_t* workIntegers(int64_t index) { return static_cast<int32_t*>(workAddress(index, stInteger)); }
inline char* workChars(int64_t index) { return static_cast<char*>(workAddress(index, stChar)); }
// The 1-based typed-storage index of an address of the given type, or 0 when
// the address does not lie a whole number of elements from workOrigin.
int64_t workIndexOf(const void* address, int32_t type);

// Hooks of the block utilities that do nothing here; each returns 0.
int32_t storageTextWords(const char* text, int32_t length);
int32_t storageCopyText(const char* text, int32_t* words, int32_t length);
int32_t storageCheck(int32_t* error);
int32_t storageReleased();
