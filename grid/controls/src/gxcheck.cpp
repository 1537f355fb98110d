// Check-box and progress cells.
#include <grid/gxcheck.h>
#include <grid/gxcore.h>
#include <grid/gxdib.h>
#include <grid/gxstate.h>
#include <platform/paint.h>
#include <platform/mbstring.h>
#include "sheet_values.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

// Draws and toggles check-box cells and draws progress bars with a caption. A click or Space ends
// in OnClickedButton: CGXCheckBox stores the next value at once, while CGXCheckBoxEx keeps it in
// its loaded style until StoreEdit writes it to the grid. Drawing derives state flags from the
// value, finds the box with CalcBoxRect and copies an image from a strip loaded on first use, or
// paints a simple box when there is none. Mouse handling depends on m_rectBox, which both drawing
// and ComputeBox set. CGXProgressCtrl reads its limits from user attributes, for the bar as well
// as for clamping values on storing.
IMPLEMENT_DYNAMIC(CGXCheckBox, CGXControl)
IMPLEMENT_DYNAMIC(CGXCheckBoxEx, CGXCheckBox)
IMPLEMENT_DYNAMIC(CGXProgressCtrl, CGXControl)

namespace {
// A missing attribute and an empty one look the same to the callers, which put in their default
// for both.
CString Attribute(const CGXStyle& s, WORD id) {
  return s.GetIncludeUserAttribute(id) ? s.GetUserAttribute(id).GetValue() : CString();
}

// atol without undefined overflow: the value saturates at the long range.
LONG SaturatingAtol(const CString& text) {
  errno = 0;
  // strtoll stops at its own limits and the clamp narrows that to 32 bits: "3000000000" gives
  // 2147483647. "12abc" gives 12, and text without a leading number gives 0.
  long long v = std::strtoll(text, nullptr, 10);
  return (LONG)std::clamp<long long>(v, INT32_MIN, INT32_MAX);  // LONG is 32 bits
}
}  // namespace

// ---- check box ----

CGXCheckBox::CGXCheckBox(CGXGridCore* pGrid, BOOL b3dLook, UINT nBitmapScreen, UINT nBitmapPrint)
    : CGXControl(pGrid),
      m_b3dLook(b3dLook),
      m_nBitmapScreen(nBitmapScreen ? nBitmapScreen
                      : b3dLook     ? 20024
                                    : 20026),
      m_nBitmapPrint(nBitmapPrint ? nBitmapPrint : 20026) {}

// The control owns both strips. Wherever else they are freed the handle is set to null, so that
// nothing is freed twice.
CGXCheckBox::~CGXCheckBox() {
  if (m_hDibScreen) ::GlobalFree(m_hDibScreen);
  if (m_hDibPrint) ::GlobalFree(m_hDibPrint);
}

namespace {

// A strip resource of the library's module, else of the program.
HGLOBAL LoadStrip(UINT nID) {
  // The caller owns the returned block and has to free it.
  HGLOBAL h = GXLoadDIBResource(AfxGetResourceHandle(), MAKEINTRESOURCE(nID));
  return h ? h : GXLoadDIBResource(AfxGetInstanceHandle(), MAKEINTRESOURCE(nID));
}

// The header of a strip of five square images of the box size with a
// colour table, when the block holds all of it; null otherwise.
BITMAPINFOHEADER* StripHeader(HGLOBAL h, int nBoxSize) {
  if (!h) return nullptr;
  const SIZE_T size = ::GlobalSize(h);
  auto* p = static_cast<BITMAPINFOHEADER*>(::GlobalLock(h));
  ::GlobalUnlock(h);  // the block is movable in name only: the pointer stays valid
  // The block size is tested before any header field is read. More than 8 bits per pixel are
  // refused because LoadBitmaps recolours the strip through its colour table. For a box of 13 the
  // strip must be at least 65 wide.
  if (!p || size < sizeof(BITMAPINFOHEADER) || p->biSize < sizeof(BITMAPINFOHEADER) || p->biBitCount > 8 ||
      p->biCompression != 0 || p->biWidth < 5 * nBoxSize || std::abs(p->biHeight) < nBoxSize)
    return nullptr;
  // Rows are padded to 4 bytes: 65 pixels of 4 bits are 260 bits, (260 + 31) / 32 * 4 = 36 bytes.
  // The 64-bit arithmetic keeps a huge width from wrapping round to a small need.
  const unsigned long long stride = ((unsigned long long)p->biWidth * p->biBitCount + 31) / 32 * 4;
  const unsigned long long need = p->biSize + GXDIBNumColors(p) * 4ull + stride * (unsigned)std::abs(p->biHeight);
  return need <= size ? p : nullptr;
}

}  // namespace

