// Command targets and message maps.
//
// A message map is a static table of entries built by BEGIN_MESSAGE_MAP ...
// END_MESSAGE_MAP in the class's source file.  Every entry carries a small
// function that unpacks the message parameters and calls the handler; the
// handler is named as in `ON_WM_SIZE()` (a member `OnSize`) or given to the
// macro as `OnFoo` or `CFoo::OnFoo`.  Lookup walks the class's map, then its
// base class's map, up to CCmdTarget.  See platform/user/RULES.md.
#pragma once

#include <platform/object.h>
#include <platform/winuser.h>

// Lets a class list its message handlers in a constant table and turns each listed handler into a
// small function with one common signature. A dispatcher fills a Call, finds an entry through
// GetMessageMap and the chain of base maps, and runs the entry's pfn, which casts the target back
// to its own class, unpacks the parameters and stores any result. The return value of pfn decides
// whether the search ends there or goes on. Commands, notifications and update requests enter
// through CCmdTarget::OnCmdMsg, and for update requests the CCmdUI travels in pExtra. The macros
// expand inside a member function of the mapped class, so handlers may be protected or private.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;

// Command codes passed to OnCmdMsg.
#define CN_COMMAND 0
// Negative codes become large values when stored as UINT (-1 is 0xFFFFFFFF), so they lie outside
// the 16 bits a control has for its code in WM_COMMAND and cannot be mistaken for one.
#define CN_UPDATE_COMMAND_UI ((int)(-1))
#define CN_EVENT ((int)(-100))
#define CN_OLECOMMAND ((int)(-101))

namespace quilex::msgmap {

// One dispatch: the message and, for commands and notifications, the id,
// code and extra data.  The entry's function stores the handler's result.
struct Call {
  // The Call has no default values, so whoever builds one must set the fields the entry will read.
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT nID;
  int nCode;
  // Holds a CCmdUI for update entries and an AFX_NOTIFY for ON_NOTIFY entries. The thunks cast it
  // without a check, so the entry kind and the data behind this pointer must agree.
  void* pExtra;
  // Thunks of handlers that return nothing mostly leave this untouched, so the caller must give it
  // a meaningful value before the dispatch.
  LRESULT result;
};
// Returns FALSE when the entry's handler declined (the _EX forms), so that
// lookup goes on.
typedef BOOL (*Thunk)(CCmdTarget* target, Call& call);

// The kind keeps apart entries whose other fields are alike. BN_CLICKED is 0, as CN_COMMAND is, so
// ON_BN_CLICKED(5, ...) and ON_COMMAND(5, ...) have the same message, code and ids and differ only
// here. Registered entries have message 0, as the closing entry does, so the end of a table is
// told by kEnd and not by a zero message.
enum Kind : int {
  kEnd = 0,
  kMessage,           // ON_WM_*, ON_MESSAGE
  kRegistered,        // ON_REGISTERED_MESSAGE
  kCommand,           // ON_COMMAND, ON_COMMAND_RANGE, ON_COMMAND_EX
  kUpdateUI,          // ON_UPDATE_COMMAND_UI(_RANGE)
  kControl,           // ON_CONTROL(_RANGE), ON_BN_CLICKED ...
  kNotify,            // ON_NOTIFY(_RANGE, _EX)
  kReflect,           // ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT, ON_WM_*_REFLECT
  kThreadMessage,     // ON_THREAD_MESSAGE
  kRegisteredThread,  // ON_REGISTERED_THREAD_MESSAGE
};

// Arguments converted on demand to the pointer type the handler takes, so
// this header needs neither CDC nor CMenu: the conversion is compiled where
// the map is, with those classes known.
struct DcArg {
  // The compiler deduces T from the handler's parameter: a handler taking CDC* makes this call
  // CDC::FromHandle(h). The class must be complete where the map is compiled.
  HDC h;
  template <class T>
  operator T*() const {
    return T::FromHandle(h);
  }
};
// Works as DcArg does, for handlers that take a menu object; the handle is turned into an object
// only when the argument is passed.
struct MenuArg {
  HMENU h;
  template <class T>
  operator T*() const {
    return T::FromHandle(h);
  }
};
// Only declared here, so a source file whose map passes a window to a handler must also include
// the header with the definition, or the conversion has no body to link to.
struct WndArg {
  HWND h;
  template <class T>
  operator T*() const;  // defined in <platform/cwnd.h>
};
// Both halves are read as signed 16-bit numbers, which matters on desktops with monitors left of
// or above the primary one: 0x0005FFFB gives x = -5 and y = 5.
inline POINT PointArg(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }
// The position of a WM_HSCROLL / WM_VSCROLL sent to `self`: a dragged
// thumb's in 32 bits (quilex::user::ScrollMessagePos).
int ScrollPosArg(HWND self, const Call& call);

}  // namespace quilex::msgmap

// The macros below fill this structure by position, without field names. Reordering or inserting a
// field means changing every builder, and END_MESSAGE_MAP too.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;             // the message, WM_COMMAND, WM_NOTIFY, or WM_REFLECT_BASE + message
  // Signed codes are stored converted to UINT, so a comparison must convert its own code the same
  // way.
  UINT nCode;                // command or notification code
  UINT nID;                  // first control or command id
  // Equal to nID for an entry that serves one id, and inclusive for a range. Window message and
  // reflected entries leave both ids at 0.
  UINT nLastID;              // last id of a range
  int nKind;                 // quilex::msgmap::Kind
  // The address is kept, not the number, because a registered message gets its number at run time;
  // the variable may be filled after the table exists. Null for the kinds that are not registered.
  const UINT* pnRegistered;  // the variable that holds a registered message number
  quilex::msgmap::Thunk pfn;
};

