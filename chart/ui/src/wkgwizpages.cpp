// The chart wizard's pages: the three layout steps with their live layout
// previews, and the general and fill pages of configure mode.
#include <chart/wkgbackground.h>
#include <chart/wkgdisplay.h>
#include <chart/wkgexception.h>
#include <chart/wkglegend.h>
#include <chart/wkgtextpanel.h>
#include <chart/wkgtitle.h>
#include <chart/wkgwizard.h>
#include <platform/commdlg.h>
#include <platform/framework.h>
#include <platform/paint.h>

namespace {
// The page paints its header text itself, where the (hidden) control lies.
void HideHeader(CWnd* page, int id) {
  if (CWnd* w = page->GetDlgItem(id)) w->ShowWindow(SW_HIDE);
}

// A header text in blue, centred on one line (or wrapped), transparent.
void PaintHeader(CWnd* page, int id, UINT text, UINT format) {
  CWnd* w = page->GetDlgItem(id);
  if (!w) return;
  CRect r;
  w->GetWindowRect(&r);
  // A hidden window keeps its rectangle, but GetWindowRect gives it in screen coordinates, while
  // the DC below works in client coordinates.
  page->ScreenToClient(&r);
  // The callers run Default() first, which does the page's ordinary painting and ends it, so the
  // header needs a DC of its own and lands on top.
  CClientDC dc(page);
  dc.SelectObject(page->GetFont());
  dc.SetTextColor(RGB(0, 0, 255));
  dc.SetBkMode(TRANSPARENT);
  CString s = WKGLoadString(text);
  dc.DrawText(s, s.GetLength(), &r, format);
}
}  // namespace

// ---- WKGStatic ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(WKGStatic, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void WKGStatic::ShowFocusMark(int show) {
  // DrawFocusRect inverts pixels, so a second call on the same rectangle erases the first. Leaving
  // early when the state does not change keeps a repeated ShowFocusMark(1) from wiping the mark;
  // the double negation makes 1 and 2 count as the same state.
  if (!!show == !!m_bFocusMark) return;
  CClientDC dc(this);
  CRect r;
  GetClientRect(&r);
  r.DeflateRect(5, 5);
  dc.DrawFocusRect(&r);
  m_bFocusMark = show ? 1 : 0;
}

// Draws one layout by filling the chart behind m_pGraph anew from the layout's entries.
// CLayoutPage hands the same chart to all its previews, so what the last preview left must go
// first, and nothing may count on the chart's components after a paint.
void WKGStatic::OnPaint() {
  // The paint DC is made before the early return because it also validates the window; without it
  // Windows would go on sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_pGraph) return;
  m_pGraph->RemoveAllComponents();
  if (m_pLayout) {
    for (const LayoutEntry& e : *m_pLayout) {
      WKGraphComponent* c = nullptr;
      COLORREF colour = 0;
      CString name(e.name.c_str());
      // Names are matched without regard to case. An entry with an unknown name is skipped and the
      // rest of the layout is still drawn.
      if (name.CompareNoCase("Background") == 0) {
        c = new WKGraphBackground;
        colour = m_crBackground;
      } else if (name.CompareNoCase("Title") == 0) {
        c = new WKGraphTitle;
        colour = m_crTitle;
      } else if (name.CompareNoCase("Display") == 0) {
        c = new WKGraphDisplay;
        colour = m_crDisplay;
      } else if (name.CompareNoCase("Legend") == 0) {
        c = new WKGraphLegend;
        colour = m_crLegend;
      } else {
        continue;
      }
      c->m_style.m_crFill = colour;
      c->SetMeasurement(e.measurement);
      c->SetRect((double)e.left, (double)e.top, (double)e.right, (double)e.bottom);
      unsigned& cs = c->m_style.m_nComponentStyle;
      // The low twelve bits are replaced and the higher ones kept: border in bits 0 to 3, shadow
      // in 4 to 7, fill in 8 to 11. Border 1, shadow 2 and fill 3 give 0x321. Each value is cut to
      // four bits, so 17 would come out as 1.
      cs = (cs & ~0xFFFu) | ((unsigned)e.border & 0xF) | (((unsigned)e.shadow & 0xF) << 4) |
           (((unsigned)e.fill & 0xF) << 8);
      m_pGraph->AddComponent(c);
    }
  }
  const int fixed = m_pGraph->m_bFixedRect;
  m_pGraph->m_bFixedRect = 0;
  m_pGraph->SetBuffered(0);
  m_pGraph->Draw(&dc, this);
  m_pGraph->m_bFixedRect = fixed;
}

