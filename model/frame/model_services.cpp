// Homotopy, memories, the timer, animation codes, record slices and
// StringOfName.
#include "model/frame/model_services.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/arrays/array_buffers.h"
#include "model/frame/model_frame.h"
#include "model/messages/model_messages.h"
#include "model/strings/string_buffer.h"

namespace {

// Set by the first homotopy() call and cleared nowhere, so it stays true for the rest of the
// process, over later runs too.
bool homotopyWasUsed = false;
TimerCounterCallback timerCallback = nullptr;
// Filled through timerCounter in mode 0, so while a callback is installed it is the callback that
// decides what is stored here.
double elapsedStart = 0.0;
bool elapsedStarted = false;

// Product of the first n sizes, or -1 when it turns negative or passes INT32_MAX. The check after
// every factor keeps p within 32 bits before the next multiplication, so the 64-bit product cannot
// overflow. With n = 0 the result is 1.
int64_t product(int32_t n, const int32_t* sizes)
{
    int64_t p = 1;
    for (int32_t k = 0; k < n; ++k) {
        p *= sizes[k];
        if (p > INT32_MAX || p < 0)
            return -1;
    }
    return p;
}

// The leading n - 1 sizes and the record size S of a record block.
struct RecordBlock {
    const char* bytes;
    int32_t records; // product of the leading sizes
    int64_t stride;  // S x 8 bytes
};
// Splits the size list: the last size is the record's length in 8-byte slots, the others count the
// records. Sizes {2, 3, 5} give 6 records with a stride of 40 bytes; a list of one size describes
// a single record.
RecordBlock recordBlock(int32_t n, const int32_t* sizes, const void* records)
{
    modelAssert(n >= 1, "n>=1", "Record slices need the size list of the record array");
    const int64_t count = product(n - 1, sizes);
    modelAssert(count >= 0, "lenA>=0", "Consistency");
    return {static_cast<const char*>(records), static_cast<int32_t>(count),
            static_cast<int64_t>(sizes[n - 1]) * 8};
}

// Copies the field out with memcpy because the block is untyped bytes that may hold any field type
// at the offset. The 64-bit stride keeps the product with r from overflowing.
template <typename Element> Element fieldAt(const RecordBlock& b, int32_t r, int32_t offset)
{
    Element e;
    std::memcpy(&e, b.bytes + offset + r * b.stride, sizeof e);
    return e;
}

// Scalar fields: one element per record.
template <typename Array, typename Element>
Array scalarSlice(Array result, int32_t n, const int32_t* sizes, const void* records, int32_t offset,
                  Element* data)
{
    const RecordBlock b = recordBlock(n, sizes, records);
    result.data = data;
    for (int32_t r = 0; r < b.records; ++r)
        data[r] = fieldAt<Element>(b, r, offset);
    return result;
}

// Array fields: the first record's field gives the element shape; every
// record's field must have it.
template <typename Array, typename Allocate, typename Matching, typename Count>
Array arraySlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset, Allocate allocate,
                 Matching matching, Count count, const char* matchingText)
{
    // At least one record must exist, because record 0 supplies the element shape. A product of 1
    // or more also rules out a zero last size, by which lenA is divided below.
    modelAssert(n >= 1 && product(n, sizes) >= 1, "RealNrElements(a)>0",
                "Can only make record slices of non-empty arrays");
    const RecordBlock b = recordBlock(n, sizes, records);
    const Array elem = fieldAt<Array>(b, 0, offset);
    Array result;
    // The record dimensions come first and the field's own follow. For sizes {2, 5} and a 3 x 4
    // field the result is 2 x 3 x 4: lenA is 2, lenElem 12 and lenTemp 24.
    result.ndims = n - 1 + elem.ndims;
    result.dims = SizeAllocate(result.ndims);
    for (int32_t k = 0; k < n - 1; ++k)
        result.dims[k] = sizes[k];
    for (int32_t k = 0; k < elem.ndims; ++k)
        result.dims[n - 1 + k] = elem.dims[k];
    const int64_t lenTemp = product(result.ndims, result.dims);
    const int64_t lenA = product(n, sizes) / sizes[n - 1];
    const int64_t lenElem = count(elem);
    // The test for lenTemp >= 0 catches the -1 that product returns for a result too large for 32
    // bits, before the length is narrowed for the allocation.
    modelAssert(lenTemp >= 0 && lenTemp == lenA * lenElem, "lenTemp==lenA*lenElem", "Consistency");
    result.data = allocate(static_cast<int32_t>(lenTemp));
    for (int32_t r = 0; r < b.records; ++r) {
        const Array elemi = fieldAt<Array>(b, r, offset);
        // The shape must be checked before the copy, which takes lenElem elements from every
        // record whatever its own size.
        modelAssert(matching(elemi, elem), matchingText, "Can only slice homogenous record arrays");
        // The offset r * lenElem counts elements, not bytes. For text fields this copies the
        // pointers, so the slice shares its texts with the records.
        std::memcpy(result.data + r * lenElem, elemi.data, static_cast<size_t>(lenElem) * sizeof *elemi.data);
    }
    return result;
}

} // namespace

