// Radio-button cells.
#include <grid/gxcore.h>
#include <grid/gxradio.h>
#include <platform/paint.h>
#include "sheet_values.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// Radio-button cells with one button for each non-empty line of the choice list and the zero-based
// number of the chosen one as value. GXRadioItems and GXRadioIndex turn the style into labels and
// an index, on which drawing, hit testing and the space bar build. In the base cell Choose writes
// to the grid at once. CGXRadioButtonEx replaces Choose and EditStyle, so the inherited input code
// works on a pending value in the kept style, which Draw shows and StoreEdit writes. Drawing and
// hit testing repeat the same offsets, so a change to one needs the other.
IMPLEMENT_DYNAMIC(CGXRadioButton, CGXControl)
IMPLEMENT_DYNAMIC(CGXRadioButtonEx, CGXRadioButton)

namespace {
// A missing attribute reads as empty text, which equals neither "0" nor "1" in the comparisons
// below.
CString Attr(const CGXStyle& s, WORD id) {
  return s.GetIncludeUserAttribute(id) ? s.GetUserAttribute(id).GetValue() : CString();
}
int TextWidth(CDC* pDC, const CString& s) { return pDC->GetTextExtent(s).cx; }
// The buttons and their labels lie in the cell less its borders and a margin
// of two pixels on each side (the room the size calculation adds), clear of
// the current cell's frame; clicks are found in the same place.
CRect ItemArea(const CRect& inner) {
  CRect r = inner;
  r.DeflateRect(2, 2);
  return r;
}
}  // namespace

// Splits at CR, LF or CR LF. Empty lines are dropped and take no number: "A", a blank line and "B"
// give A index 0 and B index 1.
std::vector<CString> GXRadioItems(const CString& choices) {
  std::vector<CString> items;
  const char* p = choices;
  const char* end = p + choices.GetLength();
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '\r' && *q != '\n') ++q;
    if (q > p) items.emplace_back(p, (int)(q - p));
    if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n') ++q;
    p = q + 1;
  }
  return items;
}

// Returns -1 for no choice: empty text, a sign, a letter or a number above INT_MAX. Leading blanks
// and anything after the digits are ignored, so " 2x" is 2. The result may exceed the number of
// items, in which case no button is drawn as chosen.
int GXRadioIndex(const CString& value) {
  const char* s = value;
  while (*s == ' ') ++s;
  if (*s < '0' || *s > '9') return -1;
  char* endp = nullptr;
  long long v = std::strtoll(s, &endp, 10);
  return v > INT_MAX ? -1 : (int)v;
}

// ---- drawing ----

int CGXRadioButton::Metrics(CDC* pDC, int* pSpacing) {
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  if (pSpacing) *pSpacing = std::max<int>(12, tm.tmMaxCharWidth);
  return std::max<int>(12, tm.tmHeight + tm.tmExternalLeading);
}

CBitmap* CGXRadioButton::RadioBitmap() {
  // Loading is tried once for each control; after a failure, later paints get nullptr without
  // another try.
  if (!m_bTriedBitmap) {
    m_bTriedBitmap = TRUE;
    m_bmRadio.LoadBitmap(20019);
  }
  return m_bmRadio.m_hObject ? &m_bmRadio : nullptr;
}

void CGXRadioButton::DrawRadio(CDC* pDC, const CRect& item, BOOL bSelected, BOOL bBitmapLook, CDC* pBitmapDC) {
  // A 12-pixel box, 3 pixels in from the left and centred in height: an item 20 high puts it 4
  // pixels down. Only the item's left, top and height count, so callers may pass any width.
  CRect box(item.left + 3, item.top + (item.Height() - 12) / 2, 0, 0);
  box.right = box.left + 12;
  box.bottom = box.top + 12;
  if (bBitmapLook && pBitmapDC) {
    // the bitmap look: the button's image from the second row of images
    pDC->BitBlt(box.left, box.top, 14, 13, pBitmapDC, bSelected ? 14 : 0, 13, SRCCOPY);
    return;
  }
  CPen* oldPen = (CPen*)pDC->SelectStockObject(BLACK_PEN);
  CBrush* oldBrush = (CBrush*)pDC->SelectStockObject(WHITE_BRUSH);
  pDC->Ellipse(&box);
  if (bSelected) {
    // The returned brush is the white stock one and can be dropped; oldBrush still holds the DC's
    // own brush for the end.
    pDC->SelectStockObject(BLACK_BRUSH);
    CRect dot = box;
    dot.DeflateRect(2, 2);
    pDC->Ellipse(&dot);
  }
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
}

