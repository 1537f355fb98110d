// The bitmap and push-button cells.
#include <grid/gxbitmap.h>
#include <grid/gxchild.h>
#include <grid/gxcore.h>
#include <grid/gxdib.h>
#include <grid/gxuserattr.h>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CGXDaoBitmap, CGXStatic)
IMPLEMENT_DYNAMIC(CGXPushbutton, CGXControl)

HGLOBAL GXDecodeBitmapBytes(const BYTE* p, size_t n) {
  if (!p || n < 2) return nullptr;
  const BYTE* bm = nullptr;
  for (size_t i = 0; i + 1 < n; ++i)
    if (p[i] == 'B' && p[i + 1] == 'M') {
      bm = p + i;
      break;
    }
  if (!bm) return nullptr;
  size_t start = (size_t)(bm - p) + 14;  // the file header is skipped
  if (start >= n) return nullptr;
  size_t len = n - start;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, len);
  if (!h) return nullptr;
  void* dst = ::GlobalLock(h);
  if (!dst) {
    ::GlobalFree(h);
    return nullptr;
  }
  std::memcpy(dst, p + start, len);
  ::GlobalUnlock(h);
  // headers that claim more than the bytes hold give no picture
  CSize sz = GXGetDIBSize(h);
  if (sz.cx <= 0 || sz.cy <= 0) {
    ::GlobalFree(h);
    return nullptr;
  }
  return h;
}

HGLOBAL GXDecodeBitmapVariant(const VARIANT* v) {
  if (!v || v->vt != (VT_ARRAY | VT_UI1) || !v->parray) return nullptr;
  SAFEARRAY* a = v->parray;
  void* data = nullptr;
  if (FAILED(::SafeArrayAccessData(a, &data)) || !data) return nullptr;
  size_t n = (size_t)a->rgsabound[0].cElements * (a->cbElements ? a->cbElements : 1);
  HGLOBAL h = GXDecodeBitmapBytes(static_cast<const BYTE*>(data), n);
  ::SafeArrayUnaccessData(a);
  return h;
}

void CGXDaoBitmap::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* p) {
  const CGXOleVarUserAttribute* ua =
      style.GetIncludeUserAttribute(GX_IDS_UA_BITMAPDATA)
          ? dynamic_cast<const CGXOleVarUserAttribute*>(&style.GetUserAttribute(GX_IDS_UA_BITMAPDATA))
          : nullptr;
  if (!ua) {
    CGXStatic::Draw(pDC, rect, nRow, nCol, style, p);
    return;
  }
  DrawBackground(pDC, rect, style);
  if (rect.Width() < 2 || rect.Height() < 2) return;
  if (HGLOBAL h = GXDecodeBitmapVariant(ua->GetVariant())) {
    DrawPicture(pDC, h, GetCellRect(nRow, nCol, &rect, &style), style);
    ::GlobalFree(h);  // no grid here keeps pictures per cell
  }
  // the frame over the contents; the background is painted once, above
  Draw3dFrame(pDC, rect, style);
}

// ---- push button ----

CGXPushbutton::CGXPushbutton(CGXGridCore* pGrid) : CGXControl(pGrid), m_pButton(new CGXButton(this)) {
  AddChild(m_pButton);
}

// The button is the focus child: it takes the keys (Space presses it and
// clicks on its release).
void CGXPushbutton::OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) {
  CRect r = rect;
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  m_pButton->SetRect(CGXControl::GetCellRect(nRow, nCol, &r, &style));
  // the caption is the choice list, not the value
  m_pButton->SetText(style.Has(CGXStyle::incChoiceList) ? style.GetChoiceList() : CString());
  SetFocusChild(m_pButton);
}

void CGXPushbutton::Init(DWORD nRow, DWORD nCol) {
  CGXControl::Init(nRow, nCol);
  m_pButton->Refresh();
}

void CGXPushbutton::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle*) {
  if (rect.Width() < 2 || rect.Height() < 2) return;
  CFont* pOld = SelectStyleFont(pDC, style);
  DrawBackground(pDC, rect, style, TRUE);
  const COLORREF oldColor =
      pDC->SetTextColor(style.Has(CGXStyle::incTextColor) ? style.GetTextColor() : ::GetSysColor(COLOR_BTNTEXT));
  // the button draws itself with its caption (in the style's face colour
  // when it has one); it looks pressed and focused only in the bound
  // current cell
  DrawChildren(pDC, nRow, nCol, rect, style);
  pDC->SetTextColor(oldColor);
  if (pOld) pDC->SelectObject(pOld);
}

CSize CGXPushbutton::CalcSize(CDC* pDC, DWORD, DWORD, const CGXStyle& style, const CGXStyle*, BOOL) {
  CFont* pOld = SelectStyleFont(pDC, style);
  CSize sz = pDC->GetTextExtent(style.GetChoiceList());
  if (pOld) pDC->SelectObject(pOld);
  return AddBorderSize(CSize(sz.cx + 8, sz.cy + 4), style);
}
