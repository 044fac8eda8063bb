// The signal and parameter masters, the parameter vectors and the block
// description.
#include "simrun/block/definitions.h"

#include <cstring>
#include <string>

#include "simrun/block/block_interface.h"
#include "simrun/block/block_options.h"
#include "simrun/block/block_state.h"
#include "simrun/messages/line_writer.h"
#include "simrun/messages/message_catalogue.h"
#include "simrun/registry/variable_registry.h"
#include "simrun/storage/typed_storage.h"

namespace {

struct Definitions {
    // Signal master, categories 1..7 at index 0..6.
    int32_t required[7] = {}, maximum[7] = {}, defined[7] = {}, definedElements[7] = {};
    int32_t signalsFailed = 0;
    int32_t mode = -1;
    // Parameter master: kinds double, integer, logical at 0..2.
    int32_t parametersRequired = 0, parametersDefined = 0, largestNdim = 0;
    int32_t kindElements[3] = {}, kindDefined[3] = {};
    int32_t lastKind = 0; // kind code of the parameter defined last, 0 before the first
    int32_t parametersFailed = 0;
};

Definitions& state() { return contextArea<Definitions>(getRuntimeContext()->definitionState); }

// Definitions go into the variable registry only in registry mode -1 (the
// mode the driver's set-up passes); the masters count them in every mode.
bool registering() { return state().mode == -1; }

// A blank-padded or NUL-terminated text as a string without trailing blanks.
std::string trimmed(const char* text, int32_t length)
{
    if (text == nullptr)
        return {};
    size_t n = length > 0 ? strnlen(text, static_cast<size_t>(length)) : std::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return std::string(text, n);
}

// User message at a level with integers and NUL-terminated texts.
void userMessage(int32_t level, int32_t number, std::initializer_list<int32_t> integers,
                 std::initializer_list<const char*> texts)
{
    int32_t values[8] = {};
    int32_t n = 0;
    for (int32_t v : integers)
        values[n++] = v;
    MessageText fields[4];
    int32_t m = 0;
    for (const char* t : texts)
        fields[m++] = MessageText{t, 0};
    MessageArgs args;
    args.integers = values;
    args.nIntegers = n;
    args.texts = fields;
    args.nTexts = m;
    printCatalogueMessage(level, userMessageIndex(number), args);
}
void userError(int32_t number, std::initializer_list<int32_t> integers,
               std::initializer_list<const char*> texts)
{
    userMessage(msgError, number, integers, texts);
}

const char* letter(int32_t category)
{
    static const char* const names[] = {"X", "U", "Y", "Z", "W", "D", "A"};
    return category >= 1 && category <= 7 ? names[category - 1] : "?";
}

// The checks common to every signal definition; the element count or -1.
int32_t checkSignal(int32_t category, const std::string& name, int32_t ndim, const int32_t* dim)
{
    Definitions& d = state();
    if (ndim > 6 || ndim < 0) {
        userError(userMsgSignalNdim, {ndim}, {letter(category), name.c_str()});
        return -1;
    }
    int64_t n = 1;
    for (int32_t i = 0; i < ndim; ++i) {
        if (dim[i] < 1) {
            userError(userMsgSignalDim, {i + 1, dim[i]}, {letter(category), name.c_str()});
            return -1;
        }
        n *= dim[i];
    }
    const int32_t k = category - 1;
    if (d.defined[k] == d.required[k]) {
        userError(userMsgSignalsComplete, {d.required[k]}, {letter(category), name.c_str()});
        return -1;
    }
    if (d.definedElements[k] + n > d.maximum[k]) {
        userError(userMsgSignalElementsExceeded, {d.definedElements[k]}, {name.c_str()});
        return -1;
    }
    ++d.defined[k];
    d.definedElements[k] += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

} // namespace

void signalDefinitionsInit(const int32_t signals[7], const int32_t elements[7], int32_t mode, int32_t* ierr)
{
    Definitions& d = state();
    *ierr = 0;
    for (int k = 0; k < 7; ++k) {
        d.required[k] = signals[k];
        d.maximum[k] = elements[k];
        d.defined[k] = d.definedElements[k] = 0;
    }
    d.signalsFailed = 0;
    d.mode = mode;
    if (mode == -1 && registryOpen(elements) != 0) {
        d.signalsFailed = 1;
        *ierr = 1;
    }
}

void signalDefinitionsRelease() { registryClose(); }

void defineSignal(int32_t category, const char* name, const char* description, int32_t ndim,
                  const int32_t* dim, int32_t nameLength, int32_t descriptionLength)
{
    Definitions& d = state();
    if (d.signalsFailed != 0 || category < 1 || category > 6)
        return;
    const std::string n = trimmed(name, nameLength), text = trimmed(description, descriptionLength);
    const int32_t count = checkSignal(category, n, ndim, dim);
    if (count < 0) {
        d.signalsFailed = 1;
        return;
    }
    if (!registering())
        return;
    int32_t ierr = 0;
    const int32_t slot = category - 1;
    if (ndim == 0)
        aadcs_s__(n.c_str(), text.c_str(), slot, &ierr);
    else
        registerSignalArray(n.c_str(), text.c_str(), slot, ndim, dim, count, &ierr);
    if (ierr != 0)
        d.signalsFailed = 1;
}

void defineAlias(const char* name, const char* description, int32_t category, int32_t element, int32_t sign,
                 int32_t nameLength, int32_t descriptionLength)
{
    Definitions& d = state();
    if (d.signalsFailed != 0)
        return;
    const std::string n = trimmed(name, nameLength), text = trimmed(description, descriptionLength);
    if (checkSignal(scAlias, n, 0, nullptr) < 0) {
        d.signalsFailed = 1;
        return;
    }
    if (!registering())
        return;
    int32_t ierr = 0;
    aadcs_sa__(n.c_str(), text.c_str(), category, element, sign, &ierr);
    if (ierr != 0)
        d.signalsFailed = 1;
}

void defineAliasByName(const char* name, const char* description, const char* reference, int32_t sign,
                       int32_t nameLength, int32_t descriptionLength, int32_t referenceLength)
{
    Definitions& d = state();
    if (d.signalsFailed != 0)
        return;
    const std::string n = trimmed(name, nameLength), text = trimmed(description, descriptionLength);
    if (checkSignal(scAlias, n, 0, nullptr) < 0) {
        d.signalsFailed = 1;
        return;
    }
    if (!registering())
        return;
    int32_t ierr = 0;
    registerAliasByName(n.c_str(), text.c_str(), trimmed(reference, referenceLength).c_str(), sign, &ierr);
    if (ierr != 0)
        d.signalsFailed = 1;
}

void defineAliasVector(const char* name, const char* description, int32_t ndim, const int32_t* dim,
                       int32_t category, int32_t first, int32_t sign, int32_t nameLength,
                       int32_t descriptionLength)
{
    Definitions& d = state();
    if (d.signalsFailed != 0)
        return;
    const std::string n = trimmed(name, nameLength), text = trimmed(description, descriptionLength);
    const int32_t count = checkSignal(scAlias, n, ndim, dim);
    if (count < 0) {
        d.signalsFailed = 1;
        return;
    }
    if (!registering())
        return;
    int32_t ierr = 0;
    registerAliasArray(n.c_str(), text.c_str(), category, first, ndim, dim, count, sign, &ierr);
    if (ierr != 0)
        d.signalsFailed = 1;
}

void signalDefinitionsCheck(int32_t* ierr)
{
    Definitions& d = state();
    *ierr = 0;
    if (d.signalsFailed != 0) {
        *ierr = 1;
        return;
    }
    for (int32_t c = scState; c <= scAuxiliary; ++c) {
        const int32_t k = c - 1;
        if (d.defined[k] < d.required[k]) {
            userError(userMsgSignalsMissing, {d.defined[k], d.required[k]}, {letter(c)});
            *ierr = 1;
            return;
        }
        if (d.definedElements[k] < d.maximum[k]) {
            userError(userMsgSignalElementsMissing, {d.definedElements[k], d.maximum[k]}, {letter(c)});
            *ierr = 1;
            return;
        }
    }
}

void listSignalDefinitions(int32_t) {}

namespace {

constexpr const char* kKindNames[3] = {"DOUBLE  ", "INTEGER ", "LOGICAL "};

int32_t kindIndex(int32_t kind) { return kind == 3 ? 0 : kind == 1 ? 1 : kind == -1 ? 2 : -1; }

// Allocates one parameter vector (empty: index 10000, no storage).
bool allocateArea(int32_t area, int32_t length, int32_t type)
{
    BlockState& b = blockState();
    b.area[area] = kEmptyBlockArea;
    b.areaLength[area] = 0;
    if (length <= 0)
        return true;
    int64_t index = 0;
    int32_t one = 1, error = 0;
    storageAlloc(&index, &length, &one, &type, &error);
    if (error != 0)
        return false;
    b.area[area] = index;
    b.areaLength[area] = length;
    return true;
}

void freeArea(int32_t area, int32_t type)
{
    BlockState& b = blockState();
    if (b.areaLength[area] > 0) {
        int32_t one = 1;
        storageFree(&b.area[area], &b.areaLength[area], &one, &type);
    }
    b.area[area] = 0;
    b.areaLength[area] = 0;
}

} // namespace

void parameterDefinitionsInit(const char*, int32_t, int32_t parameters, int32_t doubles, int32_t integers,
                              int32_t logicals, int32_t strings, int32_t mode, int32_t* ierr)
{
    Definitions& d = state();
    *ierr = 0;
    d.parametersFailed = parameters < 0 ? 1 : 0;
    d.parametersRequired = parameters;
    d.parametersDefined = 0;
    d.largestNdim = 0;
    d.kindElements[0] = doubles;
    d.kindElements[1] = integers;
    d.kindElements[2] = logicals;
    for (int32_t& n : d.kindDefined)
        n = 0;
    d.lastKind = 0;
    d.mode = mode;
    registrySetParameterCounts(doubles, integers, logicals, strings);
    const bool ok = allocateArea(baDP, doubles + integers + logicals, stDouble) &&
                    allocateArea(baIP, integers + logicals, stInteger) &&
                    allocateArea(baLP, logicals, stInteger);
    if (!ok)
        d.parametersFailed = 1;
    RuntimeContext& c = *getRuntimeContext();
    const BlockState& b = blockState();
    c.parameterIndex = b.area[baDP];
    c.nDoubleParams = doubles;
    c.nIntParams = integers;
    c.nLogicalParams = logicals;
    c.np = doubles;
    c.services.parametersReplaced = mirrorParameters;
}

void parameterDefinitionsRelease()
{
    freeArea(baDP, stDouble);
    freeArea(baIP, stInteger);
    freeArea(baLP, stInteger);
}

void defineParameter(int32_t kind, const char* name, const char* description, int32_t ndim,
                     const int32_t* dim, int32_t nameLength, int32_t descriptionLength)
{
    Definitions& d = state();
    if (d.parametersFailed != 0)
        return;
    const std::string n = trimmed(name, nameLength), text = trimmed(description, descriptionLength);
    const int32_t k = kindIndex(kind);
    const char* kindName = k >= 0 ? kKindNames[k] : "?       ";
    const std::string kindText = trimmed(kindName, 8);
    auto reject = [&](int32_t number, std::initializer_list<int32_t> values,
                      std::initializer_list<const char*> texts) {
        userError(number, values, texts);
        d.parametersFailed = 1;
    };
    if (ndim > 6 || ndim < 0)
        return reject(userMsgParameterNdim, {ndim}, {kindText.c_str(), n.c_str()});
    int64_t count = 1;
    for (int32_t i = 0; i < ndim; ++i) {
        if (dim[i] < 1)
            return reject(userMsgParameterDim, {i + 1, dim[i]}, {kindText.c_str(), n.c_str()});
        count *= dim[i];
    }
    if (d.parametersDefined == d.parametersRequired)
        return reject(userMsgParametersComplete, {d.parametersRequired}, {kindText.c_str(), n.c_str()});
    if (k < 0 || d.kindDefined[k] + count > d.kindElements[k])
        return reject(
            userMsgParameterElementsExceeded,
            {static_cast<int32_t>(count), k >= 0 ? d.kindDefined[k] : 0, k >= 0 ? d.kindElements[k] : 0},
            {kindText.c_str(), n.c_str()});
    ++d.parametersDefined;
    if (ndim > d.largestNdim)
        d.largestNdim = ndim;
    d.kindDefined[k] += static_cast<int32_t>(count);
    d.lastKind = kind;
    if (!registering())
        return;
    int32_t ierr = 0;
    aadcp_s__(n.c_str(), text.c_str(), kind, ndim, dim, static_cast<int32_t>(count), &ierr);
    if (ierr != 0)
        d.parametersFailed = 1;
}

void parameterDefinitionsCheck(int32_t* ierr)
{
    Definitions& d = state();
    *ierr = 0;
    if (d.parametersFailed != 0) {
        *ierr = 1;
        return;
    }
    if (d.parametersDefined < d.parametersRequired) {
        userError(userMsgParametersMissing, {d.parametersDefined, d.parametersRequired}, {});
        *ierr = 1;
        return;
    }
    for (int32_t k : {1, 0, 2}) {
        if (d.kindDefined[k] < d.kindElements[k]) {
            userError(userMsgParameterElementsMissing, {d.kindDefined[k], d.kindElements[k]}, {});
            *ierr = 1;
            return;
        }
    }
}

void parameterMarkLast(int32_t kind)
{
    const Definitions& d = state();
    if (d.mode == -1)
        return;
    if (d.parametersDefined < 1 || d.lastKind != kind)
        userMessage(msgWarning, kind == 3 ? userMsgBlo3mdMisplaced : userMsgBlo3miMisplaced,
                    {d.parametersDefined, d.parametersRequired, d.lastKind}, {});
}

void listParameterDefinitions(int32_t) {}

void mirrorParameters()
{
    const Definitions& d = state();
    double* dp = blockDoubles(baDP);
    const int32_t* ip = blockIntegers(baIP);
    const int32_t* lp = blockIntegers(baLP);
    const int32_t nd = d.kindElements[0], ni = d.kindElements[1], nl = d.kindElements[2];
    if (blockState().areaLength[baDP] < nd + ni + nl)
        return;
    for (int32_t i = 0; i < ni; ++i)
        dp[nd + i] = ip[i];
    for (int32_t j = 0; j < nl; ++j)
        dp[nd + ni + j] = lp[j] != 0 ? 1.0 : 0.0;
}

void storeBlockDescription(const char* blockName, int32_t instantiationType, int32_t modelType,
                           int32_t stepEvents, int32_t analyticJacobian, const int32_t* sig,
                           const int32_t* dim)
{
    BlockDescription& d = blockState().description;
    storeBlankPadded(d.blockName, 8, blockName, 8);
    d.instantiationType = instantiationType;
    d.modelType = modelType;
    d.stepEvents = stepEvents;
    d.analyticJacobian = analyticJacobian;
    std::memcpy(d.sig, sig, sizeof d.sig);
    std::memcpy(d.dim, dim, sizeof d.dim);
}

void printBlockDescription()
{
    const BlockState& b = blockState();
    const BlockDescription& d = b.description;
    const BlockOptions& o = b.options;
    int32_t status = 0;
    auto line = [&](const std::string& text) {
        writeText(text.c_str(), &status, static_cast<int32_t>(text.size()));
    };
    auto field = [](const char* text, int32_t width) { return trimmed(text, width); };
    line("QXblock                    : " + field(d.blockName, 8));
    line("   Description text        : " + field(o.blockDescription, 132));
    line("   Version                 : " + field(o.blockVersion, 8));
    line("   Help text               : " + (o.blockHelpStored != 0 ? field(o.blockHelp, 255) : ""));
    line(std::string("   Instantiation type      : ") +
         (d.instantiationType != 0 ? "Several models of QXblock can be present at the same time"
                                   : "Only one model of QXblock possible"));
    line("Model                      : " + field(o.modelName, 255));
    line("   Description text        : " + field(o.modelDescription, 132));
    line("   Version                 : " + field(o.modelVersion, 8));
    line("   Help text               : " + (o.modelHelpStored != 0 ? field(o.modelHelp, 255) : ""));
    static const char* const types[] = {"explicit Ordinary Differential Equation (ODE)",
                                        "Differential Algebraic Equation (DAE)",
                                        "Higher index Differential Algebraic Equation (HDAE)"};
    line(std::string("   Model type              : ") +
         (d.modelType >= 0 && d.modelType <= 2 ? types[d.modelType] : "? ? ? ? ?"));
    line(std::string("   Step events             : ") + (d.stepEvents != 0 ? "yes" : "no"));
    line(std::string("   Analytic Jacobian       : ") + (d.analyticJacobian != 0 ? "yes" : "no"));
    static const char* const signalLabels[] = {"State/descriptor", "Input",     "Output",
                                               "Indicator",        "Auxiliary", "Parameter"};
    char buffer[128];
    line("Number of signals");
    for (int k = 0; k < 6; ++k) {
        snprintf(buffer, sizeof buffer, "   %-16s:%d", signalLabels[k], d.sig[k]);
        line(buffer);
    }
    static const char* const dimLabels[] = {
        "State/descriptor   X    ", "Input              U    ", "Output             Y    ",
        "Indicator          Z    ", "Auxiliary          W    ", "Double  parameter  DP   ",
        "Integer parameter  IP   ", "Logical parameter  LP   ", "Double  work array DUSER",
        "Integer work array IUSER", "Logical work array LUSER", "HDAE right hand side F_1",
        "HDAE right hand side F_2", "HDAE right hand side F_3", "HDAE right hand side F_4",
        "HDAE right hand side F_5"};
    line("Dimensions of vectors");
    for (int k = 0; k < 16; ++k) {
        snprintf(buffer, sizeof buffer, "   %s:%d", dimLabels[k], d.dim[k]);
        line(buffer);
    }
    bool signals = false;
    for (int k = 0; k < 5; ++k)
        signals = signals || d.sig[k] > 0;
    if (signals) {
        line("Signal definitions:");
        listSignalDefinitions(0);
    }
    if (d.sig[5] > 0) {
        line("Model parameters:");
        listParameterDefinitions(0);
    }
}

// ---- the entries the model calls ---------------------------------------------

extern "C" {

int32_t BLO3SX(const char* name, const char* text, int32_t nl, int32_t dl)
{
    defineSignal(scState, name, text, 0, nullptr, nl, dl);
    return 0;
}
int32_t BLO3SD(const char* name, const char* text, int32_t nl, int32_t dl)
{
    defineSignal(scDerivative, name, text, 0, nullptr, nl, dl);
    return 0;
}
int32_t BLO3SU(const char* name, const char* text, int32_t nl, int32_t dl)
{
    defineSignal(scInput, name, text, 0, nullptr, nl, dl);
    return 0;
}
int32_t BLO3SY(const char* name, const char* text, int32_t nl, int32_t dl)
{
    defineSignal(scOutput, name, text, 0, nullptr, nl, dl);
    return 0;
}
int32_t BLO3SW(const char* name, const char* text, int32_t nl, int32_t dl)
{
    defineSignal(scAuxiliary, name, text, 0, nullptr, nl, dl);
    return 0;
}
int32_t BLO3SA(const char* name, const char* text, const int32_t* category, const int32_t* element,
               const int32_t* sign, int32_t nl, int32_t dl)
{
    defineAlias(name, text, *category, *element, *sign, nl, dl);
    return 0;
}
int32_t BLO3SR(const char* name, const char* text, const char* reference, const int32_t* sign, int32_t nl,
               int32_t dl, int32_t rl)
{
    defineAliasByName(name, text, reference, *sign, nl, dl, rl);
    return 0;
}
int32_t BLO3CO(const double* value)
{
    if (state().signalsFailed == 0 && registering() && registryMarkConstant(*value) != 0)
        state().signalsFailed = 1;
    return 0;
}
int32_t BLO3FL(const int32_t* flags)
{
    if (state().signalsFailed == 0 && registering())
        registrySetFlags(*flags);
    return 0;
}
int32_t BLO3TZ(const char* name, const char* text, const int32_t* ndim, const int32_t* dim, int32_t nl,
               int32_t dl)
{
    defineSignal(scIndicator, name, text, *ndim, dim, nl, dl);
    return 0;
}
int32_t BLO3TA(const char* name, const char* text, const int32_t* ndim, const int32_t* dim,
               const int32_t* category, const int32_t* first, const int32_t* sign, int32_t nl, int32_t dl)
{
    defineAliasVector(name, text, *ndim, dim, *category, *first, *sign, nl, dl);
    return 0;
}
int32_t BLO3PD(const char* name, const char* text, int32_t nl, int32_t dl)
{
    defineParameter(3, name, text, 0, nullptr, nl, dl);
    return 0;
}
int32_t BLO3RD(const char* name, const char* text, const int32_t* ndim, const int32_t* dim, int32_t nl,
               int32_t dl)
{
    defineParameter(3, name, text, *ndim, dim, nl, dl);
    return 0;
}
int32_t BLO3MD()
{
    parameterMarkLast(3);
    return 0;
}
int32_t BLO3MI()
{
    parameterMarkLast(1);
    return 0;
}

} // extern "C"