// The base is reached through a function because its table is a static local of that function and
// cannot be named from outside.
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Passed to OnCmdMsg to ask whether a handler exists, without calling it.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

// pExtra of a WM_NOTIFY dispatch through OnCmdMsg.
struct AFX_NOTIFY {
  // ON_NOTIFY handlers write their answer through this pointer and not into Call::result, so it
  // must point to valid storage during the dispatch.
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Leaves the class in its protected section, so members declared after it need their own access
// label. The class also needs a BEGIN_MESSAGE_MAP block in one source file, or these two functions
// stay undefined.
#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

// Opens the body of GetThisMessageMap and leaves the table's brace open, so only entry macros may
// stand between this and END_MESSAGE_MAP. ThisClass is the name the thunks cast to; TheBaseClass
// is used when the map is closed.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                          \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass [[maybe_unused]] = baseClass;                                \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Appends the kEnd entry that stops a walk through the table, then links to the base. A base
// without a map of its own still works, since TheBaseClass::GetThisMessageMap then finds the one
// it inherits. A base that is not really an ancestor would compile if it has an accessible map,
// but its thunks would cast to the wrong class.
#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, quilex::msgmap::kEnd, nullptr, nullptr }                                        \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// ---- entry builders ----------------------------------------------------------------------
#define QUILEX_THUNK(body)                                \
  +[](CCmdTarget* _t, quilex::msgmap::Call& _c) -> BOOL { \
    ThisClass* _p = static_cast<ThisClass*>(_t);          \
    (void)_p;                                             \
    (void)_c;                                             \
    body;                                                 \
    return TRUE;                                          \
  }
// The entry brings its own trailing comma, as the other builders do, so maps list them with no
// separator; a semicolon after one is a syntax error. The id and code fields are unused for plain
// messages.
#define QUILEX_MSG(msg, body) {(UINT)(msg), 0, 0, 0, quilex::msgmap::kMessage, nullptr, QUILEX_THUNK(body)},
// This and the shorthands after it refer to _c, the thunk's parameter, and so have meaning only
// inside a QUILEX_THUNK body.
#define QUILEX_W (_c.wParam)
#define QUILEX_L (_c.lParam)
#define QUILEX_PT quilex::msgmap::PointArg(_c.lParam)
#define QUILEX_WND(h) \
  quilex::msgmap::WndArg { (HWND)(h) }
#define QUILEX_DC(h) \
  quilex::msgmap::DcArg { (HDC)(h) }

// ---- generic ----------------------------------------------------------------------------
#define ON_MESSAGE(message, memberFxn) QUILEX_MSG(message, _c.result = (LRESULT)_p->memberFxn(QUILEX_W, QUILEX_L))
// The argument must be a UINT variable, since its address is taken; a constant does not compile.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {0,                                                      \
   0,                                                      \
   0,                                                      \
   0,                                                      \
   quilex::msgmap::kRegistered,                            \
   &(nMessageVariable),                                    \
   QUILEX_THUNK(_c.result = (LRESULT)_p->memberFxn(QUILEX_W, QUILEX_L))},
// The handler's return value is dropped, and the thunk reports the message as handled whatever the
// handler did.
#define ON_THREAD_MESSAGE(message, memberFxn) \
  {(UINT)(message), 0, 0, 0, quilex::msgmap::kThreadMessage, nullptr, QUILEX_THUNK(_p->memberFxn(QUILEX_W, QUILEX_L))},
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
  {0, 0, 0, 0, quilex::msgmap::kRegisteredThread, &(nMessageVariable), QUILEX_THUNK(_p->memberFxn(QUILEX_W, QUILEX_L))},

// ---- commands -----------------------------------------------------------------------------
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND,                    \
   (UINT)CN_COMMAND,              \
   (UINT)(id),                    \
   (UINT)(id),                    \
   quilex::msgmap::kCommand,      \
   nullptr,                       \
   QUILEX_THUNK(_p->memberFxn())},
// The handler receives the id that was chosen, so one function can serve a block:
// ON_COMMAND_RANGE(100, 105, OnPick) calls OnPick(103) for id 103.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND,                                  \
   (UINT)CN_COMMAND,                            \
   (UINT)(id),                                  \
   (UINT)(idLast),                              \
   quilex::msgmap::kCommand,                    \
   nullptr,                                     \
   QUILEX_THUNK(_p->memberFxn(_c.nID))},
// The body's own return replaces the thunk's usual TRUE, so the handler decides: TRUE ends the
// search, FALSE lets a later entry or a base class's map have the command.
#define ON_COMMAND_EX(id, memberFxn) \
  {WM_COMMAND,                       \
   (UINT)CN_COMMAND,                 \
   (UINT)(id),                       \
   (UINT)(id),                       \
   quilex::msgmap::kCommand,         \
   nullptr,                          \
   QUILEX_THUNK(return _p->memberFxn(_c.nID))},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND,                                     \
   (UINT)CN_COMMAND,                               \
   (UINT)(id),                                     \
   (UINT)(idLast),                                 \
   quilex::msgmap::kCommand,                       \
   nullptr,                                        \
   QUILEX_THUNK(return _p->memberFxn(_c.nID))},
