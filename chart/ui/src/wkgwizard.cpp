// The chart wizard's sheet: the working chart and its preview, the layout
// steps and configure mode, the GRAPHTYPE lists, naming, copying charts.
#include <chart/wkgbackground.h>
#include <chart/wkgcompound.h>
#include <chart/wkgdisplay.h>
#include <chart/wkgexception.h>
#include <chart/wkglegend.h>
#include <chart/wkgtextpanel.h>
#include <chart/wkgtitle.h>
#include <chart/wkgpagesetup.h>
#include <chart/wkgwizard.h>
#include <platform/cnumber.h>
#include <platform/file.h>
#include <platform/framework.h>
#include <platform/msgbox.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr UINT kApplyNow = 12321;
constexpr UINT kCaptionTimer = 101;
// Runs from 0 to 4 in OnTimer and is added to string id 53674, so captions 53674 to 53678 take
// turns.
int g_hint = 0;  // the caption hint shown next, shared by all wizards

// Truncates a double toward zero within int's range.
int ToInt(double v) {
  // Only NaN differs from itself. It must be caught first, since it fails both comparisons below
  // and its cast to int would be undefined. Larger values are clamped: 3e9 gives 2000000000.
  if (!(v == v)) return 0;
  return v > 2e9 ? 2000000000 : v < -2e9 ? -2000000000 : (int)v;
}

// A value for a field that shows it with its fraction: one the field cannot
// show (not a number, infinite) shows 0, and stays the component's own
// unless the user types another.
double Shown(double v) { return std::isfinite(v) ? v : 0.0; }
}  // namespace

// Writes the value with 15 significant digits and parses it back, which gives what a field returns
// when nobody edited it. For example 0.30000000000000004 comes back as 0.3, so a comparison with
// the raw double would report a change that nobody made.
double WKGShownValues::AsShown(double v) {
  // as the dialogs' number fields write and read it
  return quilex::CStrtod(quilex::CFormat("%.*g", 15, v).c_str(), nullptr);
}

// The suffix starts at 0x40, the character just before 'A', so that the first call of
// NextNameSuffix yields "A". The sheet keeps a pointer to the caller's chart and works on its own
// copy from OnInitDialog on. A width or height of 0 is replaced there by the preview's size.
WKGWizSheet::WKGWizSheet(WKGraph* graph, const char* caption, CWnd* parent, UINT startPage, int width, int height,
                         int copyData)
    : CPropertySheet(caption, parent, startPage),
      m_strSuffix(CString((char)0x40)),
      m_pGraph(graph),
      m_bCopyData(copyData),
      m_nWidth(width),
      m_nHeight(height) {
  WKGEnsureChartUiResources();
  AddPage(&m_main);
  AddPage(&m_fill);
  AddPage(&m_font);
  AddPage(&m_misc);
}

// Frees what the sheet created: the working chart, the preview view and the pages of the layout
// steps. The caller's chart is not touched. The step pages may be null, since each is created only
// when its step is reached and OnConfigure resets the pointers.
WKGWizSheet::~WKGWizSheet() {
  delete m_pWork;
  if (m_pView) {
    if (m_pView->m_hWnd) m_pView->DestroyWindow();
    delete m_pView;
  }
  for (CPropertyPage* p : {(CPropertyPage*)m_pLayoutPage, (CPropertyPage*)m_pTypePage, (CPropertyPage*)m_pFinishPage}) {
    if (p && p->m_hWnd) p->DestroyWindow();
    delete p;
  }
}

// The order matters: the working chart exists before the view that points to it, the chart's
// content is copied before the pages read it, and the opened title is noted before a layout can
// replace it. A chart without components leads to the layout steps, any other straight to the
// configure pages.
BOOL WKGWizSheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  m_pWork = CreateWorkingGraph();
  CRect wr;
  GetWindowRect(&wr);
  const int oldWidth = wr.Width();
  SetWindowPos(nullptr, 0, 0, oldWidth + 400, wr.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect cr;
  GetClientRect(&cr);
  m_pView = new WKGWizView;
  m_pView->m_pGraph = m_pWork;
  // The preview takes the 400 pixels just added on the right. With an old width of 500 the frame
  // runs from 497 to 893, and after 3 pixels are taken off each side the view is 390 wide.
  CRect frame(oldWidth - 3, 3, oldWidth + 393, cr.bottom - 27);
  m_previewFrame.Create("", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME | SS_SUNKEN, frame, this, IDC_WIZ_PREVIEW_FRAME);
  m_rcPreview = frame;
  ::InflateRect(&m_rcPreview, -3, -3);
  const int pw = m_rcPreview.right - m_rcPreview.left, ph = m_rcPreview.bottom - m_rcPreview.top;
  if (m_nWidth == 0 || m_nHeight == 0) {
    m_nWidth = pw;
    m_nHeight = ph;
  }
  m_pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, m_rcPreview, this,
                  IDC_WIZ_PREVIEW_VIEW);
  m_pView->SetScrollSizes(MM_TEXT, CSize(pw, ph));
  // Ties the chart's drawing to the view's area. It is set again at the end of this method because
  // a whole copy resets and reloads the working chart in between.
  m_pWork->m_rcFixed = RECT{0, 0, pw, ph};
  m_pWork->m_bFixedRect = 1;
  CenterWindow();
  if (m_toolTip.Create(this)) m_toolTip.Activate(TRUE);
  // Data is copied only when it is the chart's own (not streaming, not read
  // from the application's storage).
  if (m_pGraph) {
    if (m_pGraph->IsDynamic()) m_bCopyData = 0;
    // One dynamic group is enough to rule out copying the data; the loop ends as soon as the flag
    // drops to 0.
    for (POSITION pos = m_pGraph->GetFirstGroupPosition(); pos && m_bCopyData;)
      if (WKGraphDataList* g = m_pGraph->GetNextGroup(pos); g && g->IsDynamic()) m_bCopyData = 0;
    CopyGraph(m_pGraph, m_pWork, m_bCopyData);
  }
  if (!m_bCopyData) {
    // The chart's own title text all the same: the title page shows it, and
    // the preview's title draws it.
    if (m_pGraph) {
      CString title;
      m_pGraph->GetDataSetAnnotation(&title, 1);
      if (!title.IsEmpty()) m_pWork->SetDataSetAnnotation(title, 1);
    }
    // Sample data for the preview: four groups of ten items with values from 0 to 149, and a note
    // such as " (3, 1) " on item 3 of group 1. It stays in the working chart, because ApplyToGraph
    // copies data only when m_bCopyData is set.
    for (int g = 0; g < 4; ++g)
      for (int i = 0; i < 10; ++i) {
        m_pWork->SetValue(i, g, (double)(std::rand() % 150));
        CString note;
        note.Format(" (%d, %d) ", i, g);
        m_pWork->SetDataAnnotation(i, g, note);
      }
  }
  // The baseline ApplyToGraph compares with. It has to be read after the chart's title was copied
  // and before a layout sets its own, or a changed title would go unnoticed.
  m_pWork->GetDataSetAnnotation(&m_strOpenedTitle, 1);
  InitPages();
  // InitPages returns at once for a chart without components, so just one of the two calls sets up
  // the sheet.
  if (m_pWork->GetComponentList()->IsEmpty()) EnterLayoutMode();
  m_pWork->m_rcFixed = RECT{0, 0, pw, ph};
  m_pWork->m_bFixedRect = 1;
  return TRUE;
}

