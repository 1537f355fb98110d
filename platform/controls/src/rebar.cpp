// The rebar control: a list of bands kept in the window, laid out as one
// row per band.  A band's fields beyond the record's cbSize are never read
// or written; a record shorter than the fields up to cyChild is refused.
#include <platform/rebar.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace {

// Implements the rebar window: a list of bands per window, changed by RB_ messages and stacked top
// to bottom by Layout. Callers pass REBARBANDINFO records; Usable checks them first, then Take
// copies the masked fields into a Band and Give copies them back out. Inserting, deleting or
// changing a band ends in Layout, as does WM_SIZE, so the child windows follow the list. A band's
// text lives in its own string and not through the record's lpText pointer.
struct Band {
  REBARBANDINFO info{};
  std::string text;
};

// The map is per thread, which works because a window's procedure runs on the thread that created
// the window. Indexing it with an unknown window adds an empty list.
std::map<HWND, std::vector<Band>>& Bars() {
  static thread_local std::map<HWND, std::vector<Band>> bars;
  return bars;
}

// Fields before cyChild are guaranteed by this minimum, so Take and Give test only the later
// cxIdeal and lParam with Inside.
constexpr size_t kMinRecord = offsetof(REBARBANDINFO, cyChild);

bool Usable(const REBARBANDINFO* r) { return r != nullptr && r->cbSize >= kMinRecord; }

// A field is read or written only when it lies inside the record's size.
template <class T>
bool Inside(const REBARBANDINFO* r, const T& field) {
  // Uses only the field's address, so nothing past the record's end is read by the test itself.
  return (size_t)((const char*)&field - (const char*)r) + sizeof(T) <= r->cbSize;
}

// Stacks the visible bands at full client width. Heights of 20 and 30 with a hidden band between
// them put the children at y 0 and 20. A visible band without a live child still takes up its
// height.
void Layout(HWND bar) {
  RECT rc;
  ::GetClientRect(bar, &rc);
  int y = 0;
  for (Band& b : Bars()[bar]) {
    if (b.info.fStyle & 0x8 /* RBBS_HIDDEN */) continue;
    const int h = (int)b.info.cyMinChild;
    if (b.info.hwndChild && ::IsWindow(b.info.hwndChild))
      ::SetWindowPos(b.info.hwndChild, nullptr, 0, y, rc.right - rc.left, h, SWP_NOZORDER | SWP_NOACTIVATE);
    y += h;
  }
}

// Only fields named in the mask change; the others keep their earlier values, or zero in a new
// band.
void Take(Band& b, const REBARBANDINFO* r, HWND bar) {
  const UINT mask = r->fMask;
  if (mask & RBBIM_STYLE) b.info.fStyle = r->fStyle;
  if (mask & RBBIM_COLORS) {
    b.info.clrFore = r->clrFore;
    b.info.clrBack = r->clrBack;
  }
  // The text is copied, so the caller's buffer need not outlive the call. A null pointer clears
  // the text.
  if (mask & RBBIM_TEXT) b.text = r->lpText ? r->lpText : "";
  if (mask & RBBIM_IMAGE) b.info.iImage = r->iImage;
  if (mask & RBBIM_CHILD) {
    b.info.hwndChild = r->hwndChild;
    // The child must belong to the bar, because Layout places it in the bar's client coordinates.
    if (r->hwndChild && ::IsWindow(r->hwndChild) && ::GetParent(r->hwndChild) != bar) ::SetParent(r->hwndChild, bar);
  }
  if (mask & RBBIM_CHILDSIZE) {
    b.info.cxMinChild = r->cxMinChild;
    b.info.cyMinChild = r->cyMinChild;
  }
  if (mask & RBBIM_SIZE) b.info.cx = r->cx;
  if ((mask & RBBIM_ID)) b.info.wID = r->wID;
  if ((mask & RBBIM_IDEALSIZE) && Inside(r, r->cxIdeal)) b.info.cxIdeal = r->cxIdeal;
  if ((mask & RBBIM_LPARAM) && Inside(r, r->lParam)) b.info.lParam = r->lParam;
}

