// The chart wizard's preview: the working chart drawn through a memory
// bitmap, components picked with Shift+click and moved or sized with a
// tracker (snapped to the grid on request), its context menu, and the
// layout line it appends to a text file.
#include <chart/wkgexception.h>
#include <chart/wkgpagesetup.h>
#include <chart/wkgwizard.h>
#include <platform/commdlg.h>
#include <platform/framework.h>
#include <platform/menu.h>
#include <platform/namedfile.h>

#include "wkgviewimpl.h"

#include <cstdio>

IMPLEMENT_DYNCREATE(WKGWizView, WKEScrollView)

BEGIN_MESSAGE_MAP(WKGWizView, WKEScrollView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_CONTEXTMENU()
ON_WM_MOUSEACTIVATE()
ON_COMMAND(ID_WIZ_COPY_CHART, OnCopyChart)
ON_COMMAND(ID_WIZ_SAVE_LAYOUT, SaveChartLayout)
ON_COMMAND(ID_WIZ_STOP_TRACKING, OnStopTracking)
ON_COMMAND(ID_WIZ_PRINT, OnWizardPrint)
ON_COMMAND(ID_CHART_SAVE_DIB, OnSaveAsDib)
ON_COMMAND(ID_CHART_SAVE_JPEG, OnSaveAsJpeg)
ON_MESSAGE(WM_WIZ_TRACKERCHANGED, OnTrackerChanged)
ON_MESSAGE(WM_WIZ_TRACKERADJUST, OnTrackerAdjust)
END_MESSAGE_MAP()

WKGWizView::WKGWizView() : m_tracker(this) {
  m_pGraph = nullptr;
  m_pDocument = nullptr;
  SetDataDragEnabled(1);
}

// Null when the parent is not a wizard sheet; the callers test for that.
WKGWizSheet* WKGWizView::Sheet() const { return dynamic_cast<WKGWizSheet*>(GetParent()); }

SIZE WKGWizView::DrawingSize() const { return GetTotalSize(); }

namespace {
// At least 1, because Snap and SnapRect divide by it and DrawGrid steps by it: 0 would mean a
// division by zero or an endless loop.
int GridWidth(WKGWizSheet* sheet) { return sheet ? std::max(1, sheet->m_misc.m_nGridWidth) : 9; }

// Rounds a coordinate to the nearest multiple of g (halves go down).
int Snap(int v, int g) {
  // With g = 9, 13 leaves 4 and goes to 9, while 14 leaves 5 and goes to 18. The correction of r
  // is for negative values, for which % yields a negative remainder: -2 becomes 7 and the result
  // is 0.
  int r = v % g;
  if (r < 0) r += g;
  return v - r + (g / 2 < r ? g : 0);
}
}  // namespace

void WKGWizView::OnDraw(CDC* pDC) {
  WKGraph* g = GetGraph();
  if (pDC->IsPrinting()) {
    if (g) g->Draw(pDC, this);
    return;
  }
  WKGWizSheet* sheet = Sheet();
  const SIZE total = DrawingSize();
  CRect client;
  GetClientRect(&client);
  // The bitmap covers at least the client area, so its white ground also clears what lies beside
  // the chart.
  const int w = std::max<int>(sheet ? sheet->m_nWidth : (int)total.cx, client.Width());
  const int h = std::max<int>(sheet ? sheet->m_nHeight : (int)total.cy, client.Height());
  CDC mem;
  CBitmap bm;
  if (w <= 0 || h <= 0 || !mem.CreateCompatibleDC(pDC) || !bm.CreateCompatibleBitmap(pDC, w, h)) return;
  CBitmap* old = mem.SelectObject(&bm);
  mem.FillSolidRect(0, 0, w, h, 0xFFFFFF);
  if (g) {
    // The chart already draws into a memory bitmap here, so its own buffering is switched off for
    // this call and then restored.
    const int buffered = g->GetBuffered();
    g->SetBuffered(0);
    g->Draw(&mem, this);
    g->SetBuffered(buffered);
  }
  pDC->BitBlt(0, 0, w, h, &mem, 0, 0, SRCCOPY);
  // The bitmap must leave the DC before both are destroyed; a bitmap still selected cannot be
  // deleted.
  mem.SelectObject(old);
  // The tracker and the grid go directly to the window after the copy, which would otherwise cover
  // them.
  if (m_bTracking) m_tracker.Draw(pDC);
  if (sheet && sheet->m_misc.m_bShowGrid) DrawGrid(1);
}

WKGraphComponent* WKGWizView::FindComponentAt(int x, int y) {
  WKGraph* g = GetGraph();
  if (!g) return nullptr;
  CClientDC dc(this);
  WKGraphComponent* found = nullptr;
  CObList* list = g->GetComponentList();
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(list->GetNext(pos));
    if (WKGraph::IsTemporaryComponent(c)) continue;  // gone with the next drawing
    const RECT r = c->GetRect()->CalcDeviceRect(&dc, this);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) found = c;  // the one drawn last wins
  }
  WKGWizSheet* sheet = Sheet();
  // Checked only for the topmost hit: a component that IsMainPageEnabled refuses hides the ones
  // under it from the mouse.
  if (found && sheet && !sheet->IsMainPageEnabled(found)) return nullptr;
  return found;
}