// ---- step 1: layouts ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLayoutPage, CPropertyPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CLayoutPage::CLayoutPage(WKGWizSheet* sheet) : CPropertyPage(IDD_WIZ_LAYOUT), m_pSheet(sheet) {
  for (WKGStatic& p : m_previews) p.m_pGraph = &m_chart;
}

BOOL CLayoutPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  HideHeader(this, IDC_WIZ_LAYOUT_HEAD);
  // The previews' control ids must be consecutive from IDC_WIZ_PREVIEW0, which ApplyLayout and
  // OnCommand rely on too. Subclassing comes before ShowLayouts, which shows, hides and repaints
  // only previews that have a window.
  for (int i = 0; i < 6; ++i) m_previews[i].SubclassDlgItem(IDC_WIZ_PREVIEW0 + i, this);
  ShowLayouts();
  const int count = (int)m_pSheet->m_layouts.size();
  if (CWnd* more = GetDlgItem(IDC_WIZ_MORE_LAYOUTS)) more->EnableWindow(count > m_pSheet->m_nFirstLayout + 6);
  if (CWnd* prev = GetDlgItem(IDC_WIZ_PREV_LAYOUTS)) prev->EnableWindow(m_pSheet->m_nFirstLayout != 0);
  return TRUE;
}

// Points the six previews at the layouts from m_nFirstLayout on and hides those past the end. With
// 8 layouts and a first of 6, previews 0 and 1 show layouts 6 and 7 and four are hidden. The
// previews keep pointers into m_layouts, so after a change to that vector this must run again
// before they paint.
void CLayoutPage::ShowLayouts() {
  const int first = m_pSheet->m_nFirstLayout;
  for (int i = 0; i < 6; ++i) {
    const int at = first + i;
    WKGStatic& p = m_previews[i];
    if (at < (int)m_pSheet->m_layouts.size()) {
      p.m_pLayout = &m_pSheet->m_layouts[(size_t)at];
      if (p.m_hWnd) {
        p.Invalidate(TRUE);
        p.ShowWindow(SW_SHOW);
      }
      // The first layout on show is applied without a click, so opening the page, paging and
      // changing a colour each rebuild the working chart from it.
      if (i == 0) ApplyLayout(IDC_WIZ_PREVIEW0);
    } else {
      p.m_pLayout = nullptr;
      if (p.m_hWnd) p.ShowWindow(SW_HIDE);
    }
  }
}

// Turns a preview's control id into an index in m_layouts: with a first layout of 6, the third
// preview stands for layout 8. An index out of range is ignored.
void CLayoutPage::ApplyLayout(int id) {
  const int at = m_pSheet->m_nFirstLayout + id - IDC_WIZ_PREVIEW0;
  if (at < 0 || at >= (int)m_pSheet->m_layouts.size()) return;
  m_pSheet->BuildFromLayout(m_pSheet->m_layouts[(size_t)at], m_previews[0]);
}

void CLayoutPage::OnColorBox(int id) {
  CColorDialog dlg(0, 0, this);
  if (dlg.DoModal() != IDOK) return;
  for (WKGStatic& p : m_previews) {
    // The ids run on from IDC_WIZ_COLOR_BG as background, title, display and legend, the order
    // OnPaint uses as well.
    COLORREF* c = id == IDC_WIZ_COLOR_BG       ? &p.m_crBackground
                  : id == IDC_WIZ_COLOR_BG + 1 ? &p.m_crTitle
                  : id == IDC_WIZ_COLOR_BG + 2 ? &p.m_crDisplay
                                               : &p.m_crLegend;
    *c = dlg.GetColor();
  }
  Invalidate(TRUE);
  ShowLayouts();
}

