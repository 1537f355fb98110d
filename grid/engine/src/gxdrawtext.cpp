// Text laid out in lines, hit testing in it, button texts, 3-D frames and
// the free fill, invert, edge and bitmap routines of the drawing object.
#include <grid/gxdatetime.h>
#include <grid/gxstate.h>
#include <platform/paint.h>
#include <platform/resources.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int LineHeight(CDC* pDC, TEXTMETRIC* pTm = nullptr) {
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  if (pTm) *pTm = tm;
  return std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
}

// The lines of the text as DrawTextLines lays them out, the top of the
// first and the step from line to line.
struct TextLayout {
  std::vector<CString> lines;
  int top = 0, step = 1, height = 1;
};

int LineStep(int h) { return h > 19 ? h - 1 : h; }

// The top of the first of the lines: the vertical alignment moves it down
// only when the lines are less high than the rectangle, else they start at
// its top.
int LinesTop(const CRect& rect, UINT nFormat, int h, size_t n) {
  const int total = h * (int)n;
  if (total >= rect.Height()) return rect.top;
  if (nFormat & DT_VCENTER) return rect.top + (rect.Height() - total) / 2;
  if (nFormat & DT_BOTTOM) return rect.bottom - total;
  return rect.top;
}

TextLayout LayOut(CGXDrawingAndFormatting* d, CDC* pDC, const CString& text, const CRect& rect, UINT nFormat) {
  TextLayout l;
  l.height = LineHeight(pDC);
  if (nFormat & DT_WORDBREAK) {
    d->BreakTextLines(pDC, text, rect.Width(), l.lines, rect.Height());
  } else {
    // one line: the text up to its first line break
    int end = 0;
    while (end < text.GetLength() && text[end] != '\r' && text[end] != '\n') ++end;
    l.lines.push_back(text.Left(end));
  }
  l.top = LinesTop(rect, nFormat, l.height, l.lines.size());
  l.step = LineStep(l.height);
  return l;
}

}  // namespace

void CGXDrawingAndFormatting::DrawLines(CDC* pDC, const CString* pLines, size_t nCount, const CRect& rect, UINT nFormat,
                                        const CRect* pClip) {
  const int h = LineHeight(pDC);
  const int step = LineStep(h);
  const UINT format = (nFormat & (DT_LEFT | DT_CENTER | DT_RIGHT | DT_NOPREFIX)) | DT_SINGLELINE | DT_TOP;
  int y = LinesTop(rect, nFormat, h, nCount);
  for (size_t i = 0; i < nCount && y < rect.bottom; ++i, y += step) {
    // the line's rectangle ends where the text's does: DrawText cuts a
    // line that reaches below it
    CRect lr(rect.left, y, rect.right, rect.bottom);
    if (pClip && pDC->GetTextExtent(pLines[i]).cx > pClip->Width()) {
      // wider than the clip rectangle: drawn inside it only
      const int saved = pDC->SaveDC();
      pDC->IntersectClipRect(pClip);
      pDC->DrawText(pLines[i], &lr, format);
      pDC->RestoreDC(saved);
    } else {
      pDC->DrawText(pLines[i], &lr, format);
    }
  }
}

int CGXDrawingAndFormatting::DrawTextLines(CDC* pDC, const CString& text, const CRect& rect, UINT nFormat,
                                           const CRect* pClip) {
  if (!pDC || text.IsEmpty()) return 0;
  const TextLayout l = LayOut(this, pDC, text, rect, nFormat);
  const CRect clip = pClip ? *pClip : rect;
  DrawLines(pDC, l.lines.data(), l.lines.size(), rect, nFormat, &clip);
  return 0;
}

int CGXDrawingAndFormatting::CountTextLines(CDC* pDC, const CString& text, const CRect& rect, UINT nFormat) {
  if (!pDC) return 0;
  return (int)LayOut(this, pDC, text, rect, nFormat).lines.size();
}