void WKGWizView::StopTracking() {
  m_pSelected = nullptr;
  if (!m_bTracking) return;
  m_bTracking = 0;
  m_tracker.m_nStyle = 0;
  m_pSelected = nullptr;
  Invalidate(TRUE);
}

// Shifts the whole rectangle so that its top-left corner meets the grid; the size stays. With a
// grid of 9, a left of 14 moves by 4 to 18 and the right edge goes along.
void WKGWizView::SnapRect(CRect* r) {
  const int g = GridWidth(Sheet());
  auto step = [g](int v) {
    int rem = v % g;
    if (rem < 0) rem += g;
    return g / 2 < rem ? g - rem : -rem;
  };
  r->OffsetRect(step(r->left), step(r->top));
}

void WKGWizView::DrawGrid(int shown) {
  const int g = GridWidth(Sheet());
  const SIZE size = DrawingSize();
  CClientDC dc(this);
  for (int y = 0; y < size.cy; y += g)
    for (int x = 0; x < size.cx; x += g) dc.SetPixel(x, y, 0);
  m_bGridShown = shown;
}

void WKGWizView::TakeTrackerRect(CDC* dc) {
  if (!m_pSelected) return;
  RECT r = m_tracker.m_rect;
  m_pSelected->GetRect()->SetDeviceRect(&r, dc);
}

// Selects and moves components while the sheet allows editing. The first click needs Shift; once a
// component is tracked, plain clicks go to the tracker too. Other clicks are left to the base
// class.
void WKGWizView::OnLButtonDown(UINT flags, POINT pt) {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  WKGWizSheet* sheet = Sheet();
  const bool shift = (flags & MK_SHIFT) != 0 || ::GetKeyState(VK_SHIFT) < 0;
  if (!sheet || !sheet->m_bPreviewEdit || (!shift && !m_bTracking)) {
    WKEScrollView::OnLButtonDown(flags, pt);
    return;
  }
  // What the user typed on the pages goes to the component they show before
  // the mouse selects or moves one; a value a page cannot take stops here.
  if (!sheet->ApplyPendingEdits()) return;
  if (!m_bTracking) {
    m_pSelected = FindComponentAt(pt.x, pt.y);
    if (m_pSelected) {
      m_tracker.m_nStyle = CRectTracker::hatchedBorder | CRectTracker::resizeInside;
      m_tracker.m_rect = m_pSelected->GetRect()->CalcDeviceRect(&dc, this);
      CPropertyPage* page = sheet->GetActivePage();
      // The active page's list is set to the component found; pages other than fill and font use
      // the main page's list. The list may have no window yet, and then m_nCurrent stays as it
      // was.
      WKGComboBox* combo = page == &sheet->m_fill   ? &sheet->m_fill.m_component
                           : page == &sheet->m_font ? &sheet->m_font.m_component
                                                    : &sheet->m_main.m_component;
      if (combo->m_hWnd) sheet->m_nCurrent = combo->SelectByData((DWORD_PTR)m_pSelected);
      // The pages show it, the Misc page active too.
      sheet->OnSelectComponent();
      m_bTracking = 1;
    }
  }
  if (!m_pSelected) return;
  // Track follows the mouse in a message loop of its own and returns true if the rectangle
  // changed.
  if (m_tracker.Track(this, CPoint(pt), FALSE)) {
    if (sheet->m_misc.m_bSnap) {
      CRect r = m_tracker.m_rect;
      SnapRect(&r);
      m_tracker.m_rect = r;
    }
    // The new rectangle must be in the component before the pages are refreshed to show it.
    TakeTrackerRect(&dc);
    sheet->OnSelectComponent();  // the pages show where it ended
  }
  Invalidate(TRUE);
}

