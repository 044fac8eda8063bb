// The result selection over the variable registry and the trajectory file
// of the results.
#include "simrun/integration/result_file.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "simrun/block/block_state.h"
#include "simrun/integration/input_signals.h"
#include "simrun/integration/integration_state.h"
#include "simrun/registry/variable_registry.h"
#include "simrun/trajectory.h"

namespace {

const float kFloatMax = 3.4028235e38f;

struct ResultFile {
  Atrajectory* trajectory = nullptr;
  amatOutFile out{};
  std::vector<int32_t> valueIndex;  // per column after time: 1-based over the value vector
  std::vector<float> floatRow;
  std::vector<double> doubleRow;
  int32_t columns = 0;
  bool open = false, runMark = false, written = false;
};

ResultFile result;

char* copyText(const char* text) {
  const char* t = text != nullptr ? text : "";
  const size_t n = std::strlen(t);
  char* s = static_cast<char*>(std::malloc(n + 1));
  if (s != nullptr) std::memcpy(s, t, n + 1);
  return s;
}

// A char matrix of the texts, its rows allocated with malloc.
bool fillText(amatrix* m, const std::vector<std::string>& rows) {
  const int32_t n = static_cast<int32_t>(rows.size());
  char** data = static_cast<char**>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(char*)));
  if (data == nullptr) return false;
  int32_t longest = 0;
  for (int32_t i = 0; i < n; ++i) {
    data[i] = copyText(rows[i].c_str());
    if (data[i] == nullptr) {
      for (int32_t k = 0; k < i; ++k) std::free(data[k]);
      std::free(data);
      return false;
    }
    longest = std::max<int32_t>(longest, static_cast<int32_t>(rows[i].size()));
  }
  m->data = data;
  m->nrow = n;
  m->ncol = longest;
  return true;
}

// Whether the settings store a record of this category.
bool categoryStored(uint8_t category, const SettingsBlock& s) {
  switch (category) {
    case rcState: return s.lx == 1;
    case rcDerivative: return s.lxd == 1;
    case rcInput: return s.lu == 1;
    case rcOutput: return s.ly == 1;
    case rcIndicatorOrTime: return s.lz == 1;
    case rcAuxiliary: return s.lw == 1;
    case rcParameter: return true;
    default: return false;
  }
}

struct Selection {
  std::vector<std::string> names, descriptions;
  std::vector<int32_t> info;        // four per row
  std::vector<double> constants;    // values of the constant columns
  std::vector<int32_t> valueIndex;  // time-varying columns after time
};

