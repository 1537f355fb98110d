// Archive round trips for the fuzz targets: any bytes either load or throw
// CArchiveException; what loaded stores and loads again, and after one round
// the stored bytes no longer change (anything else aborts).
#pragma once

#include <platform/core.h>

#include <cstdlib>
#include <vector>

namespace gxfuzz {

inline std::vector<BYTE> Store(CObject& o) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    o.Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> v(size_t(f.GetLength()));
  f.SeekToBegin();
  f.Read(v.data(), UINT(v.size()));
  return v;
}

inline bool Load(CObject& o, const BYTE* data, size_t size) {
  std::vector<BYTE> copy(data, data + size);
  CMemFile f(copy.empty() ? nullptr : copy.data(), UINT(copy.size()));
  try {
    CArchive ar(&f, CArchive::load);
    o.Serialize(ar);
  } catch (CArchiveException* e) {
    e->Delete();
    return false;
  }
  return true;
}

template <class T>
void Check(const BYTE* data, size_t size) {
  T first;
  if (!Load(first, data, size)) return;
  std::vector<BYTE> once = Store(first);
  T second;
  if (!Load(second, once.data(), once.size())) std::abort();
  std::vector<BYTE> twice = Store(second);
  T third;
  if (!Load(third, twice.data(), twice.size())) std::abort();
  if (Store(third) != twice) std::abort();
}

}  // namespace gxfuzz