// Turns the sheet into a step-by-step wizard: the four configure pages give way to the layout
// page, the tabs, OK and Apply are hidden, and Next takes over. The configure pages are members,
// not deleted here, so OnConfigure can add the same objects again.
void WKGWizSheet::EnterLayoutMode() {
  m_bPreviewEdit = 0;
  // The chart type until another is chosen. BuildFromLayout puts its bits 16 to 23 into the
  // display's data style.
  m_nLayoutGraphType = 0x10000;
  CFont* font = GetFont();
  CString next = WKGLoadString(53610) + " > ", back = WKGLoadString(53611) + " < ";
  m_next.Create(next, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, 75, 23), this, IDC_WIZ_NEXT);
  m_back.Create(back, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, 75, 23), this, IDC_WIZ_BACK);
  if (font) {
    m_next.SetFont(font);
    m_back.SetFont(font);
  }
  LoadChartLayouts("LAYOUT", "GRAPHTYPE");
  m_pLayoutPage = new CLayoutPage(this);
  // The new page is added and made active before the old ones are removed, so the sheet is never
  // without a page and never loses the active one. The steps in OnNext and OnBack keep the same
  // order.
  AddPage(m_pLayoutPage);
  SetActivePage(m_pLayoutPage);
  RemovePage(&m_main);
  RemovePage(&m_fill);
  RemovePage(&m_font);
  RemovePage(&m_misc);
  if (m_toolTip.m_hWnd && m_pLayoutPage->m_hWnd) {
    // Each pair holds the string id of the tip and the id of the control on the layout page it
    // belongs to.
    static const UINT kTips[][2] = {{53612, 21835}, {53613, 21836}, {53614, 21837},
                                    {53615, 21838}, {53616, 21828}, {53617, 21827}};
    for (const auto& t : kTips)
      if (CWnd* w = m_pLayoutPage->GetDlgItem((int)t[1])) {
        m_tipTexts.push_back(WKGLoadString(t[0]));
        m_toolTip.AddTool(w, m_tipTexts.back());
      }
  }
  if (CWnd* tab = GetTabControl()) tab->ShowWindow(SW_HIDE);
  CWnd* ok = GetDlgItem(IDOK);
  CWnd* apply = GetDlgItem(ID_APPLY_NOW);
  if (ok) ok->ShowWindow(SW_HIDE);
  // Next moves to the place of the hidden Apply button. The rectangle comes in screen coordinates
  // and MoveWindow wants the sheet's client coordinates, hence the conversion.
  if (apply) {
    CRect r;
    apply->GetWindowRect(&r);
    ScreenToClient(&r);
    apply->ShowWindow(SW_HIDE);
    m_next.MoveWindow(&r);
  }
  m_next.ShowWindow(SW_SHOW);
  SetWindowText(WKGLoadString(53618));
}

// Fills the configure pages from the working chart and leaves layout mode. It returns 1 for an
// empty chart too, so the result does not tell whether anything was set up.
int WKGWizSheet::InitPages() {
  if (m_pWork->GetComponentList()->IsEmpty()) return 1;
  m_bLayoutMode = 0;
  // A property page gets its window only when it is first activated. Each is visited once so that
  // its controls exist before the lists below are filled; code that finds no m_hWnd skips the
  // control.
  SetActivePage(&m_fill);
  SetActivePage(&m_font);
  SetActivePage(&m_misc);
  SetActivePage(&m_main);
  SetupToolTips();
  LoadStyleList(&m_main.m_measure, "MEASUREMENT", "GRAPHTYPE");
  LoadStyleList(&m_main.m_border, "BORDERSTYLE", "GRAPHTYPE");
  LoadStyleList(&m_main.m_shadow, "SHADOWSTYLE", "GRAPHTYPE");
  LoadStyleList(&m_main.m_legendStyle, "LEGENDSTYLE", "GRAPHTYPE");
  LoadStyleList(&m_main.m_keyStyle, "KEYSTYLE", "GRAPHTYPE");
  // The style and type lists must be filled before the first component is selected further down,
  // because LoadMainPage finds its selections by searching their item data.
  LoadGraphTypeCombo("GRAPH_TYPES", "GRAPHTYPE");
  OnGraphTypeComboLoaded(&m_main.m_chartType);
  WKGComboBox& add = m_misc.m_add;
  if (add.m_hWnd) {
    add.ResetContent();
    const std::pair<UINT, CRuntimeClass*> kinds[] = {{53527, RUNTIME_CLASS(WKGraphBackground)},
                                                     {53528, RUNTIME_CLASS(WKGraphDisplay)},
                                                     {53529, RUNTIME_CLASS(WKGraphTitle)},
                                                     {53530, RUNTIME_CLASS(WKGraphLegend)},
                                                     {53533, RUNTIME_CLASS(WKGTextPanel)}};
    // The item data is the runtime class of the component kind, next to its name.
    for (const auto& k : kinds) add.AddItem(WKGLoadString(k.first), (DWORD_PTR)k.second);
    OnAddListLoaded(&add);
    add.SetCurSel(0);
  }
  if (m_misc.m_order.m_hWnd) m_misc.m_order.ResetContent();
  CObList* list = m_pWork->GetComponentList();
  int n = 0;
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(list->GetNext(pos));
    // The captions a drawing in tag mode 2 or 3 appended go with the
    // preview's next drawing: no list may keep them.
    if (WKGraph::IsTemporaryComponent(c)) continue;
    AddComponentToCombos(c, MakeComponentName(c));
    // The first component that is listed is selected as soon as it is in the combos, since
    // SelectedComponent reads it from there. Counting with n rather than by list position keeps
    // this right when temporary components come first.
    if (n++ == 0) {
      m_nCurrent = 0;
      OnSelectComponent();
    }
  }
  SetActivePage(&m_main);
  // A blank last entry with no component behind it, so users of this list must expect a null item.
  if (m_misc.m_order.m_hWnd) m_misc.m_order.AddItem(" ", 0);
  if (!m_nTimer) m_nTimer = SetTimer(kCaptionTimer, 3000, nullptr);
  return 1;
}

// Adds one entry with the same pointer to each list. OnSelectComponent applies a single index to
// the component combos of all pages, so they must hold the same components in the same order.
void WKGWizSheet::AddComponentToCombos(WKGraphComponent* c, const CString& name) {
  for (WKGComboBox* combo : ComponentCombos())
    if (combo->m_hWnd) combo->AddItem(name, (DWORD_PTR)c);
  if (m_misc.m_order.m_hWnd) m_misc.m_order.AddItem(name, (DWORD_PTR)c);
}

// Steps the first character and puts a new "A" in front after 'Z': "@" becomes "A", then "B" and
// so on to "Z", then "AZ", "BZ" up to "ZZ", then "AZZ". The counter belongs to the sheet and is
// not reset between component types.
CString WKGWizSheet::NextNameSuffix() {
  if (!m_strSuffix.IsEmpty() && m_strSuffix[0] == 'Z') m_strSuffix = "A" + m_strSuffix;
  else if (!m_strSuffix.IsEmpty()) m_strSuffix.SetAt(0, (char)(m_strSuffix[0] + 1));
  return m_strSuffix;
}

// An unnamed component gets its type's name with a suffix, such as "_A", and keeps it in its
// style. A name already in the component list gets a suffix for the list only; the component's own
// name stays as it was. The combo's search ignores case, so "Main" and "main" count as the same
// name.
CString WKGWizSheet::MakeComponentName(WKGraphComponent* c) {
  CString name = c->m_style.m_strName;
  name.Trim();
  if (name.IsEmpty()) {
    name = WKGLoadString((UINT)c->GetTypeId()) + "_" + NextNameSuffix();
    c->m_style.m_strName = name;
    return name;
  }
  if (!m_main.m_component.m_hWnd || m_main.m_component.FindStringExact(-1, name) < 0) return name;
  return name + "_" + NextNameSuffix();
}

// Goes by m_nCurrent, not by the selection a combo shows. It returns null for -1, for an index
// past the end and while the main page has no window, and callers test for that.
WKGraphComponent* WKGWizSheet::SelectedComponent() {
  if (!m_main.m_component.m_hWnd || m_nCurrent < 0 || m_nCurrent >= m_main.m_component.GetCount()) return nullptr;
  return static_cast<WKGraphComponent*>(m_main.m_component.GetItemDataPtr(m_nCurrent));
}

