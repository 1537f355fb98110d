// Edges and frame controls in the classic look; glyphs are drawn by code.
#include <algorithm>

#include "gdi_internal.h"

using namespace quilex::gdi;

namespace {
// These index SysColor with the Win32 COLOR_* numbers, so the gaps matter and the values can't be
// renumbered.
enum {
  kWindow = 5,
  kWindowFrame = 6,
  kBtnFace = 15,
  kBtnShadow = 16,
  kGrayText = 17,
  kBtnText = 18,
  kBtnHighlight = 20,
  k3dDkShadow = 21,
  k3dLight = 22,
};

// The right and bottom bounds are exclusive, and an empty or inverted rectangle paints nothing, so
// glyph arithmetic may collapse on small cells without a check by the caller.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  if (r <= l || b <= t) return;
  HBRUSH br = CreateSolidBrush(c);
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

// One ring of an edge: top/left in `tl`, bottom/right in `br` (which owns the corners).
void Ring(HDC dc, const RECT& r, UINT flags, COLORREF tl, COLORREF br) {
  // The top and left strips stop one pixel short to leave the shared corners to `br`. In a 10 by
  // 10 rectangle at 0,0 the top covers x 0 to 8, and the right side covers x 9 over the full
  // height.
  if (flags & BF_TOP) Fill(dc, r.left, r.top, r.right - 1, r.top + 1, tl);
  if (flags & BF_LEFT) Fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, tl);
  if (flags & BF_RIGHT) Fill(dc, r.right - 1, r.top, r.right, r.bottom, br);
  if (flags & BF_BOTTOM) Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, br);
}

// A side without its flag stays put, so the next ring or the middle fill reaches right up to an
// edge that was not drawn.
void Shrink(RECT& r, UINT flags) {
  if (flags & BF_LEFT) r.left++;
  if (flags & BF_TOP) r.top++;
  if (flags & BF_RIGHT) r.right--;
  if (flags & BF_BOTTOM) r.bottom--;
}

void PolyFill(HDC dc, const POINT* pts, int n, COLORREF c) {
  // The caller's DC may carry another mix or fill mode, so both are set under a saved state.
  // RestoreDC also deselects the brush and pen, which is why it must come before they are deleted.
  SaveDC(dc);
  HBRUSH br = CreateSolidBrush(c);
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  SelectObject(dc, br);
  SelectObject(dc, pen);
  SetROP2(dc, R2_COPYPEN);
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, pts, n);
  RestoreDC(dc, -1);
  DeleteObject(br);
  DeleteObject(pen);
}