// The void pointer is cast straight to CCmdUI*. A caller with a derived item must therefore
// convert it to CCmdUI* before storing it in pExtra, so that the address is right whatever the
// class layout.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  {WM_COMMAND,                              \
   (UINT)CN_UPDATE_COMMAND_UI,              \
   (UINT)(id),                              \
   (UINT)(id),                              \
   quilex::msgmap::kUpdateUI,               \
   nullptr,                                 \
   QUILEX_THUNK(_p->memberFxn((CCmdUI*)_c.pExtra))},
// Unlike ON_COMMAND_RANGE, the handler gets no id argument; it learns which item is asking from
// the m_nID of the CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND,                                            \
   (UINT)CN_UPDATE_COMMAND_UI,                            \
   (UINT)(id),                                            \
   (UINT)(idLast),                                        \
   quilex::msgmap::kUpdateUI,                             \
   nullptr,                                               \
   QUILEX_THUNK(_p->memberFxn((CCmdUI*)_c.pExtra))},
// The control's id and code select the entry, and the handler takes no arguments; use
// ON_CONTROL_RANGE when it has to know which control spoke.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                 \
  {WM_COMMAND, (UINT)(wNotifyCode),          (UINT)(id), (UINT)(id), quilex::msgmap::kControl, \
   nullptr,    QUILEX_THUNK(_p->memberFxn())},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {WM_COMMAND,                                               \
   (UINT)(wNotifyCode),                                      \
   (UINT)(id),                                               \
   (UINT)(idLast),                                           \
   quilex::msgmap::kControl,                                 \
   nullptr,                                                  \
   QUILEX_THUNK(_p->memberFxn(_c.nID))},
// Common control codes are negative: NM_CLICK is -2 and is stored as 0xFFFFFFFE, while the code
// packed for OnCmdMsg with MAKELONG keeps only its low word, 0xFFFE. A comparison must allow for
// that. The handler's return value is ignored; its answer goes through pResult.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                   \
  {                                                                                             \
    WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), quilex::msgmap::kNotify, nullptr,   \
        QUILEX_THUNK(auto* _n = (AFX_NOTIFY*)_c.pExtra; _p->memberFxn(_n->pNMHDR, _n->pResult)) \
  }                                                                                             \
  ,
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                             \
  {                                                                                                     \
    WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), quilex::msgmap::kNotify, nullptr,       \
        QUILEX_THUNK(auto* _n = (AFX_NOTIFY*)_c.pExtra; _p->memberFxn(_c.nID, _n->pNMHDR, _n->pResult)) \
  }                                                                                                     \
  ,
// The answer to the control and the decision to stop are separate here: pResult carries the first,
// and the handler's return value is the second. FALSE passes the notification on even if pResult
// was written.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                               \
  {                                                                                                            \
    WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), quilex::msgmap::kNotify, nullptr,                  \
        QUILEX_THUNK(auto* _n = (AFX_NOTIFY*)_c.pExtra; return _p->memberFxn(_c.nID, _n->pNMHDR, _n->pResult)) \
  }                                                                                                            \
  ,
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                                 \
  {                                                                                                            \
    WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), quilex::msgmap::kNotify, nullptr,              \
        QUILEX_THUNK(auto* _n = (AFX_NOTIFY*)_c.pExtra; return _p->memberFxn(_c.nID, _n->pNMHDR, _n->pResult)) \
  }                                                                                                            \
  ,

// Notifications a parent reflects back to the control that sent them.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                             \
  {WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, quilex::msgmap::kReflect, nullptr, \
   QUILEX_THUNK(_p->memberFxn())},
// Returning FALSE lets the search go on past this entry. Reflected entries hold no id, because the
// map belongs to the very control that sent the notification.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                 \
  {WM_REFLECT_BASE + WM_COMMAND,        (UINT)(wNotifyCode), 0, 0, quilex::msgmap::kReflect, nullptr, \
   QUILEX_THUNK(return _p->memberFxn())},
// Here lParam holds the NMHDR itself, not an AFX_NOTIFY, and the handler's result pointer leads to
// Call::result.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
  {WM_REFLECT_BASE + WM_NOTIFY,                   \
   (UINT)(wNotifyCode),                           \
   0,                                             \
   0,                                             \
   quilex::msgmap::kReflect,                      \
   nullptr,                                       \
   QUILEX_THUNK(_p->memberFxn((NMHDR*)_c.lParam, &_c.result))},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
  {WM_REFLECT_BASE + WM_NOTIFY,                      \
   (UINT)(wNotifyCode),                              \
   0,                                                \
   0,                                                \
   quilex::msgmap::kReflect,                         \
   nullptr,                                          \
   QUILEX_THUNK(return _p->memberFxn((NMHDR*)_c.lParam, &_c.result))},