int CGXRadioButton::DrawItemsVertical(CDC* pDC, const CRect& rect, int nValue, const std::vector<CString>& items,
                                      BOOL bTextRight) {
  int h = Metrics(pDC, nullptr);
  for (size_t i = 0; i < items.size(); ++i) {
    CRect r(rect.left, rect.top + (int)i * h, rect.right, rect.top + ((int)i + 1) * h);
    // Items below the cell are not drawn, yet the method returns the full number of items.
    if (r.top >= rect.bottom) break;
    if (bTextRight) {
      DrawRadio(pDC, r, (int)i == nValue, m_bDraw3d, m_pBitmapDC);
      CRect t(r.left + 18, r.top, r.right, r.bottom);
      pDC->DrawText(items[i], &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    } else {
      int tw = TextWidth(pDC, items[i]);
      // The label starts 3 pixels in and the button follows it with DrawRadio's own 3-pixel inset.
      // The pair ends at 3 + text + 3 + 12, which is 18 plus the text width.
      CRect t(r.left + 3, r.top, r.left + 3 + tw, r.bottom);
      pDC->DrawText(items[i], &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      DrawRadio(pDC, CRect(t.right, r.top, t.right + 12, r.bottom), (int)i == nValue, m_bDraw3d, m_pBitmapDC);
    }
  }
  return (int)items.size();
}

int CGXRadioButton::DrawItemsHorizontal(CDC* pDC, const CRect& rect, int nValue, const std::vector<CString>& items,
                                        BOOL bTextRight) {
  int w = 0, h = Metrics(pDC, &w);
  int x = rect.left;
  for (size_t i = 0; i < items.size() && x < rect.right; ++i) {
    int tw = TextWidth(pDC, items[i]);
    if (bTextRight) {
      DrawRadio(pDC, CRect(x, rect.top, x + w, rect.top + h), (int)i == nValue, m_bDraw3d, m_pBitmapDC);
      CRect t(x + 18, rect.top, x + 18 + tw, rect.top + h);
      pDC->DrawText(items[i], &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      // The next item starts 2 pixels after the label: from x = 0 with a label of 30, the text
      // spans 18 to 48 and the next button starts from 50.
      x = t.right + 2;
    } else {
      CRect t(x + 3, rect.top, x + 3 + tw, rect.top + h);
      pDC->DrawText(items[i], &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      CRect b(t.right, rect.top, t.right + 18, rect.top + h);
      DrawRadio(pDC, b, (int)i == nValue, m_bDraw3d, m_pBitmapDC);
      x = b.right + w;
    }
  }
  return (int)items.size();
}

int CGXRadioButton::HitTestVertical(CDC* pDC, const CRect& rect, const std::vector<CString>& items, CPoint pt) {
  int h = Metrics(pDC, nullptr);
  for (size_t i = 0; i < items.size(); ++i) {
    int y = rect.top + (int)i * h;
    // One test serves both label sides. The first 18 pixels and a label-wide strip after them
    // cover 18 plus the text width, which is the span of button and label in either order.
    if (CRect(rect.left, y, rect.left + 18, y + h).PtInRect(pt)) return (int)i;
    CRect t(rect.left + 18, y, rect.right, y + h);
    // DT_CALCRECT draws nothing and only shrinks the rectangle to the text, so a click right of
    // the label misses.
    pDC->DrawText(items[i], &t, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    t.right = std::min(t.right, rect.right);
    t.bottom = y + h;
    if (t.PtInRect(pt)) return (int)i;
  }
  return -1;
}

int CGXRadioButton::HitTestHorizontal(CDC* pDC, const CRect& rect, const std::vector<CString>& items, CPoint pt,
                                      BOOL bTextRight) {
  int w = 0, h = Metrics(pDC, &w);
  CRect r(rect.left, rect.top, rect.left + w, rect.top + h);
  for (size_t i = 0; i < items.size(); ++i) {
    if (r.PtInRect(pt)) return (int)i;
    int tw = TextWidth(pDC, items[i]);
    if (bTextRight) {
      CRect t(r.left + 18, r.top, r.left + 18 + tw, r.bottom);
      if (t.PtInRect(pt)) return (int)i;
      // The same step as in DrawItemsHorizontal, 2 pixels after the label.
      r = CRect(t.right + 2, r.top, t.right + w + 2, r.bottom);
    } else {
      CRect t(r.left + 2, r.top, r.left + 2 + tw + 18, r.bottom);
      if (t.PtInRect(pt)) return (int)i;
      r = CRect(t.right + w, r.top, t.right + 2 * w, r.bottom);
    }
  }
  return -1;
}

void CGXRadioButton::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* p) {
  CFont* pOld = SelectStyleFont(pDC, style);
  BOOL bw = pDC->IsPrinting() && m_pGrid->GetParam() && m_pGrid->GetParam()->GetProperties() &&
            m_pGrid->GetParam()->GetProperties()->GetBlackWhite();
  COLORREF oldText = pDC->SetTextColor(bw                                  ? RGB(0, 0, 0)
                                       : style.Has(CGXStyle::incTextColor) ? style.GetTextColor()
                                                                           : RGB(0, 0, 0));
  DrawBackground(pDC, rect, style);
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  // OnLButtonUp derives its area by the same two calls; both must stay alike for a click to find
  // the button under it.
  CRect r = ItemArea(GetCellRect(nRow, nCol, &rect, &style));
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&rect);
  std::vector<CString> items = GXRadioItems(style.Has(CGXStyle::incChoiceList) ? style.GetChoiceList() : CString());
  int value = GXRadioIndex(style.GetValue());
  // the bitmap look draws its images from a memory DC; without them the
  // cell shows no buttons at all
  CDC mem;
  CBitmap* pOldBitmap = nullptr;
  CBitmap* bitmap = m_bDraw3d ? RadioBitmap() : nullptr;
  if (bitmap && mem.CreateCompatibleDC(pDC)) {
    pOldBitmap = mem.SelectObject(bitmap);
    // Points to a local DC, so it is valid only until the items are drawn and has to be cleared
    // before this method returns.
    m_pBitmapDC = &mem;
  }
  if (m_bDraw3d && !m_pBitmapDC) m_nItems = 0;
  else
    m_nItems = SideBySide(style) ? DrawItemsHorizontal(pDC, r, value, items, TextRight(style))
                                 : DrawItemsVertical(pDC, r, value, items, TextRight(style));
  // A bitmap can be selected into only one DC at a time. Taking it out here frees the shared image
  // for the next paint.
  if (m_pBitmapDC) mem.SelectObject(pOldBitmap);
  m_pBitmapDC = nullptr;
  // Lifts the clipping to the cell, so that it does not stay on the caller's DC.
  pDC->RestoreDC(saved);
  // the frame over the contents; the background is painted once, above
  Draw3dFrame(pDC, rect, style);
  pDC->SetBkMode(oldMode);
  pDC->SetTextColor(oldText);
  if (pOld) pDC->SelectObject(pOld);
}

CSize CGXRadioButton::CalcSize(CDC* pDC, DWORD, DWORD, const CGXStyle& style, const CGXStyle*, BOOL) {
  CFont* pOld = SelectStyleFont(pDC, style);
  int h = Metrics(pDC, nullptr), wide = 0;
  std::vector<CString> items = GXRadioItems(style.GetChoiceList());
  for (const CString& s : items) wide = std::max(wide, TextWidth(pDC, s));
  if (pOld) pDC->SelectObject(pOld);
  // 18 pixels for the button and its gap plus the margin of 2 on each side make 22; the height
  // gets the same 4. Three items 16 high with a widest label of 50 need 72 by 52 before borders.
  return AddBorderSize(CSize(wide + 22, (int)items.size() * h + 4), style);
}

// ---- input ----

CGXStyle CGXRadioButton::EditStyle() { return m_pGrid->LookupStyleRowCol(m_nRow, m_nCol); }

void CGXRadioButton::Choose(int nIndex) {
  // The grid can refuse the edit, and then the value stays as it is.
  if (!OnStartEditing()) return;
  CString v;
  v.Format("%d", nIndex);
  GXStoreCellValue(m_pGrid, m_nRow, m_nCol, v, GX_UPDATENOW);
}

BOOL CGXRadioButton::OnLButtonDown(UINT, CPoint, UINT) { return IsInit() && !IsReadOnly(); }

BOOL CGXRadioButton::OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) {
  // only a release over the pressed cell chooses
  if (!(nHitState & GX_HITSTATE_OVERPRESSCELL)) return CGXControl::OnLButtonUp(nFlags, pt, nHitState);
  if (!IsInit() || IsReadOnly()) return FALSE;
  CGXStyle s = EditStyle();
  CWnd* w = m_pGrid->GridWnd();
  CClientDC dc(w && w->m_hWnd ? w : nullptr);
  // The labels must be measured in the cell's own font, or the hit areas would not agree with what
  // was drawn.
  CFont* pOld = SelectStyleFont(&dc, s);
  CRect r = ItemArea(GetCellRect(m_nRow, m_nCol, nullptr, &s));
  std::vector<CString> items = GXRadioItems(s.GetChoiceList());
  int hit = SideBySide(s) ? HitTestHorizontal(&dc, r, items, pt, TextRight(s)) : HitTestVertical(&dc, r, items, pt);
  if (pOld) dc.SelectObject(pOld);
  // A click on the button already chosen stores nothing but is still reported to the grid below. A
  // click beside the items does neither.
  if (hit >= 0 && hit != GXRadioIndex(s.GetValue())) Choose(hit);
  if (hit >= 0) m_pGrid->OnClickedButtonRowCol(m_nRow, m_nCol);
  return TRUE;
}

BOOL CGXRadioButton::ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  if (CGXControl::ProcessKeys(pSender, nMessage, nChar, nRepCnt, flags)) return TRUE;
  if (nMessage != WM_CHAR || nChar != ' ' || !IsInit()) return FALSE;
  CGXStyle s = EditStyle();
  int items = (int)GXRadioItems(s.GetChoiceList()).size();
  // Space moves on by one and wraps: with three items, 1 goes to 2 and 2 to 0. No choice is -1, so
  // the first press picks item 0.
  int next = GXRadioIndex(s.GetValue()) + 1;
  if (next >= items) next = 0;
  if (IsReadOnly() || items == 0) return FALSE;
  Choose(next);
  return TRUE;
}

// ---- editing radio buttons ----

// The pending choice lives in the kept style (LoadStyle) from activation
// until Store.

void CGXRadioButtonEx::Init(DWORD nRow, DWORD nCol) {
  CGXRadioButton::Init(nRow, nCol);
  m_bActive = FALSE;
  LoadStyle();
  SetModify(FALSE);
}

void CGXRadioButtonEx::SetActive(BOOL bActive) {
  // The pending value starts from the cell's present style; when already active, reloading would
  // lose the choice made so far.
  if (bActive && !m_bActive) ReloadStyle();
  CGXRadioButton::SetActive(bActive);
}

CGXStyle CGXRadioButtonEx::EditStyle() {
  // While editing, the inherited mouse and key handling compares with the pending value, so
  // repeated presses of the space bar keep advancing before anything is stored.
  const CGXStyle* s = m_bActive ? LoadStyle() : nullptr;
  return s ? *s : CGXRadioButton::EditStyle();
}
BOOL CGXRadioButtonEx::SideBySide(const CGXStyle& s) { return Attr(s, GX_IDS_UA_RADIOBTN_ALIGN) == "1"; }
BOOL CGXRadioButtonEx::TextRight(const CGXStyle& s) { return Attr(s, GX_IDS_UA_RADIOBTN_TEXTALIGN) == "1"; }

void CGXRadioButtonEx::Choose(int nIndex) {
  if (!m_bActive) {
    if (!OnStartEditing()) return;
    SetActive(TRUE);
  }
  CString v;
  // A negative index leaves the text empty, which GXRadioIndex reads as no choice.
  if (nIndex >= 0) v.Format("%d", nIndex);
  ChangePendingValue(v);
}

void CGXRadioButtonEx::SetCurrentText(const CString& str) { SetPendingText(str); }

void CGXRadioButtonEx::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* p) {
  const CGXStyle* pending = m_bActive && IsInitAt(nRow, nCol) ? LoadStyle() : nullptr;
  if (pending) {
    // Only the value comes from the pending style; the copy keeps the rest of the caller's style,
    // and the caller's own object is not changed.
    CGXStyle s(style);
    s.SetValue(pending->GetValue());
    CGXRadioButton::Draw(pDC, rect, nRow, nCol, s, p);
    return;
  }
  CGXRadioButton::Draw(pDC, rect, nRow, nCol, style, p);
}

