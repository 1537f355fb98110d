// CFormView: a view whose controls come from a dialog template.
#include <platform/views.h>

#include <platform/controls.h>
#include <platform/debug.h>
#include <platform/dialog.h>
#include <platform/gdisurface.h>
#include <platform/paint.h>
#include <platform/resources.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

// Builds a child window from a dialog template and fills it with the template's controls. Create
// loads the template, picks a font and measures it, since that font turns the template's dialog
// units into pixels for both the controls and the scroll size. The controls are direct children of
// the view, so the view itself does what a dialog would: it passes keys through the dialog
// handling and hands the focus on to a control. OnInitialUpdate expects the controls to exist, so
// it has to come after Create.
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_hWndFocus(nullptr) {}
CFormView::CFormView(LPCTSTR lpszTemplateName)
    : m_lpszTemplateName(lpszTemplateName), m_nIDHelp(0), m_hWndFocus(nullptr) {}

namespace {
// The dialog units of a font: x = average width / 4, y = height / 8.
SIZE UnitsOf(HFONT font) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc, &tm);
  SIZE s{0, 0};
  ::GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &s);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // The 52 letters' width over 26 is twice the average, and adding 1 before halving rounds it: 338
  // gives 13, then 7. The division by 4 and 8 is left to the caller, so no fraction is lost here.
  return SIZE{(s.cx / 26 + 1) / 2, tm.tmHeight};
}
// One font per template font for all forms (they live as long as the program).
HFONT TemplateFont(const quilex::DialogTemplate& t) {
  static std::mutex m;
  static std::map<std::tuple<std::string, int, int, int, int, int>, HFONT> fonts;
  const int dpi = quilex::GetScreenDpi();  // the screen's text size
  auto key = std::make_tuple(t.faceName, (int)t.pointSize, (int)t.weight, (int)t.italic, (int)t.charset, dpi);
  std::lock_guard<std::mutex> lock(m);
  HFONT& f = fonts[key];
  // A new key starts as null, and a failed creation leaves it null, so the next call tries again.
  // The negative height asks for character height: 8 points at 96 dpi give -11.
  if (!f)
    f = ::CreateFont(-MulDiv(t.pointSize, dpi, 72), 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0, t.charset,
                     0, 0, 0, 0, t.faceName.c_str());
  return f ? f : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}
}  // namespace

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext) {
  quilex::DialogTemplate t;
  if (!m_lpszTemplateName || !quilex::LoadDialogTemplate(m_lpszTemplateName, t)) {
    TRACE("form view: the dialog template cannot be loaded\n");
    return FALSE;
  }
  quilex::controls::RegisterClasses();
  HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  if (t.hasFont) font = TemplateFont(t);
  SIZE units = UnitsOf(font);
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)(COLOR_BTNFACE + 1));
  DWORD style = (dwStyle | WS_CHILD | WS_CLIPCHILDREN) & ~(DWORD)WS_BORDER;
  if (!CWnd::Create(cls, nullptr, style, rect, pParentWnd, nID, pContext)) return FALSE;
  ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)font, FALSE);
  CSize total(MulDiv(t.cx, units.cx, 4), MulDiv(t.cy, units.cy, 8));
  for (const auto& item : t.items) {
    // Right and bottom are scaled as edges, not as sizes, so that touching controls still touch
    // after rounding. With units.cx 7, x 3 and cx 3 give 5 to 11, and a neighbour at x 6 also
    // starts at 11.
    RECT cr{MulDiv(item.x, units.cx, 4), MulDiv(item.y, units.cy, 8), MulDiv(item.x + item.cx, units.cx, 4),
            MulDiv(item.y + item.cy, units.cy, 8)};
    std::string clsName = quilex::DialogItemClassName(item);
    std::string title;
    if (item.title.present && !item.title.isOrdinal) title = item.title.text;
    HWND c =
        ::CreateWindowEx(item.exStyle, clsName.c_str(), title.c_str(), item.style | WS_CHILD, cr.left, cr.top,
                         cr.right - cr.left, cr.bottom - cr.top, m_hWnd, (HMENU)(UINT_PTR)item.id, nullptr, nullptr);
    // One failed control does not fail the form: the others are still created and Create returns
    // TRUE.
    if (!c) {
      TRACE("form view: control of class %s (id %u) could not be created\n", clsName.c_str(), (unsigned)item.id);
      continue;
    }
    ::SendMessage(c, WM_SETFONT, (WPARAM)font, FALSE);
  }
  ExecuteDlgInit(m_lpszTemplateName);  // combo-box and list-box items of the template
  // the form scrolls when the window is smaller than the template
  SetScrollSizes(MM_TEXT, total);
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  UpdateData(FALSE);
  CScrollView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  // the dialog keys among the form's controls
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && ::IsDialogMessage(m_hWnd, pMsg))
    return TRUE;
  return CScrollView::PreTranslateMessage(pMsg);
}

void CFormView::OnSetFocus(CWnd* pOldWnd) {
  (void)pOldWnd;
  // the focus goes to the control that had it last, else the first tab stop
  if (m_hWndFocus && ::IsWindow(m_hWndFocus) && ::IsChild(m_hWnd, m_hWndFocus)) {
    ::SetFocus(m_hWndFocus);
    return;
  }
  if (HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE)) ::SetFocus(first);
}

BOOL CFormView::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}
