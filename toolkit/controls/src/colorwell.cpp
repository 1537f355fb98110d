// Colour wells: the child-control well, its drop-down form and the Other button.
#include <toolkit/colorwell.h>

#include "ctlutil.h"

#include <algorithm>

namespace velmora::foundation {

namespace {
// The grid's colours when the stock palette gives none (row by row).
const COLORREF kDefaultColors[20] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                                     0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF,
                                     0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

}  // namespace

// ---- Other button ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECOtherButton, CButton)
ON_WM_GETDLGCODE()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

BOOL SECOtherButton::PreTranslateMessage(MSG* pMsg) { return CButton::PreTranslateMessage(pMsg); }

void SECOtherButton::OnKillFocus(CWnd* pNewWnd) {
  Default();
  auto* popup = dynamic_cast<SECPopupColorWell*>(GetParent());
  // Focus going back to the grid keeps the pop-up open; focus going anywhere else closes it. Close
  // takes this button's window down too, so nothing follows it here.
  if (popup != nullptr && pNewWnd != popup && popup->IsOpen()) popup->Close();
}

// Inside a pop-up, Tab and the arrows only hand the focus back to the grid; the key is used up and
// the selection stays where it was. In a plain well, Tab leaves for the tab stop after the well
// and Shift+Tab steps back to the grid.
void SECOtherButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CWnd* well = GetParent();
  if (dynamic_cast<SECPopupColorWell*>(well) != nullptr) {
    if (nChar == VK_TAB || nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_UP || nChar == VK_DOWN) {
      well->SetFocus();
      return;
    }
  } else if (nChar == VK_TAB && well != nullptr) {
    if (::GetKeyState(VK_SHIFT) < 0) well->SetFocus();
    else sec_controls::FocusTabStop(well, FALSE);
    return;
  }
  Default();
  (void)nRepCnt, (void)nFlags;
}

// ---- plain well ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECColorWell, CWnd)

BEGIN_MESSAGE_MAP(SECColorWell, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_CTLCOLOR()
ON_WM_SYSCOLORCHANGE()
ON_BN_CLICKED(SEC_IDC_OTHER_COLOR, OnOther)
END_MESSAGE_MAP()

SECColorWell::SECColorWell() { m_brFace.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)); }

// The well's window goes first and takes the button's child window with it; DeleteOtherButton then
// frees the object that is left.
SECColorWell::~SECColorWell() {
  if (m_hWnd != nullptr) DestroyWindow();
  DeleteOtherButton();
}

void SECColorWell::DeleteOtherButton() {
  if (m_pOther == nullptr) return;
  if (m_pOther->m_hWnd != nullptr) m_pOther->DestroyWindow();
  delete m_pOther;
  m_pOther = nullptr;
}

// Row and column counts, dialog flags and the custom colour array keep their values; the
// selection, margins, flags, button and colours do not.
void SECColorWell::Reset() {
  m_nSelRow = m_nSelCol = 0;
  m_cxMargin = m_cyMargin = 2;
  m_bHover = m_bPaletteMode = m_bShowOther = m_bCustomSet = m_bFocused = FALSE;
  DeleteOtherButton();
  m_colors.clear();
}

// The array holds the n grid colours row by row and one more at the end for the custom cell. If
// the palette yields 20 entries for a 40-cell grid, cells 20 to 39 stay black and AdjustColors is
// told that 20 are filled.
BOOL SECColorWell::MakePalette() {
  const int n = m_nRows * m_nCols;
  std::vector<COLORREF> colors((size_t)n + 1, RGB(0, 0, 0));
  PALETTEENTRY entries[256];
  const UINT got = ::GetPaletteEntries((HPALETTE)::GetStockObject(DEFAULT_PALETTE), 0, std::min(n, 256), entries);
  int filled = 0;
  if (got > 0) {
    for (UINT i = 0; i < got && (int)i < n; ++i)
      colors[i] = RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
    filled = (int)std::min<UINT>(got, (UINT)n);
  } else {
    for (int i = 0; i < std::min(n, 20); ++i) colors[(size_t)i] = kDefaultColors[i];
    filled = std::min(n, 20);
  }
  AdjustColors(colors.data(), n, filled);
  colors[(size_t)n] = RGB(0, 0, 0);
  m_bCustomSet = FALSE;
  m_colors = std::move(colors);
  return TRUE;
}