// Moves the pages to the component at m_nCurrent. The edits of the previous one are written first,
// then each existing page is loaded, and last m_pLoaded records whose values the pages now show.
void WKGWizSheet::OnSelectComponent() {
  WKGraphComponent* c = SelectedComponent();
  if (!c) return;
  // What the user typed for the component shown before goes to it first.
  if (!ApplyPendingEdits()) {
    // A value the active page cannot take keeps the pages on that component.
    for (int i = 0; i < m_main.m_component.GetCount(); ++i)
      if (m_main.m_component.GetItemData(i) == (DWORD_PTR)m_pLoaded) {
        // Goes back to the component still shown, in the index and in every combo, so that the
        // selection and the values on the pages belong together.
        m_nCurrent = i;
        for (WKGComboBox* combo : ComponentCombos())
          if (combo->m_hWnd) combo->SetCurSel(i);
        return;
      }
  }
  // Each page then holds the component's values: what it shows of them
  // goes back only where the user changes it.
  if (m_main.m_hWnd) {
    // The order holds for all three pages: load the members, send them to the controls with
    // UpdateData(FALSE), then KeepShown. KeepShown must come last, as it sets the state against
    // which later edits count as changes.
    m_main.EnableControls(IsMainPageEnabled(c));
    LoadMainPage(c);
    m_main.UpdateData(FALSE);
    m_main.KeepShown();
    m_main.m_component.SetCurSel(m_nCurrent);
  }
  if (m_fill.m_hWnd) {
    m_fill.EnableControls(IsFillPageEnabled(c));
    LoadFillPage(c);
    m_fill.UpdateData(FALSE);
    m_fill.KeepShown();
    m_fill.m_component.SetCurSel(m_nCurrent);
    for (WKSwatchButton* w : {&m_fill.m_swatchStart, &m_fill.m_swatchEnd})
      if (w->m_hWnd) w->Invalidate(TRUE);
  }
  if (m_font.m_hWnd) {
    // A component without a font the page knows has nothing to show there.
    m_font.EnableControls(IsFontPageEnabled(c) && HasPageFont(c));
    LoadFontPage(c);
    m_font.UpdateData(FALSE);
    m_font.KeepShown();
    m_font.m_component.SetCurSel(m_nCurrent);
    if (m_font.m_swatchText.m_hWnd) m_font.m_swatchText.Invalidate(TRUE);
  }
  // Pending edits are written to this component and these parts, not to the current selection,
  // which has already moved on when OnSelectComponent runs again.
  m_pLoaded = c;
  m_nFillPart = m_fill.m_nPart;
  m_nFontPart = m_font.m_nPart;
}

// Writes the edits of the general, fill and font pages to the component they were loaded from. It
// fails only when the active page's controls hold a value UpdateData rejects, and then nothing has
// been written. With no component loaded, or in layout mode, there is nothing to do and it
// succeeds.
bool WKGWizSheet::ApplyPendingEdits() {
  WKGraphComponent* c = m_pLoaded;
  if (!c || m_bLayoutMode) return true;
  CPropertyPage* active = GetActivePage();
  if (active && active->m_hWnd && (active == &m_main || active == &m_fill || active == &m_font) &&
      !active->UpdateData(TRUE))
    return false;
  // The other pages hold what they took when the user left them.  Each
  // writes only the values the user changed, to the part it showed.
  if (m_main.m_hWnd) ApplyMainPage(c);
  if (m_fill.m_hWnd) {
    // m_nPart may have changed since the component was loaded, while the edits belong to the part
    // shown then. The recorded part is put in for the call and the present one restored
    // afterwards. Without this, a colour meant for a panel's title could land in its body.
    const int part = m_fill.m_nPart;
    m_fill.m_nPart = m_nFillPart;
    ApplyFillPage(c);
    m_fill.m_nPart = part;
  }
  if (m_font.m_hWnd) {
    const int part = m_font.m_nPart;
    m_font.m_nPart = m_nFontPart;
    ApplyFontPage(c);
    m_font.m_nPart = part;
  }
  m_pWork->InvalidateComponents();
  return true;
}

// ---- the GRAPHTYPE lists ----------------------------------------------------------------------

void WKGWizSheet::LoadGraphTypeList(CListBox* list) {
  std::string text = wkgwiz::LoadGraphTypeResource("GRAPH_TYPES");
  for (const WKGGraphTypeLine& e : wkgwiz::ParseGraphTypeList(text.data(), text.size(), true)) {
    // These two codes are not offered in the layout steps; the combo of the general page takes
    // every parsed line.
    if (e.code == 0 || e.code == 0x190000) continue;
    // AddString returns where the entry ended up, which in a sorted list need not be the end, so
    // the code is attached by that index.
    int at = list->AddString(e.description.c_str());
    list->SetItemData(at, e.code);
  }
  OnGraphTypeListLoaded(list);
}

void WKGWizSheet::LoadGraphTypeCombo(const char* name, const char* type) {
  std::string text = wkgwiz::LoadGraphTypeResource(name);
  CComboBox& combo = m_main.m_chartType;
  if (!combo.m_hWnd) return;
  combo.ResetContent();
  while (!m_main.m_graphTypes.empty()) m_main.DeleteGraphTypeItem(m_main.m_graphTypes.back().get());
  for (const WKGGraphTypeLine& e : wkgwiz::ParseGraphTypeList(text.data(), text.size(), true))
    m_main.AddGraphTypeItem(e.description.c_str(), e.code, e.keyword.c_str());
}

// Appends to what the combo holds and attaches each line's code as item data. A caller that
// refills a list must empty it first, as LoadAxisList does.
void WKGWizSheet::LoadStyleList(CComboBox* combo, const char* name, const char* type) {
  if (!combo || !combo->m_hWnd) return;
  std::string text = wkgwiz::LoadGraphTypeResource(name);
  for (const WKGGraphTypeLine& e : wkgwiz::ParseGraphTypeList(text.data(), text.size(), false)) {
    int at = combo->AddString(e.description.c_str());
    combo->SetItemData(at, e.code);
  }
}

namespace {
// Finds an entry by its code, not by its text or place. The -1 for a code that is not listed can
// go straight to SetCurSel, which then clears the selection.
int FindData(CComboBox& combo, DWORD_PTR value) {
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == value) return i;
  return -1;
}
}  // namespace

// The axis list depends on the chart type: the type's keyword names the list to load, so the type
// must be selected first. Types above 0x320000 get no list here, only the call of
// OnAxisListLoaded. Without a selected type the list stays as it is.
void WKGWizSheet::LoadAxisList() {
  const GraphTypeItem* item = m_main.SelectedGraphType();
  if (!item) return;
  m_main.m_axis.ResetContent();
  if (item->m_nCode <= 0x320000) LoadStyleList(&m_main.m_axis, item->m_strKeyword, "GRAPHTYPE");
  OnAxisListLoaded(&m_main.m_axis, item->m_nCode);
}

// Takes the layouts from the resource of that name or, when that gives no text, from a file with
// the same name. They are appended to m_layouts. A file that cannot be opened or read raises an
// exception that passes to the caller.
void WKGWizSheet::LoadChartLayouts(const char* name, const char* type) {
  std::string text = wkgwiz::LoadGraphTypeResource(name);
  if (text.empty()) {
    // A file of that name: read whole, or the file error is raised.
    CFile f(name, CFile::modeRead | CFile::shareDenyNone);
    ULONGLONG n = f.GetLength();
    // More than 16777216 bytes are refused before any memory is taken. The limit also keeps the
    // casts to size_t and UINT free of loss.
    if (n > (1u << 24)) AfxThrowFileException(CFileException::genericException, -1, name);
    text.resize((size_t)n);
    if (n && f.Read(text.data(), (UINT)n) != n) AfxThrowFileException(CFileException::genericException, -1, name);
  }
  for (WKGLayout& l : wkgwiz::ParseLayouts(text.data(), text.size())) m_layouts.push_back(std::move(l));
  OnLayoutsLoaded(&m_layouts);
}