// Builds the selection of the stored records: time, then every taking-part
// record (aliases through their target) in a constants or a time-varying column.
bool buildSelection(Selection& sel, int32_t indexFlag) {
  const RuntimeContext& c = *getRuntimeContext();
  const SettingsBlock& s = c.settings;
  const int32_t used = registryRecordsUsed();
  if (used <= 0) return false;
  bool selectionPresent = false;
  for (int32_t n = 1; n < used; ++n)
    if ((registryRecord(n)->flags & rfSelected) != 0) selectionPresent = true;
  // Records by slot and element, for the targets of the aliases.
  std::vector<std::vector<int32_t>> bySlot(rsSlotCount);
  for (int32_t n = 1; n < used; ++n) {
    const RegistryRecord* r = registryRecord(n);
    for (int32_t slot = 0; slot < rsSlotCount; ++slot)
      if (r->category != rcAlias && r->category != rcString && r->category != rcIndicatorOrTime &&
          slotCategory(slot) == r->category)
        bySlot[slot].push_back(n);
    if (r->category == rcIndicatorOrTime) bySlot[rsIndicator].push_back(n);
  }
  std::vector<int32_t> column(static_cast<size_t>(used), 0);  // signed column given, 0 none
  sel.names.push_back(indexFlag != 0 ? "Index" : "Time");
  sel.descriptions.push_back(registryRecord(0)->description != nullptr ? registryRecord(0)->description
                                                                       : "Time in [s]");
  sel.info.insert(sel.info.end(), {0, 1, 0, -1});
  const double* dp = blockDoubles(baDP);
  const double* values = resultRowVector();
  int32_t constantColumns = 1, timeColumns = 1;
  auto give = [&](int32_t target, const char* name, const char* description, int32_t sign) {
    const RegistryRecord* r = registryRecord(target);
    if (column[target] == 0) {
      if (r->constantMark != 0) {
        column[target] = ++constantColumns;
        sel.constants.push_back(r->category == rcParameter ? dp[r->valueIndex]
                                                           : values[r->valueIndex]);
      } else {
        column[target] = -(++timeColumns);
        sel.valueIndex.push_back(r->valueIndex);
      }
    }
    const bool constant = column[target] > 0;
    const int32_t col = constant ? column[target] : -column[target];
    sel.names.push_back(name != nullptr ? name : "");
    sel.descriptions.push_back(description != nullptr ? description : "");
    sel.info.insert(sel.info.end(), {constant ? 1 : 2, col * sign, 0, constant ? 0 : -1});
  };
  for (int32_t n = 1; n < used; ++n) {
    const RegistryRecord* r = registryRecord(n);
    if (r->category == rcAlias || r->category == rcString) continue;
    if (!categoryStored(r->category, s)) continue;
    if (!registryStoreVariable(*r, 0, selectionPresent)) continue;
    give(n, r->name, r->description, 1);
  }
  if (s.la == 1) {
    for (int32_t n = 1; n < used; ++n) {
      const RegistryRecord* r = registryRecord(n);
      if (r->category != rcAlias || r->aliasSign == 0 || r->aliasSlot < 0) continue;
      if (!registryStoreVariable(*r, 0, selectionPresent)) continue;
      const std::vector<int32_t>& list = bySlot[r->aliasSlot];
      if (r->aliasElement < 0 || r->aliasElement >= static_cast<int32_t>(list.size())) continue;
      give(list[r->aliasElement], r->name, r->description, r->aliasSign);
    }
  }
  return true;
}

void releaseAll() {
  if (result.trajectory != nullptr) atrajDelete(result.trajectory);
  result = ResultFile{};
}

int32_t failWithLibraryMessage() {
  printMessage(msgError, globalMessageBuffer);
  return 1;
}

}  // namespace

float clampToFloat(double value) {
  if (value >= static_cast<double>(kFloatMax)) return kFloatMax;
  if (value < -static_cast<double>(kFloatMax)) return -kFloatMax;
  return static_cast<float>(value);
}