// Cells are 10 by 10 dialog units. A dialog parent converts them by its own font through
// MapDialogRect; otherwise the system base units serve: with 8 by 16, a cell becomes 8 * 10 / 4 =
// 20 wide and 16 * 10 / 8 = 20 high.
void SECColorWell::CalcSize(CRect& rect, CWnd* pParentWnd, int x, int y, BOOL bDialogUnits) {
  if (pParentWnd != nullptr && pParentWnd->IsKindOf(RUNTIME_CLASS(CDialog))) {
    CRect cell(0, 0, 10, 10);
    ::MapDialogRect(pParentWnd->m_hWnd, &cell);
    m_cxCell = cell.Width();
    m_cyCell = cell.Height();
    if (bDialogUnits) {
      CRect origin(x, y, x, y);
      ::MapDialogRect(pParentWnd->m_hWnd, &origin);
      x = origin.left;
      y = origin.top;
    }
  } else {
    const LONG units = ::GetDialogBaseUnits();
    const int bx = LOWORD(units), by = HIWORD(units);
    m_cxCell = bx * 10 / 4;
    m_cyCell = by * 10 / 8;
    if (bDialogUnits) {
      x = x * bx / 4;
      y = y * by / 8;
    }
  }
  // Cells stand 2 pixels apart and the last has no gap after it, hence the - 2: five 20-pixel
  // columns with margins of 2 give 4 + 5 * 22 - 2 = 112.
  int cx = 2 * m_cxMargin + m_nCols * (m_cxCell + 2) - 2;
  int cy = 2 * m_cyMargin + m_nRows * (m_cyCell + 2) - 2;
  // The extra height is 2 pixels for the gap after the last row, 2 for the separator line, 2 below
  // it and m_cyCell + 2 for the button.
  if (m_bShowOther) cy += m_cyCell + 8;
  m_cyOtherRow = m_cyCell + 2;
  rect = CRect(x, y, x + cx, y + cy);
}

BOOL SECColorWell::Create(DWORD dwStyle, int x, int y, CWnd* pParentWnd, UINT nID, BOOL bDialogUnits, BOOL bShowOther,
                          LPVOID lpParam) {
  SetDefaultSize();
  m_nCustomCol = m_nCols - 1;
  m_nCustomRow = m_nRows;
  m_nCustomIndex = m_nRows * m_nCols;
  m_bShowOther = bShowOther;
  // The low style bit asks for the two-pixel edge that OnPaint draws, and the focus frame takes
  // one pixel more: with both, the margins are 5.
  if (dwStyle & 1) m_cxMargin = m_cyMargin = 4;
  if (HasFocusFrame()) ++m_cxMargin, ++m_cyMargin;
  CRect rect;
  CalcSize(rect, pParentWnd, x, y, bDialogUnits);
  MakePalette();
  LPCTSTR cls = AfxRegisterWndClass(GetClassStyle());
  // (a pop-up well is a top-level window, not a child of the dialog)
  const DWORD style = (dwStyle & WS_POPUP) ? (dwStyle | WS_CLIPCHILDREN) : (dwStyle | 0x42000000);
  if (!CreateEx(0, cls, "", style, rect, pParentWnd, nID, lpParam)) {
    m_colors.clear();
    return FALSE;
  }
  if (m_bShowOther) {
    m_pOther = new SECOtherButton;
    CString text;
    if (!text.LoadString(IDS_SEC_OTHER_COLOR)) text = "&Other...";
    const CRect r(m_cxMargin, rect.Height() - m_cyMargin - m_cyOtherRow, rect.Width() - m_cxMargin,
                  rect.Height() - m_cyMargin);
    // If the button can't be made, the colours and the window are given up too, so the caller gets
    // FALSE and no half-built well.
    if (!m_pOther->Create(text, 0x50000000, r, this, SEC_IDC_OTHER_COLOR)) {
      delete m_pOther;
      m_pOther = nullptr;
      m_colors.clear();
      DestroyWindow();
      return FALSE;
    }
    if (pParentWnd != nullptr) m_pOther->SendMessage(WM_SETFONT, pParentWnd->SendMessage(WM_GETFONT));
  }
  return TRUE;
}