// Replaces both strips and rewrites their colour tables in place. The result speaks for the screen
// strip only; without a print strip DrawCheckBox prints with the screen one.
BOOL CGXCheckBox::LoadBitmaps() {
  for (HGLOBAL* h : {&m_hDibScreen, &m_hDibPrint}) {
    if (*h) ::GlobalFree(*h);
    *h = nullptr;
  }
  m_hDibScreen = LoadStrip(m_nBitmapScreen);
  m_hDibPrint = LoadStrip(m_nBitmapPrint);
  // A block that fails the check is freed at once, so a handle left non-null after this loop has a
  // usable header.
  for (HGLOBAL* h : {&m_hDibScreen, &m_hDibPrint}) {
    BITMAPINFOHEADER* p = StripHeader(*h, m_nBoxSize);
    if (!p) {
      if (*h) ::GlobalFree(*h);
      *h = nullptr;
      continue;
    }
    // The table starts biSize bytes into the block, not at a fixed offset, because longer header
    // forms are accepted too.
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(p) + p->biSize);
    for (UINT i = 0; i < GXDIBNumColors(p); ++i) {
      const COLORREF c = RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
      // The address of the handle tells which strip is being mapped, as both go through the same
      // loop.
      const COLORREF m = MapColor(c, h == &m_hDibPrint);
      if (m == c) continue;
      table[i].rgbRed = GetRValue(m);
      table[i].rgbGreen = GetGValue(m);
      table[i].rgbBlue = GetBValue(m);
    }
  }
  return m_hDibScreen != nullptr;
}

// The colour tables hold the system colours from the time of loading, so the strips are dropped
// and the next DrawCheckBox loads and maps them afresh.
void CGXCheckBox::OnGridSysColorChange() {
  for (HGLOBAL* h : {&m_hDibScreen, &m_hDibPrint}) {
    if (*h) ::GlobalFree(*h);
    *h = nullptr;
  }
  CGXControl::OnGridSysColorChange();
}

// An empty attribute counts as missing, here and in UncheckedText. Neither text is ever empty,
// which leaves the empty value free for the third state.
CString CGXCheckBox::CheckedText(const CGXStyle& style) {
  CString s = Attribute(style, GX_IDS_UA_CHECKBOX_CHECKED);
  return s.IsEmpty() ? CString("1") : s;
}
CString CGXCheckBox::UncheckedText(const CGXStyle& style) {
  CString s = Attribute(style, GX_IDS_UA_CHECKBOX_UNCHECKED);
  return s.IsEmpty() ? CString("0") : s;
}

// With the default texts two states alternate between "1" and "0", and three states run "1", "0",
// empty, "1". A value that matches neither text goes to checked.
CString CGXCheckBox::NextValue(const CString& value, const CGXStyle& style) {
  CString on = CheckedText(style), off = UncheckedText(style);
  if (value == on) return off;
  if (IsTriState(style) && value == off) return CString();
  return on;
}

// Neither GX_CHK_CHECKED nor GX_CHK_UNCHECKED in the result means undetermined, which only a
// tri-state cell can be; in a two-state cell an unknown value counts as unchecked. A disabled cell
// borrows the pressed flag, as both share an image.
UINT CGXCheckBox::GetState(DWORD nRow, DWORD nCol, const CGXStyle& style) {
  UINT st = 0;
  if (style.Has(CGXStyle::incEnabled) && !style.GetEnabled()) st |= GX_CHK_PRESSED;
  // m_bPressed belongs to the bound cell alone. Without this test other cells drawn by the same
  // control would look pressed with it.
  if (IsInitAt(nRow, nCol) && m_pGrid->IsCurrentCell(nRow, nCol)) {
    st |= GX_CHK_CURRENT;
    if (m_bPressed) st |= GX_CHK_PRESSED;
  }
  const CString& v = style.GetValue();
  if (v == CheckedText(style)) st |= GX_CHK_CHECKED;
  else if (!IsTriState(style) || v == UncheckedText(style)) st |= GX_CHK_UNCHECKED;
  return st;
}