bool homotopyUsed() { return homotopyWasUsed; }

namespace model_services {
// Goes through timerCounter for both readings, so an installed callback also drives this timer.
double elapsedSeconds()
{
    if (!elapsedStarted) {
        elapsedStarted = true;
        return timerCounter(&elapsedStart, 0);
    }
    return timerCounter(&elapsedStart, 1);
}
void resetElapsedSeconds()
{
    elapsedStarted = false;
    elapsedStart = 0;
}
} // namespace model_services

extern "C" {

double homotopy(double actual, double simplified)
{
    // Marked even when lambda is 1 and the simplified value has no weight.
    homotopyWasUsed = true;
    const double lambda = modelEvaluationState().lambda;
    // With lambda 0.25, actual 8 and simplified 4 this gives 2 + 3 = 5. Both values must be finite
    // even at the ends of the range, since 0 times infinity is NaN.
    return lambda * actual + (1 - lambda) * simplified;
}

double modelStartTime(void) { return modelEvaluationState().startTime; }

double getMemory(const double* element, int32_t shape1, int32_t shape2)
{
    if (shape1 == 1 && shape2 == 1)
        modelError("Memory argument to getMemory must be a vector.");
    return *element;
}

int32_t putMemory(int32_t write, double* element, int32_t shape1, int32_t shape2, double value)
{
    // The shape is checked even when write is 0, so a scalar argument is reported on calls that
    // store nothing.
    if (shape1 == 1 && shape2 == 1)
        modelError("Memory argument to putMemory must be a vector.");
    if (write != 0)
        *element = value;
    return 0;
}

double timerCounter(double* start, int32_t mode)
{
    if (timerCallback != nullptr)
        return timerCallback(start, mode);
    const double clock = elapsedClockMs();
    if (mode == 0) {
        if (start != nullptr)
            *start = clock;
        return clock;
    }
    // The clock counts milliseconds, hence the factor: a start of 5000 and a clock of 7500 give
    // 2.5 seconds. A null start counts as 0.
    return (clock - (start != nullptr ? *start : 0.0)) * 0.001;
}

void setTimerCounterCB(TimerCounterCallback callback) { timerCallback = callback; }

double animationShapeCode(const char* shape)
{
    static const struct {
        const char* name;
        int32_t code;
    } kShapes[] = {{"box", 101},    {"sphere", 102},       {"cylinder", 103}, {"cone", 104},
                   {"pipe", 105},   {"beam", 106},         {"wirebox", 107},  {"gearwheel", 108},
                   {"vector", 109}, {"pipecylinder", 110}, {"spring", 111},   {"tire", 112},
                   {"tyre", 112}};
    if (shape == nullptr)
        return 200;
    // Names must match exactly, including case; any other text falls through to the number.
    for (const auto& s : kShapes)
        if (std::strcmp(shape, s.name) == 0)
            return s.code;
    // 200 plus the leading number, kept in the 32-bit range.
    errno = 0;
    // Text without a leading number yields 0 and so code 200; "12abc" gives 212 and "-5" gives
    // 195.
    long number = std::strtol(shape, nullptr, 10);
    // Clamped 200 below the maximum so that the sum returned still fits.
    if (number > INT32_MAX - 200)
        number = INT32_MAX - 200;
    if (number < INT32_MIN)
        number = INT32_MIN;
    return 200.0 + static_cast<double>(number);
}

double animationColorCode(double a, double b, double c, double d)
{
    // trunc(scale x fraction - 0.5), clamped; a NaN counts as 0.
    auto part = [](double fraction, double scale, double top) {
        const double v = std::trunc(scale * fraction - 0.5);
        return v > 0 ? (v < top ? v : top) : 0.0;
    };
    // The parts fill separate decimal digits, two each for a, b and c and one for d, so the clamps
    // at 99 and 9 prevent carries into a neighbour. Fractions 1, 0.5, 0 and 1 become 99, 49, 0 and
    // 9, packed as 9949009.
    return part(a, 100, 99) * 100000 + part(b, 100, 99) * 1000 + part(c, 100, 99) * 10 + part(d, 10, 9);
}

void* recordElementAddress(int32_t n, const int32_t* sizes, void* base, const int32_t* subscripts)
{
    // Widened before the multiplication by callers' slot size of 8 bytes, so the byte offset may
    // exceed 32 bits.
    return static_cast<char*>(base) + 8 * static_cast<int64_t>(FlatIndexOf(n, sizes, subscripts));
}

RealArray RealRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset)
{
    // The size count is held at 0 for n below 1, because this runs before scalarSlice reaches the
    // check that reports such an n.
    RealArray r = RealCopyDims(n >= 1 ? n - 1 : 0, sizes);
    return scalarSlice(r, n, sizes, records, offset, RealAllocate(RealNrElements(r)));
}