COLORREF SECColorWell::GetCellColor(int nCol, int nRow) const {
  if (m_colors.empty()) return RGB(0, 0, 0);
  // The custom cell is tested before the index is worked out: in a grid of 4 rows and 5 columns it
  // would come to 4 + 4 * 5 = 24, past the 21 stored colours. An index outside the grid gives
  // black.
  if (IsCustomCell(nCol, nRow)) return m_colors.back();
  const int i = nCol + nRow * m_nCols;
  return (i >= 0 && i < (int)m_colors.size() - 1) ? m_colors[(size_t)i] : RGB(0, 0, 0);
}

CRect SECColorWell::GetCellRect(int nCol, int nRow) const {
  CRect client;
  if (m_hWnd != nullptr) GetClientRect(&client);
  client.DeflateRect(m_cxMargin, m_cyMargin);
  CRect r(client.left + nCol * (m_cxCell + 2), client.top + nRow * (m_cyCell + 2), 0, 0);
  // The 5 pixels pass the separator and centre the cell on the button's row, which starts at 4 and
  // is 2 pixels taller than a cell.
  if (IsCustomCell(nCol, nRow)) r.top += 5;
  r.right = r.left + m_cxCell;
  r.bottom = r.top + m_cyCell;
  return r;
}

void SECColorWell::InvalidateCell(int nCol, int nRow) {
  if (m_hWnd == nullptr) return;
  CRect r = GetCellRect(nCol, nRow);
  r.InflateRect(1, 1);
  InvalidateRect(&r, FALSE);
}

// Only moves the selection and repaints both cells; telling the owner is left to Select and
// Notify. The old cell is invalidated before its position is overwritten.
void SECColorWell::SetSelection(int nCol, int nRow) {
  InvalidateCell(m_nSelCol, m_nSelRow);
  m_nSelCol = nCol;
  m_nSelRow = nRow;
  InvalidateCell(nCol, nRow);
}

BOOL SECColorWell::HitTest(CPoint point, int& nCol, int& nRow) const {
  for (int c = 0; c < m_nCols; ++c)
    for (int r = 0; r < m_nRows; ++r) {
      CRect cell = GetCellRect(c, r);
      // Growing each cell by one pixel closes the 2-pixel gaps: a cell from 0 to 20 covers -1 to
      // 21 and the next, at 22, starts at 21, so neighbours meet without overlapping.
      cell.InflateRect(1, 1);
      if (cell.PtInRect(point)) {
        nCol = c;
        nRow = r;
        return TRUE;
      }
    }
  if (HasCustomCell()) {
    CRect cell = GetCellRect(m_nCustomCol, m_nCustomRow);
    cell.InflateRect(1, 1);
    if (cell.PtInRect(point)) {
      nCol = m_nCustomCol;
      nRow = m_nCustomRow;
      return TRUE;
    }
  }
  return FALSE;
}