// The low byte of `state` picks the symbol within `type`, while higher bits are modifiers such as
// pushed. Apart from the size grip, symbols are sized from the shorter side and centred in `r`. No
// background is painted here; callers lay that down first.
void Glyph(HDC dc, const RECT& r, UINT type, UINT state, COLORREF c) {
  int w = r.right - r.left, h = r.bottom - r.top;
  int s = std::min(w, h);
  int cx = r.left + w / 2, cy = r.top + h / 2;
  int off = (state & DFCS_PUSHED) ? 1 : 0;
  cx += off, cy += off;
  if (type == DFC_CAPTION) {
    // For a 16 by 14 cell s is 14, so g is 70 / 9 = 7 and t is 1; the symbol starts at x 5, y 4.
    // The minimum of 5 can exceed a very small cell.
    int g = std::max(5, s * 5 / 9);  // glyph size
    int x0 = cx - g / 2, y0 = cy - g / 2;
    int t = std::max(1, g / 6);  // stroke
    switch (state & 0xFF) {
      case DFCS_CAPTIONCLOSE:
        // Two mirrored diagonals, built column by column from runs t + 1 pixels tall, so the cross
        // stays solid where it steps.
        for (int i = 0; i < g; ++i)
          for (int k = 0; k <= t; ++k) {
            Fill(dc, x0 + i, y0 + i + k - t / 2, x0 + i + 1, y0 + i + k - t / 2 + 1, c);
            Fill(dc, x0 + g - 1 - i, y0 + i + k - t / 2, x0 + g - i, y0 + i + k - t / 2 + 1, c);
          }
        break;
      case DFCS_CAPTIONMIN: Fill(dc, x0, y0 + g - t - 1, x0 + g - 1, y0 + g, c); break;
      case DFCS_CAPTIONMAX:
        // The top edge is t + 1 rows thick, like a title bar; the other three sides are one pixel.
        Fill(dc, x0, y0, x0 + g, y0 + t + 1, c);
        Fill(dc, x0, y0, x0 + 1, y0 + g, c);
        Fill(dc, x0 + g - 1, y0, x0 + g, y0 + g, c);
        Fill(dc, x0, y0 + g - 1, x0 + g, y0 + g, c);
        break;
      case DFCS_CAPTIONRESTORE: {
        // Two overlapping windows, each b wide: with g = 7, b is 5 and they sit 2 pixels apart
        // both ways. The rear one gets just its top and right edges, to keep its lines out of the
        // front one.
        int b = g * 3 / 4;
        int bx = x0 + g - b, by = y0;
        Fill(dc, bx, by, bx + b, by + t + 1, c);
        Fill(dc, bx + b - 1, by, bx + b, by + b, c);
        int fx = x0, fy = y0 + g - b;
        Fill(dc, fx, fy, fx + b, fy + t + 1, c);
        Fill(dc, fx, fy, fx + 1, fy + b, c);
        Fill(dc, fx + b - 1, fy, fx + b, fy + b, c);
        Fill(dc, fx, fy + b - 1, fx + b, fy + b, c);
        break;
      }
      case DFCS_CAPTIONHELP: {  // a question mark: hook, stem and dot
        // Here `r` is a horizontal bound and hides the RECT parameter of the same name.
        int l = x0 + g / 4, r = x0 + 3 * g / 4 + 1;
        Fill(dc, l + 1, y0, r - 1, y0 + t + 1, c);                            // top
        Fill(dc, l, y0 + 1, l + t + 1, y0 + g / 4 + 1, c);                    // upper left
        Fill(dc, r - t - 1, y0 + 1, r, y0 + g / 2, c);                        // right
        Fill(dc, cx - t / 2, y0 + g / 2 - 1, r - 1, y0 + g / 2 + t, c);       // back to the middle
        Fill(dc, cx - t / 2, y0 + g / 2, cx + t / 2 + 1, y0 + 3 * g / 4, c);  // stem
        Fill(dc, cx - t / 2, y0 + g - t - 1, cx + t / 2 + 1, y0 + g, c);      // dot
        break;
      }
    }
    return;
  }
  if (type == DFC_SCROLL) {
    UINT kind = state & 0xFF;
    // The grip is anchored to the bottom right corner, so it ignores the centre, the pushed offset
    // and `c`. Its three diagonals start 3, 7 and 11 pixels in from the right and climb one row
    // per column, a highlight pixel followed by two of shadow.
    if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
      for (int i = 0; i < 3; ++i) {
        int d = 3 + i * 4;
        for (int k = 0; k < d; ++k) {
          Fill(dc, r.right - d + k, r.bottom - 1 - k, r.right - d + k + 1, r.bottom - k, SysColor(kBtnHighlight));
          Fill(dc, r.right - d + k + 1, r.bottom - 1 - k, r.right - d + k + 3, r.bottom - k, SysColor(kBtnShadow));
        }
      }
      return;
    }
    // With s = 16, a is 4: an up arrow centred on 8,8 has its base from 4,10 to 12,10 and its tip
    // at 8,5.
    int a = std::max(2, s / 4);  // arrow half-width
    POINT p[3];
    switch (kind) {
      case DFCS_SCROLLUP: p[0] = {cx - a, cy + a / 2}, p[1] = {cx + a, cy + a / 2}, p[2] = {cx, cy - a / 2 - 1}; break;
      case DFCS_SCROLLLEFT:
        p[0] = {cx + a / 2, cy - a}, p[1] = {cx + a / 2, cy + a}, p[2] = {cx - a / 2 - 1, cy};
        break;
      case DFCS_SCROLLRIGHT:
        p[0] = {cx - a / 2, cy - a}, p[1] = {cx - a / 2, cy + a}, p[2] = {cx + a / 2 + 1, cy};
        break;
      default:  // down and combo box
        p[0] = {cx - a, cy - a / 2}, p[1] = {cx + a, cy - a / 2}, p[2] = {cx, cy + a / 2 + 1};
        break;
    }
    // The highlight copy, one pixel right and down, must go first so that the arrow covers all but
    // its rim, giving the embossed disabled look.
    if (state & DFCS_INACTIVE) {
      POINT q[3] = {{p[0].x + 1, p[0].y + 1}, {p[1].x + 1, p[1].y + 1}, {p[2].x + 1, p[2].y + 1}};
      PolyFill(dc, q, 3, SysColor(kBtnHighlight));
    }
    PolyFill(dc, p, 3, c);
    return;
  }
  if (type == DFC_MENU) {
    UINT kind = state & 0xFF;
    if (kind == DFCS_MENUARROW || kind == DFCS_MENUARROWRIGHT) {
      int a = std::max(2, s / 4);
      POINT p[3] = {{cx - a / 2, cy - a}, {cx - a / 2, cy + a}, {cx + a / 2 + 1, cy}};
      PolyFill(dc, p, 3, c);
    } else if (kind == DFCS_MENUBULLET) {
      int rr = std::max(2, s / 6);
      SaveDC(dc);
      HBRUSH br = CreateSolidBrush(c);
      SelectObject(dc, br);
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, cx - rr, cy - rr, cx + rr + 1, cy + rr + 1);
      RestoreDC(dc, -1);
      DeleteObject(br);
    } else {  // check mark
      // With s = 16, g is 8: three columns step down, then five step up, starting one row above
      // the last of the first leg so the strokes join. Each column is three pixels tall.
      int g = std::max(4, s / 2);
      int x0 = cx - g / 2, y0 = cy - g / 4;
      for (int i = 0; i < g / 3 + 1; ++i) Fill(dc, x0 + i, y0 + i, x0 + i + 1, y0 + i + 3, c);
      for (int i = 0; i < 2 * g / 3; ++i)
        Fill(dc, x0 + g / 3 + 1 + i, y0 + g / 3 - i - 1, x0 + g / 3 + 2 + i, y0 + g / 3 - i + 2, c);
    }
  }
}
}  // namespace

