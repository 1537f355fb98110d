// CDialogBar: a control bar whose face is a dialog template's controls.
#include <platform/ctrlbar.h>

namespace quilex::framework {
LPCTSTR ControlBarClass();  // dockbar.cpp
}  // namespace quilex::framework

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CDialogBar::CDialogBar() : m_sizeDefault(0, 0) {
  m_cxLeftBorder = m_cxRightBorder = 0;
  m_cyTopBorder = m_cyBottomBorder = 0;
}

CDialogBar::~CDialogBar() {
  // The handle is null if Create never made a window, and IsWindow skips one that is already gone.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// The template's size (dialog units of the default GUI font) is the bar's
// size; its controls are the bar's children.
BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) {
  quilex::DialogTemplate t;
  if (!pParentWnd || !lpszTemplateName || !quilex::LoadDialogTemplate(lpszTemplateName, t)) return FALSE;
  const LONG units = GetDialogBaseUnits();
  const int bx = LOWORD(units), by = HIWORD(units);
  // Four horizontal units span one base width and eight vertical units one base height: with a
  // base of 8 by 16, 40 by 14 units become 80 by 28 pixels.
  auto map = [&](int x, int y) { return CPoint(MulDiv(x, bx, 4), MulDiv(y, by, 8)); };
  const CPoint size = map(t.cx, t.cy);
  m_sizeDefault = CSize(size.x, size.y);
  // The CBRS_ bits are kept here and masked out of the style given to CWnd::Create below.
  m_dwStyle = nStyle & CBRS_ALL;
  CRect rect(0, 0, size.x, size.y);
  if (!CWnd::Create(quilex::framework::ControlBarClass(), nullptr, (nStyle & ~(DWORD)CBRS_ALL) | WS_CHILD, rect,
                    pParentWnd, nID, nullptr))
    return FALSE;
  quilex::controls::RegisterClasses();
  HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  for (const auto& item : t.items) {
    // Both corners are mapped, not the size, so rounding cannot make neighbours overlap. With a
    // base width of 7, x=2 and cx=2 span pixels 4 to 7, where a control at x=4 starts; scaling cx
    // alone would give 4 pixels.
    const CPoint tl = map(item.x, item.y), br = map(item.x + item.cx, item.y + item.cy);
    std::string title;
    if (item.title.present && !item.title.isOrdinal) title = item.title.text;
    HWND c =
        ::CreateWindowEx(item.exStyle, quilex::DialogItemClassName(item).c_str(), title.c_str(), item.style | WS_CHILD,
                         tl.x, tl.y, br.x - tl.x, br.y - tl.y, m_hWnd, (HMENU)(UINT_PTR)item.id, nullptr, nullptr);
    if (c) ::SendMessage(c, WM_SETFONT, (WPARAM)font, FALSE);
  }
  // Must follow the loop, since the records find their controls by id. The result is ignored, so a
  // bad record does not fail Create.
  ExecuteDlgInit(lpszTemplateName);  // combo-box and list-box items of the template
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // Only the length stretches; the thickness stays the template's.
  if (bStretch) return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
  return m_sizeDefault;
}

// Push buttons follow the command route like toolbar buttons.
void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI state;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(c);
    if (id <= 0) continue;
    char cls[32] = {0};
    ::GetClassName(c, cls, sizeof cls);
    // The button type is a value, not a set of flags: 0 and 1 are the push buttons, check boxes
    // start at 2.
    const bool push = std::string(cls) == "Button" && (::GetWindowLong(c, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
    state.m_nID = (UINT)id;
    state.m_pOther = CWnd::FromHandle(c);
    // Other controls, such as edit boxes, are updated too but not disabled for lack of a handler.
    state.DoUpdate(pTarget, bDisableIfNoHndler && push);
  }
}