// Moves on by six layouts without a check of its own: it relies on the button being enabled only
// while more layouts follow. With 13 layouts the first goes 0, 6, 12; at 12 the test 18 >= 13
// disables the button.
void CLayoutPage::OnMore() {
  m_pSheet->m_nFirstLayout += 6;
  ShowLayouts();
  GetDlgItem(IDC_WIZ_PREV_LAYOUTS)->EnableWindow(TRUE);
  if (m_pSheet->m_nFirstLayout + 6 >= (int)m_pSheet->m_layouts.size()) {
    GetDlgItem(IDC_WIZ_MORE_LAYOUTS)->EnableWindow(FALSE);
    GetDlgItem(IDC_WIZ_PREV_LAYOUTS)->SetFocus();
  }
}

void CLayoutPage::OnPrevious() {
  m_pSheet->m_nFirstLayout = std::max(0, m_pSheet->m_nFirstLayout - 6);
  ShowLayouts();
  GetDlgItem(IDC_WIZ_MORE_LAYOUTS)->EnableWindow(TRUE);
  if (m_pSheet->m_nFirstLayout == 0) {
    // The focus moves while the previous button is still enabled, so it does not stay on a
    // disabled window.
    GetDlgItem(IDC_WIZ_MORE_LAYOUTS)->SetFocus();
    GetDlgItem(IDC_WIZ_PREV_LAYOUTS)->EnableWindow(FALSE);
  }
}

// Each handled command returns TRUE, so the base class does not see it. Clicks on the previews and
// colour boxes arrive as STN_CLICKED, which a static control sends only with the SS_NOTIFY style.
BOOL CLayoutPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_WIZ_MORE_LAYOUTS && code == BN_CLICKED) return OnMore(), TRUE;
  if (id == IDC_WIZ_PREV_LAYOUTS && code == BN_CLICKED) return OnPrevious(), TRUE;
  if (id >= IDC_WIZ_PREVIEW0 && id < IDC_WIZ_PREVIEW0 + 6 && code == STN_CLICKED) return ApplyLayout(id), TRUE;
  if (id >= IDC_WIZ_COLOR_BG && id <= IDC_WIZ_COLOR_LEGEND && code == STN_CLICKED) return OnColorBox(id), TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Default() must come first: it does the ordinary painting of the dialog, which would otherwise
// cover the header and the colours.
void CLayoutPage::OnPaint() {
  Default();
  PaintHeader(this, IDC_WIZ_LAYOUT_HEAD, 53608, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const COLORREF colours[4] = {m_previews[0].m_crBackground, m_previews[0].m_crTitle, m_previews[0].m_crDisplay,
                               m_previews[0].m_crLegend};
  CClientDC dc(this);
  for (int i = 0; i < 4; ++i)
    if (CWnd* box = GetDlgItem(IDC_WIZ_COLOR_BG + i)) {
      CRect r;
      box->GetWindowRect(&r);
      ScreenToClient(&r);
      r.DeflateRect(1, 1);
      CBrush b(colours[i]);
      dc.FillRect(&r, &b);
    }
}

// ---- step 2: chart type -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStandardChartPage, CPropertyPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CStandardChartPage::CStandardChartPage(WKGWizSheet* sheet) : CPropertyPage(IDD_WIZ_STANDARD), m_pSheet(sheet) {}

BOOL CStandardChartPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  HideHeader(this, IDC_WIZ_TYPE_HEAD);
  return TRUE;
}