// A null brush means the control declines, so the thunk returns FALSE and the search goes on; any
// other brush is the answer. Call::result has been set to 0 by then in the declining case. The
// second argument is the distance from WM_CTLCOLORMSGBOX, which gives the CTLCOLOR_ numbers.
#define QUILEX_CTLCOLOR_REFLECT(msg, memberFxn)                                                       \
  {                                                                                                   \
    WM_REFLECT_BASE + (msg), 0, 0, 0, quilex::msgmap::kReflect, nullptr,                              \
        QUILEX_THUNK(HBRUSH _b = _p->memberFxn(QUILEX_DC(QUILEX_W), (UINT)((msg)-WM_CTLCOLORMSGBOX)); \
                     _c.result = (LRESULT)_b; return _b != nullptr)                                   \
  }                                                                                                   \
  ,
// One line in a map becomes seven entries, one for each colour message, all leading to the member
// CtlColor.
#define ON_WM_CTLCOLOR_REFLECT()                          \
  QUILEX_CTLCOLOR_REFLECT(WM_CTLCOLORMSGBOX, CtlColor)    \
  QUILEX_CTLCOLOR_REFLECT(WM_CTLCOLOREDIT, CtlColor)      \
  QUILEX_CTLCOLOR_REFLECT(WM_CTLCOLORLISTBOX, CtlColor)   \
  QUILEX_CTLCOLOR_REFLECT(WM_CTLCOLORBTN, CtlColor)       \
  QUILEX_CTLCOLOR_REFLECT(WM_CTLCOLORDLG, CtlColor)       \
  QUILEX_CTLCOLOR_REFLECT(WM_CTLCOLORSCROLLBAR, CtlColor) \
  QUILEX_CTLCOLOR_REFLECT(WM_CTLCOLORSTATIC, CtlColor)
// The control's DrawItem returns nothing, so the thunk itself answers TRUE, which tells the sender
// that the message was processed.
#define ON_WM_DRAWITEM_REFLECT()                                                 \
  {                                                                              \
    WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, quilex::msgmap::kReflect, nullptr,   \
        QUILEX_THUNK(_p->DrawItem((LPDRAWITEMSTRUCT)QUILEX_L); _c.result = TRUE) \
  }                                                                              \
  ,
#define ON_WM_MEASUREITEM_REFLECT()                                                    \
  {                                                                                    \
    WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, quilex::msgmap::kReflect, nullptr,      \
        QUILEX_THUNK(_p->MeasureItem((LPMEASUREITEMSTRUCT)QUILEX_L); _c.result = TRUE) \
  }                                                                                    \
  ,
// The result is the sort order CompareItem returns (negative, zero or positive), so it must be
// passed through and not replaced by TRUE as in the other owner-draw entries.
#define ON_WM_COMPAREITEM_REFLECT()  \
  {WM_REFLECT_BASE + WM_COMPAREITEM, \
   0,                                \
   0,                                \
   0,                                \
   quilex::msgmap::kReflect,         \
   nullptr,                          \
   QUILEX_THUNK(_c.result = _p->CompareItem((LPCOMPAREITEMSTRUCT)QUILEX_L))},
#define ON_WM_DELETEITEM_REFLECT()                                                   \
  {                                                                                  \
    WM_REFLECT_BASE + WM_DELETEITEM, 0, 0, 0, quilex::msgmap::kReflect, nullptr,     \
        QUILEX_THUNK(_p->DeleteItem((LPDELETEITEMSTRUCT)QUILEX_L); _c.result = TRUE) \
  }                                                                                  \
  ,
// The position comes from ScrollPosArg and not from the high word of wParam, which has room for
// only 16 bits. Needs m_hWnd, so it fits window classes only.
#define ON_WM_HSCROLL_REFLECT()  \
  {WM_REFLECT_BASE + WM_HSCROLL, \
   0,                            \
   0,                            \
   0,                            \
   quilex::msgmap::kReflect,     \
   nullptr,                      \
   QUILEX_THUNK(_p->HScroll(LOWORD(QUILEX_W), quilex::msgmap::ScrollPosArg(_p->m_hWnd, _c)))},
#define ON_WM_VSCROLL_REFLECT()  \
  {WM_REFLECT_BASE + WM_VSCROLL, \
   0,                            \
   0,                            \
   0,                            \
   quilex::msgmap::kReflect,     \
   nullptr,                      \
   QUILEX_THUNK(_p->VScroll(LOWORD(QUILEX_W), quilex::msgmap::ScrollPosArg(_p->m_hWnd, _c)))},
#define ON_WM_PARENTNOTIFY_REFLECT()  \
  {WM_REFLECT_BASE + WM_PARENTNOTIFY, \
   0,                                 \
   0,                                 \
   0,                                 \
   quilex::msgmap::kReflect,          \
   nullptr,                           \
   QUILEX_THUNK(_p->ParentNotify((UINT)QUILEX_W, QUILEX_L))},