// A colour in the grid wins, and of duplicates the first found column by column. Any other colour
// goes into the custom slot, or is ignored when there is no Other button. No message is sent from
// here, so a caller that wants one calls Notify itself.
void SECColorWell::SelectColor(COLORREF clr) {
  for (int c = 0; c < m_nCols; ++c)
    for (int r = 0; r < m_nRows; ++r)
      if (GetCellColor(c, r) == clr) {
        SetSelection(c, r);
        return;
      }
  if (!m_bShowOther || m_colors.empty()) return;
  m_colors.back() = clr;
  if (!m_bCustomSet) {
    m_bCustomSet = TRUE;
    if (m_pOther != nullptr && m_pOther->m_hWnd != nullptr) {
      CRect r;
      m_pOther->GetWindowRect(&r);
      ScreenToClient(&r);
      // Done once, when the first custom colour arrives: the button gives up one cell's width plus
      // 2, which leaves a gap of 2 pixels before the custom cell in the last column.
      r.right -= m_cxCell + 2;
      m_pOther->MoveWindow(&r);
    }
  }
  SetSelection(m_nCustomCol, m_nCustomRow);
}

void SECColorWell::Notify() {
  if (CWnd* parent = GetParent()) parent->SendMessage(SEC_WM_COLORCHANGED, GetDlgCtrlID(), GetColor());
}

// The plain well reports each selection, by key as well as by mouse. nHow counts in the pop-up's
// version, where ByClick alone is a choice.
void SECColorWell::Select(int nCol, int nRow, int /*nHow*/) {
  SetSelection(nCol, nRow);
  Notify();
}

void SECColorWell::DrawCell(CDC* pDC, CDC* /*pPaintDC*/, const CRect& /*rectInside*/, int nCol, int nRow) {
  CRect r = GetCellRect(nCol, nRow);
  pDC->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  r.DeflateRect(1, 1);
  pDC->Draw3dRect(&r, ::GetSysColor(COLOR_3DDKSHADOW), ::GetSysColor(COLOR_3DLIGHT));
  r.DeflateRect(1, 1);
  pDC->FillSolidRect(&r, GetCellColor(nCol, nRow));
}

void SECColorWell::DrawSelectedCell(CDC* pDC, CDC* /*pPaintDC*/, const CRect& /*rectInside*/, int nCol, int nRow) {
  CRect r = GetCellRect(nCol, nRow);
  // Three one-pixel rings start one pixel outside the cell. A 20-pixel cell keeps a 16-pixel patch
  // of colour, the same as in DrawCell, so the patch doesn't change size with the selection.
  r.InflateRect(1, 1);
  const COLORREF frames[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)};
  for (COLORREF f : frames) {
    pDC->Draw3dRect(&r, f, f);
    r.DeflateRect(1, 1);
  }
  pDC->FillSolidRect(&r, GetCellColor(nCol, nRow));
}

