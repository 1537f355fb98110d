// Property sheets and pages.
#include <platform/propsheet.h>

#include <platform/gdi.h>

#include <algorithm>
#include <string>

// Runs a window that shows dialog pages one at a time, either behind a tab strip with OK, Cancel
// and Apply or as a wizard with Back, Next and Finish. The sheet lists pages that its caller
// supplies and does not delete them; each listed page points back at the sheet, and either
// destructor breaks that link. CreateSheet measures the pages from their templates, builds the
// controls and ends in StartPages, while a page's own window is made by Activate when it is first
// needed. Tab clicks, keys, wizard buttons and messages all change pages through Activate, and
// m_nCurPage records the result. OK and Apply share ApplyAll, which stops at the first page that
// refuses.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

DWORD StyleOf(HWND h) { return (DWORD)::GetWindowLong(h, GWL_STYLE); }
// Reads the window's own WS_VISIBLE bit rather than asking whether it is on screen, so the answer
// is also right while the sheet around it is still hidden during creation.
bool Usable(HWND h) { return (StyleOf(h) & WS_VISIBLE) && ::IsWindowEnabled(h); }
// With a message, the control can answer for that one key (DLGC_WANTMESSAGE); without one it
// reports its general kind, such as push button or edit field.
UINT CodeOf(HWND h, MSG* msg = nullptr) {
  return (UINT)::SendMessage(h, WM_GETDLGCODE, msg ? msg->wParam : 0, (LPARAM)msg);
}

// The font a template names (null: the default GUI font); the caller deletes it.
HFONT TemplateFont(const quilex::DialogTemplate& t) {
  if (!t.hasFont) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  // A negative height asks for the character height without internal leading. 8 points at 96 dpi
  // give MulDiv(8, 96, 72) = 11, so -11 is passed.
  int height = -MulDiv(t.pointSize, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 72);
  if (dc) DeleteDC(dc);
  return CreateFont(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0, t.charset, 0, 0, 0, 0,
                    t.faceName.c_str());
}

// Dialog base units of a font, as the dialogs compute them.
SIZE Units(HFONT font) {
  // Fallback when no device context can be had; the divisions by 4 and 8 done by the callers then
  // still give usable sizes.
  SIZE units{8, 16};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  HGDIOBJ old = SelectObject(dc, font ? font : (HFONT)GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm{};
  SIZE ext{};
  if (GetTextMetrics(dc, &tm) &&
      GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &ext)) {
    // The average letter width, rounded: the 52 letters are divided by 26, one is added, and the
    // result is halved. An extent of 338 gives 13, then 14, then 7 for a true average of 6.5. The
    // lower bound of 1 keeps later sizes from collapsing to zero.
    units.cx = std::max(1, (int)(ext.cx / 26 + 1) / 2);
    units.cy = std::max(1, (int)tm.tmHeight);
  }
  // The font must be selected out before the device context goes, since a caller may delete it
  // right after this call.
  SelectObject(dc, old);
  DeleteDC(dc);
  return units;
}