// Writes the type selected on the general page into bits 16 to 23 of the display's data style.
// Codes above 0x320000 do not go into these bits and are passed to OnOtherGraphType instead.
void WKGWizSheet::ApplyGraphType(WKGraphComponent* d) {
  const GraphTypeItem* item = m_main.SelectedGraphType();
  if (!item || !d) return;
  unsigned code = item->m_nCode;
  if (code > 0x320000) {
    OnOtherGraphType(d, code);
    return;
  }
  const unsigned current = d->m_style.m_nDataStyle & 0xFF0000;
  // Asks before a display enters one of these types, but not when it is already of that type or
  // its sibling: going from 0x1c0000 to 0x2e0000 raises no question. Any answer but Yes puts
  // 0x240000 in place of the choice and selects it on the page, so page and component agree.
  auto ask = [&](UINT id, unsigned same1, unsigned same2) {
    if (current == same1 || current == same2) return;
    if (WKGMessageBox(id, MB_YESNO) != IDYES) {
      code = 0x240000;
      m_main.SelectGraphType(code);
    }
  };
  if (code == 0x1c0000 || code == 0x2e0000) ask(53605, 0x1c0000, 0x2e0000);
  if (code == 0x1d0000) ask(53606, 0x1d0000, 0x1d0000);
  // Replaces the type byte only; the axis byte above and the low 16 bits survive. A style of
  // 0x01010000 with code 0x1c0000 becomes 0x011c0000.
  d->m_style.m_nDataStyle = (d->m_style.m_nDataStyle & ~0xFF0000u) | code;
  d->m_style.m_bChanged = 1;
  if (code >= 0x2b0000 && code <= 0x2d0000) {
    const int groups = m_pWork->GetGroupCount();
    // These types use the groups in sets of four, and an incomplete last set is left alone: with
    // 10 groups, 0 to 3 and 4 to 7 are treated, 8 and 9 are not.
    for (int g = 0; g + 4 <= groups; g += 4) {
      const int n = m_pWork->GetGroupSize(g, 0);
      // Only items a group has: beyond its end the chart hands out the one
      // stand-in item that every missing item shares.
      for (int k = 0; k < 4; ++k) {
        const int own = std::min(n, m_pWork->GetGroupSize(g + k, 0));
        for (int i = 0; i < own; ++i)
          if (WKGraphData* item = m_pWork->GetDataItem(i, g + k)) item->GetStyle()->m_strName = "TAILA|ARROWA";
      }
    }
  }
}

// The axis type is the top byte of the data style. A code such as 0x03000000 replaces that byte
// and keeps the chart type below it. A code above 0x1b in the top byte, or with any lower bit set,
// goes to OnOtherAxisType.
void WKGWizSheet::ApplyAxisType(WKGraphComponent* d) {
  int sel = m_main.m_axis.m_hWnd ? m_main.m_axis.GetCurSel() : -1;
  if (sel < 0 || !d) return;
  unsigned code = (unsigned)m_main.m_axis.GetItemData(sel);
  if ((code >> 24) <= 0x1b && (code & 0xFFFFFF) == 0) {
    d->m_style.m_nDataStyle = (d->m_style.m_nDataStyle & 0x00FFFFFFu) | code;
    d->m_style.m_bChanged = 1;
  } else {
    OnOtherAxisType(d, code);
  }
}

// The index is the page's position in configure mode. Index 3 writes no values but still has the
// chart laid out afresh. Unlike ApplyPendingEdits it does not read the controls, so the caller
// runs UpdateData where typed text matters.
void WKGWizSheet::ApplyPage(int index) {
  WKGraphComponent* c = SelectedComponent();
  if (!c) return;
  if (index == 0) ApplyMainPage(c);
  if (index == 1) ApplyFillPage(c);
  if (index == 2) ApplyFontPage(c);
  m_pWork->InvalidateComponents();
}

// ---- the general and fill pages ---------------------------------------------------------------

void WKGWizSheet::LoadMainPage(WKGraphComponent* c) {
  // Sets the page's members and the combo selections. The edits and check boxes show them only
  // after the caller's UpdateData(FALSE).
  CMainPage& p = m_main;
  WKGraphRect* r = c->GetRect();
  p.m_measure.SetCurSel(FindData(p.m_measure, (DWORD_PTR)r->GetMeasurement()));
  p.m_dLeft = Shown(r->m_dLeft);
  p.m_dTop = Shown(r->m_dTop);
  p.m_dRight = Shown(r->m_dRight);
  p.m_dBottom = Shown(r->m_dBottom);
  const WKGraphStyle& st = c->m_style;
  // Border and shadow share the component style: bits 0 to 3 and bits 4 to 7. A value of 0x31
  // selects border 1 and shadow 3.
  p.m_border.SetCurSel(FindData(p.m_border, st.m_nComponentStyle & 0xF));
  p.m_shadow.SetCurSel(FindData(p.m_shadow, (st.m_nComponentStyle >> 4) & 0xF));
  const int type = c->GetTypeId();
  const bool scoped = type == WKG_TYPE_DISPLAY || type == WKG_TYPE_LEGEND;
  ShowScope(scoped);
  if (scoped) {
    WKGScope s = c->GetScope();
    p.m_nFirstIndex = s.firstIndex;
    p.m_nLastIndex = s.lastIndex;
    p.m_nFirstGroup = s.firstGroup;
    p.m_nLastGroup = s.lastGroup;
  }
  if (p.m_hWnd) p.ShowForm(type);
  const unsigned opt = st.m_nOptions;
  if (type == WKG_TYPE_DISPLAY) {
    const unsigned ds = st.m_nDataStyle;
    // The type must be selected before LoadAxisList, which reads the selection, and the axis can
    // be selected only once its list is loaded.
    p.SelectGraphType(ds & 0xFF0000);
    LoadAxisList();
    p.m_axis.SetCurSel(FindData(p.m_axis, ds & 0xFF000000));
    p.m_bShowZero = !(opt & WKG_OPT_NO_ZERO);
    p.m_bRelative = (st.m_nFlags >> 27) & 1;
    // The grid boxes follow the displays' meaning of the option bits (16
    // switches the X grid off, 15 the Y grid), as the other pages do.
    p.m_bXGrid = !(opt & WKG_OPT_NO_X_GRID);
    p.m_bYGrid = !(opt & WKG_OPT_NO_Y_GRID);
    p.m_bXTicks = !(opt & WKG_OPT_NO_X_TICKS);
    p.m_bYTicks = !(opt & WKG_OPT_NO_Y_TICKS);
    p.m_bUseMax = (opt >> 30) & 1;
    // Unused, the maximum size shows the page's own proposal, not another
    // display's size.
    p.m_dMaxSize = p.m_bUseMax ? Shown(st.m_dItemSize) : 60;
    const unsigned gt = ds & 0xFF0000;
    const bool whole = gt >= 0x290000 && gt <= 0x2c0000 && !p.m_bUseMax;
    if (CWnd* w = p.GetDlgItem(IDC_WIZ_WHOLE_INSIDE)) w->ShowWindow(whole ? SW_SHOW : SW_HIDE);
    // Hidden too it holds the display's own setting, for a type that shows it.
    p.m_bWholeInside = (st.m_nFlags >> 25) & 1;
  } else if (type == WKG_TYPE_TITLE) {
    CString t;
    m_pWork->GetDataSetAnnotation(&t, 1);
    p.m_strTitle = t;
  } else if (type == WKG_TYPE_LEGEND) {
    p.m_legendStyle.SetCurSel(FindData(p.m_legendStyle, st.m_nFlags & 0xFF));
    p.m_keyStyle.SetCurSel(FindData(p.m_keyStyle, st.m_nObjectStyle & 0xF000));
    p.m_bKeyFirst = (opt >> 3) & 1;
    if (auto* l = dynamic_cast<WKGraphLegend*>(c)) p.m_dKeySize = Shown(l->m_dKeySize);
    p.m_bRectLock = (opt >> 1) & 1;
    p.EnableRowsAndColumns(p.m_bRectLock);
    // For a legend the item size holds the columns and the depth holds the rows, while a display
    // keeps its maximum size in the same item size field. Both are doubles, so ToInt makes them
    // fit the integer edits.
    p.m_nColumns = ToInt(st.m_dItemSize);
    p.m_nRows = ToInt(st.m_dDepth);
  } else if (auto* panel = dynamic_cast<WKGTextPanel*>(c); panel && type == WKG_TYPE_TEXTPANEL) {
    p.m_bUseTitle = panel->GetShowTitle() ? 1 : 0;
    // The panel's own title, shown or not: "Use Title" shows it, not
    // another panel's.
    p.m_strPanelTitle = panel->GetTitleText(1);
    const int o = panel->GetTitlePosition();
    p.m_nOrientation = o >= 0 && o <= 3 ? o : 0;
    p.ShowPanelTitle(p.m_bUseTitle);
    p.m_strPanelBody = panel->GetBodyText(1);
    p.m_bBodyResize = panel->GetBodyResize() ? 1 : 0;
  }
  p.SetModified(FALSE);
}

