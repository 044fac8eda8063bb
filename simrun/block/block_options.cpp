// The block options in both directions, the model increment, the x-scaling
// registration and the description texts; the block record of the context.
#include "simrun/block/block_options.h"

#include <algorithm>
#include <cstring>

#include "simrun/block/block_state.h"
#include "simrun/messages/message_numbers.h"
#include "simrun/storage/typed_storage.h"

BlockOptions::BlockOptions()
{
    std::memset(blockDescription, ' ', sizeof blockDescription);
    std::memset(blockVersion, ' ', sizeof blockVersion);
    std::memset(blockHelp, ' ', sizeof blockHelp);
    std::memset(modelDescription, ' ', sizeof modelDescription);
    std::memset(modelVersion, ' ', sizeof modelVersion);
    std::memset(modelHelp, ' ', sizeof modelHelp);
    std::memset(modelName, ' ', sizeof modelName);
}

void* blockAreaAddress(int32_t area)
{
    BlockState& b = blockState();
    const int32_t type = area == baDP || area == baDUSER ? stDouble : stInteger;
    if (area < 0 || area >= baCount || b.areaLength[area] <= 0)
        return workAddress(0, type);
    return workAddress(b.area[area], type);
}

void storeBlankPadded(char* field, int32_t width, const char* text, int32_t length)
{
    if (field == nullptr || width <= 0)
        return;
    int32_t n = 0;
    if (text != nullptr) {
        const size_t limit = length > 0 ? static_cast<size_t>(length) : static_cast<size_t>(width);
        n = static_cast<int32_t>(strnlen(text, std::min(limit, static_cast<size_t>(width))));
    }
    if (n > 0)
        std::memcpy(field, text, static_cast<size_t>(n));
    std::memset(field + n, ' ', static_cast<size_t>(width - n));
}

namespace {

void warning(int32_t number, const int32_t* integers, const double* reals)
{
    const int32_t level = msgWarning, one = 1;
    qxerru_(&level, &number, reals, integers, " ", &one);
}

BlockOptions& options() { return blockState().options; }

} // namespace

void blockOptionsInit(int32_t* ierr)
{
    *ierr = 0;
    options() = BlockOptions{};
    RuntimeContext& c = *getRuntimeContext();
    const int32_t integers[4] = {2, 100, 20, 0};
    const double doubles[5] = {0, 0, 0, 1e-10, 0.0001};
    std::copy(integers, integers + 4, c.blockIntOptions);
    std::copy(doubles, doubles + 5, c.blockDoubleOptions);
}

void blockOptionsRegisterStates(const int32_t* dim, int64_t xscaleIndex)
{
    options().xscaleLength = dim[0];
    options().xscaleIndex = xscaleIndex;
}

void blockOptionsForgetStates()
{
    options().xscaleLength = -1;
    options().xscaleIndex = 0;
}

void getBlockOptions(double* doubles, int32_t* integers, int32_t* gxd, int32_t* kxd)
{
    const BlockOptions& o = options();
    std::copy(o.doubles, o.doubles + 8, doubles);
    std::copy(o.integers, o.integers + 6, integers);
    *gxd = o.gxd;
    *kxd = o.kxd;
}

void getBlockGU(int32_t* gu, int32_t* further)
{
    *gu = options().gu;
    *further = options().further;
}

void setSimulatorOptions(const double* doubles, const int32_t* integers)
{
    RuntimeContext& c = *getRuntimeContext();
    std::copy(doubles, doubles + 5, c.blockDoubleOptions);
    std::copy(integers, integers + 4, c.blockIntOptions);
}

void setBlockDescription(const char* text, const char* version, int32_t length, int32_t versionLength)
{
    storeBlankPadded(options().blockDescription, 132, text, length);
    storeBlankPadded(options().blockVersion, 8, version, versionLength);
}

void setBlockHelp(const char* text, int32_t length)
{
    storeBlankPadded(options().blockHelp, 255, text, length);
    options().blockHelpStored = 1;
}

void setModelDescription(const char* text, const char* version, int32_t length, int32_t versionLength)
{
    storeBlankPadded(options().modelDescription, 132, text, length);
    storeBlankPadded(options().modelVersion, 8, version, versionLength);
}

void setModelHelp(const char* text, int32_t length)
{
    storeBlankPadded(options().modelHelp, 255, text, length);
    options().modelHelpStored = 1;
}

void setModelIncrement(double value)
{
    options().incrementSet = 1;
    options().increment = value;
}

void getModelIncrement(int32_t* flag, double* value)
{
    *flag = options().incrementSet;
    *value = options().increment;
}

void getBlockDescription(char* text, char* version, int32_t length, int32_t versionLength)
{
    storeBlankPadded(text, length, options().blockDescription, 132);
    storeBlankPadded(version, versionLength, options().blockVersion, 8);
}