// Box and caption are aligned as one block, but only the box is returned. With a box of 13 and a
// caption 40 wide the block is 19 + 40 = 59, so centred in a cell of 100 the box starts at 41 / 2
// = 20. The DC must already hold the cell's font.
CRect CGXCheckBox::CalcBoxRect(CDC* pDC, CRect rect, LPCTSTR pszCaption, UINT nAlign) {
  int w = m_nBoxSize, h = m_nBoxSize;
  if (pszCaption && *pszCaption) {
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    w = m_nBoxSize * 3 / 2 + pDC->GetTextExtent(pszCaption, (int)strlen(pszCaption)).cx;
    h = std::min<int>(tm.tmHeight + tm.tmInternalLeading, m_nBoxSize);
  }
  int freeX = rect.Width() - w, freeY = rect.Height() - h;
  // Left alignment insets the box by 3 pixels without regard to the room. At the top the inset
  // shrinks with the room: 2 free pixels give an inset of 2, none give 0.
  int x = rect.left + 3, y;
  if (nAlign & DT_CENTER) x = rect.left + std::max(freeX / 2, 0);
  else if (nAlign & DT_RIGHT) x = rect.left + std::max(freeX, 0);
  if (nAlign & DT_VCENTER) y = rect.top + std::max(freeY / 2, 0);
  else if (nAlign & DT_BOTTOM) y = freeY >= 0 ? rect.bottom - h : rect.top;
  else y = rect.top + std::max(std::min(freeY, 3), 0);
  CRect box(x, y, x + m_nBoxSize, y + m_nBoxSize);
  // In a small cell the result is the visible part of the box or empty, so clicks outside the cell
  // can't hit it.
  box.IntersectRect(&box, &rect);
  return box;
}

// The strips are drawn in placeholder colours: black, red, green and light grey stand for window
// text, window, frame and button face. In print black stays and red becomes white, while green and
// grey still follow the system. Other colours pass unchanged.
COLORREF CGXCheckBox::MapColor(COLORREF c, BOOL bPrint) {
  if (c == RGB(0, 0, 0)) return bPrint ? c : ::GetSysColor(COLOR_WINDOWTEXT);
  if (c == RGB(255, 0, 0)) return bPrint ? RGB(255, 255, 255) : ::GetSysColor(COLOR_WINDOW);
  if (c == RGB(0, 255, 0)) return ::GetSysColor(COLOR_WINDOWFRAME);
  if (c == RGB(192, 192, 192)) return ::GetSysColor(COLOR_BTNFACE);
  return c;
}

// The five images of the box (unchecked, checked, both pressed or disabled,
// undetermined) drawn in the placeholder colours mapped for the device.
void CGXCheckBox::DrawCheckBox(CDC* pDC, CRect rect, UINT nState, UINT nAlign, LPCTSTR pszCaption) {
  CRect box = CalcBoxRect(pDC, rect, pszCaption, nAlign);
  // Each cell drawn overwrites this, so it may belong to another cell than the bound one; the
  // button-down and double-click handlers therefore call ComputeBox first.
  m_rectBox = box;
  if (box.Width() < m_nBoxSize || box.Height() < m_nBoxSize) {
    if (box.IsRectEmpty()) return;
  }
  const BOOL print = pDC->IsPrinting();
  // The index into the strip: 0 unchecked, 1 checked, 2 and 3 the same pressed, and 4
  // undetermined, which overrides pressed.
  int image = (nState & GX_CHK_PRESSED) ? 2 : 0;
  if (nState & GX_CHK_CHECKED) image += 1;
  if (!(nState & (GX_CHK_CHECKED | GX_CHK_UNCHECKED))) image = 4;
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&box);
  // The image keeps its full size even when the box is cut; the clip region trims it, where
  // scaling to the visible part would squeeze it.
  CRect r(box.left, box.top, box.left + m_nBoxSize, box.top + m_nBoxSize);
  // the image of the strip for the device
  if (!m_hDibScreen) LoadBitmaps();
  // The block is checked again before its bits are read; null leads to the drawn box below.
  if (BITMAPINFOHEADER* p = StripHeader(print && m_hDibPrint ? m_hDibPrint : m_hDibScreen, m_nBoxSize)) {
    const BYTE* bits = reinterpret_cast<const BYTE*>(p) + p->biSize + GXDIBNumColors(p) * 4;
    // Source rows of a bottom-up strip count from the bottom: with 16 rows and a box of 13,
    // reading starts at row 3.
    const int sy = p->biHeight > 0 ? p->biHeight - m_nBoxSize : 0;  // the top row of a bottom-up strip
    ::StretchDIBits(pDC->GetSafeHdc(), r.left, r.top, m_nBoxSize, m_nBoxSize, image * m_nBoxSize, sy, m_nBoxSize,
                    m_nBoxSize, bits, reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS, SRCCOPY);
    pDC->RestoreDC(saved);
    return;
  }
  // no strip: the box is drawn
  COLORREF face = MapColor(image >= 2 ? RGB(192, 192, 192) : RGB(255, 0, 0), print);
  COLORREF ink = MapColor(RGB(0, 0, 0), print);
  // In print the box gets the flat frame even with the 3D look.
  if (m_b3dLook && !print) {
    pDC->FillSolidRect(&r, face);
    CRect e = r;
    pDC->DrawEdge(&e, EDGE_SUNKEN, BF_RECT);
  } else {
    pDC->FillSolidRect(&r, face);
    CRect e = r;
    CBrush b(ink);
    pDC->FrameRect(&e, &b);
  }
  if (image == 1 || image == 3 || image == 4) {
    COLORREF mark = image == 4 ? MapColor(RGB(128, 128, 128), print) : ink;
    // the check mark: three strokes of a "v", two pixels each
    for (int i = 0; i < 7; ++i) {
      // The first three columns go down from top + 5 to top + 7 and the next four climb to top +
      // 3; each is one pixel wide and three high.
      int x = r.left + 3 + i;
      int y = i < 3 ? r.top + 5 + i : r.top + 7 - (i - 2);
      pDC->FillSolidRect(x, y, 1, 3, mark);
    }
  }
  pDC->RestoreDC(saved);
}