// Takes a snapshot in z-order, which is also the order Tab follows, so callers can change the
// windows while walking the list.
std::vector<HWND> Children(HWND h) {
  std::vector<HWND> out;
  for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

bool Within(HWND outer, HWND h) { return h && (h == outer || ::IsChild(outer, h)); }

void FocusField(HWND h) {
  ::SetFocus(h);
  // Only controls that report a text selection get EM_SETSEL; 0 to -1 selects all their text, as a
  // dialog does when Tab enters a field.
  if (CodeOf(h) & DLGC_HASSETSEL) ::SendMessage(h, EM_SETSEL, 0, -1);
}

// The default-button look follows the focus among the sheet's own buttons: a
// focused push button shows it, otherwise the sheet's default (OK, or a
// wizard's Next or Finish) does.
void UpdateDefaultLook(HWND sheet, HWND focus, int defId) {
  HWND want = nullptr;
  // The button must be a direct child of the sheet. A focused button inside a page does not count,
  // and the sheet's own default button keeps the look.
  if (focus && ::GetParent(focus) == sheet && (CodeOf(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    want = focus;
  else want = ::GetDlgItem(sheet, defId);
  for (HWND c : Children(sheet)) {
    const UINT code = CodeOf(c);
    // Touches just the buttons whose look is wrong; the wanted one is changed only if it does not
    // already report itself as the default.
    if ((code & DLGC_DEFPUSHBUTTON) && c != want) ::SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if ((code & DLGC_UNDEFPUSHBUTTON) && c == want) ::SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

}  // namespace

// ---------------------------------------------------------------- CPropertyPage

CPropertyPage::CPropertyPage() : m_psp{}, m_bFirstSetActive(TRUE), m_bModified(FALSE), m_pSheet(nullptr) {
  m_psp.dwSize = sizeof m_psp;
}
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage() {
  Construct(nIDTemplate, nIDCaption);
}
CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CPropertyPage() {
  Construct(lpszTemplateName, nIDCaption);
}
CPropertyPage::~CPropertyPage() {
  if (m_pSheet) {
    // a page going away while still listed: the sheet forgets it
    CPropertySheet* sheet = m_pSheet;
    // The link is cleared before the sheet is called, so nothing reached from RemovePage finds
    // this half-destroyed page still tied to its sheet. If the page was showing, RemovePage brings
    // up a neighbour.
    m_pSheet = nullptr;
    int i = sheet->GetPageIndex(this);
    if (i >= 0) sheet->RemovePage(i);
  }
}
void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
  Construct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
  m_nIDHelp = nIDTemplate;
}
void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
  m_lpszTemplateName = lpszTemplateName;
  m_psp.pszTemplate = lpszTemplateName;
  if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
    // Points into the buffer of m_strCaption, so code that changes m_strCaption later must set
    // this again. PageTitle reads m_strCaption itself and does not depend on the pointer.
    m_psp.pszTitle = m_strCaption;
  }
}

// Called by Activate when the page has no window yet. The flags start over here because a sheet
// can be shown again with the same page objects, whose windows are then new.
BOOL CPropertyPage::CreatePage(CPropertySheet* pSheet) {
  m_pSheet = pSheet;
  m_bFirstSetActive = TRUE;
  m_bModified = FALSE;
  return CDialog::Create(m_lpszTemplateName, pSheet);
}

void CPropertyPage::SetModified(BOOL bChanged) {
  m_bModified = bChanged;
  if (m_pSheet) m_pSheet->PageModified();
}

// The first activation after CreatePage skips the transfer to the controls and only clears the
// flag. Later activations copy the members into the controls again, so changes made by other pages
// while this one was hidden show up.
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}
// Copies the controls into the members. A failed validation returns FALSE, which keeps this page
// active and also stops OK, Apply and Finish.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// Ends in OnOK, as OnReset ends in OnCancel, so a page can override either the notification or the
// plain dialog handler. An override that returns FALSE stops ApplyAll at this page.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// The answer steers OnWizardButton: 0 goes to the neighbouring page, -1 stays here, and another
// value is the template id of the page to go to.
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }
// Deliberately empty, as is OnCancel: the CDialog versions would end the dialog, but a page must
// stay alive until its sheet closes.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// Messages are offered to one window after another up the parent chain, so returning FALSE here
// lets the sheet's PreTranslateMessage see the key.
BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) {
  // keys inside a sheet are the sheet's to handle
  if (m_pSheet && m_pSheet->GetSafeHwnd()) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}
BOOL CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A page that belongs to a sheet skips CDialog's command handling, so commands meant to end a
  // free-standing dialog do not act on the page alone.
  if (!m_pSheet) return CDialog::OnCommand(wParam, lParam);
  return CWnd::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- CPropertySheet

CPropertySheet::CPropertySheet()
    : m_psh{},
      m_pParentWnd(nullptr),
      m_nCurPage(0),
      m_bModeless(FALSE),
      m_bStacked(TRUE),
      m_hFont(nullptr),
      m_dwWizButtons(PSWIZB_BACK | PSWIZB_NEXT),
      m_rcWizPage{} {
  m_psh.dwSize = sizeof m_psh;
}
CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(nIDCaption, pParentWnd, iSelectPage);
}
CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(pszCaption, pParentWnd, iSelectPage);
}
CPropertySheet::~CPropertySheet() {
  // The window goes first, while the page list and the font its controls use still exist.
  if (m_hWnd) DestroyWindow();
  // Pages may outlive the sheet. Without this their destructors would call into a sheet that is
  // gone.
  for (CPropertyPage* p : m_pages)
    if (p->m_pSheet == this) p->m_pSheet = nullptr;
  if (m_hFont) DeleteObject(m_hFont);
}
void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  CString caption;
  caption.LoadString(nIDCaption);
  Construct((LPCTSTR)caption, pParentWnd, iSelectPage);
}
void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption = pszCaption ? pszCaption : "";
  m_psh.pszCaption = m_strCaption;
  m_pParentWnd = pParentWnd;
  m_psh.nStartPage = iSelectPage;
  m_nCurPage = (int)iSelectPage;
}

int CPropertySheet::GetPageCount() const { return (int)m_pages.size(); }
CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < (int)m_pages.size() ? m_pages[(size_t)nPage] : nullptr;
}
int CPropertySheet::GetPageIndex(CPropertyPage* pPage) {
  auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
  return it == m_pages.end() ? -1 : (int)(it - m_pages.begin());
}
CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }
// The stored index can be -1 while pages are being switched, or beyond the end when the caller
// chose a start page that does not exist. Clamping gives a valid page in both cases; -1 is
// returned only for a sheet without pages.
int CPropertySheet::GetActiveIndex() const {
  if (m_pages.empty()) return -1;
  return std::clamp(m_nCurPage, 0, (int)m_pages.size() - 1);
}
CTabCtrl* CPropertySheet::GetTabControl() const { return m_tab.GetSafeHwnd() ? &m_tab : nullptr; }

namespace {
// A caption loaded for the page wins over the title in its template; if neither can be had, the
// tab stays blank.
std::string PageTitle(CPropertyPage* p) {
  if (!p->m_strCaption.IsEmpty()) return (LPCTSTR)p->m_strCaption;
  quilex::DialogTemplate t;
  if (p->m_psp.pszTemplate && quilex::LoadDialogTemplate(p->m_psp.pszTemplate, t)) return t.title;
  return {};
}
}  // namespace