void getModelDescription(char* text, char* version, int32_t length, int32_t versionLength)
{
    storeBlankPadded(text, length, options().modelDescription, 132);
    storeBlankPadded(version, versionLength, options().modelVersion, 8);
}

void getBlockHelp(char* text, int32_t length)
{
    storeBlankPadded(text, length, options().blockHelpStored != 0 ? options().blockHelp : "", 255);
}

void getModelHelp(char* text, int32_t length)
{
    storeBlankPadded(text, length, options().modelHelpStored != 0 ? options().modelHelp : "", 255);
}

void getModelName(char* text, int32_t* nameLength, int32_t* source, int32_t length)
{
    const int32_t n = lastNonBlank(options().modelName, 255);
    if (n > 0) {
        storeBlankPadded(text, length, options().modelName, n);
        *nameLength = n;
        *source = 1;
    } else {
        storeBlankPadded(text, length, "", 0);
        *nameLength = 1;
        *source = 0;
    }
}

extern "C" {

int32_t BLO3SII(const int32_t* type, int32_t* ival, int32_t* ierr)
{
    const int32_t t = *type;
    if (t >= 1 && t <= 4) {
        *ival = getRuntimeContext()->blockIntOptions[t - 1];
        *ierr = 0;
        return 0;
    }
    warning(userMsgBlo3siiType, &t, nullptr);
    *ival = 0;
    *ierr = 1;
    return 0;
}

int32_t BLO3SID(const int32_t* type, double* dval, int32_t* ierr)
{
    const int32_t t = *type;
    if (t >= 1 && t <= 5) {
        *dval = getRuntimeContext()->blockDoubleOptions[t - 1];
        *ierr = 0;
        return 0;
    }
    warning(userMsgBlo3sidType, &t, nullptr);
    *dval = 0;
    *ierr = 1;
    return 0;
}

int32_t BLO3DD(const int32_t* type, const double* dval)
{
    const int32_t t = *type;
    if (t < 1 || t > 8) {
        const int32_t values[2] = {t, 8};
        warning(userMsgBlo3ddTypeRange, values, nullptr);
    } else if (t >= 2 && *dval < 0) {
        warning(userMsgBlo3ddValueNotPositive, &t, dval);
    } else {
        options().doubles[t - 1] = *dval;
    }
    return 0;
}

int32_t BLO3DE(const int32_t* type, const double* xscale, const int32_t* length)
{
    BlockOptions& o = options();
    if (o.xscaleLength < 0) {
        warning(userMsgBlo3deOutsideBlockB, nullptr, nullptr);
    } else if (*type != 1) {
        warning(userMsgBlo3deType, type, nullptr);
    } else if (*length != o.xscaleLength) {
        const int32_t values[2] = {*length, o.xscaleLength};
        warning(userMsgBlo3deScalingLength, values, nullptr);
    } else if (o.xscaleLength > 0) {
        std::memcpy(workDoubles(o.xscaleIndex), xscale, sizeof(double) * static_cast<size_t>(o.xscaleLength));
    }
    return 0;
}

int32_t BLO3DI(const int32_t* type, const int32_t* ival)
{
    const int32_t t = *type, v = *ival;
    const int32_t values[2] = {t, v};
    int32_t refusal = 0;
    switch (t) {
    case 1:
        refusal = v > 0 ? 0 : userMsgBlo3diValueNotPositive;
        break;
    case 2:
    case 6:
        refusal = v >= 0 ? 0 : userMsgBlo3diValueNegative;
        break;
    case 3:
        refusal = v == 0 || v == 1 ? 0 : userMsgBlo3diValueNotFlag;
        break;
    case 4:
        refusal = v >= 1 && v <= 3 ? 0 : userMsgBlo3diValueNot123;
        break;
    case 5:
        refusal = v == 2 || v == 3 ? 0 : userMsgBlo3diValueNot23;
        break;
    default:
        refusal = userMsgBlo3diTypeRange;
        break;
    }
    if (refusal != 0)
        warning(refusal, values, nullptr);
    else
        options().integers[t - 1] = v;
    return 0;
}

int32_t BLO3UX(const int32_t* gu, const int32_t* gxd, const int32_t* kxd)
{
    BlockOptions& o = options();
    if (*gu >= 0 && *gu <= 2) {
        o.gu = *gu == 2 ? 1 : *gu;
    } else {
        warning(userMsgBlo3uxGu, gu, nullptr);
        o.gu = 1;
    }
    const int32_t* flags[2] = {gxd, kxd};
    int32_t* targets[2] = {&o.gxd, &o.kxd};
    for (int k = 0; k < 2; ++k) {
        if (*flags[k] == 0 || *flags[k] == 1) {
            *targets[k] = *flags[k];
        } else {
            warning(userMsgBlo3uxGxd + k, flags[k], nullptr);
            *targets[k] = 1;
        }
    }
    return 0;
}

int32_t blosst(double increment)
{
    setModelIncrement(increment);
    return 0;
}

} // extern "C"