namespace {
// Four edits of which a negative one means automatic (-1): each the user
// changed replaces its place in `values`; whether any did.
template <class E, class V>
bool TakeFour(WKGShownValues& shown, std::array<E*, 4> edits, V (&values)[4]) {
  // The -1 is written back to the edit as well, so a typed -7 is shown as -1 after the page's next
  // UpdateData(FALSE). Places the user did not change keep the component's own values, with the
  // digits an edit would have cut off.
  bool any = false;
  for (size_t i = 0; i < 4; ++i)
    shown.Take(*edits[i], [&] {
      if (*edits[i] < 0) *edits[i] = -1;
      values[i] = *edits[i];
      any = true;
    });
  return any;
}
}  // namespace

// Writes the general page's members to the component, one by one and only where the user changed
// them. The members must have been read from the controls before. Values that are corrected on the
// way go back to the page at the end.
void WKGWizSheet::ApplyMainPage(WKGraphComponent* c) {
  CMainPage& p = m_main;
  WKGShownValues& shown = p.m_shown;
  auto bit = [](unsigned& word, unsigned mask, bool on) { word = on ? (word | mask) : (word & ~mask); };
  auto* legend = dynamic_cast<WKGraphLegend*>(c);
  bool moved = false;  // the rectangle is set again in the new unit
  int sel = p.m_measure.GetCurSel();
  shown.Take(p.m_measure, [&] {
    // The unit comes before the rectangle because SetMeasurement changes the margins. With nothing
    // selected, unit 3 is used.
    c->SetMeasurement(sel < 0 ? 3 : (int)p.m_measure.GetItemData(sel));
    moved = true;
    // The unit's margins came with it, and to a legend its key size, which
    // the page then shows unless the user typed one.
    if (legend && !shown.Changed(p.m_dKeySize)) {
      p.m_dKeySize = Shown(legend->m_dKeySize);
      shown.Keep(p.m_dKeySize);
    }
  });
  // Read after the unit change, so sides the user left alone are the ones the component has now,
  // not those from loading.
  WKGraphRect* r = c->GetRect();
  double sides[4] = {r->m_dLeft, r->m_dTop, r->m_dRight, r->m_dBottom};
  if (TakeFour<double>(shown, {&p.m_dLeft, &p.m_dTop, &p.m_dRight, &p.m_dBottom}, sides) || moved)
    c->SetRect(sides[0], sides[1], sides[2], sides[3]);
  WKGraphStyle& st = c->m_style;
  unsigned& cs = st.m_nComponentStyle;
  shown.Take(p.m_border, [&] {
    if ((sel = p.m_border.GetCurSel()) >= 0) cs = (cs & ~0xFu) | ((unsigned)p.m_border.GetItemData(sel) & 0xF);
  });
  shown.Take(p.m_shadow, [&] {
    if ((sel = p.m_shadow.GetCurSel()) >= 0) c->SetShadowStyle((int)p.m_shadow.GetItemData(sel));
  });
  const int type = c->GetTypeId();
  if (type == WKG_TYPE_DISPLAY) {
    // The type goes first: the test for the "whole inside" box below reads the data style and has
    // to see the new type.
    shown.Take(p.m_chartType, [&] { ApplyGraphType(c); });
    shown.Take(p.m_axis, [&] { ApplyAxisType(c); });
    shown.Take(p.m_bXGrid, [&] { bit(st.m_nOptions, WKG_OPT_NO_X_GRID, !p.m_bXGrid); });
    shown.Take(p.m_bYGrid, [&] { bit(st.m_nOptions, WKG_OPT_NO_Y_GRID, !p.m_bYGrid); });
    shown.Take(p.m_bXTicks, [&] { bit(st.m_nOptions, WKG_OPT_NO_X_TICKS, !p.m_bXTicks); });
    shown.Take(p.m_bYTicks, [&] { bit(st.m_nOptions, WKG_OPT_NO_Y_TICKS, !p.m_bYTicks); });
    shown.Take(p.m_bShowZero, [&] { bit(st.m_nOptions, WKG_OPT_NO_ZERO, !p.m_bShowZero); });
    shown.Take(p.m_bRelative, [&] { bit(st.m_nFlags, 1u << 27, p.m_bRelative != 0); });
    // Switched on, the maximum size takes the size the page shows.
    const bool useMaxNow = shown.Changed(p.m_bUseMax) && p.m_bUseMax;
    shown.Take(p.m_bUseMax, [&] { bit(st.m_nOptions, 1u << 30, p.m_bUseMax != 0); });
    // Switching the limit on writes the size even if the user left the proposed 60 untouched;
    // after that only a changed size is written. A negative size loses its sign, so -40 is stored
    // as 40.
    if (p.m_bUseMax && (useMaxNow || shown.Changed(p.m_dMaxSize))) {
      st.m_dItemSize = std::abs(p.m_dMaxSize);
      shown.Keep(p.m_dMaxSize);
    }
    const unsigned gt = st.m_nDataStyle & 0xFF0000;
    const bool whole = gt >= 0x290000 && gt <= 0x2c0000 && !p.m_bUseMax;
    if (CWnd* w = p.GetDlgItem(IDC_WIZ_WHOLE_INSIDE)) w->ShowWindow(whole ? SW_SHOW : SW_HIDE);
    // Taken only while the box applies to the type, so a hidden box cannot alter the display's
    // setting.
    if (whole) shown.Take(p.m_bWholeInside, [&] { bit(st.m_nFlags, 1u << 25, p.m_bWholeInside != 0); });
  }
  if (type == WKG_TYPE_DISPLAY || type == WKG_TYPE_LEGEND) {
    const WKGScope own = c->GetScope();
    int scope[4] = {own.firstIndex, own.lastIndex, own.firstGroup, own.lastGroup};
    if (TakeFour<int>(shown, {&p.m_nFirstIndex, &p.m_nLastIndex, &p.m_nFirstGroup, &p.m_nLastGroup}, scope))
      c->SetScope(scope[0], scope[1], scope[2], scope[3]);
  }
  if (type == WKG_TYPE_TITLE) shown.Take(p.m_strTitle, [&] { m_pWork->SetDataSetAnnotation(p.m_strTitle, 1); });
  if (type == WKG_TYPE_LEGEND) {
    shown.Take(p.m_legendStyle, [&] {
      if ((sel = p.m_legendStyle.GetCurSel()) >= 0)
        st.m_nFlags = (st.m_nFlags & ~0xFFu) | ((unsigned)p.m_legendStyle.GetItemData(sel) & 0xFF);
    });
    shown.Take(p.m_keyStyle, [&] {
      if ((sel = p.m_keyStyle.GetCurSel()) >= 0)
        st.m_nObjectStyle = (st.m_nObjectStyle & ~0xF000u) | ((unsigned)p.m_keyStyle.GetItemData(sel) & 0xF000);
    });
    // Switched on, the lock takes the counts the page shows.
    const bool lockNow = shown.Changed(p.m_bRectLock) && p.m_bRectLock;
    shown.Take(p.m_bRectLock, [&] { bit(st.m_nOptions, 1u << 1, p.m_bRectLock != 0); });
    shown.Take(p.m_bKeyFirst, [&] { bit(st.m_nOptions, 1u << 3, p.m_bKeyFirst != 0); });
    shown.Take(p.m_dKeySize, [&] {
      // A negative key size falls back to 5, and negative column or row counts below to 3. The
      // member is corrected too, so the page shows the value really used.
      if (p.m_dKeySize < 0) p.m_dKeySize = 5;
      if (legend) legend->SetKeySize(p.m_dKeySize);
    });
    if (p.m_bRectLock) {
      if (lockNow || shown.Changed(p.m_nColumns)) {
        if (p.m_nColumns < 0) p.m_nColumns = 3;
        st.m_dItemSize = p.m_nColumns;
        shown.Keep(p.m_nColumns);
      }
      if (lockNow || shown.Changed(p.m_nRows)) {
        if (p.m_nRows < 0) p.m_nRows = 3;
        st.m_dDepth = p.m_nRows;
        shown.Keep(p.m_nRows);
      }
    }
  }
  if (auto* panel = dynamic_cast<WKGTextPanel*>(c); panel && type == WKG_TYPE_TEXTPANEL) {
    // Title text and position are taken only while the title is in use. With the box cleared, the
    // panel keeps its old title for the next time it is shown.
    if (p.m_bUseTitle) {
      shown.Take(p.m_strPanelTitle, [&] { panel->SetTitleText(1, p.m_strPanelTitle); });
      shown.Take(p.m_nOrientation, [&] { panel->SetTitlePosition(p.m_nOrientation); });
    }
    shown.Take(p.m_strPanelBody, [&] { panel->SetBodyText(1, p.m_strPanelBody); });
    shown.Take(p.m_bBodyResize, [&] { panel->SetBodyResize(p.m_bBodyResize); });
    shown.Take(p.m_bUseTitle, [&] { panel->SetShowTitle(p.m_bUseTitle); });
  }
  if (p.m_hWnd) p.UpdateData(FALSE);
}