// Null and pages already listed are ignored, so a page has one index at most. On an open tabbed
// sheet the tab is added at the end, and the page's window waits for its first activation.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
  if (!pPage || GetPageIndex(pPage) >= 0) return;
  m_pages.push_back(pPage);
  pPage->m_pSheet = this;
  if (m_tab.GetSafeHwnd()) m_tab.InsertItem(m_tab.GetItemCount(), PageTitle(pPage).c_str());
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) {
  int i = GetPageIndex(pPage);
  if (i >= 0) RemovePage(i);
}

void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= (int)m_pages.size()) return;
  CPropertyPage* page = m_pages[(size_t)nPage];
  // Must be worked out before the erase, because afterwards the same index names a different page.
  const bool wasActive = m_hWnd && nPage == m_nCurPage;
  m_pages.erase(m_pages.begin() + nPage);
  if (page->m_pSheet == this) page->m_pSheet = nullptr;
  if (m_tab.GetSafeHwnd()) m_tab.DeleteItem(nPage);
  if (page->m_hWnd) page->DestroyWindow();
  // Keeps the index on the same page: with page 2 active, removing page 0 makes it page 1.
  if (nPage < m_nCurPage) --m_nCurPage;
  if (!m_hWnd) {
    // Before the window exists the start page is shifted in the same way, since StartPages reads
    // nStartPage and not m_nCurPage.
    if ((int)m_psh.nStartPage > nPage) --m_psh.nStartPage;
    return;
  }
  if (m_pages.empty()) {
    m_nCurPage = 0;
    return;
  }
  if (wasActive) {
    // the page that took the removed one's place (or the one before it) becomes active
    int next = std::min(nPage, (int)m_pages.size() - 1);
    // Without this, Activate would take the page that moved into the slot for the current one.
    // With A, B, C and B active, removing B puts C at index 1; if C already had a window,
    // Activate(1) would return early and leave it hidden.
    m_nCurPage = -1;
    Activate(next, false);
  } else {
    m_tab.SetCurSel(m_nCurPage);
  }
}

RECT CPropertySheet::PageRect() const {
  RECT r{};
  if (IsWizard()) return m_rcWizPage;
  if (!m_tab.GetSafeHwnd()) return r;
  m_tab.GetWindowRect(&r);
  ScreenToClient(&r);
  // FALSE turns the tab control's window rectangle into the area inside its border and below the
  // tab rows, in the sheet's client coordinates.
  const_cast<CTabCtrl&>(m_tab).AdjustRect(FALSE, &r);
  return r;
}

// The one place where pages are switched. askCurrent is false when the current page has already
// agreed, is gone, or must be left regardless. On FALSE the previous page is still shown and
// m_nCurPage is unchanged.
BOOL CPropertySheet::Activate(int nPage, bool askCurrent) {
  if (nPage < 0 || nPage >= (int)m_pages.size()) return FALSE;
  CPropertyPage* old = (m_nCurPage >= 0 && m_nCurPage < (int)m_pages.size()) ? m_pages[(size_t)m_nCurPage] : nullptr;
  if (old && !old->m_hWnd) old = nullptr;
  CPropertyPage* page = m_pages[(size_t)nPage];
  // Choosing the page that is already showing succeeds without validating its fields.
  if (old == page) return TRUE;
  if (askCurrent && old && !old->OnKillActive()) return FALSE;
  // The new page's window is made before anything is hidden, so a failed creation leaves the old
  // page in place.
  if (!page->m_hWnd && !page->CreatePage(this)) return FALSE;
  RECT r = PageRect();
  // above the tab strip, whose panel it covers
  ::SetWindowPos(page->m_hWnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  // Set before OnSetActive, so that an override asking the sheet for its active page gets this
  // one.
  m_nCurPage = nPage;
  if (m_tab.GetSafeHwnd()) m_tab.SetCurSel(nPage);
  const HWND focus = ::GetFocus();
  // Decided before the old page is hidden, because hiding it can move the focus. Focus on the tab
  // strip or on a sheet button stays there; focus in the old page, outside the sheet, or nowhere
  // moves on.
  const bool focusLeaves = !focus || (old && Within(old->m_hWnd, focus)) || !Within(m_hWnd, focus);
  if (old) old->ShowWindow(SW_HIDE);
  // Runs while the page is still hidden, so its fields are refreshed before they are seen.
  page->OnSetActive();
  page->ShowWindow(SW_SHOW);
  // the focus was on the page that went: the new page's first field takes it
  if (focusLeaves && ::GetActiveWindow() == m_hWnd) {
    HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE);
    FocusField(first ? first : m_tab.GetSafeHwnd());
  }
  return TRUE;
}

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= (int)m_pages.size()) return FALSE;
  if (!m_hWnd) {
    // No window yet, so the choice is only recorded and no page is asked. Both fields are set: one
    // answers GetActiveIndex, the other tells StartPages where to begin.
    m_nCurPage = nPage;
    m_psh.nStartPage = (UINT)nPage;
    return TRUE;
  }
  return Activate(nPage, true);
}
// A null or unlisted page has index -1, which the other overload turns into FALSE.
BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle) {
  std::string text = lpszText ? lpszText : "";
  if (nStyle & PSH_PROPTITLE) text = "Properties for " + text;
  m_strCaption = text.c_str();
  // The text assigned above can sit in a new buffer, so the header's pointer is renewed with it.
  m_psh.pszCaption = m_strCaption;
  if (m_hWnd) SetWindowText(m_strCaption);
}