void WKGWizView::OnLButtonUp(UINT flags, POINT pt) {
  if (m_bTracking) {
    m_bTracking = 0;
    m_tracker.m_nStyle = 0;
    Invalidate(TRUE);
    m_pSelected = nullptr;
    return;
  }
  WKEScrollView::OnLButtonUp(flags, pt);
}

BOOL WKGWizView::OnSetCursor(CWnd* wnd, UINT hit, UINT message) {
  if (m_bTracking && m_tracker.SetCursor(this, hit)) return TRUE;
  return (BOOL)Default();
}

// CView's own handling looks for a parent frame, but the preview sits in a property sheet, so the
// answer is given directly; MA_ACTIVATE still lets the click through.
int WKGWizView::OnMouseActivate(CWnd*, UINT, UINT) { return MA_ACTIVATE; }

LRESULT WKGWizView::OnTrackerChanged(WPARAM, LPARAM) {
  if (!m_pSelected) return 0;
  CClientDC dc(this);
  OnPrepareDC(&dc);
  TakeTrackerRect(&dc);
  WKGWizSheet* sheet = Sheet();
  // The pages show the new rectangle (also behind the Misc page).
  if (sheet) sheet->OnSelectComponent();
  if (sheet && sheet->m_misc.m_bShowContent) {
    m_tracker.Draw(&dc);
    if (WKGraph* g = GetGraph()) g->Draw(&dc, this);
    if (m_bGridShown) DrawGrid(1);
  }
  return 0;
}

// The rectangle behind lParam is changed in place. Only left and top are rounded; right and bottom
// stay, so unlike SnapRect this can change the size.
LRESULT WKGWizView::OnTrackerAdjust(WPARAM, LPARAM lParam) {
  WKGWizSheet* sheet = Sheet();
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r || !sheet || !sheet->m_misc.m_bSnap) return 0;
  const int g = GridWidth(sheet);
  r->left = Snap(r->left, g);
  r->top = Snap(r->top, g);
  return 0;
}

void WKGWizView::OnContextMenu(CWnd*, POINT pt) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_WIZ_PREVIEW_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  if (m_zoomStack.IsStackEmpty()) popup->EnableMenuItem(ID_CHART_ZOOM_OUT, MF_BYCOMMAND | MF_GRAYED);
  if (!m_bTracking) popup->EnableMenuItem(ID_WIZ_STOP_TRACKING, MF_BYCOMMAND | MF_GRAYED);
  if (pt.x == -1 && pt.y == -1) {  // asked from the keyboard: by the preview's top-left corner
    pt = POINT{5, 5};
    ClientToScreen(&pt);
  }
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

void WKGWizView::OnCopyChart() {
  if (m_tip.m_hWnd && m_tip.IsWindowVisible()) m_tip.ShowWindow(SW_HIDE);
  wkgview::CopyPicture(this, DrawingSize());
}

void WKGWizView::OnStopTracking() { StopTracking(); }

// The preview saves the whole drawing, under the name as typed.
void WKGWizView::OnSaveAsDib() {
  CString path = wkgview::AskPictureFile(false, false);
  if (!path.IsEmpty()) wkgview::SavePicture(this, path, false, DrawingSize());
}
void WKGWizView::OnSaveAsJpeg() {
  CString path = wkgview::AskPictureFile(true, false);
  if (!path.IsEmpty()) wkgview::SavePicture(this, path, true, DrawingSize());
}

// ---- the layout line ----------------------------------------------------------------------------