// Control notifications by name (the codes come with the controls).
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// The named forms only fill in the code; matching and the handler's signature, no arguments, are
// those of ON_CONTROL.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ---- window messages with unpacked parameters ---------------------------------------------
#define ON_WM_CREATE() QUILEX_MSG(WM_CREATE, _c.result = (LRESULT)_p->OnCreate((LPCREATESTRUCT)QUILEX_L))
// The handler's BOOL becomes the message result, and FALSE refuses the creation of the window.
#define ON_WM_NCCREATE() QUILEX_MSG(WM_NCCREATE, _c.result = (LRESULT)_p->OnNcCreate((LPCREATESTRUCT)QUILEX_L))
#define ON_WM_DESTROY() QUILEX_MSG(WM_DESTROY, _p->OnDestroy())
#define ON_WM_NCDESTROY() QUILEX_MSG(WM_NCDESTROY, _p->OnNcDestroy())
#define ON_WM_CLOSE() QUILEX_MSG(WM_CLOSE, _p->OnClose())
// Width and height are taken as unsigned words, since a client area is never negative; ON_WM_MOVE
// sign-extends instead.
#define ON_WM_SIZE() QUILEX_MSG(WM_SIZE, _p->OnSize((UINT)QUILEX_W, (int)LOWORD(QUILEX_L), (int)HIWORD(QUILEX_L)))
// The casts to short keep positions left of or above the origin: a low word of 0xFFF6 becomes -10
// and not 65526.
#define ON_WM_MOVE() QUILEX_MSG(WM_MOVE, _p->OnMove((int)(short)LOWORD(QUILEX_L), (int)(short)HIWORD(QUILEX_L)))
// The handler changes the drag rectangle in place through the pointer, and the TRUE result says
// that the message was processed.
#define ON_WM_SIZING() QUILEX_MSG(WM_SIZING, _p->OnSizing((UINT)QUILEX_W, (LPRECT)QUILEX_L); _c.result = TRUE)
#define ON_WM_MOVING() QUILEX_MSG(WM_MOVING, _p->OnMoving((UINT)QUILEX_W, (LPRECT)QUILEX_L); _c.result = TRUE)
#define ON_WM_PAINT() QUILEX_MSG(WM_PAINT, _p->OnPaint())
#define ON_WM_NCPAINT() QUILEX_MSG(WM_NCPAINT, _p->OnNcPaint())
#define ON_WM_ERASEBKGND() QUILEX_MSG(WM_ERASEBKGND, _c.result = (LRESULT)_p->OnEraseBkgnd(QUILEX_DC(QUILEX_W)))
#define ON_WM_TIMER() QUILEX_MSG(WM_TIMER, _p->OnTimer((UINT_PTR)QUILEX_W))
#define ON_WM_SHOWWINDOW() QUILEX_MSG(WM_SHOWWINDOW, _p->OnShowWindow((BOOL)QUILEX_W, (UINT)QUILEX_L))
#define ON_WM_WINDOWPOSCHANGING() QUILEX_MSG(WM_WINDOWPOSCHANGING, _p->OnWindowPosChanging((WINDOWPOS*)QUILEX_L))
#define ON_WM_WINDOWPOSCHANGED() QUILEX_MSG(WM_WINDOWPOSCHANGED, _p->OnWindowPosChanged((WINDOWPOS*)QUILEX_L))
#define ON_WM_GETMINMAXINFO() QUILEX_MSG(WM_GETMINMAXINFO, _p->OnGetMinMaxInfo((MINMAXINFO*)QUILEX_L))
// When the BOOL is FALSE, lParam points to a single RECT. The cast still serves, as rgrc[0] is the
// structure's first member, but the handler must then touch nothing beyond it.
#define ON_WM_NCCALCSIZE() QUILEX_MSG(WM_NCCALCSIZE, _p->OnNcCalcSize((BOOL)QUILEX_W, (NCCALCSIZE_PARAMS*)QUILEX_L))
#define ON_WM_NCHITTEST() QUILEX_MSG(WM_NCHITTEST, _c.result = (LRESULT)_p->OnNcHitTest(QUILEX_PT))
#define ON_WM_NCACTIVATE() QUILEX_MSG(WM_NCACTIVATE, _c.result = (LRESULT)_p->OnNcActivate((BOOL)QUILEX_W))
#define ON_WM_ACTIVATE() \
  QUILEX_MSG(WM_ACTIVATE, _p->OnActivate((UINT)LOWORD(QUILEX_W), QUILEX_WND(QUILEX_L), (BOOL)HIWORD(QUILEX_W)))
#define ON_WM_ACTIVATEAPP() QUILEX_MSG(WM_ACTIVATEAPP, _p->OnActivateApp((BOOL)QUILEX_W, (DWORD)QUILEX_L))
// The hit-test code is widened through short so that negative codes survive: HTERROR is -2,
// arrives as 0xFFFE and becomes 0xFFFFFFFE, which compares equal to HTERROR as a UINT.
#define ON_WM_MOUSEACTIVATE()                                            \
  QUILEX_MSG(WM_MOUSEACTIVATE, _c.result = (LRESULT)_p->OnMouseActivate( \
                                   QUILEX_WND(QUILEX_W), (UINT)(short)LOWORD(QUILEX_L), (UINT)HIWORD(QUILEX_L)))