// Next wins whenever it can be pressed, even beside a visible Finish. When Finish has replaced it,
// Next is hidden and therefore not usable, so Finish is chosen. With neither usable the id is
// still ID_WIZNEXT, and HandleKey checks the button before clicking it.
int CPropertySheet::WizardDefault() const {
  if (!IsWizard()) return IDOK;
  HWND finish = m_hWnd ? ::GetDlgItem(m_hWnd, ID_WIZFINISH) : nullptr;
  HWND next = m_hWnd ? ::GetDlgItem(m_hWnd, ID_WIZNEXT) : nullptr;
  if (next && Usable(next)) return ID_WIZNEXT;
  if (finish && Usable(finish)) return ID_WIZFINISH;
  return ID_WIZNEXT;
}

// Apply is enabled while at least one page is modified, so one page clearing its flag does not
// disable it for the others. Wizards and sheets with PSH_NOAPPLYNOW have no such button, and
// nothing happens.
void CPropertySheet::PageModified() {
  CWnd* apply = m_hWnd ? GetDlgItem(ID_APPLY_NOW) : nullptr;
  if (!apply) return;
  bool any = false;
  for (CPropertyPage* p : m_pages) any = any || p->m_bModified;
  apply->EnableWindow(any);
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

// Builds the hidden window and its controls; the caller shows it. Failure can come after the
// window has been made, so callers must destroy it if m_hWnd is set.
BOOL CPropertySheet::CreateSheet(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  if (m_pages.empty()) return FALSE;
  // the pages' sizes, in their own dialog units; the sheet speaks the first page's font
  int pageW = 0, pageH = 0;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    quilex::DialogTemplate t;
    // Each page needs a loadable template, because its size is read from there while the page has
    // no window. This is checked before the sheet's window is created.
    if (!m_pages[i]->m_psp.pszTemplate || !quilex::LoadDialogTemplate(m_pages[i]->m_psp.pszTemplate, t)) return FALSE;
    HFONT f = TemplateFont(t);
    SIZE u = Units(f);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height: 200 units at a base width of 6 give 300 pixels. The sheet takes the largest
    // width and the largest height, which may come from different pages.
    pageW = std::max(pageW, MulDiv(t.cx, u.cx, 4));
    pageH = std::max(pageH, MulDiv(t.cy, u.cy, 8));
    // The sheet keeps the first page's font until its destructor runs and reuses it when created
    // again. Fonts that were needed only for measuring are deleted at once.
    if (i == 0 && !m_hFont) m_hFont = f;
    else if (f) DeleteObject(f);
  }
  HFONT font = m_hFont ? m_hFont : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  const SIZE u = Units(m_hFont);
  const int mx = MulDiv(7, u.cx, 4), my = MulDiv(7, u.cy, 8);
  const int bw = MulDiv(50, u.cx, 4), bh = MulDiv(14, u.cy, 8), gap = MulDiv(4, u.cx, 4);

  if (dwStyle == (DWORD)-1) dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | 0x80 /* DS_MODALFRAME */ | WS_CLIPCHILDREN;
  HWND parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)(COLOR_BTNFACE + 1));
  // WS_VISIBLE is masked out so the layout is not seen being built. The size is provisional and is
  // replaced once the controls have been placed.
  if (!CreateEx(dwExStyle, cls, m_strCaption, dwStyle & ~(DWORD)WS_VISIBLE, 0, 0, 200, 100, parent, nullptr))
    return FALSE;
  SendMessage(WM_SETFONT, (WPARAM)font, FALSE);

  if (IsWizard()) return CreateWizard(pageW, pageH, font, u);

  // the tab strip: as wide and high as the largest page needs
  RECT tr{mx, my, mx + pageW + 8, my + pageH + 40};
  if (!m_tab.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | (m_bStacked ? TCS_MULTILINE : 0), tr, this,
                    AFX_IDC_TAB_CONTROL))
    return FALSE;
  m_tab.SendMessage(WM_SETFONT, (WPARAM)font, FALSE);
  for (size_t i = 0; i < m_pages.size(); ++i) m_tab.InsertItem((int)i, PageTitle(m_pages[i]).c_str());
  for (int pass = 0; pass < 2; ++pass) {  // the row count depends on the width
    RECT want{0, 0, pageW, pageH};
    // TRUE goes the other way from PageRect: from the wanted page area to the window that encloses
    // it. The result can start at negative coordinates, so only its width and height are used.
    m_tab.AdjustRect(TRUE, &want);
    m_tab.SetWindowPos(nullptr, mx, my, want.right - want.left, want.bottom - want.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT tab;
  m_tab.GetWindowRect(&tab);
  ScreenToClient(&tab);

  // the buttons, right-aligned under the tab strip
  struct Btn {
    int id;
    const char* text;
    DWORD style;
  };
  std::vector<Btn> buttons{{IDOK, "OK", BS_DEFPUSHBUTTON}, {IDCANCEL, "Cancel", BS_PUSHBUTTON}};
  if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_DISABLED});
  if (m_psh.dwFlags & PSH_HASHELP) buttons.push_back({IDHELP, "Help", BS_PUSHBUTTON});
  const int y = tab.bottom + my;
  // Starts far enough left for the last button to end at the strip's right edge: three buttons of
  // 75 with gaps of 6 need 225 + 12, so the first begins 237 to the left.
  int x = tab.right - (int)buttons.size() * bw - ((int)buttons.size() - 1) * gap;
  for (const Btn& b : buttons) {
    HWND h = ::CreateWindowEx(0, "Button", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style, x, y, bw, bh, m_hWnd,
                              (HMENU)(UINT_PTR)b.id, nullptr, nullptr);
    ::SendMessage(h, WM_SETFONT, (WPARAM)font, FALSE);
    x += bw + gap;
  }
  RECT client{0, 0, tab.right + mx, y + bh + my};
  // The rectangle holds the wanted client area; this adds the caption and borders, since
  // SetWindowPos takes the outer size.
  AdjustWindowRectEx(&client, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow(pParentWnd);
  return StartPages();
}

