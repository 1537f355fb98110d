// Glyph buttons and separators of the customizable toolbar.
#include <toolkit/tbarcust.h>
#include <toolkit/tbtnstd.h>

#include <cstring>

// Keeps a toolbar button's size and state, tracks the mouse on it and paints it. The style bits in
// m_nStyle link the two halves: Press, TrackPress, Release and ModifyState change them, and the
// drawing methods choose the picture from them. Except for separators, Draw composes the button at
// the origin of the context's work bitmap and copies it to the target in one blit. The context's
// Begin must therefore have succeeded, with a size no smaller than the button, before Draw runs.
SECStdBtn::SECStdBtn() = default;

const SECButtonClass SECStdBtn::classSECStdBtn = {[]() -> SECStdBtn* { return new SECStdBtn; }, nullptr};

void SECStdBtn::Invalidate(BOOL bErase) const {
  if (m_pOwner != nullptr && m_pOwner->m_hWnd != nullptr) {
    CRect rect = GetRect();
    m_pOwner->InvalidateRect(&rect, bErase);
  }
}

// The owner is stored first because RecalcSize takes the sizes from it and returns at once without
// one.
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
  // The owner's maxima only grow here, so a button that gets smaller does not lower them.
  if (m_cx > m_pOwner->m_nMaxBtnWidth) m_pOwner->m_nMaxBtnWidth = m_cx;
  if (m_cy > m_pOwner->m_nMaxBtnHeight) m_pOwner->m_nMaxBtnHeight = m_cy;
}

// TRUE means the press goes on: the pressed bit stays set until TrackPress, Release or CancelPress
// clears it. FALSE means there is nothing to track, because the button is disabled or its
// drop-down has already been handled.
BOOL SECStdBtn::Press(int /*x*/, int /*y*/) {
  if (m_nStyle & SEC_TBBS_DISABLED) return FALSE;
  m_nStyle |= SEC_TBBS_PRESSED;
  if (!(m_nStyle & SEC_TBBS_DROPDOWN)) return TRUE;
  // A drop-down button notifies its owner at once and never captures the mouse.
  if (m_pOwner != nullptr && m_pOwner->m_hWnd != nullptr) {
    Invalidate();
    // SendNotify returns only when the handler is done, so the pressed look is painted now;
    // otherwise it would not show while the handler runs.
    m_pOwner->UpdateWindow();
  }
  // The old value is put back instead of FALSE, so a drop-down sent from within another command
  // leaves the flag set for the outer one.
  BOOL bWasSending = SECCustomToolBar::s_bSendingCommand;
  SECCustomToolBar::s_bSendingCommand = TRUE;
  SendNotify(SEC_TBN_DROPDOWN, 0, 0);
  SECCustomToolBar::s_bSendingCommand = bWasSending;
  m_nStyle &= ~SEC_TBBS_PRESSED;
  Invalidate();
  return FALSE;
}

// Only the bit changes here; repainting is left to the caller. Both ends of the range count: with
// m_x 10 and m_cx 23, x from 10 to 33 is inside.
void SECStdBtn::TrackPress(int x, int y) {
  if (x >= m_x && x <= m_x + m_cx && y >= m_y && y <= m_y + m_cy) m_nStyle |= SEC_TBBS_PRESSED;
  else m_nStyle &= ~SEC_TBBS_PRESSED;
}

void SECStdBtn::CancelPress() {
  m_nStyle &= ~SEC_TBBS_PRESSED;
  Invalidate(FALSE);
}

