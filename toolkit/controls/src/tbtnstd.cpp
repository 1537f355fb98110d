// Glyph buttons and separators of the customizable toolbar.
#include <toolkit/tbarcust.h>
#include <toolkit/tbtnstd.h>

#include <cstring>

SECStdBtn::SECStdBtn() = default;

void SECStdBtn::Invalidate(BOOL bErase) const {
  if (m_pOwner != nullptr && m_pOwner->m_hWnd != nullptr) {
    CRect rect = GetRect();
    m_pOwner->InvalidateRect(&rect, bErase);
  }
}

void SECStdBtn::Init(SECCustomToolBar* pOwner, const UINT* /*pData*/) {
  m_pOwner = pOwner;
  RecalcSize();
}

void SECStdBtn::RecalcSize() {
  if (m_pOwner == nullptr) return;
  if (IsSeparator()) {
    m_cx = m_pOwner->GetSeparatorWidth();
    m_cy = m_pOwner->GetSeparatorHeight();
  } else {
    m_cx = m_pOwner->GetButtonWidth();
    m_cy = m_pOwner->GetButtonHeight();
  }
  if (m_cx > m_pOwner->m_nMaxBtnWidth) m_pOwner->m_nMaxBtnWidth = m_cx;
  if (m_cy > m_pOwner->m_nMaxBtnHeight) m_pOwner->m_nMaxBtnHeight = m_cy;
}

BOOL SECStdBtn::Press(int /*x*/, int /*y*/) {
  if (m_nStyle & SEC_TBBS_DISABLED) return FALSE;
  m_nStyle |= SEC_TBBS_PRESSED;
  if (!(m_nStyle & SEC_TBBS_DROPDOWN)) return TRUE;
  // A drop-down button notifies its owner at once and never captures the mouse.
  if (m_pOwner != nullptr && m_pOwner->m_hWnd != nullptr) {
    Invalidate();
    m_pOwner->UpdateWindow();
  }
  BOOL bWasSending = SECCustomToolBar::s_bSendingCommand;
  SECCustomToolBar::s_bSendingCommand = TRUE;
  SendNotify(SEC_TBN_DROPDOWN, 0, 0);
  SECCustomToolBar::s_bSendingCommand = bWasSending;
  m_nStyle &= ~SEC_TBBS_PRESSED;
  Invalidate();
  return FALSE;
}

void SECStdBtn::TrackPress(int x, int y) {
  if (x >= m_x && x <= m_x + m_cx && y >= m_y && y <= m_y + m_cy)
    m_nStyle |= SEC_TBBS_PRESSED;
  else
    m_nStyle &= ~SEC_TBBS_PRESSED;
}

void SECStdBtn::CancelPress() {
  m_nStyle &= ~SEC_TBBS_PRESSED;
  Invalidate(FALSE);
}

UINT SECStdBtn::Release(int x, int y) {
  m_nStyle &= ~SEC_TBBS_PRESSED;
  if (!(x >= m_x && x <= m_x + m_cx && y >= m_y && y <= m_y + m_cy)) return 0;
  if ((m_nStyle & SEC_TBBS_DISABLED) || !(m_nStyle & SEC_TBBS_CHECKBOX)) return m_nID;
  const BOOL bChecked = (m_nStyle & SEC_TBBS_CHECKED) != 0;
  const DWORD dwSet = bChecked ? 0 : SEC_TBBS_CHECKED;
  const DWORD dwClear = (bChecked ? SEC_TBBS_CHECKED : 0) | SEC_TBBS_INDETERMINATE;
  if (m_pOwner != nullptr)
    m_pOwner->ModifyButtonsById(m_nID, 1, dwSet, dwClear, TRUE);
  else
    ModifyState(1, dwSet, dwClear);
  return m_nID;
}

INT_PTR SECStdBtn::OnToolHitTest(int /*x*/, int /*y*/, TOOLINFO* pTI) const {
  if (pTI != nullptr) {
    pTI->uFlags = 0;
    pTI->hwnd = m_pOwner != nullptr ? m_pOwner->m_hWnd : nullptr;
    pTI->lpszText = LPSTR_TEXTCALLBACK;
    pTI->rect = GetRect();
    pTI->uId = m_nID;
  }
  return m_nID;
}

void SECStdBtn::ModifyState(int nKind, DWORD dwSet, DWORD dwClear) {
  if (nKind != 1) return;
  m_nStyle = (m_nStyle & ~dwClear) | dwSet;
  Invalidate(FALSE);
}

void SECStdBtn::SendNotify(int nCode, int a, int b) {
  if (m_pOwner == nullptr || m_pOwner->m_hWnd == nullptr) return;
  NMTOOLBAR nm;
  std::memset(&nm, 0, sizeof nm);
  nm.hdr.hwndFrom = m_pOwner->m_hWnd;
  nm.hdr.idFrom = m_pOwner->GetDlgCtrlID();
  nm.hdr.code = (UINT)nCode;
  nm.iItem = (int)m_nID;
  nm.rcButton.left = m_pOwner->FindButton(this);
  nm.rcButton.top = a;
  nm.rcButton.right = b;
  CWnd* pOwnerWnd = m_pOwner->GetOwner();
  if (pOwnerWnd != nullptr) pOwnerWnd->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
}