BOOL CPropertySheet::StartPages() {
  // No page is being left yet, so Activate must find no current one. CreateSheet has already
  // refused an empty list, which the clamp relies on to have a valid upper bound.
  m_nCurPage = -1;
  int start = std::clamp((int)m_psh.nStartPage, 0, (int)m_pages.size() - 1);
  if (!Activate(start, false)) return FALSE;
  // Called once the controls and the start page exist, so an override can reach them. It may
  // switch pages or set the focus, so both are read again afterwards.
  OnInitDialog();
  CPropertyPage* page = GetActivePage();
  if (!page || !Within(page->m_hWnd, ::GetFocus())) {
    HWND first = page ? ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE) : nullptr;
    FocusField(first ? first : m_tab.GetSafeHwnd());
  }
  return TRUE;
}

// A wizard: the page area, an etched line under it, then Back and Next (Finish
// in Next's place while shown), Cancel and Help, right-aligned.
BOOL CPropertySheet::CreateWizard(int pageW, int pageH, HFONT font, SIZE u) {
  const int mx = MulDiv(7, u.cx, 4), my = MulDiv(7, u.cy, 8);
  const int bw = MulDiv(50, u.cx, 4), bh = MulDiv(14, u.cy, 8), gap = MulDiv(4, u.cx, 4);
  quilex::controls::RegisterClasses();
  // Must be set before StartPages: a wizard has no tab strip, and PageRect returns this rectangle
  // instead.
  m_rcWizPage = RECT{mx, my, mx + pageW, my + pageH};
  const int lineY = m_rcWizPage.bottom + my;
  HWND line = ::CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, mx, lineY, pageW, 2, m_hWnd,
                               (HMENU)(UINT_PTR)0xFFFF, nullptr, nullptr);
  (void)line;
  struct Btn {
    int id;
    const char* text;
    int slot;  // position from the right end, in button widths
  };
  std::vector<Btn> buttons;
  const bool help = (m_psh.dwFlags & PSH_HASHELP) != 0;
  // Slots count button places from the right. Help, if present, holds slot 0 and moves the rest
  // along. Without PSH_WIZARDHASFINISH the count does not advance after Finish, so Next gets the
  // same place.
  int slot = help ? 1 : 0;
  buttons.push_back({IDCANCEL, "Cancel", slot++});
  if (m_psh.dwFlags & PSH_WIZARDHASFINISH) buttons.push_back({ID_WIZFINISH, "Finish", slot++});
  else buttons.push_back({ID_WIZFINISH, "Finish", slot});
  buttons.push_back({ID_WIZNEXT, "&Next >", slot++});
  buttons.push_back({ID_WIZBACK, "< &Back", slot++});
  if (help) buttons.push_back({IDHELP, "Help", 0});
  const int y = lineY + 2 + my;
  const int right = m_rcWizPage.right;
  // With buttons of 75, gaps of 6 and no Help, Cancel starts 75 left of the right edge, Next 156,
  // and Back 237 - 6 = 231, so Back ends exactly where Next begins.
  for (const Btn& b : buttons) {
    // Cancel stands apart from the Back/Next pair; Back and Next touch
    int x = right - (b.slot + 1) * bw - b.slot * gap;
    if (b.id == ID_WIZBACK) x += gap;
    HWND h = ::CreateWindowEx(0, "Button", b.text, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, x, y, bw, bh, m_hWnd,
                              (HMENU)(UINT_PTR)b.id, nullptr, nullptr);
    ::SendMessage(h, WM_SETFONT, (WPARAM)font, FALSE);
  }
  // the tab order: Back, Next, Finish, Cancel, Help
  for (int id : {IDHELP, IDCANCEL, ID_WIZFINISH, ID_WIZNEXT, ID_WIZBACK})
    if (HWND h = ::GetDlgItem(m_hWnd, id))
      ::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The buttons were created hidden. This shows Back, Next and Finish according to the flags,
  // including flags set before the window existed; Cancel and Help are shown separately below.
  ShowWizardButtons();
  for (int id : {IDCANCEL, IDHELP})
    if (HWND h = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(h, SW_SHOWNA);
  RECT client{0, 0, m_rcWizPage.right + mx, y + bh + my};
  AdjustWindowRectEx(&client, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow(m_pParentWnd);
  return StartPages();
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
  // Stored even without a window, so a caller may choose the buttons before the wizard is created.
  m_dwWizButtons = dwFlags;
  if (m_hWnd && IsWizard()) ShowWizardButtons();
}

// Back and Next enabled as the flags say; Finish, when asked for, shown (in
// Next's place unless the sheet has both) and the default button.
void CPropertySheet::ShowWizardButtons() {
  HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK), next = ::GetDlgItem(m_hWnd, ID_WIZNEXT),
       finish = ::GetDlgItem(m_hWnd, ID_WIZFINISH);
  if (!back || !next || !finish) return;
  const bool both = (m_psh.dwFlags & PSH_WIZARDHASFINISH) != 0;
  // PSWIZB_DISABLEDFINISH shows Finish without enabling it: unless the sheet has both buttons,
  // Next then disappears and Finish stands greyed in its place.
  const bool showFinish = both || (m_dwWizButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH));
  const HWND focus = ::GetFocus();
  ::EnableWindow(back, (m_dwWizButtons & PSWIZB_BACK) != 0);
  ::EnableWindow(next, (m_dwWizButtons & PSWIZB_NEXT) != 0);
  ::EnableWindow(finish, (m_dwWizButtons & PSWIZB_FINISH) != 0);
  ::ShowWindow(back, SW_SHOWNA);
  ::ShowWindow(next, both || !showFinish ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(finish, showFinish ? SW_SHOWNA : SW_HIDE);
  const HWND def = (showFinish && !both) ? finish : next;
  for (HWND b : {back, next, finish}) ::SendMessage(b, BM_SETSTYLE, b == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  // a button that went away or was disabled under the focus hands it on
  if (focus && (focus == back || focus == next || focus == finish) && !Usable(focus)) {
    // The default button takes the focus if it can be pressed, else the page's first field, else
    // Cancel. Otherwise the keyboard would stay with a control that cannot answer.
    HWND page = GetActivePage() ? GetActivePage()->m_hWnd : nullptr;
    HWND first = page ? ::GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
    ::SetFocus(Usable(def) ? def : (first ? first : ::GetDlgItem(m_hWnd, IDCANCEL)));
  }
}

// Back, Next, Finish: the active page answers where to go (or whether to end).
void CPropertySheet::OnWizardButton(UINT id) {
  CPropertyPage* page = GetActivePage();
  if (!page || !page->m_hWnd) return;
  HWND button = ::GetDlgItem(m_hWnd, (int)id);
  // The command can arrive without a mouse click, so a hidden or disabled button is refused here
  // as well.
  if (!button || !Usable(button)) return;
  if (id == ID_WIZFINISH) {
    if (!page->OnKillActive()) return;  // the page's fields must be valid to finish
    if (!page->OnWizardFinish()) return;
    EndDialog(ID_WIZFINISH);
    return;
  }
  // The page answers before its fields are validated; OnKillActive follows in Activate, for Back
  // as well as Next. Finish does it the other way round, so OnWizardFinish can rely on the
  // transferred members.
  const LRESULT answer = id == ID_WIZBACK ? page->OnWizardBack() : page->OnWizardNext();
  if (answer == -1) return;
  int target = -1;
  if (answer == 0) {
    // Back on the first page gives -1 and Next on the last gives the page count; both fail the
    // range check below, and the wizard stays where it is.
    target = GetActiveIndex() + (id == ID_WIZBACK ? -1 : 1);
  } else {
    // Template ids are compared as resource pointers, so a page can be named this way only if it
    // was built from a numeric id. An unknown id leaves the target at -1.
    for (size_t i = 0; i < m_pages.size(); ++i)
      if (m_pages[i]->m_psp.pszTemplate == MAKEINTRESOURCE((UINT)answer)) target = (int)i;
  }
  if (target < 0 || target >= (int)m_pages.size()) return;  // no such page: stay
  Activate(target, true);
}

INT_PTR CPropertySheet::DoModal() {
  // the rule of every modal window (CDialog::DoModal)
  quilex::user::ModalHold hold(quilex::ModalOwner(m_pParentWnd));
  const HWND owner = hold.Owner();
  m_bModeless = FALSE;
  // Returned when the sheet could not be created; otherwise the result is the id that was passed
  // to EndDialog.
  INT_PTR result = -1;
  hold.MakesWindow();
  if (CreateSheet(owner ? CWnd::FromHandle(owner) : nullptr, (DWORD)-1, 0)) {
    hold.SetWindow(m_hWnd);
    ShowWindow(SW_SHOWNORMAL);
    result = RunModalLoop(MLF_SHOWONIDLE);
  }
  hold.Release();
  // Also cleans up after a creation that failed halfway. The page objects stay listed, so the
  // sheet can be run again.
  if (m_hWnd) {
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    DestroyWindow();
  }
  // The owner may have been destroyed while the loop ran, so its handle is checked before it is
  // activated.
  if (owner && hold.OwnerHeld() && ::IsWindow(owner)) ::SetActiveWindow(owner);
  return result;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  if (pParentWnd) m_pParentWnd = pParentWnd;
  m_bModeless = TRUE;
  if (!CreateSheet(m_pParentWnd, dwStyle, dwExStyle)) {
    if (m_hWnd) DestroyWindow();
    return FALSE;
  }
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CPropertySheet::EndDialog(int nEndID) {
  // In a modal loop only the loop is ended, and DoModal destroys the window after it returns. A
  // modeless sheet has no such caller, so its window is destroyed here.
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nEndID);
  else if (m_hWnd) DestroyWindow();
}

BOOL CPropertySheet::ApplyAll() {
  CPropertyPage* active = GetActivePage();
  // Validates the visible page first, so no page applies anything while its fields are wrong.
  // Hidden pages passed OnKillActive when the user left them.
  if (active && active->m_hWnd && !active->OnKillActive()) return FALSE;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    CPropertyPage* p = m_pages[i];
    if (!p->m_hWnd) continue;  // never shown: nothing to apply
    if (!p->OnApply()) {
      // Brings up the page that refused, without asking the one being left. Pages before it have
      // already applied and are not rolled back, and all modified flags stay set.
      Activate((int)i, false);
      return FALSE;
    }
  }
  for (CPropertyPage* p : m_pages) p->m_bModified = FALSE;
  PageModified();
  return TRUE;
}