int CGXDrawingAndFormatting::HitTestText(CDC* pDC, const CString& text, const CRect& rect, UINT nFormat, int x, int y) {
  if (!pDC || text.IsEmpty()) return -1;
  const TextLayout l = LayOut(this, pDC, text, rect, nFormat);
  if (y < l.top) return -1;
  const size_t n = (size_t)((y - l.top) / l.step);
  if (n >= l.lines.size()) return -1;
  // where the line starts in the text: the lines follow each other in it
  int start = 0;
  for (size_t i = 0; i <= n; ++i) {
    int at = text.Find(l.lines[i], start);
    if (at < 0) return -1;
    start = i == n ? at : at + l.lines[i].GetLength();
  }
  const CString& line = l.lines[n];
  if (line.IsEmpty()) return -1;
  TEXTMETRIC tm{};
  LineHeight(pDC, &tm);
  const int tolerance = tm.tmMaxCharWidth / 3;
  const int width = pDC->GetTextExtent(line).cx;
  int left = rect.left;
  if (nFormat & DT_RIGHT) left = rect.right - width;
  else if (nFormat & DT_CENTER) left = rect.left + (rect.Width() - width) / 2;
  left = std::max<int>(left, rect.left);
  if (x < left - tolerance) return -1;
  const char* s = line;
  int prev = 0;
  for (int i = 0; i < line.GetLength();) {
    int next = i + 1;
    while (next < line.GetLength() && ((unsigned char)s[next] & 0xC0) == 0x80) ++next;  // whole characters
    const int w = pDC->GetTextExtent(s, next).cx;
    if (left + w > x) {
      // the last character's right half is the end of the line
      if (next >= line.GetLength() && x - (left + prev) > (w - prev) / 2) return start + line.GetLength();
      return start + i;
    }
    prev = w;
    i = next;
  }
  if (x > left + width + tolerance) return -1;
  return start + line.GetLength();
}

void CGXDrawingAndFormatting::DrawButtonText(CDC* pDC, const CRect& rect, BOOL bFocus, LPCTSTR pszText, UINT nFormat) {
  if (!pDC) return;
  pDC->SetBkMode(TRANSPARENT);
  const CString measured = pszText && *pszText ? CString(pszText) : CString("--");
  CRect m = rect;
  pDC->DrawText(measured, &m, nFormat | DT_CALCRECT);
  const int w = m.Width() + 6, h = m.Height();
  CRect box(rect.left + (rect.Width() - w) / 2, rect.top + (rect.Height() - h) / 2, 0, 0);
  box.right = box.left + w;
  box.bottom = box.top + h;
  box.IntersectRect(box, rect);
  if (pszText) DrawTextLines(pDC, pszText, box, nFormat | DT_CENTER);
  if (bFocus && !box.IsRectEmpty()) {
    const COLORREF c = GXGetSysData()->GetSysColor(COLOR_BTNSHADOW);
    FillSolidRectXY(pDC, box.left + 2, box.top, box.Width() - 3, 1, c);
    FillSolidRectXY(pDC, box.left + 2, box.bottom - 1, box.Width() - 3, 1, c);
    FillSolidRectXY(pDC, box.left, box.top + 2, 1, box.Height() - 3, c);
    FillSolidRectXY(pDC, box.right - 1, box.top + 2, 1, box.Height() - 3, c);
  }
}

void CGXDrawingAndFormatting::Draw3dRect(CDC* pDC, int left, int top, int right, int bottom, int nWidth,
                                         COLORREF clrTopLeft, COLORREF clrBottomRight) {
  if (!pDC) return;
  const COLORREF bk = pDC->GetBkColor();
  for (int ring = 0; ring < nWidth && left <= right && top <= bottom; ++ring) {
    FillSolidRectXY(pDC, left, top, right - left, 1, clrTopLeft);
    FillSolidRectXY(pDC, left, top, 1, bottom - top, clrTopLeft);
    FillSolidRectXY(pDC, left, bottom, right - left + 1, 1, clrBottomRight);
    FillSolidRectXY(pDC, right, top, 1, bottom - top, clrBottomRight);
    ++left, ++top, --right, --bottom;
  }
  pDC->SetBkColor(bk);
}