// The undetermined state has one answer, pressed or not.
int CGXCheckBox::ThemeState(UINT nState) {
  const BOOL pressed = (nState & GX_CHK_PRESSED) != 0;
  if (nState & GX_CHK_CHECKED) return pressed ? GX_CBS_CHECKEDPRESSED : GX_CBS_CHECKEDNORMAL;
  if (nState & GX_CHK_UNCHECKED) return pressed ? GX_CBS_UNCHECKEDPRESSED : GX_CBS_UNCHECKEDNORMAL;
  return GX_CBS_CHECKEDDISABLED;
}

void CGXCheckBox::DrawThemedCheckBox(HTHEME, CDC* pDC, CRect rect, UINT nState, UINT nAlign, LPCTSTR pszCaption) {
  DrawCheckBox(pDC, rect, nState, nAlign, pszCaption);
}

void CGXCheckBox::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle*) {
  const CGXStyle& s = style;
  UINT state = GetState(nRow, nCol, s);
  // A style without alignment means left and top; ComputeBox must use the same defaults for the
  // hit area to match the drawing.
  UINT align = (s.Has(CGXStyle::incHorzAlign) ? s.GetHorizontalAlignment() : DT_LEFT) |
               (s.Has(CGXStyle::incVertAlign) ? s.GetVerticalAlignment() : DT_TOP);
  // The font has to be selected before DrawCheckBox, because CalcBoxRect measures the caption with
  // it.
  CFont* pOld = SelectStyleFont(pDC, s);
  DrawBackground(pDC, rect, s);
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  COLORREF oldText = pDC->SetTextColor(s.Has(CGXStyle::incTextColor) ? s.GetTextColor() : RGB(0, 0, 0));
  CRect r = GetCellRect(nRow, nCol, &rect, &s);
  CString caption = s.GetChoiceList();
  DrawCheckBox(pDC, r, state, align, caption);
  if (!caption.IsEmpty()) {
    // The caption starts one and a half box widths in, the gap that CalcBoxRect reckons with: 19
    // pixels for a box of 13.
    CRect t(r.left + m_nBoxSize * 3 / 2, r.top, r.right, r.bottom);
    BOOL wrap = s.Has(CGXStyle::incWrapText) && s.GetWrapText();
    pDC->DrawText(caption, &t, align | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
  }
  pDC->SetTextColor(oldText);
  pDC->SetBkMode(oldMode);
  if (pOld) pDC->SelectObject(pOld);
}

CSize CGXCheckBox::CalcSize(CDC* pDC, DWORD, DWORD, const CGXStyle& style, const CGXStyle*, BOOL) {
  int margin = ::GetSystemMetrics(SM_CXFRAME) / 2;
  // A frame of 4 pixels gives 2 and so becomes 3; a frame of 10 gives 5 and stays.
  if (margin < 4) margin = 3;
  CFont* pOld = SelectStyleFont(pDC, style);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  // Without a caption the width allows for the font's widest character and the height for one
  // line.
  int cx = tm.tmMaxCharWidth, lines = 1;
  CString caption = style.GetChoiceList();
  if (!caption.IsEmpty()) {
    cx = 0;
    lines = 0;
    int start = 0;
    // The test includes the length itself, so a caption that ends in a line break counts its empty
    // last line: "a\n" has two lines.
    while (start <= caption.GetLength()) {
      int end = caption.Find('\n', start);
      if (end < 0) end = caption.GetLength();
      CString line = caption.Mid(start, end - start);
      line.TrimRight("\r");
      cx = std::max<int>(cx, pDC->GetTextExtent(line).cx);
      ++lines;
      start = end + 1;
    }
  }
  if (pOld) pDC->SelectObject(pOld);
  // Two lines of 16 need 33 pixels, more than the 17 of a box of 13, so the text decides the
  // height.
  CSize sz(cx + 2 * margin + m_nBoxSize + 6, std::max<int>(m_nBoxSize + 4, lines * tm.tmHeight + 1));
  return AddBorderSize(sz, style);
}

// CGXCheckBoxEx has its own form of this and of CellReadOnly, which looks at the pending style
// while it is active.
CGXStyle CGXCheckBox::CurrentStyle() { return m_pGrid->LookupStyleRowCol(m_nRow, m_nCol); }
BOOL CGXCheckBox::CellReadOnly() { return CGXControl::IsReadOnly(); }

// Repeats the measuring of Draw outside of painting, with the same font and alignment, so that the
// hit area lies where the box is shown.
CRect CGXCheckBox::ComputeBox() {
  CGXStyle s = CurrentStyle();
  CWnd* w = m_pGrid->GridWnd();
  CClientDC dc(w && w->m_hWnd ? w : nullptr);
  m_pGrid->OnPrepareDC(&dc);
  CFont* pOld = SelectStyleFont(&dc, s);
  UINT align = (s.Has(CGXStyle::incHorzAlign) ? s.GetHorizontalAlignment() : DT_LEFT) |
               (s.Has(CGXStyle::incVertAlign) ? s.GetVerticalAlignment() : DT_TOP);
  CRect r = GetCellRect(m_nRow, m_nCol, nullptr, &s);
  m_rectBox = CalcBoxRect(&dc, r, s.GetChoiceList(), align);
  if (pOld) dc.SelectObject(pOld);
  return m_rectBox;
}

// The cell is tested as well as the box, since m_rectBox may come from another cell that was drawn
// last.
BOOL CGXCheckBox::PointInBox(CPoint pt) {
  DWORD row = 0, col = 0;
  m_pGrid->HitTest(pt, &row, &col);
  return row == m_nRow && col == m_nCol && m_rectBox.PtInRect(pt);
}

BOOL CGXCheckBox::OnLButtonDown(UINT, CPoint pt, UINT nHitState) {
  if (!IsInit() || CellReadOnly()) return FALSE;
  ComputeBox();
  if (m_rectBox.PtInRect(pt)) {
    m_bPressed = TRUE;
    Refresh();
  }
  // A press beside the box is reported as handled too, but leaves the box unpressed.
  return TRUE;
}

// The pressed look follows the pointer in and out of the box, and only a change causes a repaint.
void CGXCheckBox::OnMouseMove(UINT, CPoint pt) {
  BOOL pressed = PointInBox(pt);
  if (m_bPressed != pressed) {
    m_bPressed = pressed;
    Refresh();
  }
}

BOOL CGXCheckBox::OnLButtonUp(UINT, CPoint pt, UINT nHitState) {
  BOOL was = m_bPressed;
  // Cleared before the refresh and the click, so that both repaint the box as released.
  m_bPressed = FALSE;
  if (was) Refresh();
  if (PointInBox(pt)) OnClickedButton(nullptr);
  return TRUE;
}

BOOL CGXCheckBox::OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) {
  if (!IsInit() || CellReadOnly()) return CGXControl::OnLButtonDblClk(nFlags, pt, nHitState);
  ComputeBox();
  if (m_rectBox.PtInRect(pt)) OnClickedButton(nullptr);
  // The base class sees the double click in either case, but here its answer is dropped and the
  // message counts as handled.
  CGXControl::OnLButtonDblClk(nFlags, pt, nHitState);
  return TRUE;
}