BOOL CStandardChartPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_WIZ_TYPE_LIST && HIWORD(wParam) == LBN_SELCHANGE) return OnSelectType(), TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CStandardChartPage::OnSelectType() {
  int sel = m_list.GetCurSel();
  if (sel < 0) return;
  const unsigned code = (unsigned)m_list.GetItemData(sel);
  // Kept before the display is looked for, so the choice is remembered even when the working chart
  // has none.
  m_pSheet->m_nLayoutGraphType = code;
  WKGraph* g = m_pSheet->GetWorkingGraph();
  WKGraphComponent* d = g->FindComponent(0, WKG_TYPE_DISPLAY);
  if (!d) return;  // a layout without a display: nothing to type
  // The low 16 bits stay, bits 16 to 23 come from the code, bit 24 is set and the rest is cleared.
  // An old style of 0x00010005 with code 0x2b0000 becomes 0x012B0005.
  d->m_style.m_nDataStyle = (d->m_style.m_nDataStyle & 0xFFFFu) | (code & 0xFF0000) | 0x1000000;
  d->m_style.m_bChanged = 1;
  const bool vectors = code >= 0x2b0000 && code <= 0x2d0000;
  const int groups = g->GetGroupCount();
  // For the codes counted as vectors, groups go in blocks of four and only a complete block gets
  // the arrow names. With 6 groups, groups 0 to 3 pass (0 + 4 <= 6), while 4 and 5 fail (4 + 4 >
  // 6) and get an empty name. Any other type empties the names, so that arrows of an earlier
  // choice do not stay.
  for (int gr = 0; gr < groups; ++gr) {
    const int n = g->GetGroupSize(gr, 0);
    for (int i = 0; i < n; ++i)
      if (WKGraphData* item = g->GetDataItem(i, gr))
        item->GetStyle()->m_strName = vectors && gr / 4 * 4 + 4 <= groups ? "TAILA|ARROWA" : "";
  }
  m_pSheet->RedrawPreview();
}

void CStandardChartPage::OnPaint() {
  Default();
  PaintHeader(this, IDC_WIZ_TYPE_HEAD, 53609, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- step 3: done -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFinishPage, CPropertyPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CFinishPage::CFinishPage(WKGWizSheet* sheet) : CPropertyPage(IDD_WIZ_FINISH), m_pSheet(sheet) {}

BOOL CFinishPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  HideHeader(this, IDC_WIZ_FINISH_TEXT);
  return TRUE;
}

BOOL CFinishPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_WIZ_CONFIGURE && HIWORD(wParam) == BN_CLICKED) return m_pSheet->OnConfigure(), TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CFinishPage::OnPaint() {
  Default();
  PaintHeader(this, IDC_WIZ_FINISH_TEXT, 53607, DT_CENTER | DT_WORDBREAK);
}

// ---- General ------------------------------------------------------------------------------------

BOOL WKGComponentPage::OnSetActive() {
  BOOL ok = CPropertyPage::OnSetActive();
  // Each page has a component list of its own, while the choice is shared in the sheet's
  // m_nCurrent; it is copied when the page comes to the front.
  if (auto* sheet = dynamic_cast<WKGWizSheet*>(GetSheet()); sheet && m_component.m_hWnd)
    m_component.SetCurSel(sheet->m_nCurrent);
  return ok;
}

void WKGComponentPage::EnableControls(int enable) {
  for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetNextWindow())
    if (w->GetDlgCtrlID() != IDC_WIZ_COMPONENT) w->EnableWindow(enable);
}

CMainPage::CMainPage() : WKGComponentPage(IDD_WIZ_GENERAL) {}

// Returns the new row's index, or a negative value without a window or when the combo refuses the
// row. The row carries a bare pointer, while m_graphTypes owns the item; through unique_ptr the
// item keeps its address when the vector grows.
int CMainPage::AddGraphTypeItem(const char* description, unsigned code, const char* keyword) {
  if (!m_chartType.m_hWnd) return -1;
  int at = m_chartType.AddString(description);
  if (at < 0) return at;
  auto item = std::make_unique<GraphTypeItem>();
  item->m_nCode = code;
  item->m_strKeyword = keyword;
  m_chartType.SetItemData(at, (DWORD_PTR)item.get());
  m_graphTypes.push_back(std::move(item));
  return at;
}

void CMainPage::DeleteGraphTypeItem(const GraphTypeItem* item) {
  std::erase_if(m_graphTypes, [item](const std::unique_ptr<GraphTypeItem>& p) { return p.get() == item; });
}

LRESULT CMainPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The combo goes with the page: each of its items is freed.
  if (message == WM_DESTROY)
    while (!m_graphTypes.empty()) DeleteGraphTypeItem(m_graphTypes.back().get());
  return WKGComponentPage::WindowProc(message, wParam, lParam);
}