void SECColorWell::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  CBitmap bitmap;
  CDC* dc = &paint;
  CBitmap* old = nullptr;
  if (mem.CreateCompatibleDC(&paint) && bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height())) {
    old = mem.SelectObject(&bitmap);
    dc = &mem;
  }
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  CRect r = client;
  if (HasFocusFrame()) {
    if (m_bFocused) {
      CBrush frame(::GetSysColor(COLOR_WINDOWFRAME));
      dc->FrameRect(&r, &frame);
    }
    // The frame's pixel is given up with or without the focus, so the edge doesn't shift when the
    // focus changes.
    r.DeflateRect(1, 1);
  }
  if (GetStyle() & 1) {
    dc->Draw3dRect(&r, ::GetSysColor(COLOR_3DLIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
    r.DeflateRect(1, 1);
    dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
  CRect inside = client;
  inside.DeflateRect(m_cxMargin, m_cyMargin);
  for (int c = 0; c < m_nCols; ++c)
    for (int row = 0; row < m_nRows; ++row) {
      if (c == m_nSelCol && row == m_nSelRow) DrawSelectedCell(dc, &paint, inside, c, row);
      else DrawCell(dc, &paint, inside, c, row);
    }
  if (m_bShowOther) {
    const int y = inside.top + m_nRows * (m_cyCell + 2);
    CRect line(inside.left, y, inside.right, y + 2);
    dc->Draw3dRect(&line, ::GetSysColor(COLOR_BTNSHADOW), RGB(255, 255, 255));
    if (m_bCustomSet) {
      if (IsCustomCell(m_nSelCol, m_nSelRow)) DrawSelectedCell(dc, &paint, inside, m_nCustomCol, m_nCustomRow);
      else DrawCell(dc, &paint, inside, m_nCustomCol, m_nCustomRow);
    }
  }
  if (dc == &mem) {
    paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap is declared after mem and so destroyed before it; it has to be out of the DC by
    // then.
    mem.SelectObject(old);
  }
}

// Left and right walk the grid in reading order with the custom cell, if there is one, after the
// last; both ends wrap. Up and down stay in their column, and only the last column leads to the
// custom cell. In a grid of 4 rows and 5 columns, Down from column 4, row 3 gives the custom cell
// at row 4, and Down again gives row 0.
void SECColorWell::NextCell(UINT nKey, int& c, int& r) const {
  const BOOL bCustom = HasCustomCell();
  const BOOL bOnCustom = IsCustomCell(c, r);
  const int lastCol = m_nCols - 1, lastRow = m_nRows - 1;
  switch (nKey) {
    case VK_LEFT:
      if (bOnCustom) c = lastCol, r = lastRow;
      else if (c > 0) --c;
      else if (r > 0) c = lastCol, --r;
      else if (bCustom) c = m_nCustomCol, r = m_nCustomRow;
      else c = lastCol, r = lastRow;
      break;
    case VK_RIGHT:
      if (bOnCustom) c = 0, r = 0;
      else if (c < lastCol) ++c;
      else if (r < lastRow) c = 0, ++r;
      else if (bCustom) c = m_nCustomCol, r = m_nCustomRow;
      else c = 0, r = 0;
      break;
    case VK_UP:
      if (bOnCustom) r = lastRow;
      else if (r > 0) --r;
      else if (c == lastCol && bCustom) r = m_nCustomRow;
      else r = lastRow;
      break;
    case VK_DOWN:
      if (bOnCustom) r = 0;
      else if (r < lastRow) ++r;
      else if (c == lastCol && bCustom) r = m_nCustomRow;
      else r = 0;
      break;
    default: break;
  }
}

BOOL SECColorWell::MoveByKey(UINT nKey) {
  if (nKey != VK_LEFT && nKey != VK_RIGHT && nKey != VK_UP && nKey != VK_DOWN) return FALSE;
  int c = m_nSelCol, r = m_nSelRow;
  NextCell(nKey, c, r);
  Select(c, r, ByKey);
  return TRUE;
}

void SECColorWell::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (MoveByKey(nChar)) return;
  if (nChar == VK_TAB) {
    if (::GetKeyState(VK_SHIFT) < 0) sec_controls::FocusTabStop(this, TRUE);
    else if (m_pOther != nullptr) m_pOther->SetFocus();
    return;
  }
  Default();
  (void)nRepCnt, (void)nFlags;
}

UINT SECColorWell::OnGetDlgCode() {
  // Tab is asked for only when there is a button to step to; otherwise the dialog moves the focus
  // itself.
  return m_pOther != nullptr ? (DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS) : (DLGC_WANTARROWS | DLGC_WANTCHARS);
}

void SECColorWell::OnLButtonDown(UINT nFlags, CPoint point) {
  SetFocus();
  int c = 0, r = 0;
  if (HitTest(point, c, r)) Select(c, r, ByClick);
  else Default();
  (void)nFlags;
}

void SECColorWell::OnMouseMove(UINT nFlags, CPoint point) {
  int c = 0, r = 0;
  if (m_bHover && HitTest(point, c, r) && (c != m_nSelCol || r != m_nSelRow)) Select(c, r, ByMove);
  (void)nFlags;
}

void SECColorWell::OnSetFocus(CWnd* pOldWnd) {
  // Shift held down as the focus arrives is taken as Shift+Tab, so the button, the last part of
  // the well, gets it first. Focus coming from the button itself stays, or the grid couldn't be
  // reached backwards.
  if (::GetKeyState(VK_SHIFT) < 0 && m_pOther != nullptr && pOldWnd != m_pOther) {
    m_pOther->SetFocus();
    return;
  }
  m_bFocused = TRUE;
  Invalidate(FALSE);
}

void SECColorWell::OnKillFocus(CWnd* /*pNewWnd*/) {
  m_bFocused = FALSE;
  Invalidate(FALSE);
}

HBRUSH SECColorWell::OnCtlColor(CDC* pDC, CWnd* /*pWnd*/, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_BTN) {
    pDC->SetBkColor(::GetSysColor(COLOR_BTNFACE));
    // The well keeps ownership of the brush; it has to outlive this call because the button is
    // painted with it afterwards.
    return (HBRUSH)m_brFace.m_hObject;
  }
  return (HBRUSH)Default();
}

