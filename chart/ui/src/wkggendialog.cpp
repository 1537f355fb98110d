// Run-time forms built from dialog templates.
#include <chart/wkggendialog.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/resources.h>
#include <platform/mbstring.h>

#include <strings.h>

// Turns a dialog template into controls placed inside an existing parent window instead of a
// window of its own. LoadTemplate reads the template into a list of CGenControl records with pixel
// rectangles, CreateControls makes a child window for each record it can, and Show makes them
// visible or hides them. Each step runs the one before it when needed, so Show alone is enough.
// The records outlive hiding and carry the control texts between one showing and the next.
IMPLEMENT_DYNCREATE(CGenDialog, CObject)

CGenDialog::CGenDialog() = default;

CGenDialog::CGenDialog(UINT templateId, int anchorId, CWnd* parent)
    : m_nTemplateId(templateId), m_nAnchorId(anchorId), m_pParent(parent) {}

// The list holds plain pointers to records that LoadTemplate allocated with new, so they have to
// be deleted here one by one.
CGenDialog::~CGenDialog() {
  while (!m_controls.IsEmpty()) delete static_cast<CGenControl*>(m_controls.RemoveHead());
}

// A linear search; when several controls share an id, the first in template order wins, and an
// unknown id gives nullptr.
CGenControl* CGenDialog::Find(int id) {
  for (POSITION pos = m_controls.GetHeadPosition(); pos;) {
    auto* c = static_cast<CGenControl*>(m_controls.GetNext(pos));
    if (c->id == id) return c;
  }
  return nullptr;
}

// Appends to the list without clearing it, so a second call would double every record;
// CreateControls calls it only while the list is empty.
BOOL CGenDialog::LoadTemplate() {
  quilex::DialogTemplate t;
  if (!m_nTemplateId || !quilex::LoadDialogTemplate(MAKEINTRESOURCE(m_nTemplateId), t)) return FALSE;
  m_bExtended = t.extended ? 1 : 0;
  m_nControlCount = (int)t.items.size();
  m_bHasFont = t.hasFont ? 1 : 0;
  m_nPointSize = t.pointSize;
  m_nWeight = t.weight;
  m_bItalic = t.italic;
  m_strFace = t.faceName.c_str();
  // An anchor id of -1 means no anchor. Otherwise the anchor's top left corner, in the parent's
  // client coordinates, becomes the offset of all controls.
  if (m_nAnchorId != -1 && m_pParent && m_pParent->m_hWnd)
    if (CWnd* anchor = m_pParent->GetDlgItem(m_nAnchorId)) {
      CRect r;
      anchor->GetWindowRect(&r);
      m_pParent->ScreenToClient(&r);
      m_nOffsetX = r.left;
      m_nOffsetY = r.top;
    }
  auto* dialog = dynamic_cast<CDialog*>(m_pParent);
  const LONG units = ::GetDialogBaseUnits();
  for (const quilex::DialogItemTemplate& item : t.items) {
    auto* c = new CGenControl;
    c->className = quilex::DialogItemClassName(item).c_str();
    if (item.title.present && !item.title.isOrdinal) c->title = item.title.text.c_str();
    c->helpId = t.extended ? (int)item.helpId : -1;
    c->style = item.style;
    c->exStyle = item.exStyle;
    c->id = (int)item.id;
    RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
    // Template units depend on the dialog's font, so a live dialog does the conversion itself.
    // Other parents use the system base units: with units of 8 by 16, x 40 becomes 40 * 8 / 4 = 80
    // and y 20 becomes 20 * 16 / 8 = 40.
    if (dialog && dialog->m_hWnd) {
      dialog->MapDialogRect(&r);
    } else {
      r.left = r.left * LOWORD(units) / 4;
      r.right = r.right * LOWORD(units) / 4;
      r.top = r.top * HIWORD(units) / 8;
      r.bottom = r.bottom * HIWORD(units) / 8;
    }
    ::OffsetRect(&r, m_nOffsetX, m_nOffsetY);
    c->rect = r;
    m_controls.AddTail(c);
  }
  return TRUE;
}

BOOL CGenDialog::CreateControls() {
  if (m_controls.IsEmpty() && !LoadTemplate()) return FALSE;
  if (!m_pParent || !m_pParent->m_hWnd) return FALSE;
  quilex::controls::RegisterClasses();
  CFont* font = m_pParent->GetFont();
  for (POSITION pos = m_controls.GetHeadPosition(); pos;) {
    auto* c = static_cast<CGenControl*>(m_controls.GetNext(pos));
    // Live windows are left alone, so a repeated call only fills in the missing ones.
    if (c->hWnd && ::IsWindow(c->hWnd)) continue;
    DWORD ex = c->exStyle;
    for (const char* framed : {"EDIT", "LISTBOX", "SysListView32", "SysTreeView32"})
      if (_stricmp(c->className, framed) == 0) ex |= WS_EX_CLIENTEDGE;
    HWND h = nullptr;
    // Embedded OLE controls (a class id for a class) have no stand-in here.
    if (!c->className.IsEmpty() && c->className[0] != '{')
      h = ::CreateWindowEx(ex, c->className, c->title, c->style | WS_CHILD, c->rect.left, c->rect.top,
                           c->rect.right - c->rect.left, c->rect.bottom - c->rect.top, m_pParent->m_hWnd,
                           (HMENU)(UINT_PTR)c->id, AfxGetInstanceHandle(), nullptr);
    // One failed control does not stop the others: its handle stays null, which Show skips, and
    // the result is still TRUE.
    if (!h) {
      CString text;
      text.Format("Can't create control: %s\n", (const char*)c->className);
      AfxMessageBox(text, MB_OK);
      continue;
    }
    if (font) ::SendMessage(h, WM_SETFONT, (WPARAM)font->m_hObject, TRUE);
    c->hWnd = h;
  }
  m_bCreated = 1;
  return TRUE;
}

BOOL CGenDialog::Show(BOOL show) {
  if (!m_bCreated) {
    if (!CreateControls()) return FALSE;
    m_bCreated = 1;
  }
  for (POSITION pos = m_controls.GetHeadPosition(); pos;) {
    auto* c = static_cast<CGenControl*>(m_controls.GetNext(pos));
    if (!c->hWnd || !::IsWindow(c->hWnd)) continue;
    CWnd* w = CWnd::FromHandle(c->hWnd);
    // Showing writes the kept title into the window and hiding reads the current text back, so
    // typed text survives until the next showing.
    if (show) {
      w->SetWindowText(c->title);
    } else {
      w->GetWindowText(c->title);
    }
    w->ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
  }
  return TRUE;
}