// Null means no window or no selection. The item is gone once the page gets WM_DESTROY, so the
// pointer must not be kept.
const GraphTypeItem* CMainPage::SelectedGraphType() {
  int sel = m_chartType.m_hWnd ? m_chartType.GetCurSel() : -1;
  return sel < 0 ? nullptr : reinterpret_cast<const GraphTypeItem*>(m_chartType.GetItemData(sel));
}

// When no item has this code, the selection is cleared and -1 returned, so an unknown type is not
// shown as the one selected before.
int CMainPage::SelectGraphType(unsigned code) {
  for (int i = 0; i < m_chartType.GetCount(); ++i) {
    auto* item = reinterpret_cast<const GraphTypeItem*>(m_chartType.GetItemData(i));
    if (item && item->m_nCode == code) return m_chartType.SetCurSel(i), i;
  }
  m_chartType.SetCurSel(-1);
  return -1;
}

namespace {
// A side of the component rectangle, in its unit with any fraction, or -1
// (automatic) when the edit is left empty.
void DDX_Side(CDataExchange* pDX, int id, double& value) {
  // Only reading from the edit is special: an empty or blank text becomes -1 here, because
  // DDX_Text would refuse it as not a number. In the other direction -1 is written as it is.
  if (pDX->m_bSaveAndValidate) {
    CString text;
    pDX->m_pDlgWnd->GetDlgItemText(id, text);
    text.Trim();
    if (text.IsEmpty()) {
      value = -1;
      return;
    }
  }
  DDX_Text(pDX, id, value);
}
}  // namespace

BOOL CMainPage::OnInitDialog() {
  // The forms' controls first: the data exchange of the base needs them.
  for (CGenDialog* f : {&m_displayForm, &m_legendForm, &m_titleForm, &m_panelForm}) {
    f->CreateControls();
    f->Show(FALSE);
  }
  return CPropertyPage::OnInitDialog();
}

// On saving, DDX stops at the first value it cannot read and UpdateData returns FALSE; the members
// exchanged before that point already hold the new values.
void CMainPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WIZ_LEGEND_STYLE, m_legendStyle);
  DDX_Control(pDX, IDC_WIZ_KEY_STYLE, m_keyStyle);
  DDX_Control(pDX, IDC_WIZ_AXIS, m_axis);
  DDX_Control(pDX, IDC_WIZ_CHART, m_chartType);
  DDX_Control(pDX, IDC_WIZ_MEASURE, m_measure);
  DDX_Control(pDX, IDC_WIZ_SHADOW, m_shadow);
  DDX_Control(pDX, IDC_WIZ_COMPONENT, m_component);
  DDX_Control(pDX, IDC_WIZ_BORDER, m_border);
  DDX_Side(pDX, IDC_WIZ_BOTTOM, m_dBottom);
  DDX_Side(pDX, IDC_WIZ_LEFT, m_dLeft);
  DDX_Side(pDX, IDC_WIZ_RIGHT, m_dRight);
  DDX_Side(pDX, IDC_WIZ_TOP, m_dTop);
  DDX_Check(pDX, IDC_WIZ_SHOWZERO, m_bShowZero);
  DDX_Check(pDX, IDC_WIZ_YGRID, m_bYGrid);
  DDX_Check(pDX, IDC_WIZ_XGRID, m_bXGrid);
  DDX_Check(pDX, IDC_WIZ_RELATIVE, m_bRelative);
  DDX_Text(pDX, IDC_WIZ_MINI, m_nFirstIndex);
  DDX_Text(pDX, IDC_WIZ_MING, m_nFirstGroup);
  DDX_Text(pDX, IDC_WIZ_MAXI, m_nLastIndex);
  DDX_Text(pDX, IDC_WIZ_MAXG, m_nLastGroup);
  DDX_Check(pDX, IDC_WIZ_KEY_FIRST, m_bKeyFirst);
  DDX_Text(pDX, IDC_WIZ_KEY_SIZE, m_dKeySize);
  DDX_Text(pDX, IDC_WIZ_COLUMNS, m_nColumns);
  DDX_Text(pDX, IDC_WIZ_ROWS, m_nRows);
  DDX_Text(pDX, IDC_WIZ_PANEL_TITLE, m_strPanelTitle);
  DDX_Text(pDX, IDC_WIZ_PANEL_BODY, m_strPanelBody);
  DDX_Text(pDX, IDC_WIZ_TITLE_TEXT, m_strTitle);
  DDX_Check(pDX, IDC_WIZ_XTICKS, m_bXTicks);
  DDX_Check(pDX, IDC_WIZ_YTICKS, m_bYTicks);
  DDX_Check(pDX, IDC_WIZ_USE_TITLE, m_bUseTitle);
  DDX_Radio(pDX, IDC_WIZ_ORIENT_TOP, m_nOrientation);
  DDX_Check(pDX, IDC_WIZ_BODY_RESIZE, m_bBodyResize);
  DDX_Check(pDX, IDC_WIZ_USE_MAX, m_bUseMax);
  DDX_Text(pDX, IDC_WIZ_MAX_SIZE, m_dMaxSize);
  DDX_Check(pDX, IDC_WIZ_WHOLE_INSIDE, m_bWholeInside);
  DDX_Check(pDX, IDC_WIZ_RECT_LOCK, m_bRectLock);
}