namespace {
// The style the fill page edits: a text panel's title style for part
// Title, else the component's own.
WKGraphStyle* FillStyleOf(WKGraphComponent* c, int part) {
  if (auto* panel = dynamic_cast<WKGTextPanel*>(c); panel && c->GetTypeId() == WKG_TYPE_TEXTPANEL && part == 0)
    return panel->GetTitleStyle();
  return &c->m_style;
}
}  // namespace

void WKGWizSheet::LoadFillPage(WKGraphComponent* c) {
  CFillStyle& p = m_fill;
  const bool panel = c->GetTypeId() == WKG_TYPE_TEXTPANEL;
  if (p.m_hWnd)
    for (int id : {(int)IDC_WIZ_FILL_PART_GROUP, (int)IDC_WIZ_FILL_PART_TITLE, (int)IDC_WIZ_FILL_PART_BODY})
      if (CWnd* w = p.GetDlgItem(id)) w->ShowWindow(panel ? SW_SHOW : SW_HIDE);
  // The title part of a panel that shows no title is not loaded, so the page's members stay as
  // they were. KeepShown in the caller then records them as unchanged.
  if (panel && p.m_nPart == 0 && !static_cast<WKGTextPanel*>(c)->GetShowTitle()) return;
  const WKGraphStyle& s = *FillStyleOf(c, p.m_nPart);
  static const int kinds[] = {0, 1, 5, 4, 2, 3, 6};  // radio position of fill 0x000 .. 0x600
  const unsigned f = (s.m_nComponentStyle >> 8) & 0xF;
  // Kinds 7 to 15 have no radio button and show as the one at position 1. The component keeps its
  // own kind unless the user picks another.
  p.m_nFillKind = f <= 6 ? kinds[f] : 1;
  if (p.m_hWnd) p.EnableForKind();
  p.m_dAngle = Shown(s.m_dShadeAngle);
  p.m_strName = s.m_strImage;
  p.m_nFillUse = (s.m_nComponentStyle & 0x80000000u) ? 0 : 1;
  p.m_swatchStart.m_crColor = s.m_crFill;
  p.m_swatchEnd.m_crColor = s.m_crFill2;
}

void WKGWizSheet::ApplyFillPage(WKGraphComponent* c) {
  // The reverse of the table in LoadFillPage; the two must be changed together. Fill 0x200 is
  // loaded as position 5, and entry 5 here gives 0x200 again.
  static const unsigned fills[] = {0x000, 0x100, 0x400, 0x500, 0x300, 0x200, 0x600};
  CFillStyle& p = m_fill;
  WKGShownValues& shown = p.m_shown;
  const int k = p.m_nFillKind;
  const unsigned fill = k >= 0 && k <= 6 ? fills[k] : 0x100;
  WKGraphStyle& s = *FillStyleOf(c, p.m_nPart);
  shown.Take(p.m_nFillKind, [&] { s.m_nComponentStyle = (s.m_nComponentStyle & ~0xF00u) | fill; });
  // From here on only the values the chosen fill uses are taken, and fill 0 uses none. Edits to
  // the others do not reach the style.
  if (fill == 0) return;
  if (fill != 0x500 && fill != 0x600)
    shown.Take(p.m_swatchStart.m_crColor, [&] { s.m_crFill = p.m_swatchStart.m_crColor; });
  if (fill == 0x400 || fill == 0x300 || fill == 0x200)
    shown.Take(p.m_swatchEnd.m_crColor, [&] { s.m_crFill2 = p.m_swatchEnd.m_crColor; });
  if (fill == 0x400) shown.Take(p.m_dAngle, [&] { s.m_dShadeAngle = p.m_dAngle; });
  if (fill == 0x500 || fill == 0x600) {
    shown.Take(p.m_strName, [&] { s.SetImageName(p.m_strName); });  // a new name clears the loaded picture
    shown.Take(p.m_nFillUse, [&] {
      s.m_nComponentStyle = (s.m_nComponentStyle & 0x7FFFFFFFu) | (p.m_nFillUse == 0 ? 0x80000000u : 0);
    });
  }
}

// ---- steps --------------------------------------------------------------------------------------