BOOL Give(const Band& b, REBARBANDINFO* r) {
  const UINT mask = r->fMask;
  if (mask & RBBIM_STYLE) r->fStyle = b.info.fStyle;
  if (mask & RBBIM_COLORS) {
    r->clrFore = b.info.clrFore;
    r->clrBack = b.info.clrBack;
  }
  // At most cch - 1 characters are copied plus a terminator: with cch 4, "Tools" comes back as
  // "Too". The record's lpText must already point to the caller's buffer.
  if ((mask & RBBIM_TEXT) && r->lpText && r->cch > 0) lstrcpyn(r->lpText, b.text.c_str(), (int)r->cch);
  if (mask & RBBIM_IMAGE) r->iImage = b.info.iImage;
  if (mask & RBBIM_CHILD) r->hwndChild = b.info.hwndChild;
  if (mask & RBBIM_CHILDSIZE) {
    r->cxMinChild = b.info.cxMinChild;
    r->cyMinChild = b.info.cyMinChild;
  }
  if (mask & RBBIM_SIZE) r->cx = b.info.cx;
  if (mask & RBBIM_ID) r->wID = b.info.wID;
  if ((mask & RBBIM_IDEALSIZE) && Inside(r, r->cxIdeal)) r->cxIdeal = b.info.cxIdeal;
  if ((mask & RBBIM_LPARAM) && Inside(r, r->lParam)) r->lParam = b.info.lParam;
  return TRUE;
}

LRESULT CALLBACK ReBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: Bars()[h]; return 0;
    // Dropping the entry here keeps a later window that reuses the handle from inheriting these
    // bands.
    case WM_NCDESTROY: Bars().erase(h); return ::DefWindowProc(h, msg, wParam, lParam);
    case RB_INSERTBAND: {
      const auto* r = reinterpret_cast<const REBARBANDINFO*>(lParam);
      if (!Usable(r)) return FALSE;
      auto& bands = Bars()[h];
      // A negative index or one past the end appends: with 3 bands, both -1 and 7 become 3.
      const int at = (int)wParam < 0 || (size_t)(int)wParam > bands.size() ? (int)bands.size() : (int)wParam;
      Band b;
      Take(b, r, h);
      bands.insert(bands.begin() + at, b);
      Layout(h);
      return TRUE;
    }
    case RB_DELETEBAND: {
      auto& bands = Bars()[h];
      // wParam is unsigned, so -1 is refused here too and does not mean the last band.
      if (wParam >= bands.size()) return FALSE;
      // Bands after this one move down by one index, so indexes held by callers change.
      bands.erase(bands.begin() + (ptrdiff_t)wParam);
      Layout(h);
      return TRUE;
    }
    case RB_SETBANDINFO: {
      const auto* r = reinterpret_cast<const REBARBANDINFO*>(lParam);
      auto& bands = Bars()[h];
      if (!Usable(r) || wParam >= bands.size()) return FALSE;
      Take(bands[wParam], r, h);
      Layout(h);
      return TRUE;
    }
    case RB_GETBANDINFO: {
      auto* r = reinterpret_cast<REBARBANDINFO*>(lParam);
      auto& bands = Bars()[h];
      if (!Usable(r) || wParam >= bands.size()) return FALSE;
      return Give(bands[wParam], r);
    }
    case RB_GETBANDCOUNT: return (LRESULT)Bars()[h].size();
    case RB_GETROWCOUNT: {
      LRESULT rows = 0;
      for (const Band& b : Bars()[h])
        if (!(b.info.fStyle & 0x8)) ++rows;
      return rows;
    }
    case RB_GETROWHEIGHT: {
      auto& bands = Bars()[h];
      return wParam < bands.size() ? (LRESULT)bands[wParam].info.cyMinChild : 0;
    }
    case WM_SIZE: Layout(h); return 0;
    case WM_ERASEBKGND: {
      RECT rc;
      ::GetClientRect(h, &rc);
      ::FillRect((HDC)wParam, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default: return ::DefWindowProc(h, msg, wParam, lParam);
  }
}

}  // namespace

namespace quilex::controls {
void RegisterReBarClass() {
  WNDCLASS existing{};
  // A class that is already registered is left alone, so this can be called repeatedly.
  if (::GetClassInfo(nullptr, REBARCLASSNAME, &existing)) return;
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &ReBarProc;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = REBARCLASSNAME;
  ::RegisterClass(&wc);
}
}  // namespace quilex::controls