// Returns the command id, or 0 when the mouse was let go outside the button. The pressed bit is
// cleared in either case. A disabled button or one that is no check box returns its id with the
// check state untouched.
UINT SECStdBtn::Release(int x, int y) {
  m_nStyle &= ~SEC_TBBS_PRESSED;
  if (!(x >= m_x && x <= m_x + m_cx && y >= m_y && y <= m_y + m_cy)) return 0;
  if ((m_nStyle & SEC_TBBS_DISABLED) || !(m_nStyle & SEC_TBBS_CHECKBOX)) return m_nID;
  const BOOL bChecked = (m_nStyle & SEC_TBBS_CHECKED) != 0;
  const DWORD dwSet = bChecked ? 0 : SEC_TBBS_CHECKED;
  // Indeterminate is cleared both ways: a checked button ends with neither bit, while an unchecked
  // or indeterminate one ends checked.
  const DWORD dwClear = (bChecked ? SEC_TBBS_CHECKED : 0) | SEC_TBBS_INDETERMINATE;
  if (m_pOwner != nullptr) m_pOwner->ModifyButtonsById(m_nID, 1, dwSet, dwClear, TRUE);
  else ModifyState(1, dwSet, dwClear);
  return m_nID;
}

// The point is not tested, so the caller must already know that it lies on this button. Flags of 0
// mark uId as a plain id, not a window handle, and the callback text makes the tooltip ask for its
// string when it needs it.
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
  // Clearing comes before setting, so a bit given in both masks ends up set.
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
  // rcButton holds no rectangle here: left carries the button's index, top and right carry a and
  // b, and bottom stays 0. Handlers must read it that way.
  nm.rcButton.left = m_pOwner->FindButton(this);
  nm.rcButton.top = a;
  nm.rcButton.right = b;
  CWnd* pOwnerWnd = m_pOwner->GetOwner();
  if (pOwnerWnd != nullptr) pOwnerWnd->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
}