// The base class has the first say; Space toggles only if it didn't take the key. This path shows
// no pressed look.
BOOL CGXCheckBox::ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  if (CGXControl::ProcessKeys(pSender, nMessage, nChar, nRepCnt, flags)) return TRUE;
  if (nMessage == WM_CHAR && nChar == ' ' && IsInit()) {
    OnClickedButton(nullptr);
    return TRUE;
  }
  return FALSE;
}

// Drops a press in progress without a click, so the value stays as it is.
void CGXCheckBox::OnGridCancelMode() {
  if (!m_bPressed) return;
  m_bPressed = FALSE;
  Refresh();
}

void CGXCheckBox::OnClickedButton(CGXChild*) {
  // Each refusal leaves the value untouched. After it the order is store, then notify, so the
  // grid's handler is called with the store already attempted.
  if (!IsInit() || !OnStartEditing() || CellReadOnly()) return;
  CGXStyle s = CurrentStyle();
  GXStoreCellValue(m_pGrid, m_nRow, m_nCol, NextValue(s.GetValue(), s), GX_UPDATENOW);
  m_pGrid->OnClickedButtonRowCol(m_nRow, m_nCol);
}

// Only tri-state cells are changed: a text that is neither the checked nor the unchecked one,
// ignoring case, becomes the empty, undetermined value. Two-state cells keep their text.
BOOL CGXCheckBox::ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
  CGXStyle s = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  if (IsTriState(s) && str.CompareNoCase(CheckedText(s)) != 0 && str.CompareNoCase(UncheckedText(s)) != 0) str.Empty();
  return TRUE;
}