CString WKGWizView::LayoutLine(WKGraph* g, int W, int H, int dpiX, int dpiY) {
  // The leading line ends start a new line even if the file does not end with one; ReadLines skips
  // the blank line that results.
  CString text = "\n\n";
  if (!g) return text;
  // The single-precision millimetres per inch the layout files were made with.
  const double mmPerInch = (double)25.4f;
  // Turns a side into whole percent of the drawing. Unit 3 is percent already; in the other units
  // a negative value is written as -1, automatic. Unit 0 is pixels, 1 millimetres, and the rest
  // inches. On a drawing 768 pixels wide at 96 dpi, 192 pixels and 2 inches both give 25.
  auto percent = [&](double v, int m, bool horizontal) -> int {
    if (m == 3) return wkgview::Trunc(v);
    if (v < 0) return -1;
    const double size = horizontal ? W : H, dpi = horizontal ? dpiX : dpiY;
    if (size <= 0) return 0;
    if (m == 0) return wkgview::Trunc(v / size * 100);
    if (m == 1) return wkgview::Trunc(v * dpi / (size * mmPerInch) * 100);
    return wkgview::Trunc(v * dpi / size * 100);
  };
  CObList* list = g->GetComponentList();
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(list->GetNext(pos));
    const char* kind = nullptr;
    switch (c->GetTypeId()) {
      case WKG_TYPE_BACKGROUND: kind = "Background"; break;
      case WKG_TYPE_DISPLAY: kind = "Display"; break;
      case WKG_TYPE_TITLE: kind = "Title"; break;
      case WKG_TYPE_LEGEND: kind = "Legend"; break;
      // The previews know these four names only, so other components are left out; continue goes
      // on with the next component, not just out of the switch.
      default: continue;
    }
    const WKGraphRect* r = c->GetRect();
    const int m = const_cast<WKGraphRect*>(r)->GetMeasurement();
    const unsigned cs = c->m_style.m_nComponentStyle;
    CString entry;
    // The 3 says that the sides are percentages, as percent returns them. The style is unpacked as
    // WKGStatic::OnPaint packs it: 0x321 gives border 1, shadow 2, fill 3. The fields and their
    // order are those ParseLayouts reads.
    entry.Format("%s %d %d %d %d %d %d %d %d ", kind, 3, (int)(cs & 0xF), (int)((cs >> 4) & 0xF),
                 (int)((cs >> 8) & 0xF), percent(r->m_dLeft, m, true), percent(r->m_dTop, m, false),
                 percent(r->m_dRight, m, true), percent(r->m_dBottom, m, false));
    text += entry;
  }
  return text;
}

bool WKGWizView::AppendLayoutLine(const char* path, const CString& text) {
  // Appended, never truncated; line feeds become CR LF as in a text file.  The
  // file is written whole with the new line, so a failure leaves it as it was.
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') out += '\r';
    out += *p;
  }
  return quilex::AppendNamedFile(path, out);
}

void WKGWizView::SaveChartLayout() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                  "Layout Files(*.txt)|*.txt | All Files(*.*)|*.*||", nullptr);
  if (dlg.DoModal() != IDOK) return;
  CClientDC dc(this);
  const SIZE size = DrawingSize();
  const CString text =
      LayoutLine(GetGraph(), (int)size.cx, (int)size.cy, dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
  if (AppendLayoutLine(dlg.GetPathName(), text)) return;
  // errno is taken at once, before another call can change it.
  const int err = errno;
  const int cause = CFileException::OsErrorToException(err);
  if (cause == CFileException::diskFull || cause == CFileException::hardIO) {
    // the file opened but the line could not be written
    CFileException(cause, err, dlg.GetPathName()).ReportError();
  } else {
    AfxMessageBox("File could not be opened ", MB_OK);
  }
}

// The settings from the dialog count for this one print: the view's values are kept aside and put
// back after it. Cancel leaves before anything is changed.
void WKGWizView::OnWizardPrint() {
  PageSetup dlg(this);
  dlg.m_nVertAlign = m_nVertAlign;
  dlg.m_nHorzAlign = m_nHorzAlign;
  dlg.m_nSize = m_nPageSize;
  dlg.m_bUseMaxSize = m_bPageLayout;
  if (dlg.DoModal() != IDOK) return;
  const int vert = m_nVertAlign, horz = m_nHorzAlign, size = m_nPageSize, layout = m_bPageLayout;
  m_nVertAlign = dlg.m_nVertAlign;
  m_nHorzAlign = dlg.m_nHorzAlign;
  m_nPageSize = dlg.m_nSize;
  m_bPageLayout = dlg.m_bUseMaxSize;
  // The standard print command wants a document: a stand-in for this print.
  class CDummyDocument : public CDocument {};
  CDummyDocument dummy;
  // Only a view without a document gets the dummy. It lives on this stack frame, so the pointer
  // must be cleared again before returning.
  const bool attach = m_pDocument == nullptr;
  if (attach) m_pDocument = &dummy;
  OnFilePrint();
  if (attach) m_pDocument = nullptr;
  m_nVertAlign = vert;
  m_nHorzAlign = horz;
  m_nPageSize = size;
  m_bPageLayout = layout;
}