// Takes a snapshot of the page's values, so the members must match the controls when it runs. A
// field added to DoDataExchange has to be added here as well, or the snapshot will lack it.
void CMainPage::KeepShown() {
  m_shown.Clear();
  for (WKGComboBox* combo : {&m_measure, &m_border, &m_shadow, &m_chartType, &m_axis, &m_legendStyle, &m_keyStyle})
    m_shown.Keep(*combo);
  for (const int* v : {&m_nFirstIndex, &m_nLastIndex, &m_nFirstGroup, &m_nLastGroup, &m_bShowZero, &m_bYGrid, &m_bXGrid,
                       &m_bRelative, &m_bXTicks, &m_bYTicks, &m_bUseMax, &m_bWholeInside, &m_bKeyFirst, &m_nColumns,
                       &m_nRows, &m_bRectLock, &m_bUseTitle, &m_nOrientation, &m_bBodyResize})
    m_shown.Keep(*v);
  for (const double* v : {&m_dLeft, &m_dTop, &m_dRight, &m_dBottom, &m_dMaxSize, &m_dKeySize}) m_shown.Keep(*v);
  for (const CString* t : {&m_strTitle, &m_strPanelTitle, &m_strPanelBody}) m_shown.Keep(*t);
}

void CMainPage::ShowForm(int typeId) {
  m_displayForm.Show(typeId == WKG_TYPE_DISPLAY);
  m_legendForm.Show(typeId == WKG_TYPE_LEGEND);
  m_titleForm.Show(typeId == WKG_TYPE_TITLE);
  m_panelForm.Show(typeId == WKG_TYPE_TEXTPANEL);
}