int32_t resultFileOpen(const char* fileName, int32_t inputSignalFlag) {
  RuntimeContext& c = *getRuntimeContext();
  const SettingsBlock& s = c.settings;
  const bool wasMarked = result.runMark;
  (void)wasMarked;
  releaseAll();
  if (s.lres != 1) {
    getModelInfoRecord()[miChangeCounter - 1] = 0;
    result.written = true;
    return 0;
  }
  Selection sel;
  if (!buildSelection(sel, inputSignalFlag)) return 1;
  const bool doubles = s.lprec == 1;
  Atrajectory* t = atrajNew(2, doubles ? 1 : 0);
  if (t == nullptr || t->nData != 2) {
    if (t != nullptr) atrajDelete(t);
    printMessage(msgError, "Not enough storage for result data\n");
    return 1;
  }
  result.trajectory = t;
  result.columns = 1 + static_cast<int32_t>(sel.valueIndex.size());
  result.valueIndex = sel.valueIndex;
  try {
    result.floatRow.assign(static_cast<size_t>(result.columns), 0.0f);
    result.doubleRow.assign(static_cast<size_t>(result.columns), 0.0);
  } catch (...) {
    printMessage(msgError, "Not enough storage for work arrays\n");
    releaseAll();
    return 1;
  }
  getModelInfoRecord()[miChangeCounter - 1] = s.lw;
  // Signals, descriptions, data information.
  const int32_t rows = static_cast<int32_t>(sel.names.size());
  int32_t* info = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 4 * static_cast<size_t>(rows)));
  bool ok = info != nullptr && fillText(&t->name, sel.names) &&
            fillText(&t->description, sel.descriptions);
  if (ok) {
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t k = 0; k < 4; ++k) info[i + k * rows] = sel.info[4 * i + k];  // column-major
    t->info.data = info;
    t->info.nrow = rows;
    t->info.ncol = 4;
    info = nullptr;
    // Constants: the start time (and the stop time) with the constant values.
    const double start = c.experiment.StartTime, stop = c.experiment.StopTime;
    const int32_t crow = stop > start ? 2 : 1;
    const int32_t ccol = 1 + static_cast<int32_t>(sel.constants.size());
    amatrix& d1 = t->data[0];
    const size_t elements = static_cast<size_t>(crow) * static_cast<size_t>(ccol);
    void* data = std::malloc((doubles ? sizeof(double) : sizeof(float)) * elements);
    ok = data != nullptr;
    if (ok) {
      for (int32_t r = 0; r < crow; ++r)
        for (int32_t k = 0; k < ccol; ++k) {
          const double v = k == 0 ? (r == 0 ? start : stop) : sel.constants[k - 1];
          const size_t at = static_cast<size_t>(r) + static_cast<size_t>(k) * crow;
          if (doubles)
            static_cast<double*>(data)[at] = v;
          else
            static_cast<float*>(data)[at] = clampToFloat(v);
        }
      d1.data = data;
      d1.nrow = crow;
      d1.ncol = ccol;
      t->data[1].nrow = 0;
      t->data[1].ncol = result.columns;
    }
  }
  std::free(info);
  if (!ok) {
    printMessage(msgError, "Not enough storage for result data\n");
    releaseAll();
    return 1;
  }
  const int format = s.lform != 0 ? 1 : 0;
  if (atrajWrite(fileName, t, 1, format, &result.out) != 0) {
    failWithLibraryMessage();
    releaseAll();
    return 1;
  }
  result.open = true;
  return 0;
}

namespace {

int32_t appendRow(const double* vector) {
  ResultFile& r = result;
  const bool doubles = getRuntimeContext()->settings.lprec == 1;
  int rc = 0;
  if (doubles) {
    r.doubleRow[0] = vector[0];
    for (size_t i = 0; i < r.valueIndex.size(); ++i) r.doubleRow[i + 1] = vector[r.valueIndex[i]];
    rc = atrajPutRowD(&r.out, r.doubleRow.data());
  } else {
    r.floatRow[0] = clampToFloat(vector[0]);
    for (size_t i = 0; i < r.valueIndex.size(); ++i)
      r.floatRow[i + 1] = clampToFloat(vector[r.valueIndex[i]]);
    rc = atrajPutRowR(&r.out, r.floatRow.data());
  }
  if (rc != 0) return failWithLibraryMessage();
  r.written = true;
  return 0;
}

}  // namespace

int32_t resultFileWriteRow() {
  RuntimeContext& c = *getRuntimeContext();
  if (c.settings.lres != 1 || c.resultRowPending == 0 || !result.open) return 0;
  const int32_t pending = c.resultRowPending;
  c.resultRowPending = 0;
  if (pending == 2 && appendRow(workDoubles(blockState().leftLimit)) != 0) return 1;
  return appendRow(resultRowVector());
}

void resultFileClose() {
  if (result.open) {
    if (atrajWriteEnd(&result.out, result.trajectory, 1) != 0) failWithLibraryMessage();
    result.open = false;
  }
  const bool written = result.written;
  releaseAll();
  result.written = written;
}

void resultFileMarkRun() { result.runMark = true; }
bool resultFileRunMarked() { return result.runMark; }
bool resultFileOpened() { return result.open; }
bool resultFileWritten() { return result.written; }
int32_t resultFileColumns() { return result.open ? result.columns : 0; }

int32_t realTimeOutputRow(int32_t mode, double* nextPoint, int32_t* flag) {
  const double* row = resultRowVector();
  if (mode != 0) {
    *flag = realTimeOutputWithParameters(row, blockDoubles(baDP), nextPoint);
    return 0;
  }
  *flag = 0;
  return realTimeOutput(row, nextPoint) != 0 ? 2 : 0;
}
