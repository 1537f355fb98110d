// Feeds a toolbar's saved "Buttons" value to the reader and the result to a
// toolbar: no read beyond the value, whole values read back unchanged, and
// the toolbar holds exactly the entries that were read.
#include <toolkit/tbarcust.h>
#include <toolkit/tbarinfo.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SECBtnInfoArray buttons;
  const BOOL whole = SECDecodeToolBarButtons(data, size, buttons);
  if (whole && SECEncodeToolBarButtons(buttons) != std::vector<BYTE>(data, data + size)) std::abort();
  SECCustomToolBar bar;
  SECControlBarInfo info;
  auto* ext = new SECCustomToolBarInfoEx;
  ext->m_btnInfo = buttons;
  info.m_pExtension = ext;
  bar.OnSetBarInfo(&info, nullptr);
  if (bar.GetBtnCount() != (int)buttons.size()) std::abort();
  for (int i = 0; i < bar.GetBtnCount(); ++i)
    if ((buttons[(size_t)i].m_nID == 0) != (bar.GetButton(i)->IsSeparator() != FALSE)) std::abort();
  bar.CalcLayout(-1, LM_COMMIT | LM_HORZ | LM_HORZDOCK);
  return 0;
}
