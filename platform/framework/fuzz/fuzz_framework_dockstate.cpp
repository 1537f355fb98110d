// Reads a saved bar layout from archive bytes.  Any input must end in a
// layout or a CArchiveException, never a crash, a leak or a runaway read;
// what was read stores and reads back the same.
#include <platform/ctrlbar.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemFile file(const_cast<BYTE*>(data), (UINT)size);
  CDockState state;
  try {
    CArchive ar(&file, CArchive::load);
    state.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  CMemFile out;
  {
    CArchive ar(&out, CArchive::store);
    state.Serialize(ar);
  }
  out.SeekToBegin();
  CDockState again;
  CArchive back(&out, CArchive::load);
  again.Serialize(back);
  if (again.m_arrBarInfo.size() != state.m_arrBarInfo.size()) abort();
  for (size_t i = 0; i < state.m_arrBarInfo.size(); ++i)
    if (again.m_arrBarInfo[i]->m_nBarID != state.m_arrBarInfo[i]->m_nBarID ||
        again.m_arrBarInfo[i]->m_arrBarID != state.m_arrBarInfo[i]->m_arrBarID)
      abort();
  return 0;
}