void SECColorWell::OnSysColorChange() {
  m_brFace.DeleteObject();
  m_brFace.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  Invalidate();
}

void SECColorWell::OnOther() {
  CColorDialog dlg(GetColor(), m_dwDialogFlags, this);
  dlg.m_cc.Flags |= m_dwDialogFlags;
  if (m_pCustomColors != nullptr) dlg.m_cc.lpCustColors = m_pCustomColors;
  if (dlg.DoModal() != IDOK) return;
  SelectColor(dlg.GetColor());
  Notify();
}

// ---- pop-up well -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECPopupColorWell, SECColorWell)

BEGIN_MESSAGE_MAP(SECPopupColorWell, SECColorWell)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_LBUTTONDOWN()
ON_WM_KILLFOCUS()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

void SECPopupColorWell::Reset() {
  SECColorWell::Reset();
  // PopUp doesn't set the owner, so it has to be set again after a Reset; with none, a choice
  // closes the pop-up and is sent to nobody.
  m_pOwnerBtn = nullptr;
}

BOOL SECPopupColorWell::PopUp(DWORD dwStyle, const CRect& rectAnchor, CWnd* pParentWnd, BOOL bShowOther,
                              LPVOID lpParam) {
  m_bShowOther = bShowOther;
  if (!Create((dwStyle & ~WS_VISIBLE) | 0x80000001, rectAnchor.left, rectAnchor.bottom, pParentWnd, 0, FALSE,
              bShowOther, lpParam))
    return FALSE;
  // below the anchor, left edges lined up, in its size as made, whole on the
  // work area of the monitor that holds the anchor: above the anchor, or
  // right edges lined up, where there is no room
  CRect made;
  GetWindowRect(&made);
  const RECT work = quilex::user::WorkAreaOf(rectAnchor);
  int y = rectAnchor.bottom, x = rectAnchor.left;
  // With a 150-pixel well, an anchor from 980 to 1000 and a work area ending at 1040, 1000 + 150
  // doesn't fit, so y becomes 980 - 150 = 830.
  if (y + made.Height() > work.bottom) y = rectAnchor.top - made.Height();
  if (x + made.Width() > work.right) x = rectAnchor.right - made.Width();
  x = std::max<int>(work.left, std::min<int>(x, work.right - made.Width()));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - made.Height()));
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOW);
  SetFocus();
  m_bHover = TRUE;
  SetCapture();
  // Set last: until then Close returns at once, so a focus change during the set-up can't destroy
  // the window halfway.
  m_bOpen = TRUE;
  return TRUE;
}

void SECPopupColorWell::Close() {
  if (!m_bOpen || m_hWnd == nullptr) return;
  // Cleared first because releasing the capture and destroying the window send messages whose
  // handlers call Close again or test m_bOpen.
  m_bOpen = FALSE;
  if (GetCapture() == this) ReleaseCapture();
  DestroyWindow();
}

void SECPopupColorWell::Notify() {
  if (m_pOwnerBtn != nullptr && m_pOwnerBtn->m_hWnd != nullptr)
    m_pOwnerBtn->SendMessage(SEC_WM_COLORCHANGED, 0, GetColor());
}