// ---- editing check box ----

// The pending value lives in the kept style (LoadStyle) from activation
// until Store.

void CGXCheckBoxEx::Init(DWORD nRow, DWORD nCol) {
  CGXCheckBox::Init(nRow, nCol);
  m_bActive = FALSE;
  LoadStyle();
}

// Only the step from inactive to active reloads the style; a repeated SetActive(TRUE) would
// otherwise throw the pending value away.
void CGXCheckBoxEx::SetActive(BOOL bActive) {
  if (bActive && !m_bActive) ReloadStyle();
  CGXCheckBox::SetActive(bActive);
}

// Falls back to the grid's style when the control is inactive or no style could be loaded.
CGXStyle CGXCheckBoxEx::CurrentStyle() {
  const CGXStyle* s = m_bActive ? LoadStyle() : nullptr;
  return s ? *s : CGXCheckBox::CurrentStyle();
}

// While active the kept style decides for the cell, but a read-only grid still overrules it.
BOOL CGXCheckBoxEx::CellReadOnly() {
  const CGXStyle* s = m_bActive ? LoadStyle() : nullptr;
  if (!s) return CGXCheckBox::CellReadOnly();
  return m_pGrid->IsReadOnly() || (s->Has(CGXStyle::incReadOnly) && s->GetReadOnly());
}

// Only the value is taken from the pending style, into a copy; the look comes from the style
// passed in. Other cells drawn by this control show their own value.
void CGXCheckBoxEx::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* p) {
  const CGXStyle* pending = m_bActive && IsInitAt(nRow, nCol) ? LoadStyle() : nullptr;
  if (pending) {
    CGXStyle s(style);
    s.SetValue(pending->GetValue());
    CGXCheckBox::Draw(pDC, rect, nRow, nCol, s, p);
    return;
  }
  CGXCheckBox::Draw(pDC, rect, nRow, nCol, style, p);
}

void CGXCheckBoxEx::OnClickedButton(CGXChild*) {
  if (!IsInit()) return;
  if (!m_bActive) {
    if (!OnStartEditing()) return;
    // Activation reloads the kept style, so it must come before the read-only test and the new
    // value, which both use that style.
    SetActive(TRUE);
  }
  if (CellReadOnly()) return;
  const CGXStyle* s = LoadStyle();
  if (!s) return;
  // Every click builds on the pending value, not on the one in the grid, so repeated clicks go
  // through the states before anything is stored.
  ChangePendingValue(NextValue(s->GetValue(), *s));
  m_pGrid->OnClickedButtonRowCol(m_nRow, m_nCol);
}

void CGXCheckBoxEx::SetCurrentText(const CString& str) { SetPendingText(str); }

// Delete is caught ahead of the base class while editing. The empty value shows as undetermined in
// a tri-state cell and as unchecked otherwise.
BOOL CGXCheckBoxEx::ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  if (nMessage == WM_KEYDOWN && nChar == VK_DELETE && m_bActive && !CellReadOnly()) {
    ChangePendingValue("");
    return TRUE;
  }
  return CGXCheckBox::ProcessKeys(pSender, nMessage, nChar, nRepCnt, flags);
}