CSize CGXRadioButtonEx::CalcSize(CDC* pDC, DWORD, DWORD, const CGXStyle& style, const CGXStyle*, BOOL bVert) {
  CFont* pOld = SelectStyleFont(pDC, style);
  int w = 0, h = Metrics(pDC, &w);
  BOOL right = TextRight(style), side = SideBySide(style);
  int widest = w, sum = 0, lines = 0;
  for (const CString& s : GXRadioItems(style.GetChoiceList())) {
    // With the label on the right an item takes its text, 18 and a gap of 2, so labels of 40 and
    // 30 need 60 and 50. Side by side that makes 110; stacked, the widest counts, 60.
    int c = TextWidth(pDC, s) + 18 + (right ? 2 : w + 3);
    widest = std::max(widest, c);
    sum += c;
    ++lines;
  }
  if (pOld) pDC->SelectObject(pOld);
  // Stacked items get their full height only when bVert is set; otherwise the cell is measured as
  // one line high.
  CSize sz = side ? CSize(sum, h) : CSize(widest, bVert ? lines * h : h);
  if (Attr(style, GX_IDS_UA_RADIOBTN_TEXTALIGN) == "0") sz.cx -= w + 4;
  return AddBorderSize(CSize(sz.cx + 4, sz.cy + 4), style);
}

BOOL CGXRadioButtonEx::ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  if (nMessage == WM_KEYDOWN && nChar == VK_DELETE && m_bActive && !IsReadOnly()) {
    // Clears the pending choice only; the grid's stored value is not touched by this call.
    Choose(-1);
    return FALSE;  // the grid handles Delete as well
  }
  return CGXRadioButton::ProcessKeys(pSender, nMessage, nChar, nRepCnt, flags);
}

BOOL CGXRadioButtonEx::StoreEdit() {
  const CGXStyle* s = GetModify() && IsInit() ? LoadStyle() : nullptr;
  // Without a modified pending value there is nothing to write, and that counts as success.
  if (!s) return TRUE;
  // Copied out first, because s points into the kept style that FreeStyle is about to release.
  CString v = s->GetValue();
  SetActive(FALSE);
  SetModify(FALSE);
  FreeStyle(TRUE);
  return GXStoreCellValue(m_pGrid, m_nRow, m_nCol, v, GX_INVALIDATE);
}