#define ON_WM_CHILDACTIVATE() QUILEX_MSG(WM_CHILDACTIVATE, _p->OnChildActivate())
#define ON_WM_SETFOCUS() QUILEX_MSG(WM_SETFOCUS, _p->OnSetFocus(QUILEX_WND(QUILEX_W)))
#define ON_WM_KILLFOCUS() QUILEX_MSG(WM_KILLFOCUS, _p->OnKillFocus(QUILEX_WND(QUILEX_W)))
#define ON_WM_ENABLE() QUILEX_MSG(WM_ENABLE, _p->OnEnable((BOOL)QUILEX_W))
// Sign-extends the hit-test code as ON_WM_MOUSEACTIVATE does. A TRUE result from the handler stops
// further processing of the cursor.
#define ON_WM_SETCURSOR()                                                                                            \
  QUILEX_MSG(WM_SETCURSOR, _c.result = (LRESULT)_p->OnSetCursor(QUILEX_WND(QUILEX_W), (UINT)(short)LOWORD(QUILEX_L), \
                                                                (UINT)HIWORD(QUILEX_L)))
#define ON_WM_CAPTURECHANGED() QUILEX_MSG(WM_CAPTURECHANGED, _p->OnCaptureChanged(QUILEX_WND(QUILEX_L)))
#define ON_WM_CANCELMODE() QUILEX_MSG(WM_CANCELMODE, _p->OnCancelMode())
// The first argument is wParam as it stands: key and button flags for client-area messages, a
// hit-test code for the WM_NC ones.
#define QUILEX_MOUSE(msg, fn) QUILEX_MSG(msg, _p->fn((UINT)QUILEX_W, QUILEX_PT))
#define ON_WM_MOUSEMOVE() QUILEX_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() QUILEX_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() QUILEX_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QUILEX_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() QUILEX_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() QUILEX_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() QUILEX_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() QUILEX_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() QUILEX_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() QUILEX_MOUSE(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_MOUSEHOVER() QUILEX_MOUSE(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() QUILEX_MSG(WM_MOUSELEAVE, _p->OnMouseLeave())
// The high word is the signed wheel movement, so a turn toward the user of 0xFF88 arrives as -120.
// The point is in screen coordinates, unlike that of the button messages.
#define ON_WM_MOUSEWHEEL()  \
  QUILEX_MSG(WM_MOUSEWHEEL, \
             _c.result = (LRESULT)_p->OnMouseWheel((UINT)LOWORD(QUILEX_W), (short)HIWORD(QUILEX_W), QUILEX_PT))
// For this and the other non-client mouse entries the point is in screen coordinates.
#define ON_WM_NCMOUSEMOVE() QUILEX_MOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() QUILEX_MOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() QUILEX_MOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() QUILEX_MOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() QUILEX_MOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() QUILEX_MOUSE(WM_NCRBUTTONUP, OnNcRButtonUp)
#define ON_WM_NCRBUTTONDBLCLK() QUILEX_MOUSE(WM_NCRBUTTONDBLCLK, OnNcRButtonDblClk)
#define ON_WM_NCMBUTTONDOWN() QUILEX_MOUSE(WM_NCMBUTTONDOWN, OnNcMButtonDown)
#define ON_WM_NCMBUTTONUP() QUILEX_MOUSE(WM_NCMBUTTONUP, OnNcMButtonUp)
// The flags are the upper half of lParam, so bit numbers drop by 16: the previous-state bit, bit
// 30 of lParam, is 0x4000 in the handler's last argument.
#define QUILEX_KEY(msg, fn) QUILEX_MSG(msg, _p->fn((UINT)QUILEX_W, (UINT)LOWORD(QUILEX_L), (UINT)HIWORD(QUILEX_L)))
#define ON_WM_KEYDOWN() QUILEX_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() QUILEX_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() QUILEX_KEY(WM_CHAR, OnChar)
#define ON_WM_DEADCHAR() QUILEX_KEY(WM_DEADCHAR, OnDeadChar)
#define ON_WM_SYSKEYDOWN() QUILEX_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() QUILEX_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() QUILEX_KEY(WM_SYSCHAR, OnSysChar)
#define ON_WM_SYSDEADCHAR() QUILEX_KEY(WM_SYSDEADCHAR, OnSysDeadChar)
#define ON_WM_GETDLGCODE() QUILEX_MSG(WM_GETDLGCODE, _c.result = (LRESULT)_p->OnGetDlgCode())
// The position is converted to UINT for the handler, so a negative one must be cast back to int
// before use. lParam is 0 when the window's own scroll bar sent the message, not a scroll bar
// control.
#define ON_WM_HSCROLL()                                                                                            \
  QUILEX_MSG(WM_HSCROLL, _p->OnHScroll((UINT)LOWORD(QUILEX_W), (UINT)quilex::msgmap::ScrollPosArg(_p->m_hWnd, _c), \
                                       QUILEX_WND(QUILEX_L)))
#define ON_WM_VSCROLL()                                                                                            \
  QUILEX_MSG(WM_VSCROLL, _p->OnVScroll((UINT)LOWORD(QUILEX_W), (UINT)quilex::msgmap::ScrollPosArg(_p->m_hWnd, _c), \
                                       QUILEX_WND(QUILEX_L)))
// A menu asked for from the keyboard comes with lParam -1, which unpacks to the point (-1, -1);
// handlers have to choose a place themselves in that case.
#define ON_WM_CONTEXTMENU() QUILEX_MSG(WM_CONTEXTMENU, _p->OnContextMenu(QUILEX_WND(QUILEX_W), QUILEX_PT))
// Unlike the reflected form, a null brush does not decline: the thunk stores 0 and still ends the
// search. A handler that wants the default colours has to call its base class.
#define QUILEX_CTLCOLOR(msg)                                                                     \
  QUILEX_MSG(msg, _c.result = (LRESULT)_p->OnCtlColor(QUILEX_DC(QUILEX_W), QUILEX_WND(QUILEX_L), \
                                                      (UINT)((msg)-WM_CTLCOLORMSGBOX)))