// Arrow keys and mouse moves only shift the selection; a click, Enter and Space pass ByClick and
// so make the choice.
void SECPopupColorWell::Select(int nCol, int nRow, int nHow) {
  SetSelection(nCol, nRow);
  if (nHow != ByClick) return;
  // one choice, one message: the pop-up is closed before its owner hears of it
  const COLORREF clr = GetColor();
  CWnd* owner = m_pOwnerBtn;
  Close();
  if (owner != nullptr && owner->m_hWnd != nullptr) owner->SendMessage(SEC_WM_COLORCHANGED, 0, clr);
}

void SECPopupColorWell::OnOther() {
  CWnd* owner = m_pOwnerBtn;
  Close();
  if (owner != nullptr && owner->m_hWnd != nullptr) owner->PostMessage(SEC_WM_OTHERCOLOR, 0, 0);
}

void SECPopupColorWell::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  switch (nChar) {
    case VK_TAB:
      if (m_pOther != nullptr) m_pOther->SetFocus();
      return;
    case VK_RETURN: Select(m_nSelCol, m_nSelRow, ByClick); return;
    case VK_ESCAPE: Close(); return;
    default:
      if (!MoveByKey(nChar)) Default();
  }
  (void)nRepCnt, (void)nFlags;
}

void SECPopupColorWell::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Space chooses on its release; closing on the press would leave the release to whichever window
  // gets the focus next.
  if (nChar == VK_SPACE) Select(m_nSelCol, m_nSelRow, ByClick);
  else Default();
  (void)nRepCnt, (void)nFlags;
}

void SECPopupColorWell::OnLButtonDown(UINT nFlags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) {
    // While the pop-up holds the capture, a press on the button arrives here and not at the
    // button, so it is recognised by its rectangle.
    if (m_pOther != nullptr) {
      CRect other;
      m_pOther->GetWindowRect(&other);
      ScreenToClient(&other);
      if (other.PtInRect(point)) {
        OnOther();
        return;
      }
    }
    SECColorWell::OnLButtonDown(nFlags, point);
    return;
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  CWnd* under = CWnd::WindowFromPoint(screen);
  if (under != nullptr && under == m_pOwnerBtn) return;  // the button's own press closes nothing
  Close();
  if (under != nullptr && ::IsWindow(under->m_hWnd)) {
    // The press is passed on in the target's own client coordinates, so one click both closes the
    // pop-up and reaches the window beneath it.
    under->ScreenToClient(&screen);
    under->PostMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(screen.x, screen.y));
  }
}

void SECPopupColorWell::OnKillFocus(CWnd* pNewWnd) {
  SECColorWell::OnKillFocus(pNewWnd);
  // The button is part of the pop-up, so focus moving there isn't a loss. A null pNewWnd, as when
  // another application is activated, closes it.
  if (pNewWnd == nullptr || pNewWnd != m_pOther) Close();
}

// Close clears m_bOpen before it releases the capture, so its own release does nothing here. The
// message is posted so that the window isn't destroyed in the middle of the capture change.
void SECPopupColorWell::OnCaptureChanged(CWnd* pWnd) {
  // another window took the mouse: the pop-up goes without a choice
  if (m_bOpen && pWnd != this && pWnd != m_pOther) PostMessage(WM_CLOSE);
}

// Only a well already tied to a C++ object is found; with any other control clr is left alone.
// Loading goes through SelectColor, so no change message is sent, and a colour the well can't hold
// leaves its selection as it was.
void ExchangeColorWell(CDataExchange* pDX, int nIDC, COLORREF& clr) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  auto* well = dynamic_cast<SECColorWell*>(CWnd::FromHandlePermanent(hWnd));
  if (well == nullptr) return;
  if (pDX->m_bSaveAndValidate) clr = well->GetColor();
  else well->SelectColor(clr);
}

}  // namespace velmora::foundation
