// A grid window held by a sheet-tab window: the shared scroll bars, the
// sheet name that follows the tab's label, and the size lock.
#include <grid/gxcore.h>
#include <grid/gxstate.h>
#include <platform/controls.h>

#include <algorithm>

void CGXLibraryState::AddParentWindowClass(CRuntimeClass* pClass) {
  if (pClass && std::find(m_parentWndClasses.begin(), m_parentWndClasses.end(), pClass) == m_parentWndClasses.end())
    m_parentWndClasses.push_back(pClass);
}

CWnd* CGXLibraryState::FindRegisteredParent(const CWnd* pWnd) const {
  if (!pWnd || !pWnd->m_hWnd) return nullptr;
  HWND hParent = ::GetParent(pWnd->m_hWnd);
  CWnd* parent = hParent ? CWnd::FromHandlePermanent(hParent) : nullptr;
  if (!parent) return nullptr;
  for (CRuntimeClass* c : m_parentWndClasses)
    if (parent->IsKindOf(c)) return parent;
  return nullptr;
}

CScrollBar* CGXGridCore::GetScrollBarCtrl(int nBar) const {
  if (!m_pGridWnd || !m_pGridWnd->m_hWnd || (nBar != SB_HORZ && nBar != SB_VERT)) return nullptr;
  DWORD style = m_pGridWnd->GetStyle();
  if ((nBar == SB_VERT && (style & WS_VSCROLL)) || (nBar == SB_HORZ && (style & WS_HSCROLL))) return nullptr;
  if (!(style & WS_VISIBLE)) return nullptr;  // a hidden sheet leaves the shown sheet's bars alone
  CWnd* parent = FindRegisteredParent();
  if (!parent) return nullptr;
  HWND bar = ::GetDlgItem(parent->m_hWnd, nBar == SB_VERT ? 0xEA10 : 0xEA00);
  return bar ? dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(bar)) : nullptr;
}

void CGXGridCore::OnSheetNameChanged(int nTab) {
  CGXAbstractTabWndInterface* tabs = GXGetAppData()->m_pTabWndInt.get();
  if (!tabs || !m_pParam || !m_pGridWnd) return;
  tabs->ExchangeTabName(m_pGridWnd, m_pParam->m_sSheetName, FALSE);
  m_pParam->m_sSheetName = tabs->GetTabName(m_pGridWnd, nTab);
  // other views of the same parameter object show the name on their tabs
  if (SendsHints(TRUE)) m_pUpdateHintImp->HintSheetNameChanged(this, nTab);
}

void CGXGridCore::ExchangeSheetName() {
  CGXAbstractTabWndInterface* tabs = GXGetAppData()->m_pTabWndInt.get();
  if (!tabs || !m_pParam || !m_pGridWnd || !m_pGridWnd->m_hWnd) return;
  tabs->ExchangeTabName(m_pGridWnd, m_pParam->m_sSheetName, !m_pParam->m_sSheetName.IsEmpty());
}

void CGXGridCore::SetSizeLock(BOOL bLock) {
  m_bSizeLock = bLock;
  if (!bLock && m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->Invalidate(FALSE);
}
