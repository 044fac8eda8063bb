// Addresses of work vectors named by their typed-storage indexes.
//
// storageAlloc (mev_services.h) hands out 1-based element indexes from the
// context's workOrigin; these helpers turn an index back into an address.
// Index 0 ("nothing allocated") yields a zeroed dummy area of
// kEmptyAreaBytes bytes, never a wild pointer.
#pragma once

#include <cstdint>

enum StorageType : int32_t { stInteger = 1, stType2 = 2, stDouble = 3, stType4 = 4, stType5 = 5, stChar = 6 };

enum { kEmptyAreaBytes = 256 };

// Element size of a storage type 1..6, 0 for any other.
int32_t storageElementSize(int32_t type);
// Address of the element at index (index 0: the zeroed dummy area).
void* workAddress(int64_t index, int32_t type);
inline double* workDoubles(int64_t index) { return static_cast<double*>(workAddress(index, stDouble)); }
inline int32_t* workIntegers(int64_t index) { return static_cast<int32_t*>(workAddress(index, stInteger)); }
inline char* workChars(int64_t index) { return static_cast<char*>(workAddress(index, stChar)); }

// Hooks of the block utilities that do nothing here; each returns 0.
int32_t storageTextWords(const char* text, int32_t length);
int32_t storageCopyText(const char* text, int32_t* words, int32_t length);
int32_t storageCheck(int32_t* error);
int32_t storageReleased();