void CMainPage::ShowPanelTitle(int show) {
  for (int id :
       {(int)IDC_WIZ_PANEL_TITLE_LABEL, (int)IDC_WIZ_PANEL_TITLE, (int)IDC_WIZ_ORIENT_GROUP, (int)IDC_WIZ_ORIENT_TOP,
        (int)IDC_WIZ_ORIENT_LEFT, (int)IDC_WIZ_ORIENT_RIGHT, (int)IDC_WIZ_ORIENT_BOTTOM})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CMainPage::EnableRowsAndColumns(int enable) {
  for (int id : {(int)IDC_WIZ_ROWS, (int)IDC_WIZ_COLUMNS})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}

void CMainPage::EnableControls(int enable) {
  // Unlike the base class, which walks all children, this goes through a fixed list: a control
  // added to the page stays out of it until its id is entered here.
  static const int kIds[] = {21722, 21727, 21728, 21723, 21724, 21726, 21725, 21796, 21793, 21794, 21795,
                             21790, 21792, 21801, 21813, 21806, 21807, 21802, 21805, 21738, 21769, 21770,
                             21771, 21844, 21774, 21720, 21721, 21750, 21797, 21732, 21734, 21799, 21800};
  for (int id : kIds)
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
  // Rows and columns need two things: the page enabled and the lock box checked.
  EnableRowsAndColumns(enable && IsDlgButtonChecked(IDC_WIZ_RECT_LOCK));
}

// Command handling shared by the pages. True means the command is dealt with, even if nothing was
// sent; false sends the caller on to its base class, as for a page outside a wizard sheet.
bool WKGPageCommand(CPropertyPage* page, int id, int code) {
  auto* sheet = dynamic_cast<WKGWizSheet*>(page->GetSheet());
  if (!sheet) return false;
  if (id == IDC_WIZ_COMPONENT && code == CBN_EDITCHANGE) {
    CString text;
    page->GetDlgItemText(IDC_WIZ_COMPONENT, text);
    // The message carries a pointer to the local text. That works because SendMessage returns only
    // after the sheet has handled it; posted, the message would arrive with a dead pointer.
    sheet->SendMessage(WM_WIZ_RENAMECOMPONENT, 0, (LPARAM)(const char*)text);
    return true;
  }
  if (id == IDC_WIZ_COMPONENT && code == CBN_SELCHANGE) {
    sheet->m_nCurrent = (int)page->SendDlgItemMessage(IDC_WIZ_COMPONENT, CB_GETCURSEL);
    sheet->SendMessage(WM_WIZ_SELECTCOMPONENT);
    return true;
  }
  if (code == CBN_SELCHANGE || code == BN_CLICKED) {
    // When a value cannot be read, the sheet is not told, so it does not act on half-read members.
    // The command still counts as handled.
    if (!page->UpdateData(TRUE)) return true;
    UINT msg = id == IDC_WIZ_CHART  ? WM_WIZ_GRAPHTYPECHANGED
               : id == IDC_WIZ_AXIS ? WM_WIZ_AXISTYPECHANGED
                                    : WM_WIZ_PAGECHANGED;
    sheet->SendMessage(msg);
    return true;
  }
  // Typing only marks the page as changed, which enables Apply. The text is not read here, since a
  // half-typed number could be refused at each key.
  if (code == EN_CHANGE) {
    page->SetModified(TRUE);
    return true;
  }
  return false;
}

// The two check boxes first show or enable the controls that depend on them, read from the button
// itself since the members are not updated yet. No return follows: WKGPageCommand must still save
// the page and tell the sheet.
BOOL CMainPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && (id == IDC_WIZ_USE_TITLE || id == IDC_WIZ_RECT_LOCK)) {
    if (id == IDC_WIZ_USE_TITLE) ShowPanelTitle(IsDlgButtonChecked(id));
    else EnableRowsAndColumns(IsDlgButtonChecked(id));
  }
  if (WKGPageCommand(this, id, HIWORD(wParam))) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- Fill Style ---------------------------------------------------------------------------------

CFillStyle::CFillStyle() : WKGComponentPage(IDD_WIZ_FILL) { m_swatchStart.m_crColor = 0xFFFFFF; }

void CFillStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WIZ_COMPONENT, m_component);
  DDX_Radio(pDX, IDC_WIZ_FILL_PART_TITLE, m_nPart);
  DDX_Control(pDX, IDC_WIZ_START_SWATCH, m_swatchStart);
  DDX_Control(pDX, IDC_WIZ_END_SWATCH, m_swatchEnd);
  // The index follows the order of the buttons in the dialog. EnableForKind, OnFileName and
  // OnCommand compare it with 2, 3 and 6, so moving or inserting a button there changes what those
  // numbers mean.
  DDX_Radio(pDX, IDC_WIZ_FILL_NONE, m_nFillKind);
  DDX_Text(pDX, IDC_WIZ_FILL_NAME, m_strName);
  DDX_Radio(pDX, IDC_WIZ_FILL_STRETCH, m_nFillUse);
  DDX_Text(pDX, IDC_WIZ_FILL_ANGLEVALUE, m_dAngle);
}

void CFillStyle::KeepShown() {
  m_shown.Clear();
  for (const int* v : {&m_nFillKind, &m_nFillUse}) m_shown.Keep(*v);
  m_shown.Keep(m_dAngle);
  m_shown.Keep(m_swatchStart.m_crColor);
  m_shown.Keep(m_swatchEnd.m_crColor);
  m_shown.Keep(m_strName);
}

