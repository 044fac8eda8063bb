// Typed storage: work vectors placed a whole number of elements from the
// context's workOrigin, so that a 1-based element index names them.
//
// A vector of n elements of size s lives in a zero-filled block of n + 1
// elements.  Its first element is the first position after the block's start
// that lies a whole number of elements from the origin; the distance e (1..s)
// from the block's start is kept in the byte just before the first element,
// so that the block is found again from the index alone.
#include "simrun/storage/typed_storage.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"

namespace {

alignas(16) uint64_t emptyArea[kEmptyAreaBytes / sizeof(uint64_t)];

intptr_t originAddress()
{
    assert(workOriginAddress() != nullptr);
    return reinterpret_cast<intptr_t>(workOriginAddress());
}

// floor(a / b) for b > 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

void* emptyWorkArea()
{
    // Asked for on most evaluations: reading the area is cheaper than
    // clearing it, and it is almost always clear already.
    uint64_t used = 0;
    for (const uint64_t word : emptyArea)
        used |= word;
    if (used != 0)
        std::memset(emptyArea, 0, sizeof emptyArea);
    return emptyArea;
}

extern "C" {

int32_t storageAlloc(int64_t* indexes, const int32_t* lengths, const int32_t* n, const int32_t* type,
                     int32_t* error)
{
    *error = 0;
    int32_t count = *n;
    int32_t s = storageElementSize(*type);
    for (int32_t i = 0; i < count; ++i) {
        int32_t len = lengths[i];
        if (len <= 0) {
            fprintf(stderr, "Storage to be allocated is zero or negativ (len=%ld).\n",
                    static_cast<long>(len));
            *error = 1;
            return 0;
        }
        if (s == 0) {
            fprintf(stderr, "Storage type (= %ld) to be allocated must be 1, 2, 3, 4.\n",
                    static_cast<long>(*type));
            *error = 2;
            return 0;
        }
        void* block = std::calloc(static_cast<size_t>(len) + 1, static_cast<size_t>(s));
        if (block == nullptr) {
            fprintf(stderr, "Not possible to allocate storage for %ld numeric elements.\n",
                    static_cast<long>(len));
            *error = 3;
            return 0;
        }
        intptr_t origin = originAddress();
        intptr_t start = reinterpret_cast<intptr_t>(block);
        int64_t d = floorDiv(static_cast<int64_t>(start - origin), s) + 1;
        intptr_t first = origin + d * s;
        int64_t e = first - start;
        assert(e >= 1 && e <= s);
        reinterpret_cast<unsigned char*>(first)[-1] = static_cast<unsigned char>(e);
        indexes[i] = d + 1;
    }
    return 0;
}

int32_t storageFree(int64_t* indexes, const int32_t*, const int32_t* n, const int32_t* type)
{
    int32_t s = storageElementSize(*type);
    if (s == 0)
        return 0;
    for (int32_t i = 0; i < *n; ++i) {
        if (indexes[i] == 0)
            continue;
        unsigned char* first = static_cast<unsigned char*>(workAddress(indexes[i], *type));
        int32_t e = first[-1];
        std::free(first - e);
        indexes[i] = 0;
    }
    return 0;
}

int32_t firstNonBlank(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (text[i] != ' ')
            return i + 1;
    return 0;
}

int32_t lastNonBlank(const char* text, int32_t length)
{
    for (int32_t i = length; i > 0; --i)
        if (text[i - 1] != ' ')
            return i;
    return 0;
}

} // extern "C"

int32_t storageTextWords(const char*, int32_t) { return 0; }
int32_t storageCopyText(const char*, int32_t*, int32_t) { return 0; }
int32_t storageCheck(int32_t*) { return 0; }
int32_t storageReleased() { return 0; }

int64_t workIndexOf(const void* address, int32_t type)
{
    int32_t s = storageElementSize(type);
    if (address == nullptr || s == 0)
        return 0;
    intptr_t d =
        reinterpret_cast<intptr_t>(address) - reinterpret_cast<intptr_t>(getRuntimeContext()->workOrigin);
    if (d % s != 0)
        return 0;
    return d / s + 1;
}
