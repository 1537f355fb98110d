// Helpers shared by the chart engine's tests.
#pragma once

#include <chart/wkgexception.h>
#include <platform/archive.h>
#include <platform/file.h>

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<BYTE>;

template <class T>
Bytes Store(T& ob) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ob.Serialize(ar);
  }
  Bytes bytes((size_t)f.GetLength());
  f.SeekToBegin();
  if (!bytes.empty()) f.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

template <class T>
void Load(T& ob, const Bytes& bytes) {
  CMemFile f(const_cast<BYTE*>(bytes.data()), (UINT)bytes.size());
  CArchive ar(&f, CArchive::load);
  ob.Serialize(ar);
}

// The chart error code a call raises, -1 when it raises none.
template <class F>
int ChartErrorOf(F&& f) {
  try {
    f();
  } catch (WKGraphException* e) {
    int code = e->m_nCode;
    e->Delete();
    return code;
  }
  return -1;
}