// The caption-button font: each character is one symbol of the frame
// controls, drawn as DrawFrameControl draws it, centred in its cell.
bool quilex::gdi::MarlettSymbol(char ch, UINT& type, UINT& state) {
  struct Map {
    char ch;
    UINT type, state;
  };
  static const Map kMap[] = {
      {'0', DFC_CAPTION, DFCS_CAPTIONMIN},     {'1', DFC_CAPTION, DFCS_CAPTIONMAX},
      {'2', DFC_CAPTION, DFCS_CAPTIONRESTORE}, {'r', DFC_CAPTION, DFCS_CAPTIONCLOSE},
      {'s', DFC_CAPTION, DFCS_CAPTIONHELP},    {'3', DFC_SCROLL, DFCS_SCROLLLEFT},
      {'4', DFC_SCROLL, DFCS_SCROLLRIGHT},     {'5', DFC_SCROLL, DFCS_SCROLLUP},
      {'6', DFC_SCROLL, DFCS_SCROLLDOWN},      {'u', DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
      {'8', DFC_MENU, DFCS_MENUARROW},         {'a', DFC_MENU, DFCS_MENUCHECK},
      {'h', DFC_MENU, DFCS_MENUBULLET},        {'n', DFC_MENU, DFCS_MENUBULLET},
      {'o', DFC_SCROLL, DFCS_SCROLLSIZEGRIP},  {'p', DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
  };
  // The outputs are written on a match alone, so a caller must test the result before reading
  // them.
  for (const Map& m : kMap)
    if (m.ch == ch) {
      type = m.type;
      state = m.state;
      return true;
    }
  return false;
}

// The table's states carry no pushed or inactive bit, so the symbol is neither shifted nor
// embossed. A character without a symbol draws nothing.
void quilex::gdi::DrawSymbolGlyph(HDC dc, const RECT& cell, char ch, COLORREF c) {
  UINT type, state;
  if (MarlettSymbol(ch, type, state)) Glyph(dc, cell, type, state, c);
}

BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags) {
  if (!DC(hdc) || !rc) return FALSE;
  RECT r = *rc;
  COLORREF outerTL, outerBR, innerTL, innerBR;
  // An edge is up to two nested rings, and a half that is zero is skipped below without shrinking
  // the rectangle.
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  // Mono is tested before flat and flat before soft, so the earlier flag wins when several are
  // set. Mono and flat colours don't depend on raised or sunken.
  if (flags & BF_MONO) {
    outerTL = outerBR = SysColor(kWindowFrame);
    innerTL = innerBR = SysColor(kWindow);
  } else if (flags & BF_FLAT) {
    outerTL = outerBR = SysColor(kBtnShadow);
    innerTL = innerBR = SysColor(kBtnFace);
  } else {
    // On a raised edge, soft swaps the two light tones: the highlight moves to the outer ring and
    // the lighter face tone to the inner.
    bool soft = (flags & BF_SOFT) != 0;
    outerTL = outer == BDR_RAISEDOUTER ? SysColor(soft ? kBtnHighlight : k3dLight) : SysColor(kBtnShadow);
    outerBR = outer == BDR_RAISEDOUTER ? SysColor(k3dDkShadow) : SysColor(kBtnHighlight);
    innerTL = inner == BDR_RAISEDINNER ? SysColor(soft ? k3dLight : kBtnHighlight) : SysColor(k3dDkShadow);
    innerBR = inner == BDR_RAISEDINNER ? SysColor(kBtnShadow) : SysColor(k3dLight);
    if (outer == BDR_SUNKENOUTER && soft) outerTL = SysColor(k3dDkShadow);
  }
  if (outer) {
    Ring(hdc, r, flags, outerTL, outerBR);
    Shrink(r, flags);
  }
  if (inner) {
    Ring(hdc, r, flags, innerTL, innerBR);
    Shrink(r, flags);
  }
  // `r` has already lost the drawn rings, so the fill can't cover them. A 20 by 20 box with both
  // rings on all sides leaves 16 by 16.
  if (flags & BF_MIDDLE) Fill(hdc, r.left, r.top, r.right, r.bottom, SysColor((flags & BF_MONO) ? kWindow : kBtnFace));
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state) {
  if (!DC(hdc) || !rc) return FALSE;
  // Drawing uses a copy, so the caller's rectangle is left unchanged.
  RECT r = *rc;
  bool pushed = (state & DFCS_PUSHED) != 0;
  COLORREF text = (state & DFCS_INACTIVE) ? SysColor(kGrayText) : SysColor(kBtnText);
  switch (type) {
    case DFC_BUTTON: {
      UINT kind = state & 0xFF;
      if (kind & DFCS_BUTTONPUSH) {
        DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_MIDDLE | BF_SOFT | ((state & DFCS_FLAT) ? BF_FLAT : 0));
        return TRUE;
      }
      int s = std::min(r.right - r.left, r.bottom - r.top);
      // The box is a square at the left edge, centred vertically: 13 wide by 20 high gives s = 13
      // and a top offset of 7 / 2 = 3.
      RECT box{r.left, r.top + (r.bottom - r.top - s) / 2, r.left + s, r.top + (r.bottom - r.top - s) / 2 + s};
      COLORREF face = (pushed || (state & DFCS_INACTIVE)) ? SysColor(kBtnFace) : SysColor(kWindow);
      if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
        SaveDC(hdc);
        HBRUSH br = CreateSolidBrush(face);
        HPEN pen = CreatePen(PS_SOLID, 1, SysColor(kBtnShadow));
        SelectObject(hdc, br);
        SelectObject(hdc, pen);
        Ellipse(hdc, box.left, box.top, box.right, box.bottom);
        if (state & DFCS_CHECKED) {
          HBRUSH dot = CreateSolidBrush(text);
          SelectObject(hdc, dot);
          SelectObject(hdc, GetStockObject(NULL_PEN));
          int q = s / 3;
          Ellipse(hdc, box.left + q, box.top + q, box.right - q + 1, box.bottom - q + 1);
          // The restore releases the dot, the face brush and the pen together, so all three
          // deletions have to follow it.
          RestoreDC(hdc, -1);
          DeleteObject(dot);
        } else {
          RestoreDC(hdc, -1);
        }
        DeleteObject(br);
        DeleteObject(pen);
        return TRUE;
      }
      // check box
      DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
      // BF_ADJUST has moved `box` inside the two rings, so a 13 pixel box leaves a 9 pixel field
      // for the face and mark.
      Fill(hdc, box.left, box.top, box.right, box.bottom, face);
      // `state` isn't passed on, so a pushed check box keeps its mark in place.
      if (state & DFCS_CHECKED) Glyph(hdc, box, DFC_MENU, DFCS_MENUCHECK, text);
      return TRUE;
    }
    case DFC_CAPTION:
    case DFC_SCROLL: {
      UINT kind = state & 0xFF;
      if (type == DFC_SCROLL && (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT)) {
        Fill(hdc, r.left, r.top, r.right, r.bottom, SysColor(kBtnFace));
        Glyph(hdc, r, type, state, text);
        return TRUE;
      }
      if (state & DFCS_FLAT) {
        Fill(hdc, r.left, r.top, r.right, r.bottom, SysColor(kBtnFace));
        if (pushed) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
      } else {
        // Without BF_ADJUST `r` keeps its full size, and the glyph is centred on the whole button.
        DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | (pushed ? 0 : BF_SOFT));
      }
      // Scroll arrows are left out because Glyph already embosses those itself. Both passes take
      // the same `state`, so a pushed symbol and its highlight shift together.
      if (type == DFC_CAPTION && (state & DFCS_INACTIVE)) {
        RECT sh = r;
        sh.left++, sh.top++, sh.right++, sh.bottom++;
        Glyph(hdc, sh, type, state, SysColor(kBtnHighlight));
      }
      Glyph(hdc, r, type, state, text);
      return TRUE;
    }
    case DFC_MENU:
    // Glyph knows no DFC_POPUPMENU, so both types go in as DFC_MENU. The mark is black even when
    // inactive, over whatever background is there.
    case DFC_POPUPMENU: Glyph(hdc, r, DFC_MENU, state, RGB(0, 0, 0)); return TRUE;
    default: return FALSE;
  }
}