// Without a change there is nothing to store and the result is TRUE; otherwise it is the result of
// the store.
BOOL CGXCheckBoxEx::StoreEdit() {
  const CGXStyle* s = GetModify() && IsInit() ? LoadStyle() : nullptr;
  if (!s) return TRUE;
  // Copied because s points to the kept style, which FreeStyle gives up before the value is
  // stored.
  CString value = s->GetValue();
  SetActive(FALSE);
  SetModify(FALSE);
  FreeStyle(TRUE);
  return GXStoreCellValue(m_pGrid, m_nRow, m_nCol, value, GX_INVALIDATE);
}

// ---- progress ----

LONG CGXProgressCtrl::Minimum(const CGXStyle& s) { return SaturatingAtol(Attribute(s, GX_IDS_UA_PROGRESS_MIN)); }
// A missing limit reads as 0. With neither set, BarWidth gives a full bar for a value above 0 and
// none otherwise.
LONG CGXProgressCtrl::Maximum(const CGXStyle& s) { return SaturatingAtol(Attribute(s, GX_IDS_UA_PROGRESS_MAX)); }

// The value is compared with the minimum first, so an empty or reversed range gives a full bar
// only above nMin. In doubles the range can't overflow: 30 of 0 to 100 in 200 pixels has a scale
// of 0.5 and a bar of 60.
int CGXProgressCtrl::BarWidth(LONG value, LONG nMin, LONG nMax, int cellWidth) {
  if (cellWidth <= 0 || value <= nMin) return 0;
  if (nMax <= nMin || value >= nMax) return cellWidth;
  double scale = ((double)nMax - (double)nMin) / cellWidth;
  return std::clamp((int)(((double)value - (double)nMin) / scale), 0, cellWidth);
}