#define ON_WM_CTLCOLOR()                \
  QUILEX_CTLCOLOR(WM_CTLCOLORMSGBOX)    \
  QUILEX_CTLCOLOR(WM_CTLCOLOREDIT)      \
  QUILEX_CTLCOLOR(WM_CTLCOLORLISTBOX)   \
  QUILEX_CTLCOLOR(WM_CTLCOLORBTN)       \
  QUILEX_CTLCOLOR(WM_CTLCOLORDLG)       \
  QUILEX_CTLCOLOR(WM_CTLCOLORSCROLLBAR) \
  QUILEX_CTLCOLOR(WM_CTLCOLORSTATIC)
// These values must stay equal to the distance of each message from WM_CTLCOLORMSGBOX, because the
// thunks compute the type by subtraction: WM_CTLCOLORSTATIC - WM_CTLCOLORMSGBOX is 6.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#define ON_WM_DRAWITEM() \
  QUILEX_MSG(WM_DRAWITEM, _p->OnDrawItem((int)QUILEX_W, (LPDRAWITEMSTRUCT)QUILEX_L); _c.result = TRUE)
#define ON_WM_MEASUREITEM() \
  QUILEX_MSG(WM_MEASUREITEM, _p->OnMeasureItem((int)QUILEX_W, (LPMEASUREITEMSTRUCT)QUILEX_L); _c.result = TRUE)
#define ON_WM_COMPAREITEM() \
  QUILEX_MSG(WM_COMPAREITEM, _c.result = (LRESULT)_p->OnCompareItem((int)QUILEX_W, (LPCOMPAREITEMSTRUCT)QUILEX_L))
#define ON_WM_DELETEITEM() \
  QUILEX_MSG(WM_DELETEITEM, _p->OnDeleteItem((int)QUILEX_W, (LPDELETEITEMSTRUCT)QUILEX_L); _c.result = TRUE)
// wParam is passed on whole. The system uses its low four bits itself, so handlers compare (nID &
// 0xFFF0) with the SC_ constants.
#define ON_WM_SYSCOMMAND() QUILEX_MSG(WM_SYSCOMMAND, _p->OnSysCommand((UINT)QUILEX_W, QUILEX_L))
#define ON_WM_INITMENU() QUILEX_MSG(WM_INITMENU, _p->OnInitMenu(quilex::msgmap::MenuArg{(HMENU)QUILEX_W}))
#define ON_WM_INITMENUPOPUP()                                                                                        \
  QUILEX_MSG(WM_INITMENUPOPUP, _p->OnInitMenuPopup(quilex::msgmap::MenuArg{(HMENU)QUILEX_W}, (UINT)LOWORD(QUILEX_L), \
                                                   (BOOL)HIWORD(QUILEX_L)))
// The menu is handed over as a raw handle, not an object. When a menu closes, the flags are 0xFFFF
// with a null handle; the word is not sign-extended, so compare with 0xFFFF and not with -1.
#define ON_WM_MENUSELECT() \
  QUILEX_MSG(WM_MENUSELECT, _p->OnMenuSelect((UINT)LOWORD(QUILEX_W), (UINT)HIWORD(QUILEX_W), (HMENU)QUILEX_L))
#define ON_WM_ENTERMENULOOP() QUILEX_MSG(WM_ENTERMENULOOP, _p->OnEnterMenuLoop((BOOL)QUILEX_W))
#define ON_WM_EXITMENULOOP() QUILEX_MSG(WM_EXITMENULOOP, _p->OnExitMenuLoop((BOOL)QUILEX_W))
#define ON_WM_ENTERIDLE() QUILEX_MSG(WM_ENTERIDLE, _p->OnEnterIdle((UINT)QUILEX_W, QUILEX_WND(QUILEX_L)))
#define ON_WM_SYSCOLORCHANGE() QUILEX_MSG(WM_SYSCOLORCHANGE, _p->OnSysColorChange())
#define ON_WM_SETTINGCHANGE() QUILEX_MSG(WM_SETTINGCHANGE, _p->OnSettingChange((UINT)QUILEX_W, (LPCTSTR)QUILEX_L))
// In Win32 this message has the same number as WM_SETTINGCHANGE, so where the two match, a map
// that lists both forms reaches only the first.
#define ON_WM_WININICHANGE() QUILEX_MSG(WM_WININICHANGE, _p->OnWinIniChange((LPCTSTR)QUILEX_L))
#define ON_WM_PARENTNOTIFY() QUILEX_MSG(WM_PARENTNOTIFY, _p->OnParentNotify((UINT)QUILEX_W, QUILEX_L))
#define ON_WM_QUERYDRAGICON() QUILEX_MSG(WM_QUERYDRAGICON, _c.result = (LRESULT)_p->OnQueryDragIcon())
#define ON_WM_HELPINFO() QUILEX_MSG(WM_HELP, _c.result = (LRESULT)_p->OnHelpInfo((HELPINFO*)QUILEX_L))
// The first argument is cast to int because it tells which style changed by a negative index,
// GWL_STYLE or GWL_EXSTYLE.
#define ON_WM_STYLECHANGED() QUILEX_MSG(WM_STYLECHANGED, _p->OnStyleChanged((int)QUILEX_W, (LPSTYLESTRUCT)QUILEX_L))
#define ON_WM_STYLECHANGING() QUILEX_MSG(WM_STYLECHANGING, _p->OnStyleChanging((int)QUILEX_W, (LPSTYLESTRUCT)QUILEX_L))
#define ON_WM_QUERYENDSESSION() QUILEX_MSG(WM_QUERYENDSESSION, _c.result = (LRESULT)_p->OnQueryEndSession())
#define ON_WM_ENDSESSION() QUILEX_MSG(WM_ENDSESSION, _p->OnEndSession((BOOL)QUILEX_W))
#define ON_WM_DROPFILES() QUILEX_MSG(WM_DROPFILES, _p->OnDropFiles((HANDLE)QUILEX_W))
// The data behind the structure belongs to the sender and is valid only during the call; a handler
// that needs it later must copy it.
#define ON_WM_COPYDATA() \
  QUILEX_MSG(WM_COPYDATA, _c.result = (LRESULT)_p->OnCopyData(QUILEX_WND(QUILEX_W), (COPYDATASTRUCT*)QUILEX_L))