IntegerArray IntegerRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset)
{
    IntegerArray r = IntegerCopyDims(n >= 1 ? n - 1 : 0, sizes);
    return scalarSlice(r, n, sizes, records, offset, IntegerAllocate(IntegerNrElements(r)));
}

StringArray StringRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset)
{
    StringArray r = StringCopyDims(n >= 1 ? n - 1 : 0, sizes);
    return scalarSlice(r, n, sizes, records, offset, StringAllocate(StringNrElements(r)));
}

RealArray RealArrayRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset)
{
    return arraySlice<RealArray>(n, sizes, records, offset, RealAllocate, RealMatchingSizes, RealNrElements,
                                 "RealMatchingSizes(elemi,elem)");
}

IntegerArray IntegerArrayRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset)
{
    return arraySlice<IntegerArray>(n, sizes, records, offset, IntegerAllocate, IntegerMatchingSizes,
                                    IntegerNrElements, "IntegerMatchingSizes(elemi,elem)");
}

StringArray StringArrayRecordSlice(int32_t n, const int32_t* sizes, const void* records, int32_t offset)
{
    return arraySlice<StringArray>(n, sizes, records, offset, StringAllocate, StringMatchingSizes,
                                   StringNrElements, "StringMatchingSizes(elemi,elem)");
}

// Formats twice: the first pass only measures, so that the length can be checked and exactly that
// much requested from the character buffer. For the text "ab", minwidth 5 gives three blanks and
// then "ab"; leftJustify or a minwidth of -5 puts the blanks after it.
const char* StringOfName(int32_t x, int32_t leftJustify, int32_t minwidth, StringArray names)
{
    modelAssert(minwidth < 40, "minwidth<40", "");
    // Must precede the read of names.data, which relies on x being within 1 to dims[0].
    modelAssert(names.ndims == 1 && x >= 1 && x <= names.dims[0],
                "names.ndims==1 && x>=1 && x<=names.dims[0]", "");
    const char* text = StringOrEmpty(names.data[x - 1]);
    // A negative width pads on the right, as "%*s" reads it; kept below 40.
    const int32_t width = minwidth < -39 ? -39 : minwidth;
    const char* format = leftJustify != 0 ? "%-*s" : "%*s";
    // The text is returned whole, however long.
    const int length = std::snprintf(nullptr, 0, format, width, text);
    modelAssert(length >= 0 && length < kSimplestringSize, "length<kSimplestringSize", "");
    char* out = AllocateSimpleString(length);
    // The extra byte is for the terminating null, which the measured length leaves out.
    std::snprintf(out, static_cast<size_t>(length) + 1, format, width, text);
    return out;
}

} // extern "C"