void CPropertySheet::OnOKButton() {
  if (ApplyAll()) EndDialog(IDOK);
}
void CPropertySheet::OnApplyButton() { ApplyAll(); }
// Only the active page can veto. After that, every page that has a window gets OnReset, in list
// order, before the sheet ends.
void CPropertySheet::OnCancelButton() {
  CPropertyPage* active = GetActivePage();
  if (active && active->m_hWnd && !active->OnQueryCancel()) return;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnReset();
  EndDialog(IDCANCEL);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  // For a control (lParam not 0) only a click counts. For menus and accelerators lParam is 0 and
  // the high word is no notification code, so they pass.
  if (HIWORD(wParam) != BN_CLICKED && lParam != 0) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOKButton(); return TRUE;
    case IDCANCEL: OnCancelButton(); return TRUE;
    case ID_APPLY_NOW: OnApplyButton(); return TRUE;
    case ID_WIZBACK:
    case ID_WIZNEXT:
    case ID_WIZFINISH:
      if (!IsWizard()) return FALSE;
      OnWizardButton(LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && m_tab.GetSafeHwnd() && hdr->hwndFrom == m_tab.GetSafeHwnd()) {
    if (hdr->code == TCN_SELCHANGING) {
      // A nonzero result makes the tab control keep its selection. The current page is asked here,
      // before the change.
      CPropertyPage* active = GetActivePage();
      *pResult = (active && active->m_hWnd && !active->OnKillActive()) ? TRUE : FALSE;
      return TRUE;
    }
    if (hdr->code == TCN_SELCHANGE) {
      // The page has already agreed in TCN_SELCHANGING, so it is not validated a second time.
      // SetCurSel inside Activate sends no such notifications and does not lead back here.
      Activate(m_tab.GetCurSel(), false);
      *pResult = 0;
      return TRUE;
    }
  }
  return CWnd::OnNotify(wParam, lParam, pResult);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The close box takes the Cancel path, so the page can object and pages are reset; returning 0
    // keeps the base class from destroying the window itself.
    case WM_CLOSE: OnCancelButton(); return 0;
    case DM_GETDEFID: return MAKELONG(WizardDefault(), DC_HASDEFID);
    case PSM_SETWIZBUTTONS: SetWizardButtons((DWORD)lParam); return 0;
    case WM_GETFONT:  // the first page's font, which the tabs and buttons use too
      return (LRESULT)(m_hFont ? m_hFont : (HFONT)GetStockObject(DEFAULT_GUI_FONT));
    case WM_SETFONT: return 0;
    case PSM_SETCURSEL: return SetActivePage((int)wParam);
    case PSM_REMOVEPAGE: RemovePage((int)wParam); return 0;
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      // Handles travel through these messages as 32-bit values and are converted on the way in and
      // on the way out.
      HWND page = HwndFromValue((uint32_t)wParam);
      for (CPropertyPage* p : m_pages)
        if (p->m_hWnd == page) p->SetModified(message == PSM_CHANGED);
      return 0;
    }
    case PSM_GETTABCONTROL: return (LRESULT)HwndToValue(m_tab.GetSafeHwnd());
    case PSM_GETCURRENTPAGEHWND: {
      CPropertyPage* p = GetActivePage();
      return (LRESULT)HwndToValue(p ? p->m_hWnd : nullptr);
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Keys anywhere in the sheet: Ctrl+Tab / Ctrl+Page Down (with Shift, or Page
// Up: backwards) change pages; Tab runs through the active page's controls
// and then the sheet's own; Enter clicks the focused push button, else OK;
// Esc is Cancel; arrows and mnemonics work inside the page.
bool CPropertySheet::HandleKey(MSG* pMsg) {
  HWND target = pMsg->hwnd;
  CPropertyPage* page = GetActivePage();
  HWND pageWnd = page ? page->m_hWnd : nullptr;
  const bool inPage = pageWnd && Within(pageWnd, target);
  if (pMsg->message == WM_KEYDOWN) {
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
    const UINT vk = (UINT)pMsg->wParam;
    // Tested before the focused control is asked, so no control can keep these keys. In a wizard
    // they are not page keys, since that would bypass OnWizardNext and OnWizardBack.
    if (ctrl && !IsWizard() && (vk == VK_TAB || vk == VK_NEXT || vk == VK_PRIOR)) {
      const int n = (int)m_pages.size();
      const int step = (vk == VK_PRIOR || (vk == VK_TAB && shift)) ? -1 : 1;
      // Adding n keeps the sum from going negative: from page 0 of 3, a step back gives (0 - 1 +
      // 3) % 3 = 2. SetActivePage still lets the current page refuse.
      if (n > 1) SetActivePage((GetActiveIndex() + step + n) % n);
      return true;
    }
    const UINT code = CodeOf(target, pMsg);
    // The control claims this very key, so it is left for normal dispatch.
    if (code & DLGC_WANTMESSAGE) return false;
    if (vk == VK_TAB && !(code & DLGC_WANTTAB)) {
      std::vector<HWND> stops;
      if (pageWnd)
        for (HWND c : Children(pageWnd))
          if (Usable(c) && (StyleOf(c) & WS_TABSTOP)) stops.push_back(c);
      // then the sheet's buttons (and other controls), then the tab strip
      HWND tab = m_tab.GetSafeHwnd();
      for (HWND c : Children(m_hWnd)) {
        bool isPage = false;
        // The page windows are children of the sheet too, and are skipped because the active
        // page's fields are already in the list.
        for (CPropertyPage* p : m_pages) isPage = isPage || p->m_hWnd == c;
        if (!isPage && c != tab && Usable(c) && (StyleOf(c) & WS_TABSTOP)) stops.push_back(c);
      }
      if (tab && Usable(tab) && (StyleOf(tab) & WS_TABSTOP)) stops.push_back(tab);
      if (stops.empty()) return true;
      // Within also matches a window nested inside a stop, such as the edit field of a combo box,
      // so Tab leaves the whole control.
      int at = -1;
      for (size_t i = 0; i < stops.size(); ++i)
        if (Within(stops[i], target)) at = (int)i;
      const int n = (int)stops.size();
      // With 5 stops, Shift+Tab from the first gives ((0 - 1) % 5 + 5) % 5 = 4, the last. When the
      // focus is on none of them, Tab starts at the first and Shift+Tab at the last.
      int next = at < 0 ? (shift ? n - 1 : 0) : ((at + (shift ? -1 : 1)) % n + n) % n;
      FocusField(stops[(size_t)next]);
      UpdateDefaultLook(m_hWnd, stops[(size_t)next], WizardDefault());
      return true;
    }
    // A control that wants all keys, such as a multi-line edit field, keeps Enter for itself.
    if (vk == VK_RETURN && !(code & DLGC_WANTALLKEYS)) {
      if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        // The click goes to the button's own parent, so a button inside a page reports to that
        // page and one of the sheet's own to the sheet.
        if (::IsWindowEnabled(target))
          ::SendMessage(::GetParent(target), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(target), BN_CLICKED),
                        (LPARAM)HwndToValue(target));
        return true;
      }
      const int defId = WizardDefault();
      HWND ok = ::GetDlgItem(m_hWnd, defId);
      // Enter is used up even when the default button cannot be pressed, so it never reaches the
      // dialog handling below.
      if (ok && Usable(ok)) SendMessage(WM_COMMAND, MAKEWPARAM(defId, BN_CLICKED), (LPARAM)HwndToValue(ok));
      return true;
    }
    if (vk == VK_ESCAPE) {
      HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
      // A disabled Cancel button blocks Esc, but a sheet with no such button can still be
      // cancelled with it.
      if (!cancel || ::IsWindowEnabled(cancel))
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)HwndToValue(cancel));
      return true;
    }
  }
  // What is left, such as arrows and mnemonics, is handled relative to the window holding the
  // focus, so arrows move among the page's controls and not the sheet's.
  return ::IsDialogMessage(inPage ? pageWnd : m_hWnd, pMsg) != FALSE;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  // Only keyboard messages for this sheet or its descendants go further; everything else is
  // dispatched as usual.
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  if (!m_hWnd || !Within(m_hWnd, pMsg->hwnd)) return FALSE;
  return HandleKey(pMsg) ? TRUE : FALSE;
}
