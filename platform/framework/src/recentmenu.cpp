// The recent-file list in the File menu: the numbered entries replace the
// placeholder item of the first recent-file command each time the pop-up
// opens.
#include <platform/framework.h>
#include <platform/menu.h>

#include <string>

namespace {
size_t Chars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

CString CRecentFileList::GetDisplayName(int nIndex) const {
  const std::string path = (LPCTSTR)m_arrNames[(size_t)nIndex];
  if (m_nMaxDisplayLength <= 0 || Chars(path) <= (size_t)m_nMaxDisplayLength) return path.c_str();
  // the first folder, "...", and as many of the last folders as fit before the name
  const size_t name = path.rfind('/');
  if (name == std::string::npos) return path.c_str();
  const size_t first = path.find('/', path[0] == '/' ? 1 : 0);
  const std::string head = first < name ? path.substr(0, first) + "/..." : std::string();
  size_t tail = name;
  if (head.empty() || Chars(head + path.substr(tail)) > (size_t)m_nMaxDisplayLength)
    return path.substr(name + 1).c_str();  // the name alone
  while (tail > first) {
    const size_t before = path.rfind('/', tail - 1);
    if (before == std::string::npos || before <= first ||
        Chars(head + path.substr(before)) > (size_t)m_nMaxDisplayLength)
      break;
    tail = before;
  }
  return (head + path.substr(tail)).c_str();
}

CString CRecentFileList::GetMenuText(int nIndex) const {
  CString path = GetDisplayName(nIndex);
  path.Replace("&", "&&");  // a path's own ampersands are no mnemonics
  const int n = nIndex + 1;
  CString number;
  if (n < 10) number.Format("&%d", n);
  else if (n == 10) number = "1&0";
  else number.Format("%d", n);
  return number + " " + path;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* menu = pCmdUI->m_pMenu;
  if (!menu || !menu->m_hMenu) return;  // a toolbar button or the like
  if (m_strOriginal.IsEmpty()) {
    menu->GetMenuString(pCmdUI->m_nIndex, m_strOriginal.GetBuffer(256), 256, MF_BYPOSITION);
    m_strOriginal.ReleaseBuffer();
  }
  // the items of an earlier update go, the first one included
  for (int i = 0; i < GetSize(); ++i) {
    const UINT id = pCmdUI->m_nID + (UINT)i;
    if (menu->DeleteMenu(id, MF_BYCOMMAND) && pCmdUI->m_nIndexMax > 0) --pCmdUI->m_nIndexMax;
  }
  int shown = 0;
  for (int i = 0; i < GetSize(); ++i) {
    if (m_arrNames[(size_t)i].IsEmpty()) break;
    menu->InsertMenu(pCmdUI->m_nIndex + (UINT)shown, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID + (UINT)i,
                     GetMenuText(i));
    ++shown;
  }
  if (shown == 0) {
    // nothing to offer: the placeholder stands, greyed
    menu->InsertMenu(pCmdUI->m_nIndex, MF_STRING | MF_BYPOSITION | MF_GRAYED, pCmdUI->m_nID, m_strOriginal);
    ++pCmdUI->m_nIndexMax;
    pCmdUI->Enable(FALSE);
    return;
  }
  // the caller goes on after the last entry
  pCmdUI->m_nIndex += (UINT)shown - 1;
  pCmdUI->m_nIndexMax += (UINT)shown;
  pCmdUI->m_bEnableChanged = TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (!m_pRecentFileList) {
    pCmdUI->Enable(FALSE);
    return;
  }
  m_pRecentFileList->UpdateMenu(pCmdUI);
}