BOOL SECStdBtn::DrawSeparator(CDC& dc) {
  if (!IsSeparator()) return FALSE;
  if (m_pOwner == nullptr || !m_pOwner->IsCoolLook()) return TRUE;  // a classic separator is a gap
  const BOOL bThemedBack = (m_pOwner->m_dwExStyle & 0x1100) == 0x1100;
  if (m_bVertical) {
    if (!bThemedBack) dc.FillSolidRect(m_x, m_y, m_cy, m_cx, secData.clrBtnFace);
    dc.FillSolidRect(m_x, m_y + m_cx / 2 - 1, m_cy, 1, secData.clrBtnShadow);
    dc.FillSolidRect(m_x, m_y + m_cx / 2, m_cy, 1, secData.clrBtnHilite);
  } else {
    if (m_nStyle & SEC_TBBS_WRAPPED) return TRUE;
    if (!bThemedBack) dc.FillSolidRect(m_x, m_y, m_cx, m_cy, secData.clrBtnFace);
    const int xLine = m_x + m_pOwner->GetSeparatorWidth() / 2;
    dc.FillSolidRect(xLine, m_y, 1, m_cy, secData.clrBtnShadow);
    dc.FillSolidRect(xLine + 1, m_y, 1, m_cy, secData.clrBtnHilite);
  }
  return TRUE;
}

void SECStdBtn::Draw(CDC& dc) {
  CRect rect = GetRect();
  if (!dc.RectVisible(&rect)) return;
  if (DrawSeparator(dc)) return;
  DrawFace(dc, m_pOwner != nullptr && m_pOwner->InCustomizeMode(), m_x, m_y, m_cx, m_cy);
  if (m_nStyle & SEC_TBBS_CUSTOMSEL) {
    // hatched selection frame of customize mode
    CBrush brush(HS_DIAGCROSS, RGB(0, 0, 0));
    CRect frame = rect;
    for (int i = 0; i < 3; ++i) {
      dc.FrameRect(&frame, &brush);
      frame.DeflateRect(1, 1);
    }
  }
}

void SECStdBtn::DrawFace(CDC& dc, BOOL bNoState, int x, int y, int cx, int cy) {
  const BOOL bCool = m_pOwner != nullptr && m_pOwner->IsCoolLook();
  const int cxImage = m_pOwner != nullptr ? m_pOwner->GetImageWidth() : 16;
  const int cyImage = m_pOwner != nullptr ? m_pOwner->GetImageHeight() : 15;
  int gx = x + (cx - cxImage - 1) / 2, gy = y + (cy - cyImage) / 2;
  dc.FillSolidRect(x, y, cx, cy, secData.clrBtnFace);
  const BOOL bDown = (m_nStyle & (SEC_TBBS_PRESSED | SEC_TBBS_CHECKED)) != 0;
  CRect rect(x, y, x + cx, y + cy);
  if (!bNoState && bDown) {
    dc.Draw3dRect(&rect, bCool ? secData.clrBtnShadow : secData.clrWindowFrame, secData.clrBtnHilite);
    if (!bCool) {
      rect.DeflateRect(1, 1);
      dc.Draw3dRect(&rect, secData.clrBtnShadow, secData.clrBtnFace);
    }
    ++gx;
    ++gy;
  } else if (bCool) {
    if (!bNoState && (m_nStyle & SEC_TBBS_HOT)) dc.Draw3dRect(&rect, secData.clrBtnHilite, secData.clrBtnShadow);
  } else {
    dc.Draw3dRect(&rect, secData.clrBtnHilite, secData.clrWindowFrame);
    rect.DeflateRect(1, 1);
    dc.Draw3dRect(&rect, secData.clrBtnFace, secData.clrBtnShadow);
  }
  // Without a glyph strip the button shows a plain glyph block: dark when
  // enabled, embossed when disabled, over a halftone when checked.
  const BOOL bDisabled = !bNoState && (m_nStyle & SEC_TBBS_DISABLED);
  if (!bNoState && !(m_nStyle & SEC_TBBS_PRESSED) && (m_nStyle & (SEC_TBBS_CHECKED | SEC_TBBS_INDETERMINATE))) {
    for (int yy = y + 2; yy < y + cy - 2; ++yy)
      for (int xx = x + 2 + ((yy - y) & 1); xx < x + cx - 2; xx += 2) dc.SetPixel(xx, yy, secData.clrBtnHilite);
  }
  const CRect glyph(gx + 3, gy + 3, gx + cxImage - 3, gy + cyImage - 3);
  if (bDisabled) {
    dc.FillSolidRect(glyph.left + 1, glyph.top + 1, glyph.Width(), glyph.Height(), secData.clrBtnHilite);
    dc.FillSolidRect(&glyph, secData.clrBtnShadow);
  } else {
    dc.FillSolidRect(&glyph, (m_nStyle & SEC_TBBS_INDETERMINATE) ? secData.clrBtnShadow : RGB(0, 0, 128));
  }
}