void CGXDrawingAndFormatting::DrawBorder3d(CDC* pDC, CRect& rect, BOOL bOuter, BOOL bSunken) {
  if (!pDC) return;
  if (bOuter) {
    if (bSunken) pDC->DrawEdge(&rect, BDR_INNER, BF_RECT | BF_ADJUST | BF_FLAT);
    else pDC->DrawEdge(&rect, BDR_OUTER, BF_RECT | BF_ADJUST | BF_MONO);
  }
  if (bSunken) pDC->DrawEdge(&rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

// ---- free routines ----

COLORREF GXDecodeColor(COLORREF color) {
  const unsigned top = (color >> 24) & 0xFF;
  if (top >= 0x41 && top <= 0xFE) return GXGetSysData()->GetSysColor((int)(254 - top));
  return color;
}

void FillSolidRect(CDC* pDC, const CRect& rect, COLORREF color) {
  if (!pDC) return;
  const COLORREF old = pDC->SetBkColor(GXDecodeColor(color));
  pDC->ExtTextOut(rect.left, rect.top, ETO_OPAQUE, &rect, "", 0, nullptr);
  pDC->SetBkColor(old);
}

void FillSolidRectXY(CDC* pDC, int x, int y, int cx, int cy, COLORREF color) {
  FillSolidRect(pDC, CRect(x, y, x + cx, y + cy), color);
}

void InvertRectClipped(CDC* pDC, const CRect& rect, const CRect& clip) {
  if (!pDC) return;
  CRect r = rect;
  if (!clip.IsRectEmpty() && !r.IntersectRect(rect, clip)) return;
  pDC->InvertRect(&r);
}

void DrawCellEdge(CDC* pDC, const CRect& rect, UINT nEdge) {
  if (!pDC) return;
  CRect r = rect;
  pDC->DrawEdge(&r, nEdge, BF_RECT);
}

void DrawButtonText(CDC* pDC, const CRect& rect, BOOL bFocus, LPCTSTR pszText, UINT nFormat) {
  GXGetDrawingAndFormatting()->DrawButtonText(pDC, rect, bFocus, pszText, nFormat);
}

BOOL RefreshDateTimeSettings() {
  CGXAbstractDateTimeImp* dt = GXGetDateTimeImp();
  if (!dt) return FALSE;
  dt->UpdateSettings();
  return TRUE;
}

void DrawTransparentBitmap(CDC* pDC, CBitmap* pBitmap, int x, int y, COLORREF clrTransparent) {
  if (!pDC || !pBitmap || !pBitmap->GetSafeHandle()) return;
  BITMAP bm{};
  pBitmap->GetBitmap(&bm);
  CDC mem;
  if (!mem.CreateCompatibleDC(pDC)) return;
  CBitmap* old = mem.SelectObject(pBitmap);
  // every pixel but those of the transparent colour
  for (int j = 0; j < bm.bmHeight; ++j)
    for (int i = 0; i < bm.bmWidth; ++i) {
      const COLORREF c = mem.GetPixel(i, j) & 0xFFFFFF;
      if (c != (clrTransparent & 0xFFFFFF)) pDC->SetPixelV(x + i, y + j, c);
    }
  mem.SelectObject(old);
}

BOOL CGXDrawingAndFormatting::LoadSysColorBitmap(CBitmap& bitmap, LPCTSTR pszName) {
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC res = ::FindResource(inst, pszName, RT_BITMAP);
  HGLOBAL data = res ? ::LoadResource(inst, res) : nullptr;
  const BYTE* bytes = data ? static_cast<const BYTE*>(::LockResource(data)) : nullptr;
  const size_t size = res ? ::SizeofResource(inst, res) : 0;
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) return FALSE;
  BITMAPINFOHEADER head;
  std::memcpy(&head, bytes, sizeof head);
  // the colour table: the entries the header says it uses, else all of
  // its depth (a true-colour bitmap has none to map)
  const int depth = head.biBitCount;
  const size_t colors = depth > 8 ? 0 : head.biClrUsed ? head.biClrUsed : size_t(1) << depth;
  const int width = head.biWidth, height = std::abs(head.biHeight);
  const size_t stride = ((size_t(std::max(width, 0)) * depth + 31) / 32) * 4;
  const size_t tableEnd = head.biSize + colors * sizeof(RGBQUAD);
  if (head.biSize < sizeof head || width <= 0 || height == 0 || depth == 0 || colors > 256 || tableEnd > size ||
      stride * size_t(height) > size - tableEnd)
    return FALSE;
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD));
  std::memcpy(info.data(), &head, sizeof head);
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof(BITMAPINFOHEADER);
  if (colors) std::memcpy(info.data() + sizeof head, bytes + head.biSize, colors * sizeof(RGBQUAD));
  // black, dark grey, light grey and white take the button colours
  quilex::user::MapButtonColors(reinterpret_cast<RGBQUAD*>(info.data() + sizeof head), colors);
  CClientDC screen(nullptr);
  CDC mem;
  if (!mem.CreateCompatibleDC(&screen)) return FALSE;
  CBitmap made;
  if (!made.CreateCompatibleBitmap(&screen, width, height)) return FALSE;
  CBitmap* old = mem.SelectObject(&made);
  ::StretchDIBits(mem.GetSafeHdc(), 0, 0, width, height, 0, 0, width, height, bytes + tableEnd,
                  reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY);
  mem.SelectObject(old);
  bitmap.DeleteObject();
  return bitmap.Attach(made.Detach());
}
