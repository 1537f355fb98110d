// The saved contents of a customizable toolbar.
#include <toolkit/tbarinfo.h>

#include <platform/debug.h>
#include <platform/framework.h>

#include <cstring>

// Reads entries of a four-byte id, lowest byte first, one length byte and that many extra bytes.
// 01 80 00 00 00 is id 0x8001 without extra bytes. On FALSE, out keeps the entries read before the
// bad one; empty input gives TRUE and an empty list.
BOOL SECDecodeToolBarButtons(const BYTE* pData, size_t nBytes, SECBtnInfoArray& out, size_t nMaxButtons) {
  out.clear();
  size_t pos = 0;
  while (pos < nBytes) {
    if (out.size() >= nMaxButtons || nBytes - pos < 5) return FALSE;
    SECBtnInfo info;
    uint32_t id = uint32_t(pData[pos]) | uint32_t(pData[pos + 1]) << 8 | uint32_t(pData[pos + 2]) << 16 |
                  uint32_t(pData[pos + 3]) << 24;
    const size_t n = pData[pos + 4];
    pos += 5;
    // Comparing with what is left, rather than adding n to pos, keeps the test free of overflow;
    // pos never exceeds nBytes here.
    if (nBytes - pos < n) return FALSE;
    info.m_nID = id;
    info.m_extra.assign(pData + pos, pData + pos + n);
    pos += n;
    out.push_back(std::move(info));
  }
  return TRUE;
}

std::vector<BYTE> SECEncodeToolBarButtons(const SECBtnInfoArray& buttons) {
  std::vector<BYTE> bytes;
  for (const SECBtnInfo& info : buttons) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(BYTE(info.m_nID >> shift));
    // The length must fit its one byte, so longer data is cut to 255 and the count matches the
    // bytes written.
    const size_t n = std::min<size_t>(info.m_extra.size(), 255);
    bytes.push_back(BYTE(n));
    bytes.insert(bytes.end(), info.m_extra.begin(), info.m_extra.begin() + long(n));
  }
  return bytes;
}

IMPLEMENT_DYNCREATE(SECCustomToolBarInfoEx, CObject)

void SECCustomToolBarInfoEx::SaveState(LPCTSTR lpszSection) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  if (!m_strTitle.IsEmpty()) app->WriteProfileString(lpszSection, "Title", m_strTitle);
  std::vector<BYTE> bytes = SECEncodeToolBarButtons(m_btnInfo);
  app->WriteProfileBinary(lpszSection, "Buttons", bytes.data(), (UINT)bytes.size());
}

// Damaged button data still gives TRUE with the readable entries; FALSE means there is no
// application object or no stored data.
BOOL SECCustomToolBarInfoEx::LoadState(LPCTSTR lpszSection, SECDockState* /*pDockState*/) {
  CWinApp* app = AfxGetApp();
  m_btnInfo.clear();
  if (app == nullptr) return FALSE;
  m_strTitle = app->GetProfileString(lpszSection, "Title", "");
  BYTE* data = nullptr;
  UINT n = 0;
  if (!app->GetProfileBinary(lpszSection, "Buttons", &data, &n)) return FALSE;
  if (!SECDecodeToolBarButtons(data, n, m_btnInfo))
    TRACE("toolbar contents in [%s] are damaged: %u buttons kept\n", lpszSection, (unsigned)m_btnInfo.size());
  // GetProfileBinary allocates the buffer and leaves it to the caller to free.
  delete[] data;
  return TRUE;
}

// Both directions must keep the same order: title, count, then id, length and extra bytes for each
// button.
void SECCustomToolBarInfoEx::Serialize(CArchive& ar, SECDockState* /*pDockState*/) {
  if (ar.IsStoring()) {
    ar << m_strTitle;
    ar << (DWORD)m_btnInfo.size();
    for (const SECBtnInfo& info : m_btnInfo) {
      ar << (DWORD)info.m_nID;
      const BYTE n = BYTE(std::min<size_t>(info.m_extra.size(), 255));
      ar << n;
      if (n) ar.Write(info.m_extra.data(), n);
    }
    return;
  }
  DWORD count = 0;
  ar >> m_strTitle;
  ar >> count;
  m_btnInfo.clear();
  for (DWORD i = 0; i < count; ++i) {
    SECBtnInfo info;
    DWORD id = 0;
    BYTE n = 0;
    ar >> id;
    ar >> n;
    info.m_nID = id;
    info.m_extra.resize(n);
    // EnsureRead throws when the archive ends early, so a half-filled entry does not reach the
    // list.
    if (n) ar.EnsureRead(info.m_extra.data(), n);
    m_btnInfo.push_back(std::move(info));
  }
}
