// Chart archives: any bytes either load or throw CArchiveException (or a
// chart error); what loaded stores again, and after one round the stored
// bytes no longer change.  A chart that loaded (a compound component inside
// a chart) is drawn on a 400 x 300 canvas: whatever its stored rectangles,
// points, steps and formats hold, the drawing ends (scripts/fuzz fails an
// input that runs too long).
#include <chart/wkgcompound.h>
#include <chart/wkglabel.h>
#include <chart/wkgexception.h>
#include <chart/wkgraph.h>

#include <platform/file.h>
#include <platform/msgbox.h>

#include <cstdlib>
#include <vector>

#include "fuzz_canvas.h"

namespace {
using Bytes = std::vector<BYTE>;

template <class T>
bool LoadFrom(T& ob, const Bytes& bytes) {
  CMemFile f(const_cast<BYTE*>(bytes.data()), (UINT)bytes.size());
  try {
    CArchive ar(&f, CArchive::load);
    ob.Serialize(ar);
  } catch (CArchiveException* e) {
    e->Delete();
    return false;
  } catch (WKGraphException* e) {
    e->Delete();
    return false;
  }
  return true;
}

template <class T>
Bytes StoreOf(T& ob) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ob.Serialize(ar);
  }
  Bytes out((size_t)f.GetLength());
  f.SeekToBegin();
  if (!out.empty()) f.Read(out.data(), (UINT)out.size());
  return out;
}

void DrawLoaded(WKGraph& chart, const Bytes&) { chartfuzz::Draw(chart); }
void DrawLoaded(WKGCompoundComponent&, const Bytes& stored) {
  WKGraph chart;
  auto* part = new WKGCompoundComponent;
  if (!LoadFrom(*part, stored)) std::abort();
  chart.AddComponent(part);
  chartfuzz::Draw(chart);
}
void DrawLoaded(WKGDataManager&, const Bytes&) {}

template <class T>
void Check(const uint8_t* data, size_t size) {
  Bytes bytes(data, data + size);
  T first;
  if (!LoadFrom(first, bytes)) return;
  Bytes once = StoreOf(first);
  T second;
  if (!LoadFrom(second, once)) std::abort();
  if (StoreOf(second) != once) std::abort();
  DrawLoaded(first, once);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quilex::dialogs::MessageBoxAnswerer answerer;
  if (size < 1) return 0;
  switch (data[0] % 4) {
    case 0: Check<WKGraph>(data + 1, size - 1); break;
    case 1: Check<WKDynamicGraph>(data + 1, size - 1); break;
    case 2: Check<WKGDataManager>(data + 1, size - 1); break;
    default: Check<WKGCompoundComponent>(data + 1, size - 1); break;
  }
  return 0;
}