// Both the child losing activation and the one gaining it get this message, with the new one in
// lParam. Comparing that with the window's own handle yields TRUE for the child being activated
// and FALSE for the other.
#define ON_WM_MDIACTIVATE()  \
  QUILEX_MSG(WM_MDIACTIVATE, \
             _p->OnMDIActivate((HWND)QUILEX_L == _p->m_hWnd, QUILEX_WND(QUILEX_L), QUILEX_WND(QUILEX_W)))
// The result packs an action in its high word and a menu item in its low word, so the handler's
// whole value has to reach the caller.
#define ON_WM_MENUCHAR()                                                                                      \
  QUILEX_MSG(WM_MENUCHAR, _c.result = (LRESULT)_p->OnMenuChar((UINT)LOWORD(QUILEX_W), (UINT)HIWORD(QUILEX_W), \
                                                              quilex::msgmap::MenuArg{(HMENU)QUILEX_L}))
#define ON_WM_NCMOUSELEAVE() QUILEX_MSG(WM_NCMOUSELEAVE, _p->OnNcMouseLeave())
#define ON_WM_NCMBUTTONDBLCLK() QUILEX_MOUSE(WM_NCMBUTTONDBLCLK, OnNcMButtonDblClk)
#define ON_WM_QUERYNEWPALETTE() QUILEX_MSG(WM_QUERYNEWPALETTE, _c.result = (LRESULT)_p->OnQueryNewPalette())
// The argument is the window that caused the change. A handler should do nothing when that is
// itself, or realizing its palette again could set off an endless round of messages.
#define ON_WM_PALETTECHANGED() QUILEX_MSG(WM_PALETTECHANGED, _p->OnPaletteChanged(QUILEX_WND(QUILEX_W)))
#define ON_WM_ENTERSIZEMOVE() QUILEX_MSG(WM_ENTERSIZEMOVE, _p->OnEnterSizeMove())
#define ON_WM_EXITSIZEMOVE() QUILEX_MSG(WM_EXITSIZEMOVE, _p->OnExitSizeMove())

// ---- command targets --------------------------------------------------------------------------
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget();
  ~CCmdTarget() override;

  // Routes a command (nCode CN_COMMAND), a command-UI update (CN_UPDATE_COMMAND_UI,
  // pExtra the CCmdUI), a control notification (its code) or a WM_NOTIFY
  // (MAKELONG(code, WM_NOTIFY), pExtra an AFX_NOTIFY) through this object's map.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // The first entry of this object's maps (and its bases') that fits; null when none.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID, int nKind) const;
  // Runs the map entries for a thread message; TRUE when one handled it.
  BOOL DispatchThreadMessage(const MSG* pMsg);

  // Written out rather than by DECLARE_MESSAGE_MAP, whose GetMessageMap is marked override and
  // would have nothing to override in this root class. Derived maps take this function's address
  // to link to it.
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  // Being virtual, it gives the map of the object's actual class, so a search starts with the most
  // derived handlers.
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The state of one user-interface item (menu item, toolbar button, control)
// asked to update itself.  The framework derives from it for its own items.
class CCmdUI {
 public:
  CCmdUI();
  virtual ~CCmdUI() = default;

  // Tells a handler registered for a range of ids which item it is asked about.
  UINT m_nID;
  UINT m_nIndex;
  CMenu* m_pMenu;
  CMenu* m_pSubMenu;
  CMenu* m_pParentMenu;
  CWnd* m_pOther;
  UINT m_nIndexMax;
  BOOL m_bEnableChanged;
  // An update entry's thunk returns TRUE whatever its handler does, so the handler cannot decline
  // by a return value; a request for further routing has to be carried by the item.
  BOOL m_bContinueRouting;

  // Virtual, as are the three setters after it, because an update handler sees only a CCmdUI and
  // must reach the version belonging to a menu item, button or control.
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCTSTR lpszText);
  void ContinueRouting();
  // Asks pTarget to update this item; with bDisableIfNoHndler an item that no
  // command handler serves is disabled.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};