// Accepts "%%" and exactly one conversion of d, i, u, x, X, o with at most
// the flags "-+ #0", a width and a precision below 100; the long is passed
// with an "l" inserted.  Anything else shows the text as it stands.
CString CGXProgressCtrl::FormatCaption(const CString& mask, LONG value) {
  CString out;
  int conversions = 0;
  const int n = mask.GetLength();
  for (int i = 0; i < n; ++i) {
    char c = mask[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 < n && mask[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // The format is rebuilt from accepted characters only, so Format never meets a conversion such
    // as "%s" that expects another kind of argument. "%3d%%" with 42 gives " 42%".
    CString spec = "%";
    int j = i + 1;
    while (j < n && strchr("-+ #0", mask[j])) spec += mask[j++];
    int digits = 0;
    while (j < n && quilex::IsAsciiDigit((unsigned char)mask[j]) && digits < 3) spec += mask[j++], ++digits;
    // The loop ends at the third digit, so "%99d" passes and "%100d" returns the mask unchanged.
    if (digits == 3) return mask;
    if (j < n && mask[j] == '.') {
      spec += mask[j++];
      digits = 0;
      while (j < n && quilex::IsAsciiDigit((unsigned char)mask[j]) && digits < 3) spec += mask[j++], ++digits;
      if (digits == 3) return mask;
    }
    if (j < n && mask[j] == 'l') ++j;  // an explicit long is the same
    // Returning the mask drops what was built so far: "%d of %d" appears just like that, with no
    // number filled in. A lone "%" at the end does the same.
    if (j >= n || !strchr("diuxXo", mask[j]) || ++conversions > 1) return mask;
    spec += 'l';
    spec += mask[j];
    CString part;
    part.Format(spec, (long)value);
    out += part;
    // The loop's own step then moves past the conversion letter.
    i = j;
  }
  return out;
}

void CGXProgressCtrl::GetProgressText(CString& str, DWORD, DWORD, const CGXStyle& style) {
  CString mask = Attribute(style, GX_IDS_UA_PROGRESS_CAPTIONMASK);
  // Without a mask the text is empty, and Draw stops after the bar.
  str = mask.IsEmpty() ? CString() : FormatCaption(mask, SaturatingAtol(style.GetValue()));
}

COLORREF CGXProgressCtrl::GetBarColor(BOOL bFilled, const CGXStyle& style) {
  return bFilled ? (style.Has(CGXStyle::incTextColor) ? style.GetTextColor() : RGB(0, 0, 0))
                 : (style.Has(CGXStyle::incInterior) ? style.GetInterior().GetColor() : RGB(255, 255, 255));
}
// Text over the bar takes the colour of the empty part and the other way round, so it stands out
// on both as far as the two colours differ.
COLORREF CGXProgressCtrl::GetBarTextColor(BOOL bOverBar, const CGXStyle& style) {
  return GetBarColor(!bOverBar, style);
}

void CGXProgressCtrl::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle*) {
  CRect r = m_pGrid->SubtractBorders(rect, style, TRUE);
  if (r.IsRectEmpty()) return;
  const BOOL bw = pDC->IsPrinting() && m_pGrid->GetParam() && m_pGrid->GetParam()->GetProperties() &&
                  m_pGrid->GetParam()->GetProperties()->GetBlackWhite();
  LONG nMin = Minimum(style), nMax = Maximum(style), value = SaturatingAtol(style.GetValue());
  // Value units per pixel; 1 stands in where the division would be by zero.
  m_dScale = r.Width() > 0 && nMax != nMin ? ((double)nMax - nMin) / r.Width() : 1;
  int barW = BarWidth(value, nMin, nMax, r.Width());
  // The two rectangles share an edge and together cover the cell inside its borders, so no
  // separate background is painted.
  CRect bar(r.left, r.top, r.left + barW, r.bottom), rest(r.left + barW, r.top, r.right, r.bottom);
  COLORREF cBar = bw ? RGB(0, 0, 0) : GetBarColor(TRUE, style),
           cRest = bw ? RGB(255, 255, 255) : GetBarColor(FALSE, style);
  COLORREF tBar = bw ? RGB(255, 255, 255) : GetBarTextColor(TRUE, style);
  COLORREF tRest = bw ? RGB(0, 0, 0) : GetBarTextColor(FALSE, style);
  if (!rest.IsRectEmpty()) pDC->FillSolidRect(&rest, cRest);
  if (!bar.IsRectEmpty()) pDC->FillSolidRect(&bar, cBar);
  if (barW > 1 && style.Has(CGXStyle::incDraw3dFrame) && style.GetDraw3dFrame())
    pDC->DrawEdge(&bar, style.GetDraw3dFrame() == 1 ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT);
  CString text;
  GetProgressText(text, nRow, nCol, style);
  if (text.IsEmpty()) return;
  CFont* pOld = SelectStyleFont(pDC, style);
  CSize sz = pDC->GetTextExtent(text);
  // A caption as wide as the cell or wider is left out, not cut.
  if (sz.cx < r.Width()) {
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    int x = r.left + (r.Width() - sz.cx) / 2;
    CRect t(x, r.top, x + sz.cx, r.bottom);
    // The caption is drawn in up to two passes: whole in the colour for the empty part, then again
    // over the bar, clipped to it. With the bar ending at 60 and text from 50 to 90, the second
    // pass recolours 50 to 60. Text wholly on one side needs one pass.
    if (t.right >= bar.right) {
      pDC->SetTextColor(tRest);
      pDC->DrawText(text, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (t.left < bar.right) {
      int saved = pDC->SaveDC();
      if (t.right > bar.right) pDC->IntersectClipRect(&bar);
      pDC->SetTextColor(tBar);
      pDC->DrawText(text, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      pDC->RestoreDC(saved);
    }
    pDC->SetBkMode(oldMode);
  }
  if (pOld) pDC->SelectObject(pOld);
}

BOOL CGXProgressCtrl::StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                                 const CGXStyle* pOldStyle) {
  // a value given back (undo, redo) is stored as it was, also one outside
  // the limits (the cell may have held it before it showed progress)
  if (pStyle && mt != 4 && !m_pGrid->m_bRestoringStyles && pStyle->Has(CGXStyle::incValue)) {
    CGXStyle old = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
    // Limits that arrive in the same style count before the cell's old ones, provided it brings a
    // minimum.
    const CGXStyle& lim = pStyle->GetIncludeUserAttribute(GX_IDS_UA_PROGRESS_MIN) ? *pStyle : old;
    LONG nMin = Minimum(lim), nMax = Maximum(lim), v = SaturatingAtol(pStyle->GetValue());
    // std::clamp is undefined with its limits reversed; raised like this, they turn any value into
    // nMin.
    if (nMax < nMin) nMax = nMin;
    LONG c = std::clamp(v, nMin, nMax);
    // A value inside the limits is stored exactly as given. With limits 0 and 100, 150 is stored
    // as "100", in a copy because the caller's style is const.
    if (c != v) {
      CGXStyle s(*pStyle);
      CString t;
      t.Format("%ld", (long)c);                            // signed: a negative limit stays negative
      s.SetValue(t).SetValueType(pStyle->GetValueType());  // a number stays a number
      return CGXControl::StoreStyle(nRow, nCol, &s, mt, nType, pOldStyle);
    }
  }
  return CGXControl::StoreStyle(nRow, nCol, pStyle, mt, nType, pOldStyle);
}
