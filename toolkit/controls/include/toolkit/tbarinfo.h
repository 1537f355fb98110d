// SECCustomToolBarInfoEx: what a customizable toolbar adds to its record of
// the saved bar layout: its title and its buttons ("Title" and "Buttons").
#pragma once

#include <toolkit/sbarinfo.h>

#include <vector>

// One saved button: its command id (0 for a separator) and extra bytes.
struct SECBtnInfo {
  UINT m_nID = 0;
  std::vector<BYTE> m_extra;  // at most 255 bytes
};
typedef std::vector<SECBtnInfo> SECBtnInfoArray;

// The "Buttons" value: per button, a 32-bit little-endian command id, a byte
// N and N extra bytes. Decoding stops at the end of the value: an entry cut
// short is dropped, and at most nMaxButtons entries are read. FALSE when
// something was dropped.
BOOL SECDecodeToolBarButtons(const BYTE* pData, size_t nBytes, SECBtnInfoArray& out, size_t nMaxButtons = 4096);
std::vector<BYTE> SECEncodeToolBarButtons(const SECBtnInfoArray& buttons);

class SECCustomToolBarInfoEx : public SECControlBarInfoEx {
  DECLARE_DYNCREATE(SECCustomToolBarInfoEx)
 public:
  void SaveState(LPCTSTR lpszSection) override;
  // "Title" and "Buttons"; FALSE when the section has no "Buttons".
  BOOL LoadState(LPCTSTR lpszSection, SECDockState* pDockState) override;
  void Serialize(CArchive& ar, SECDockState* pDockState) override;

  CString m_strTitle;
  SECBtnInfoArray m_btnInfo;
};