// Works from m_nFillKind, so that member must be current. The angle goes with kind 2, the name
// with 3 and 6, the file button with 6 alone.
void CFillStyle::EnableForKind() {
  auto enable = [&](int id, bool on) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
  };
  enable(IDC_WIZ_FILL_ANGLEVALUE, m_nFillKind == 2);
  enable(IDC_WIZ_FILL_NAME, m_nFillKind == 3 || m_nFillKind == 6);
  enable(IDC_WIZ_FILE_NAME, m_nFillKind == 6);
  SetDlgItemText(IDC_WIZ_FILE_NAME, WKGLoadString(m_nFillKind == 3 ? 53673 : 53672));
}

void CFillStyle::OnFileName() {
  const DWORD flags = OFN_EXPLORER | 0x200000 /* long names */ | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                      OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  CFileDialog dlg(TRUE, nullptr, nullptr, flags,
                  "Bitmap files(*.bmp)|*.bmp|Dib files(*.dib)|*.dib|Jpeg files(*.jpg)|*.jpg|All files(*.*)|*.*||",
                  this);
  if (dlg.DoModal() != IDOK) return;
  // The path goes into the edit and not into m_strName, because UpdateData(TRUE) below fills the
  // member from the edit and would overwrite it.
  SetDlgItemText(IDC_WIZ_FILL_NAME, dlg.GetPathName());
  auto* sheet = dynamic_cast<WKGWizSheet*>(GetSheet());
  if (!UpdateData(TRUE) || !sheet) return;
  if (m_nFillKind == 6) sheet->SendMessage(WM_WIZ_PAGECHANGED);
}

// The page's own buttons are tested before WKGPageCommand, which takes any BN_CLICKED and would
// report a plain page change for them.
BOOL CFillStyle::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  auto* sheet = dynamic_cast<WKGWizSheet*>(GetSheet());
  const bool start = id == IDC_WIZ_START_COLOR || id == IDC_WIZ_START_SWATCH;
  if ((start || id == IDC_WIZ_END_COLOR || id == IDC_WIZ_END_SWATCH) && code == BN_CLICKED) {
    if ((start ? m_swatchStart : m_swatchEnd).ChooseColour(nullptr))
      if (sheet && UpdateData(TRUE)) sheet->SendMessage(WM_WIZ_PAGECHANGED);
    return TRUE;
  }
  if (id == IDC_WIZ_FILE_NAME && code == BN_CLICKED) return OnFileName(), TRUE;
  if ((id == IDC_WIZ_FILL_PART_TITLE || id == IDC_WIZ_FILL_PART_BODY) && code == BN_CLICKED) {
    // UpdateData brings in the new m_nPart before the sheet is asked to select, so the page can be
    // filled for the part just clicked.
    if (sheet && UpdateData(TRUE)) sheet->SendMessage(WM_WIZ_SELECTCOMPONENT);
    return TRUE;
  }
  const bool kind = id == IDC_WIZ_FILL_NONE || id == IDC_WIZ_FILL_SOLID || id == IDC_WIZ_FILL_ANGLE ||
                    id == IDC_WIZ_FILL_RES || id == IDC_WIZ_FILL_HORZ || id == IDC_WIZ_FILL_VERT ||
                    id == IDC_WIZ_FILL_IMAGE || id == IDC_WIZ_FILL_STRETCH || id == IDC_WIZ_FILL_TILE;
  if (kind && code == BN_CLICKED) {
    if (!UpdateData(TRUE)) return TRUE;
    EnableForKind();
    // A new kind starts without a name: a resource waits for Apply Now, an
    // image for its file.
    SetDlgItemText(IDC_WIZ_FILL_NAME, "");
    if (m_nFillKind == 3 || m_nFillKind == 6) {
      // No UpdateData follows on this path, so the member is emptied by hand to match the edit.
      m_strName.Empty();
    } else if (sheet) {
      // Read again, because the name was cleared after the first UpdateData and the sheet must not
      // get the old one.
      UpdateData(TRUE);
      sheet->SendMessage(WM_WIZ_PAGECHANGED);
    }
    return TRUE;
  }
  if (WKGPageCommand(this, id, code)) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}