// TRUE tells Draw that this was a separator and is finished, even if nothing was painted. The
// lines go straight to the target, not through the work bitmap.
BOOL SECStdBtn::DrawSeparator(CDC& dc) {
  if (!IsSeparator()) return FALSE;
  if (m_pOwner == nullptr || !m_pOwner->IsCoolLook()) return TRUE;  // a classic separator is a gap
  // Both bits must be set, hence the comparison with the whole mask. The background is then left
  // as it is and only the two lines are drawn.
  const BOOL bThemedBack = (m_pOwner->m_dwExStyle & 0x1100) == 0x1100;
  if (m_bVertical) {
    // In a vertical bar the sizes swap roles: m_cy is the width and m_cx the height. With m_cx 8
    // the shadow line lies in row 3 and the highlight in row 4.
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

// ---- drawing context -----------------------------------------------------------------------

SECBtnDrawContext::SECBtnDrawContext() {
  CDC* screen = CDC::FromHandle(::GetDC(nullptr));
  const BOOL bOk = m_dcMask.CreateCompatibleDC(screen) && m_dcGlyph.CreateCompatibleDC(screen) &&
                   m_dcWork.CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen->m_hDC);
  // Thrown only after the screen DC has been released, so a failure does not leak it.
  if (!bOk) AfxThrowResourceException();
  // The DC's own first bitmap is kept so that SelectGlyph and the destructor can put it back in
  // place of a glyph bitmap.
  m_hOldGlyph = ::GetCurrentObject(m_dcGlyph.m_hDC, OBJ_BITMAP);
  CreateDitherBrush();
}

SECBtnDrawContext::~SECBtnDrawContext() {
  End();
  // End does nothing unless Begin succeeded, so a glyph selected outside such a pair is taken out
  // here.
  if (m_hOldGlyph != nullptr) ::SelectObject(m_dcGlyph.m_hDC, m_hOldGlyph);
}

void SECBtnDrawContext::CreateDitherBrush() {
  DWORD bits[64];
  const COLORREF face = secData.clrBtnFace, hilite = secData.clrBtnHilite;
  // A COLORREF has red in its low byte, while a 32-bit pixel has blue there. RGB(10, 20, 30),
  // which is 0x001E140A, becomes 0x000A141E.
  auto pixel = [](COLORREF c) { return DWORD(GetBValue(c)) | DWORD(GetGValue(c)) << 8 | DWORD(GetRValue(c)) << 16; };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bits[y * 8 + x] = ((x + y) & 1) ? pixel(face) : pixel(hilite);
  CBitmap pattern;
  pattern.CreateBitmap(8, 8, 1, 32, bits);
  // The old brush must go before a new one is created in the same object, which lets this method
  // run again.
  m_brDither.DeleteObject();
  m_brDither.CreatePatternBrush(&pattern);
}

// The work bitmap takes its colour format from the target, because a fresh memory DC is
// monochrome. A second Begin ends the first. On failure both bitmaps are deleted and the context
// stays not begun, so End has nothing to undo.
BOOL SECBtnDrawContext::Begin(CDC* pTarget, int cx, int cy) {
  End();
  if (!m_bmWork.CreateCompatibleBitmap(pTarget, cx, cy) || !m_bmMask.CreateBitmap(cx, cy, 1, 1, nullptr)) {
    m_bmWork.DeleteObject();
    m_bmMask.DeleteObject();
    return FALSE;
  }
  m_hOldWork = ::SelectObject(m_dcWork.m_hDC, m_bmWork.m_hObject);
  m_hOldMask = ::SelectObject(m_dcMask.m_hDC, m_bmMask.m_hObject);
  m_bBegun = TRUE;
  return TRUE;
}

void SECBtnDrawContext::End() {
  if (!m_bBegun) return;
  ::SelectObject(m_dcWork.m_hDC, m_hOldWork);
  ::SelectObject(m_dcMask.m_hDC, m_hOldMask);
  SelectGlyph(nullptr);
  // GDI does not delete a bitmap that is still selected into a DC, so the old ones are selected
  // back first.
  m_bmWork.DeleteObject();
  m_bmMask.DeleteObject();
  m_bBegun = FALSE;
}

// m_hGlyph mirrors what the glyph DC holds, so buttons sharing one bitmap skip the reselection.
// Selecting into m_dcGlyph anywhere else would break this. Null puts the DC's first bitmap back;
// the glyph bitmap itself is never deleted here.
void SECBtnDrawContext::SelectGlyph(HBITMAP hBitmap) {
  if (hBitmap == m_hGlyph) return;
  ::SelectObject(m_dcGlyph.m_hDC, hBitmap != nullptr ? (HGDIOBJ)hBitmap : m_hOldGlyph);
  m_hGlyph = hBitmap;
}

// ---- drawing ---------------------------------------------------------------------------------

void SECStdBtn::Draw(CDC& dc, SECBtnDrawContext& ctx) {
  CRect rect = GetRect();
  if (!dc.RectVisible(&rect)) return;
  if (DrawSeparator(dc)) return;
  // Must precede DrawButton, which reads the m_bHasGlyph and m_nImage set here.
  SelectGlyph(ctx);
  DrawButton(ctx);
  MakeBackgroundTransparent(dc, ctx);
  // Comes after the background step so that the frame's pixels are not taken for button face and
  // replaced.
  DrawSelection(ctx);
  BlitToTarget(dc, ctx);
}

void SECStdBtn::MakeBackgroundTransparent(CDC& dc, SECBtnDrawContext& ctx) {
  if (!UxIsThemed() || m_pOwner == nullptr || (m_pOwner->m_dwExStyle & 0x1100) != 0x1100) return;
  ShowBackgroundThrough(dc, ctx);
}

void SECStdBtn::ShowBackgroundThrough(CDC& dc, SECBtnDrawContext& ctx) {
  CDC& work = ctx.m_dcWork;
  CDC& mask = ctx.m_dcMask;
  // the mask: white where the work bitmap shows the button face
  const COLORREF oldBk = work.SetBkColor(::GetSysColor(COLOR_BTNFACE));
  // A blit from colour to monochrome gives white where the source equals its background colour
  // exactly. Glyph pixels of that colour turn transparent too, and the face drawn by DrawFace is
  // found only while secData.clrBtnFace equals the system colour.
  mask.BitBlt(0, 0, m_cx, m_cy, &work, 0, 0, SRCCOPY);
  work.SetBkColor(oldBk);
  // work ^ target, the face pixels cleared (DSna), ^ target again: the face
  // pixels become the target's, the others stay
  const COLORREF oldText = work.SetTextColor(RGB(0, 0, 0));
  const COLORREF oldBack = work.SetBkColor(RGB(255, 255, 255));
  // Traced on one byte with target 0x35: a face pixel 0xC0 becomes 0xF5, is cleared to 0 under the
  // white mask, and ends as 0x35. Another pixel 0x80 becomes 0xB5, is kept under the black mask,
  // and ends as 0x80.
  work.BitBlt(0, 0, m_cx, m_cy, &dc, m_x, m_y, SRCINVERT);
  work.BitBlt(0, 0, m_cx, m_cy, &mask, 0, 0, 0x00220326);
  work.BitBlt(0, 0, m_cx, m_cy, &dc, m_x, m_y, SRCINVERT);
  work.SetTextColor(oldText);
  work.SetBkColor(oldBack);
}

BOOL SECStdBtn::SelectGlyph(SECBtnDrawContext& ctx) {
  HBITMAP hBitmap = nullptr;
  int nImage = 0;
  // A true m_bHasGlyph implies an owner, and MakeMask and DrawDisabledGlyph use m_pOwner unchecked
  // on the strength of it. When it is false, m_nImage and the selected bitmap are left over from
  // before and must not be used.
  m_bHasGlyph = m_pOwner != nullptr && m_pOwner->GetGlyph(m_nID, hBitmap, nImage) && hBitmap != nullptr;
  if (m_bHasGlyph) {
    m_nImage = nImage;
    ctx.SelectGlyph(hBitmap);
  }
  return m_bHasGlyph;
}

// Customize mode shows every button plain. Otherwise pressed wins over disabled, disabled over
// checked, and checked over indeterminate; a button both disabled and checked gets its pattern
// inside DrawDisabledGlyph.
void SECStdBtn::DrawButton(SECBtnDrawContext& ctx) {
  if (m_pOwner != nullptr && m_pOwner->InCustomizeMode()) {
    DrawFace(ctx, TRUE, 0, 0, m_cx, m_cy);
    return;
  }
  DrawFace(ctx, FALSE, 0, 0, m_cx, m_cy);
  if (m_nStyle & SEC_TBBS_PRESSED) return;
  if (m_nStyle & SEC_TBBS_DISABLED) DrawDisabledGlyph(ctx, 0, 0, m_cx, m_cy);
  else if (m_nStyle & SEC_TBBS_CHECKED) DrawCheckedPattern(ctx, 0, 0, m_cx, m_cy);
  else if (m_nStyle & SEC_TBBS_INDETERMINATE) DrawIndeterminate(ctx, 0, 0, m_cx, m_cy);
}

CPoint SECStdBtn::GlyphPos(int cx, int cy) const {
  const int cxImage = m_pOwner != nullptr ? m_pOwner->GetImageWidth() : 16;
  const int cyImage = m_pOwner != nullptr ? m_pOwner->GetImageHeight() : 15;
  // The same centring as in DrawFace, before its shift for pressed or checked buttons. A 16 by 15
  // image in a 24 by 22 button lands at (3, 3).
  return CPoint((cx - cxImage - 1) / 2, (cy - cyImage) / 2);
}

// A negative nImageWidth means the owner's image width. bNoState ignores pressed, checked and hot.
// The classic look has a two-pixel edge, the cool look one pixel, and that only when sunken or
// hot.
void SECStdBtn::DrawFace(SECBtnDrawContext& ctx, BOOL bNoState, int x, int y, int cx, int cy, int nImageWidth) {
  CDC& dc = ctx.m_dcWork;
  const BOOL bCool = m_pOwner != nullptr && m_pOwner->IsCoolLook();
  const int cxImage = nImageWidth >= 0 ? nImageWidth : (m_pOwner != nullptr ? m_pOwner->GetImageWidth() : 16);
  const int cyImage = m_pOwner != nullptr ? m_pOwner->GetImageHeight() : 15;
  int gx = x + (cx - cxImage - 1) / 2, gy = y + (cy - cyImage) / 2;
  dc.FillSolidRect(x, y, cx, cy, secData.clrBtnFace);
  CRect rect(x, y, x + cx, y + cy);
  if (!bNoState && (m_nStyle & (SEC_TBBS_PRESSED | SEC_TBBS_CHECKED))) {
    dc.Draw3dRect(&rect, bCool ? secData.clrBtnShadow : secData.clrWindowFrame, secData.clrBtnHilite);
    if (!bCool) {
      rect.DeflateRect(1, 1);
      dc.Draw3dRect(&rect, secData.clrBtnShadow, secData.clrBtnFace);
    }
    // The glyph moves one pixel right and down with the sunken edge.
    ++gx;
    ++gy;
  } else if (bCool) {
    if (!bNoState && (m_nStyle & SEC_TBBS_HOT)) dc.Draw3dRect(&rect, secData.clrBtnHilite, secData.clrBtnShadow);
  } else {
    dc.Draw3dRect(&rect, secData.clrBtnHilite, secData.clrWindowFrame);
    rect.DeflateRect(1, 1);
    dc.Draw3dRect(&rect, secData.clrBtnFace, secData.clrBtnShadow);
  }
  // A command without a glyph shows the face alone.
  if (m_bHasGlyph) BlitGlyph(gx, gy, cxImage, cyImage, ctx, cxImage * m_nImage, 0);
}

void SECStdBtn::BlitGlyph(int x, int y, int cx, int cy, SECBtnDrawContext& ctx, int xSrc, int ySrc) {
  ctx.m_dcWork.BitBlt(x, y, cx, cy, &ctx.m_dcGlyph, xSrc, ySrc, SRCCOPY);
}

// Builds a mask that is black on the glyph's drawn pixels and white on its face-coloured and
// highlight pixels and all around it. Without a glyph it is wholly white.
void SECStdBtn::MakeMask(SECBtnDrawContext& ctx, int x, int y, int cx, int cy) {
  ctx.m_dcMask.PatBlt(0, 0, cx, cy, WHITENESS);
  if (!m_bHasGlyph) return;
  const CPoint g = GlyphPos(cx, cy);
  const int cxImage = m_pOwner->GetImageWidth(), cyImage = m_pOwner->GetImageHeight();
  const COLORREF oldBk = ctx.m_dcGlyph.SetBkColor(secData.clrBtnFace);
  ctx.m_dcMask.BitBlt(x + g.x, y + g.y, cxImage, cyImage, &ctx.m_dcGlyph, cxImage * m_nImage, 0, SRCCOPY);
  ctx.m_dcGlyph.SetBkColor(secData.clrBtnHilite);
  // SRCPAINT adds the highlight pixels to the white found by the first blit, which a plain copy
  // would overwrite.
  ctx.m_dcMask.BitBlt(x + g.x, y + g.y, cxImage, cyImage, &ctx.m_dcGlyph, cxImage * m_nImage, 0, SRCPAINT);
  ctx.m_dcGlyph.SetBkColor(oldBk);
}

namespace {
// Computes P ^ (S & (D ^ P)): with S all zeros this gives P, with S all ones it gives D.
constexpr DWORD ROP_PSDPxax = 0x00B8074A;  // pattern where the source is black
// Computes D ^ (S & (P ^ D)): with S all zeros this gives D, with S all ones it gives P.
constexpr DWORD ROP_DSPDxax = 0x00E20746;  // pattern where the source is white

// Paints the brush through the context's mask onto the work bitmap.
void BrushThroughMask(SECBtnDrawContext& ctx, CBrush& brush, const CRect& dst, CPoint src, DWORD rop) {
  CDC& dc = ctx.m_dcWork;
  // Black text and white background turn the mask's bits into all zeros and all ones, the only
  // source values for which these raster operations choose cleanly between brush and bitmap.
  const COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
  const COLORREF oldBk = dc.SetBkColor(RGB(255, 255, 255));
  CBrush* old = dc.SelectObject(&brush);
  dc.BitBlt(dst.left, dst.top, dst.Width(), dst.Height(), &ctx.m_dcMask, src.x, src.y, rop);
  // The brush must leave the DC before the caller's local CBrush is destroyed.
  dc.SelectObject(old);
  dc.SetTextColor(oldText);
  dc.SetBkColor(oldBk);
}
}  // namespace

void SECStdBtn::DrawDisabledGlyph(SECBtnDrawContext& ctx, int x, int y, int cx, int cy) {
  MakeMask(ctx, x, y, cx, cy);
  const CRect inside(x + 2, y + 2, x + cx - 2, y + cy - 2);
  if (m_bHasGlyph) {
    const CPoint g = GlyphPos(cx, cy);
    const CRect glyph(CPoint(x + g.x, y + g.y), CSize(m_pOwner->GetImageWidth(), m_pOwner->GetImageHeight()));
    // The coloured glyph from DrawFace is wiped first, since the embossed one is drawn from the
    // mask alone.
    ctx.m_dcWork.FillSolidRect(&glyph, secData.clrBtnFace);
    CBrush hilite(secData.clrBtnHilite), shadow(secData.clrBtnShadow);
    // The highlight goes one pixel right and down, then the shadow is painted in place over it. In
    // the other order the highlight would cover parts of the shape.
    BrushThroughMask(ctx, hilite, glyph + CPoint(1, 1), glyph.TopLeft(), ROP_PSDPxax);
    BrushThroughMask(ctx, shadow, glyph, glyph.TopLeft(), ROP_PSDPxax);
  }
  if (m_nStyle & SEC_TBBS_CHECKED) {
    ctx.m_dcMask.PatBlt(0, 0, cx, cy, WHITENESS);
    MakeMask(ctx, x, y, cx, cy);
    BrushThroughMask(ctx, ctx.m_brDither, inside, inside.TopLeft(), ROP_DSPDxax);
  }
}

void SECStdBtn::DrawCheckedPattern(SECBtnDrawContext& ctx, int x, int y, int cx, int cy) {
  MakeMask(ctx, x, y, cx, cy);
  // The inset of two pixels spares the edge drawn by DrawFace: a 24 by 22 button is filled from
  // (2, 2) up to (22, 20).
  const CRect inside(x + 2, y + 2, x + cx - 2, y + cy - 2);
  BrushThroughMask(ctx, ctx.m_brDither, inside, inside.TopLeft(), ROP_DSPDxax);
}

void SECStdBtn::DrawIndeterminate(SECBtnDrawContext& ctx, int x, int y, int cx, int cy) {
  MakeMask(ctx, x, y, cx, cy);
  const CRect inside(x + 2, y + 2, x + cx - 2, y + cy - 2);
  CBrush shadow(secData.clrBtnShadow);
  // The glyph becomes a flat shadow-coloured shape and the dither fills the rest. The two
  // operations paint opposite parts of the mask, so together they cover the whole inside.
  BrushThroughMask(ctx, shadow, inside, inside.TopLeft(), ROP_PSDPxax);
  BrushThroughMask(ctx, ctx.m_brDither, inside, inside.TopLeft(), ROP_DSPDxax);
}

void SECStdBtn::DrawSelection(SECBtnDrawContext& ctx) {
  if (m_nStyle & SEC_TBBS_CUSTOMSEL) DrawSelectionFrame(ctx);
}

void SECStdBtn::DrawSelectionFrame(SECBtnDrawContext& ctx) {
  CDC& dc = ctx.m_dcWork;
  const COLORREF oldBk = dc.SetBkColor(RGB(255, 255, 255));
  const COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
  const CRect rect(0, 0, m_cx, m_cy);
  // With no previous rectangle this only draws, inverting a dotted frame three pixels wide. The
  // black and white set above are the colours of its dot pattern.
  dc.DrawDragRect(&rect, CSize(3, 3), nullptr, CSize(0, 0));
  dc.SetBkColor(oldBk);
  dc.SetTextColor(oldText);
}

void SECStdBtn::BlitToTarget(CDC& dc, SECBtnDrawContext& ctx) {
  dc.BitBlt(m_x, m_y, m_cx, m_cy, &ctx.m_dcWork, 0, 0, SRCCOPY);
}
