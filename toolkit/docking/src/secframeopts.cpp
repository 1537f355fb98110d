// Options of the toolkit's frames: the extra command target and the SDI
// frame's custom caption hook.
#include <toolkit/secmdi.h>

namespace sec_docking {

CCmdTarget* MakeCommandTarget(CCmdTarget*& pTarget, CRuntimeClass* pClass) {
  delete pTarget;
  pTarget = nullptr;
  if (pClass == nullptr || !pClass->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget))) return nullptr;
  CObject* made = pClass->CreateObject();
  pTarget = dynamic_cast<CCmdTarget*>(made);
  if (pTarget == nullptr) delete made;
  return pTarget;
}

CCmdTarget* CommandTargetOf(CFrameWnd* pFrame, CCmdTarget* pOwn) {
  if (pOwn != nullptr) return pOwn;
  CWnd* top = pFrame->m_hWnd ? pFrame->GetTopLevelFrame() : nullptr;
  if (top == nullptr || top == pFrame) return nullptr;
  if (auto* sdi = dynamic_cast<SECFrameWnd*>(top)) return sdi->GetCommandTarget();
  if (auto* mdi = dynamic_cast<SECMDIFrameWnd*>(top)) return mdi->GetCommandTarget();
  return nullptr;
}

}  // namespace sec_docking

CCmdTarget* SECFrameWnd::CreateCommandTarget(CRuntimeClass* pClass) {
  return sec_docking::MakeCommandTarget(m_pCommandTarget, pClass);
}

CCmdTarget* SECMDIFrameWnd::CreateCommandTarget(CRuntimeClass* pClass) {
  return sec_docking::MakeCommandTarget(m_pCommandTarget, pClass);
}

BOOL SECFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget* target = sec_docking::CommandTargetOf(this, m_pCommandTarget))
    if (target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// With the custom caption the caption is painted after the system's.
LRESULT SECFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_bCustomCaption || (message != WM_NCPAINT && message != WM_NCACTIVATE && message != WM_SETTEXT))
    return CFrameWnd::WindowProc(message, wParam, lParam);
  if (message == WM_NCACTIVATE) m_bCaptionActive = wParam != 0;
  const LRESULT answer = CFrameWnd::WindowProc(message, wParam, lParam);
  PaintCaption();
  return answer;
}