void WKGWizSheet::BuildFromLayout(const WKGLayout& layout, const WKGStatic& colours) {
  // Replaces everything in the working chart by the components a layout names. Names are compared
  // without regard to case, and an entry with another name is skipped. Each new component is
  // handed to the working chart by AddComponent.
  m_pWork->RemoveAllComponents();
  for (const LayoutEntry& e : layout) {
    WKGraphComponent* c = nullptr;
    CString name(e.name.c_str());
    if (name.CompareNoCase("Background") == 0) {
      c = new WKGraphBackground;
      c->m_style.m_crFill = colours.m_crBackground;
    } else if (name.CompareNoCase("Title") == 0) {
      auto* t = new WKGraphTitle;
      t->m_style.m_crFill = colours.m_crTitle;
      t->m_nFontStyle = 0x10;  // automatic size only
      c = t;
      m_pWork->SetDataSetAnnotation(WKGLoadString(53529), 1);
    } else if (name.CompareNoCase("Display") == 0) {
      c = new WKGraphDisplay;
      c->m_style.m_crFill = colours.m_crDisplay;
      // Keeps the low 16 bits, sets the chosen type and puts 1 in the axis byte: type 0x10000
      // gives 0x01010000 above the kept bits.
      c->m_style.m_nDataStyle = (c->m_style.m_nDataStyle & 0xFFFFu) | (m_nLayoutGraphType & 0xFF0000) | 0x1000000;
      c->m_style.m_bChanged = 1;
    } else if (name.CompareNoCase("Legend") == 0) {
      auto* l = new WKGraphLegend;
      l->m_style.m_crFill = colours.m_crLegend;
      // The low byte of the flags is the legend style that the general page offers, and the depth
      // set next is the number of rows shown there.
      l->m_style.m_nFlags = (l->m_style.m_nFlags & ~0xFFu) | 3;
      l->m_style.m_dDepth = 3.0;
      l->SetKeySize(8.0);
      c = l;
    } else {
      continue;
    }
    // The unit must be set before the rectangle, since it brings its own margins.
    c->SetMeasurement(e.measurement);
    c->SetRect((double)e.left, (double)e.top, (double)e.right, (double)e.bottom);
    unsigned& cs = c->m_style.m_nComponentStyle;
    // Packs border, shadow and fill into the low 12 bits: border 2, shadow 1 and any positive fill
    // give 0x112. The bits above stay as the component's constructor set them.
    cs =
        (cs & ~0xFFFu) | ((unsigned)e.border & 0xF) | (((unsigned)e.shadow & 0xF) << 4) | ((e.fill > 0 ? 1u : 0u) << 8);
    m_pWork->AddComponent(c);
  }
  RedrawPreview();
}

void WKGWizSheet::RedrawPreview() {
  if (m_pWork) m_pWork->InvalidateComponents();
  if (m_pView && m_pView->m_hWnd) m_pView->Invalidate(TRUE);
}

// Goes from the layout page to the type page to the finish page, where it ends the wizard through
// OnOK. Pages are created on the first visit and reused when the user goes back and forth.
void WKGWizSheet::OnNext() {
  CPropertyPage* active = GetActivePage();
  if (active == m_pLayoutPage) {
    // Back takes the place of the hidden OK button, as Next took that of Apply.
    if (CWnd* ok = GetDlgItem(IDOK)) {
      CRect r;
      ok->GetWindowRect(&r);
      ScreenToClient(&r);
      m_back.MoveWindow(&r);
    }
    m_back.ShowWindow(SW_SHOW);
    if (!m_pTypePage) m_pTypePage = new CStandardChartPage(this);
    AddPage(m_pTypePage);
    SetActivePage(m_pTypePage);
    RemovePage(m_pLayoutPage);
    // The list is filled after the page was activated, when its window exists, and emptied first
    // because LoadGraphTypeList only appends.
    m_pTypePage->m_list.ResetContent();
    LoadGraphTypeList(&m_pTypePage->m_list);
    SetWindowText(WKGLoadString(53619));
  } else if (active == m_pTypePage) {
    if (!m_pFinishPage) m_pFinishPage = new CFinishPage(this);
    AddPage(m_pFinishPage);
    SetActivePage(m_pFinishPage);
    RemovePage(m_pTypePage);
    m_next.SetWindowText(WKGLoadString(53620));
    SetWindowText(WKGLoadString(53679));
  } else if (active == m_pFinishPage) {
    OnOK();
  }
}

// The reverse of OnNext. Leaving the finish page restores Next's caption, and on the layout page
// Back is hidden because no step comes before it.
void WKGWizSheet::OnBack() {
  CPropertyPage* active = GetActivePage();
  if (active == m_pTypePage) {
    AddPage(m_pLayoutPage);
    SetActivePage(m_pLayoutPage);
    RemovePage(m_pTypePage);
    m_back.ShowWindow(SW_HIDE);
    SetWindowText(WKGLoadString(53618));
  } else if (active == m_pFinishPage) {
    AddPage(m_pTypePage);
    SetActivePage(m_pTypePage);
    RemovePage(m_pFinishPage);
    m_pTypePage->m_list.ResetContent();
    LoadGraphTypeList(&m_pTypePage->m_list);
    m_next.SetWindowText(WKGLoadString(53610) + " >");
    SetWindowText(WKGLoadString(53619));
  }
}

// Leaves the steps for the configure pages, from the finish page only. Preview editing is switched
// on last, when the pages are filled for the new components.
void WKGWizSheet::OnConfigure() {
  if (GetActivePage() != m_pFinishPage) return;
  AddPage(&m_main);
  AddPage(&m_fill);
  AddPage(&m_font);
  AddPage(&m_misc);
  SetActivePage(&m_main);
  RemovePage(m_pFinishPage);
  // The layout steps' pages are not needed any more.
  for (CPropertyPage** p :
       {(CPropertyPage**)&m_pLayoutPage, (CPropertyPage**)&m_pTypePage, (CPropertyPage**)&m_pFinishPage}) {
    if (*p && (*p)->m_hWnd) (*p)->DestroyWindow();
    // The pointers are cleared because the destructor deletes them again and because OnNext,
    // OnBack and OnOK compare them with the active page.
    delete *p;
    *p = nullptr;
  }
  SetWindowText(WKGLoadString(53680));
  m_back.ShowWindow(SW_HIDE);
  m_next.ShowWindow(SW_HIDE);
  if (CWnd* tab = GetTabControl()) tab->ShowWindow(SW_SHOW);
  if (CWnd* ok = GetDlgItem(IDOK)) {
    ok->SetWindowText(WKGLoadString(53622));
    ok->ShowWindow(SW_SHOW);
  }
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->ShowWindow(SW_SHOW);
  // Forgets any earlier selection; InitPages sets it to 0 once the first component is listed.
  m_nCurrent = -1;
  InitPages();
  RedrawPreview();
  m_bPreviewEdit = 1;
}

// The finish page ends the dialog with IDOK, an earlier layout step with IDCANCEL, and the
// configure pages with IDOK once all edits are accepted. Nothing is written to the caller's chart
// here; that is the work of ApplyToGraph.
void WKGWizSheet::OnOK() {
  if (m_pFinishPage && GetActivePage() == m_pFinishPage) {
    EndDialog(IDOK);
  } else if (m_bLayoutMode) {
    EndDialog(IDCANCEL);
  } else {
    CPropertyPage* page = GetActivePage();
    // Covers the misc page too, whose controls ApplyPendingEdits does not check. A rejected value
    // keeps the dialog open.
    if (page && page->m_hWnd && !page->UpdateData(TRUE)) return;
    // Every page's edits, not only the active page's: a value typed on a
    // page the user then left is theirs too.
    if (!ApplyPendingEdits()) return;
    EndDialog(IDOK);
  }
}

// Catches OK and Apply before the base class, so the property sheet's own handling of these
// buttons does not run.
BOOL WKGWizSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_WIZ_NEXT: OnNext(); return TRUE;
    case IDC_WIZ_BACK: OnBack(); return TRUE;
    case IDOK: OnOK(); return TRUE;
    case kApplyNow: OnApplyNow(); return TRUE;
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

// Writes the active page to the working chart and redraws the preview; the caller's chart stays as
// it is. A value the page rejects stops it before anything is written.
void WKGWizSheet::OnApplyNow() {
  CPropertyPage* page = GetActivePage();
  if (page && !page->UpdateData(TRUE)) return;
  ApplyPage(GetActiveIndex());
  RedrawPreview();
  if (page) page->SetModified(FALSE);
}

