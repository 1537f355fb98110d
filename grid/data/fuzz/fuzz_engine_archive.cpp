// Engine sheet archives: any bytes either load or throw CArchiveException; a
// sheet that loaded stores and loads again to the same bytes.
#include <grid/gxformula.h>

#include <platform/core.h>

#include <cstdlib>
#include <vector>

static std::vector<BYTE> StoreSheet(int h) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    GXSerializeEngine(ar, h);
    ar.Close();
  }
  std::vector<BYTE> bytes(size_t(f.GetLength()));
  f.SeekToBegin();
  f.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

static bool LoadSheet(int h, const BYTE* data, size_t size) {
  std::vector<BYTE> copy(data, data + size);
  CMemFile f(copy.empty() ? nullptr : copy.data(), UINT(copy.size()));
  try {
    CArchive ar(&f, CArchive::load);
    GXSerializeEngine(ar, h);
    ar.Close();
  } catch (CArchiveException* e) {
    e->Delete();
    return false;
  }
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int a = GXCreateSheet();
  static int b = GXCreateSheet();
  if (!LoadSheet(a, data, size)) return 0;
  GXForceRecalc(a);
  std::vector<BYTE> once = StoreSheet(a);
  if (!LoadSheet(b, once.data(), once.size())) std::abort();
  if (StoreSheet(b) != once) std::abort();
  return 0;
}