// A nonzero result makes WindowProc drop the message. The mask removes the low four bits, which
// Windows uses internally in this parameter.
BOOL WKGWizSheet::OnSysCommand(UINT id, LPARAM) {
  // Yes keeps the wizard open for OK or Finish; No closes it as cancelled.
  return (id & 0xFFF0) == SC_CLOSE && WKGMessageBox(53604, MB_YESNO) == IDYES;
}

void WKGWizSheet::OnTimer(UINT_PTR id) {
  if (id != kCaptionTimer) return;
  SetWindowText("Chart Wizard: " + WKGLoadString(53674 + g_hint));
  g_hint = (g_hint + 1) % 5;
}

void WKGWizSheet::OnDestroy() {
  if (m_nTimer) KillTimer(kCaptionTimer);
  m_nTimer = 0;
}

// A new type brings its own axis list, in which code 0x1000000 is preselected. If the list lacks
// it, nothing is selected and ApplyAxisType leaves the axis byte alone.
LRESULT WKGWizSheet::OnGraphTypeChanged(WPARAM, LPARAM) {
  LoadAxisList();
  m_main.m_axis.SetCurSel(FindData(m_main.m_axis, 0x1000000));
  ApplyPage(0);
  RedrawPreview();
  return 0;
}

LRESULT WKGWizSheet::OnAxisTypeChanged(WPARAM, LPARAM) {
  ApplyPage(0);
  RedrawPreview();
  return 0;
}

LRESULT WKGWizSheet::OnPageChanged(WPARAM, LPARAM) {
  ApplyPage(GetActiveIndex());
  RedrawPreview();
  return 0;
}

// Handles the private messages of the pages along with the system's. The rename message carries a
// text pointer, so the text must stay valid until the message is handled. WM_DESTROY stops the
// timer and still goes on to the base class.
LRESULT WKGWizSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WIZ_SELECTCOMPONENT: OnSelectComponent(); return 0;
    case WM_WIZ_RENAMECOMPONENT: OnRenameComponent(reinterpret_cast<const char*>(lParam)); return 0;
    case WM_WIZ_MOVECOMPONENT: MoveComponent((int)wParam, (int)lParam); return 0;
    case WM_WIZ_PAGECHANGED: return OnPageChanged(wParam, lParam);
    case WM_WIZ_GRAPHTYPECHANGED: return OnGraphTypeChanged(wParam, lParam);
    case WM_WIZ_AXISTYPECHANGED: return OnAxisTypeChanged(wParam, lParam);
    case WM_SYSCOMMAND:
      if (OnSysCommand((UINT)wParam, lParam)) return 0;
      break;
    case WM_TIMER:
      if (wParam == kCaptionTimer) {
        OnTimer(wParam);
        return 0;
      }
      break;
    case WM_DESTROY: OnDestroy(); break;
  }
  return CPropertySheet::WindowProc(message, wParam, lParam);
}

// ---- copies -------------------------------------------------------------------------------------

namespace {
// An axis manager's archive holds its parts only (stored charts rely on
// that layout), so one that stands on its own in a chart loses on the way
// what a program gave it as a component: its name, rectangle, style, scope
// and the settings of its parts' drawing.  They go across here.
void CarryAxisManagers(WKGraph* source, WKGraph* destination) {
  // Walks both lists in step and pairs components by position, so it relies on the copy keeping
  // their order. Both positions advance before the type test, which keeps the pairs together when
  // others are skipped.
  CObList* from = source->GetComponentList();
  CObList* to = destination->GetComponentList();
  for (POSITION a = from->GetHeadPosition(), b = to->GetHeadPosition(); a && b;) {
    auto* was = dynamic_cast<WKGAxisManager*>(static_cast<CObject*>(from->GetNext(a)));
    auto* now = dynamic_cast<WKGAxisManager*>(static_cast<CObject*>(to->GetNext(b)));
    if (!was || !now) continue;
    CMemFile file(256);
    {
      // The block makes the archive's destructor flush into the file before it is rewound. Naming
      // the base class in the call avoids the axis manager's own Serialize, which leaves these
      // values out.
      CArchive ar(&file, CArchive::store);
      was->WKGraphComponent::Serialize(ar);
    }
    file.SeekToBegin();
    {
      CArchive ar(&file, CArchive::load);
      now->WKGraphComponent::Serialize(ar);
    }
    now->m_bRedrawOnTop = was->m_bRedrawOnTop;
    now->m_bTwoPass = was->m_bTwoPass;
    now->m_bPartsHook = was->m_bPartsHook;
    now->m_bHookAfterParts = was->m_bHookAfterParts;
    now->m_bFrameHook = was->m_bFrameHook;
    now->m_bOwnFrame = was->m_bOwnFrame;
    now->m_nUserWord = was->m_nUserWord;
  }
}
}  // namespace

// Copies by storing to memory and loading again: the entire chart if whole is nonzero, else only
// the components, which leaves the destination's data alone. It returns 0 for a null chart or a
// copy that cannot be read. An exception while storing passes to the caller, before the
// destination is touched.
int WKGWizSheet::CopyGraph(WKGraph* source, WKGraph* destination, int whole) {
  if (!source || !destination) return 0;
  CMemFile file(1024);
  {
    CArchive ar(&file, CArchive::store, 4096);
    if (whole) source->Serialize(ar);
    else source->SerializeComponents(ar);
  }
  file.SeekToBegin();
  // Read into a scratch chart first: a copy that cannot be read leaves the
  // destination as it was.
  WKGraph scratch;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    if (whole) scratch.Serialize(ar);
    else scratch.SerializeComponents(ar);
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  if (whole) {
    // The first reading only proved that the archive loads; the destination is now emptied and
    // filled by a second one. The other branch moves the components out of the scratch chart, and
    // RemoveHead takes them off its list so that it no longer holds them.
    file.SeekToBegin();
    destination->ResetChart();
    CArchive ar(&file, CArchive::load, 4096);
    destination->Serialize(ar);
  } else {
    destination->RemoveAllComponents();
    CObList* list = scratch.GetComponentList();
    while (!list->IsEmpty()) destination->AddComponent(static_cast<WKGraphComponent*>(list->RemoveHead()));
  }
  CarryAxisManagers(source, destination);
  // No component may be left pointing to the scratch chart, which is gone when this method
  // returns.
  CObList* list = destination->GetComponentList();
  for (POSITION pos = list->GetHeadPosition(); pos;)
    static_cast<WKGraphComponent*>(list->GetNext(pos))->SetGraph(destination);
  destination->InvalidateComponents();
  return 1;
}

// Brings the finished work back to the caller's chart and returns CopyGraph's result. The chart's
// fixed drawing rectangle is saved first and restored even when the copy fails.
int WKGWizSheet::ApplyToGraph(int whole) {
  if (!m_pWork || !m_pGraph) return 0;
  const RECT fixed = m_pGraph->m_rcFixed;
  const int fixedFlag = m_pGraph->m_bFixedRect;
  // Data goes back only if the caller asks for it and the working chart holds the chart's own.
  // This keeps the random sample values out of the user's chart.
  const int all = whole && m_bCopyData;
  int ok = CopyGraph(m_pWork, m_pGraph, all);
  m_pGraph->m_rcFixed = fixed;  // the preview's drawing area is the wizard's own
  m_pGraph->m_bFixedRect = fixedFlag;
  // The title text lives in the chart's data, which a copy of the
  // components leaves: the text the wizard changed (the user on the title
  // page, or a layout) goes with them.
  CString title;
  m_pWork->GetDataSetAnnotation(&title, 1);
  // Not needed after a full copy, where the title travels with the data. An unchanged title is not
  // written back.
  if (ok && !all && title != m_strOpenedTitle) m_pGraph->SetDataSetAnnotation(title, 1);
  return ok;
}
