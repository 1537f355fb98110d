// Printing a grid: pages cut at column and row boundaries (and at the
// user's page breaks), numbered across then down or down then across, the
// header rows and columns on every page, and a header and footer of three
// columns with "$" tokens ($F document, $A application, $P page, $N pages,
// $D{format} date, $R sheet).
#include "gxenable.h"
#include "gxprintwork.h"

#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>
#include <grid/gxstate.h>
#include <grid/gxstylesmap.h>
#include <platform/clock.h>
#include <platform/datetime.h>
#include <platform/gdi.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Where a header's first line starts (the header distance, on the page) and
// where a footer's last line ends (the footer distance above the page's
// bottom, on the page).
int HeaderTop(CGXProperties* props) { return std::max(0, props->m_nDistTop); }
int FooterBottom(CGXProperties* props, const CRect& page) {
  return int(std::min<LONGLONG>(page.bottom, (LONGLONG)page.bottom - std::max(0, props->m_nDistBottom)));
}

// The breaks of one direction: entry 0 the first row (column) of the area,
// entry k the first of page k, the last one past the area.  `roomOf` gives
// the rectangle the cells of page row (column) k have.  Laying out the pages
// of a large grid is a long operation that Esc stops: `stopped` is then set
// and the breaks end where the layout stood.
std::vector<DWORD> Breaks(CGXGridCore* g, BOOL bRows, DWORD first, DWORD last,
                          const std::function<CRect(size_t)>& roomOf, const CDWordArray* pUser, CGXLongOperation& op,
                          BOOL& stopped) {
  std::vector<DWORD> b{first};
  INT_PTR user = 0;
  DWORD start = first;
  for (int guard = 0; start <= last && guard < 0x7FFFFFFF; ++guard) {
    if (op.IsWaitTimeElapsed()) {
      CGXLongOperation::SetPercentDone(int(ULONGLONG(start - first) * 100 / (ULONGLONG(last - first) + 1)));
      op.DoMessagesCheckAbort(stopped);
    }
    if (stopped) break;
    // (rows and columns are counted from the top left of the print rectangle)
    const CRect rect = roomOf(b.size() - 1);
    g->SetPrintRect(rect);
    if (bRows) g->SetPrintTopLeft(start, g->GetLeftCol());
    else g->SetPrintTopLeft(g->GetTopRow(), start);
    g->ResetVisibleCaches();
    BOOL past = FALSE;
    DWORD n = bRows ? g->CalcBottomRowFromRectEx(rect, past) : g->CalcRightColFromRectEx(rect, past);
    // the row under the corner is cut: the next page starts with it
    if (past) n = last + 1;
    if (n < start + 1) n = start + 1;  // every page gets at least one
    while (pUser && user < pUser->GetSize() && (*pUser)[user] <= start) ++user;
    if (pUser && user < pUser->GetSize() && (*pUser)[user] < n) n = (*pUser)[user++];
    if (n > last) {
      b.push_back(last + 1);
      break;
    }
    b.push_back(n);
    start = n;
  }
  return b;
}

// The cell (r, c) of a header or footer store when it holds a value,
// completed from its base style.
BOOL HeaderFooterCell(CGXData& data, CGXStylesMap* pStyles, DWORD r, DWORD c, CGXStyle& s) {
  if (!data.GetStyleRowCol(r, c, s, 0, 0) || !s.Has(CGXStyle::incValue)) return FALSE;
  if (pStyles) s.LoadBaseStyle(*pStyles);
  return TRUE;
}

// Pages are numbered across then down (page order 0) or down then across
// (1).  A page's place in that order: its index among rowPages x colPages
// pages, and a key that orders pages alike whatever their counts.
bool DownFirst(CGXProperties* props) { return props && props->m_nPageOrder == 1; }
ULONGLONG OrderIndex(bool down, UINT pr, UINT pc, UINT rowPages, UINT colPages) {
  return down ? ULONGLONG(pc) * rowPages + pr : ULONGLONG(pr) * colPages + pc;
}
std::pair<UINT, UINT> OrderKey(bool down, UINT pr, UINT pc) { return down ? std::pair(pc, pr) : std::pair(pr, pc); }

// Printing mode with the standard font selected into the printer DC, left
// again (the DC's font given back) however the scope ends.
class PrintScope {
 public:
  PrintScope(CGXGridCore* g, CDC* pDC) : m_g(g), m_pDC(pDC) {
    g->SetPrinting(TRUE, FALSE);
    // what was made for the screen (fonts, brushes, composed styles) goes
    g->FreeObjectCache();
    m_pOldFont = g->LoadFont(pDC, g->GetStandardStyle(), nullptr);
  }
  ~PrintScope() {
    if (m_pOldFont) m_pDC->SelectObject(m_pOldFont);
    m_g->SetPrinting(FALSE, FALSE);
  }
  PrintScope(const PrintScope&) = delete;
  PrintScope& operator=(const PrintScope&) = delete;

 private:
  CGXGridCore* m_g;
  CDC* m_pDC;
  CFont* m_pOldFont;
};

}  // namespace

// ---- header and footer ----

namespace {

// What this thread's prints have worked through (gxprintwork.h).
thread_local unsigned long long t_tokenBytes = 0;
thread_local unsigned long long t_cellLayouts = 0;

// The font of a header or footer cell, selected into the page's DC while
// its line is measured or drawn; a cell without a font keeps the DC's.
class CellFont {
 public:
  CellFont(CDC* pDC, const CGXStyle& style) : m_pDC(pDC) {
    if (!style.Has(CGXStyle::incFont)) return;
    LOGFONT lf{};
    style.GetFont().GetLogFontInto(lf);
    if (m_font.CreateFontIndirect(&lf)) m_pOld = pDC->SelectObject(&m_font);
  }
  ~CellFont() {
    if (m_pOld) m_pDC->SelectObject(m_pOld);
  }
  CellFont(const CellFont&) = delete;
  CellFont& operator=(const CellFont&) = delete;
  int LineHeight() const { return m_pDC->GetTextExtent("X", 1).cy; }

 private:
  CDC* m_pDC;
  CFont m_font;
  CFont* m_pOld = nullptr;
};

// Every line of a header or footer cell's text at a width, in the font
// selected: its line breaks start new lines and a line wider than the width
// goes on in the next one (the text drawing breaks a limited number of lines
// at a time: the rest of a long text is broken on from where they end).
// Lines past the page's height in that font are not looked for: no page
// shows them (a cell of 32 KB costs what a page holds).
// `pEnd`: where in the text the lines found end.
std::vector<CString> CellTextLines(CDC* pDC, const CString& text, int width, int* pEnd = nullptr) {
  constexpr int kMax = CGXDrawingAndFormatting::GX_MAXLINES;
  CRect page(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
  pDC->DPtoLP(&page);
  const size_t most = size_t(std::max(0, page.Height()) / std::max(1, CGXDrawingAndFormatting::GetLineStep(pDC)) + 2);
  std::vector<CString> lines;
  const int n = text.GetLength();
  int pos = 0;
  while (pos < n && lines.size() < most) {
    int starts[kMax], lengths[kMax];
    CRect r(0, 0, std::max(1, width), INT_MAX);
    const int count = GXGetDrawingAndFormatting()->BreakTextLines(pDC, LPCTSTR(text) + pos, n - pos, r, DT_WORDBREAK,
                                                                  starts, lengths, kMax);
    for (int i = 0; i < count; ++i) lines.emplace_back(LPCTSTR(text) + pos + starts[i], lengths[i]);
    if (count < kMax) {
      pos = n;
      break;
    }
    // the last line broken ends at a space or at a line break
    pos += starts[count - 1] + lengths[count - 1];
    while (pos < n && text[pos] == ' ') ++pos;
    if (pos < n && text[pos] == '\r') {
      if (++pos < n && text[pos] == '\n') ++pos;
    } else if (pos < n && text[pos] == '\n') {
      ++pos;
    }
  }
  if (pEnd) *pEnd = pos;
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// The lines of a header's or footer's cell as a page shows them: its value
// with its tokens replaced, broken at a width in the font selected.  The
// value is taken from its start in pieces that double in length until its
// lines fill what a page holds before the piece's last characters (a token
// there, or its arguments, may read otherwise in the whole value): a value
// of a megabyte costs what a page shows of it, not its length.
std::vector<CString> ValueLines(CGXGridPrintImp* imp, CGXProperties* props, CDC* pDC, const CString& value, int width) {
  constexpr int kFirst = 4096;
  // how far past its start a token's name and the arguments it is handed
  // reach (the token replacing hands a token the next kilobyte)
  int reach = 1024;
  if (props)
    for (INT_PTR i = 0; i < props->m_sTokenArray.GetSize(); ++i)
      reach = std::max(reach, 1024 + props->m_sTokenArray[i].GetLength());
  else reach += 2;
  const int n = value.GetLength();
  const char* v = LPCTSTR(value);
  for (int len = kFirst;; len = len > INT_MAX / 2 ? INT_MAX : 2 * len) {
    const int cut = len >= n ? n : int(quilex::WholeCharsIn(v, size_t(n), size_t(len)));
    if (cut >= n) return CellTextLines(pDC, imp->SubstTokens(props, value), width);
    if (cut <= 2 * reach) continue;
    const CString text = imp->SubstTokens(props, CString(v, cut));
    int end = 0;
    std::vector<CString> lines = CellTextLines(pDC, text, width, &end);
    // the text the piece's last characters give on their own, and a
    // token's reach: the most of the piece's text the rest of the value
    // could change
    const int from = int(quilex::WholeCharsIn(v, size_t(n), size_t(cut - reach)));
    const LONGLONG spare = LONGLONG(imp->SubstTokens(props, CString(v + from, cut - from)).GetLength()) + reach;
    if (end + spare < text.GetLength()) return lines;
  }
}

// The height of a cell of so many lines: the first as high as "X" (lh),
// each further one a step of the multi-line drawing below it.
int CellTextHeight(CDC* pDC, int lines, int lh) { return lh + (lines - 1) * CGXDrawingAndFormatting::GetLineStep(pDC); }

// The width of a header's or footer's text on the page: the page less the
// properties' margins, less 8 on either side.
int HeaderFooterTextWidth(CGXProperties* props, CDC* pDC) {
  CRect page(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
  pDC->DPtoLP(&page);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (props) props->GetMargins(top, left, bottom, right);
  return int(std::clamp<LONGLONG>((LONGLONG)page.Width() - left - right - 16, INT_MIN / 4, INT_MAX / 4));
}

}  // namespace

// What printing measures of the header's and footer's cells: from the
// page layout of a job to its end, each cell's completed style and each
// text it shows at a width and with the tokens' values of a page are laid
// out once (the pages' headers and footers differ at most in their page
// numbers): the layout's rounds and the page's print share them.  A cell
// the program changed during the job, or another printer, is measured
// again.  Without a job, every call measures afresh.
class CGXPrintMeasures {
 public:
  struct Measure {
    LONGLONG widest = 0;  // the widest line at the width
    int height = 0;       // the height of the lines
  };
  CGXPrintMeasures(CGXProperties* props, CGXStylesMap* pStyles, CDC* pDC)
      : m_props(props),
        m_stores{props ? &props->GetDataHeader() : nullptr, props ? &props->GetDataFooter() : nullptr},
        m_pStyles(pStyles),
        m_device(Device(pDC)),
        m_names(Names(props)) {}
  // Whether these are the measures of the properties (with the same token
  // names) and styles table, on a printer like the DC: every cell read
  // again, and what was laid out of a cell the program changed since is
  // forgotten.
  bool Renew(CGXProperties* props, CGXStylesMap* pStyles, CDC* pDC) {
    if (props != m_props || pStyles != m_pStyles || Device(pDC) != m_device || Names(props) != m_names) return false;
    bool same = true;
    for (int slot = 0; slot < 60 && same; ++slot) {
      CellStyle& cell = m_cells[slot];
      if (!cell.known) continue;
      CGXStyle now;
      const bool has =
          HeaderFooterCell(*m_stores[slot / 30], pStyles, DWORD(slot % 30 / 3 + 1), DWORD(slot % 3 + 1), now);
      same = has == cell.has && (!has || LaidOutAlike(now, cell.style));
    }
    if (!same) {
      for (CellStyle& cell : m_cells) cell = CellStyle();
      m_lines.clear();
      m_order.clear();
      m_bytes = 0;
    }
    return true;
  }
  // The cell (r, c) completed from its base style when it holds a value, else null.
  static const CGXStyle* Cell(CGXPrintMeasures* m, CGXData& data, CGXStylesMap* pStyles, DWORD r, DWORD c) {
    const int slot = m ? m->Slot(data, pStyles, r, c) : -1;
    if (slot < 0) {
      thread_local std::optional<CGXStyle> scratch;
      scratch.emplace();
      return HeaderFooterCell(data, pStyles, r, c, *scratch) ? &*scratch : nullptr;
    }
    CellStyle& cell = m->m_cells[slot];
    if (!cell.known) {
      cell.known = true;
      cell.has = HeaderFooterCell(data, pStyles, r, c, cell.style);
    }
    return cell.has ? &cell.style : nullptr;
  }
  // The cell's lines as a page shows them (its tokens replaced) broken at
  // a width in its font, and their measure: once for a cell, a width and
  // the tokens' values (pages that number alike share them).
  struct Lines {
    std::vector<CString> lines;
    Measure measure;
    size_t bytes = 0;  // what is kept of them
  };
  static const Lines& CellLines(CGXPrintMeasures* m, CGXGridPrintImp* imp, CGXProperties* props, CDC* pDC,
                                CGXData& data, CGXStylesMap* pStyles, DWORD r, DWORD c, const CGXStyle& s, int width) {
    const int slot = m ? m->Slot(data, pStyles, r, c) : -1;
    std::tuple<int, int, std::string> key;
    if (slot >= 0) {
      CellStyle& cell = m->m_cells[slot];
      if (!cell.tokensKnown) {
        cell.tokens = TokensIn(props, s.GetValue());
        cell.tokensKnown = true;
      }
      key = std::make_tuple(slot, width, TokenValues(imp, props, cell.tokens));
      auto it = m->m_lines.find(key);
      if (it != m->m_lines.end()) return it->second;
    }
    CellFont font(pDC, s);
    Lines out;
    ++t_cellLayouts;
    out.lines = ValueLines(imp, props, pDC, s.GetValue(), width);
    for (const CString& line : out.lines)
      if (!line.IsEmpty()) out.measure.widest = std::max<LONGLONG>(out.measure.widest, pDC->GetTextExtent(line).cx);
    out.measure.height = CellTextHeight(pDC, int(out.lines.size()), font.LineHeight());
    if (slot < 0) {
      thread_local Lines scratch;
      scratch = std::move(out);
      return scratch;
    }
    // the oldest go first when a job's pages show more text than is kept
    size_t bytes = std::get<2>(key).size() + 64;
    for (const CString& line : out.lines) bytes += size_t(line.GetLength()) + 32;
    while (!m->m_order.empty() && (m->m_lines.size() >= kMaxKept || m->m_bytes + bytes > kMaxKeptBytes)) {
      auto oldest = m->m_lines.find(m->m_order.front());
      m->m_order.pop_front();
      if (oldest == m->m_lines.end()) continue;
      m->m_bytes -= oldest->second.bytes;
      m->m_lines.erase(oldest);
    }
    out.bytes = bytes;
    m->m_bytes += bytes;
    m->m_order.push_back(key);
    return m->m_lines.emplace(key, std::move(out)).first->second;
  }
  static Measure Text(CGXPrintMeasures* m, CGXGridPrintImp* imp, CGXProperties* props, CDC* pDC, CGXData& data,
                      CGXStylesMap* pStyles, DWORD r, DWORD c, const CGXStyle& s, int width) {
    return CellLines(m, imp, props, pDC, data, pStyles, r, c, s, width).measure;
  }

 private:
  // The place of a cell of the properties' header or footer, -1 for
  // another store's (those are measured afresh).
  int Slot(const CGXData& data, CGXStylesMap* pStyles, DWORD r, DWORD c) const {
    if (pStyles != m_pStyles || r < 1 || r > 10 || c < 1 || c > 3) return -1;
    for (int k = 0; k < 2; ++k)
      if (&data == m_stores[k]) return int((k * 10 + (r - 1)) * 3 + (c - 1));
    return -1;
  }
  struct CellStyle {
    bool known = false, has = false;
    CGXStyle style;
    bool tokensKnown = false;
    std::vector<INT_PTR> tokens;  // the tokens its value holds
  };
  // What a cell's lines depend on: its value and its font.
  static bool LaidOutAlike(const CGXStyle& a, const CGXStyle& b) {
    if (a.GetValue() != b.GetValue() || a.Has(CGXStyle::incFont) != b.Has(CGXStyle::incFont)) return false;
    if (!a.Has(CGXStyle::incFont)) return true;
    LOGFONT fa{}, fb{};
    a.GetFont().GetLogFontInto(fa);
    b.GetFont().GetLogFontInto(fb);
    return std::memcmp(&fa, &fb, sizeof fa) == 0;
  }
  // The properties' token names.
  static std::vector<std::string> Names(CGXProperties* props) {
    std::vector<std::string> names;
    if (props)
      for (INT_PTR i = 0; i < props->m_sTokenArray.GetSize(); ++i) names.emplace_back(LPCTSTR(props->m_sTokenArray[i]));
    return names;
  }
  // The printer's page and resolution.
  static std::array<int, 4> Device(CDC* pDC) {
    if (!pDC) return {0, 0, 0, 0};
    return {pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES), pDC->GetDeviceCaps(LOGPIXELSX),
            pDC->GetDeviceCaps(LOGPIXELSY)};
  }
  // (at most so many texts and so much of them are kept)
  static constexpr size_t kMaxKept = 16384, kMaxKeptBytes = size_t(32) << 20;
  using Key = std::tuple<int, int, std::string>;
  CGXProperties* m_props;
  CGXData* m_stores[2];
  CGXStylesMap* m_pStyles;
  std::array<int, 4> m_device;
  std::vector<std::string> m_names;
  CellStyle m_cells[60];
  std::map<Key, Lines> m_lines;
  std::deque<Key> m_order;  // the keys of m_lines, the oldest first
  size_t m_bytes = 0;
  // The tokens whose names a text holds (compared without case), by index.
  static std::vector<INT_PTR> TokensIn(CGXProperties* props, const CString& text) {
    std::string lower(LPCTSTR(text), size_t(text.GetLength()));
    for (char& ch : lower) ch = char(quilex::AsciiLower((unsigned char)ch));
    std::vector<INT_PTR> found;
    const INT_PTR count = props ? props->m_sTokenArray.GetSize() : 6;
    static const char* const kDefaults[] = {"$F", "$A", "$P", "$N", "$D", "$R"};
    for (INT_PTR i = 0; i < count; ++i) {
      std::string name = props ? std::string(LPCTSTR(props->m_sTokenArray[i])) : kDefaults[i];
      for (char& ch : name) ch = char(quilex::AsciiLower((unsigned char)ch));
      if (!name.empty() && lower.find(name) != std::string::npos) found.push_back(i);
    }
    return found;
  }
  // What the tokens a cell's text holds read as at the moment, each
  // followed by a separator: what else changes from page to page (another
  // page number, the clock's second) leaves its lines as they are.
  static std::string TokenValues(CGXGridPrintImp* imp, CGXProperties* props, const std::vector<INT_PTR>& tokens) {
    std::string key;
    for (INT_PTR i : tokens) {
      CString rest;
      const CString value = imp->GetTokenValue(props, int(i), rest);
      key.append(LPCTSTR(value), size_t(value.GetLength()));
      key += '\x1f';
    }
    return key;
  }
};

namespace {

// Where the left, centred and right column of a header or footer go across
// a rectangle from `left` to `right`: each 8 in from its sides.  While the
// widest lines of the columns (each as it wraps across the whole width) keep
// apart, every column spans the whole width with its alignment; columns that
// would meet share the width in thirds instead, each wrapping in its own.
std::array<std::pair<int, int>, 3> HeaderFooterColumns(CGXGridPrintImp* imp, CGXProperties* props, CDC* pDC,
                                                       CGXData& data, CGXStylesMap* pStyles, int left, int right,
                                                       CGXPrintMeasures* measures) {
  const int width = right - left - 16;
  LONGLONG widest[3] = {0, 0, 0};
  for (DWORD c = 1; c <= 3; ++c)
    for (DWORD r = 1; r <= 10; ++r) {
      const CGXStyle* s = CGXPrintMeasures::Cell(measures, data, pStyles, r, c);
      if (!s) continue;
      widest[c - 1] = std::max(
          widest[c - 1], CGXPrintMeasures::Text(measures, imp, props, pDC, data, pStyles, r, c, *s, width).widest);
    }
  const LONGLONG wl = widest[0], wc = widest[1], wr = widest[2];
  // a column with nothing to print meets no other
  const bool apart =
      (!wl || !wc || 2 * wl + wc <= width) && (!wr || !wc || 2 * wr + wc <= width) && (!wl || !wr || wl + wr <= width);
  std::array<std::pair<int, int>, 3> edges;
  for (int c = 0; c < 3; ++c) {
    if (apart) {
      edges[c] = {left + 8, right - 8};
      continue;
    }
    const int l = int(left + LONGLONG(right - left) * c / 3), r = int(left + LONGLONG(right - left) * (c + 1) / 3);
    edges[c] = {l + 8, std::max(l + 9, r - 8)};
  }
  return edges;
}

}  // namespace

// The document of the view a grid is, whose title the header and footer
// show; none for a grid that is no view.
static CDocument* GridDocument(CGXGridCore* g) {
  CView* view = dynamic_cast<CView*>(g->GridWnd());
  return view ? view->GetDocument() : nullptr;
}

// The page row (column) whose rows (columns) hold n: k where b[k] <= n <
// b[k + 1]; 0 when none does.
static UINT PageOf(const std::vector<DWORD>& b, DWORD n) {
  for (size_t k = 0; k + 1 < b.size(); ++k)
    if (b[k] <= n && n < b[k + 1]) return UINT(k);
  return 0;
}

UINT CGXGridPrintImp::PageNumberOf(CGXProperties* props, UINT pr, UINT pc, UINT rowPages, UINT colPages) const {
  const bool down = DownFirst(props);
  const ULONGLONG index = OrderIndex(down, pr, pc, rowPages, colPages);
  const auto key = OrderKey(down, pr, pc);
  const auto at = std::lower_bound(m_takenInOrder.begin(), m_takenInOrder.end(), key,
                                   [](const auto& taken, const auto& k) { return taken.first < k; });
  if (at != m_takenInOrder.end() && at->first == key) return at->second;
  // after the pages taken, the others in page order
  const ULONGLONG before = ULONGLONG(at - m_takenInOrder.begin());
  return UINT(std::min<ULONGLONG>(m_taken.size() + 1 + index - before, UINT_MAX));
}

std::pair<UINT, UINT> CGXGridPrintImp::PageAt(CGXProperties* props, UINT page, UINT rowPages, UINT colPages) const {
  if (page >= 1 && page <= m_taken.size()) return m_taken[page - 1];
  const bool down = DownFirst(props);
  // the k-th page not taken, in page order: k plus the taken pages before
  // it, the taken ones whose index less those taken before them is k or less
  const ULONGLONG k = page < 1 ? 0 : ULONGLONG(page) - 1 - m_taken.size();
  auto index = [&](size_t i) {
    const auto& key = m_takenInOrder[i].first;
    return down ? OrderIndex(down, key.second, key.first, rowPages, colPages)
                : OrderIndex(down, key.first, key.second, rowPages, colPages);
  };
  size_t lo = 0, hi = m_takenInOrder.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (index(mid) - mid <= k) lo = mid + 1;
    else hi = mid;
  }
  const ULONGLONG x = k + lo;
  if (down) return {UINT(x % std::max(rowPages, 1u)), UINT(x / std::max(rowPages, 1u))};
  return {UINT(x / std::max(colPages, 1u)), UINT(x % std::max(colPages, 1u))};
}

void CGXGridPrintImp::TakePages(CGXProperties* props, std::vector<std::pair<UINT, UINT>> taken) {
  const bool down = DownFirst(props);
  m_takenInOrder.clear();
  for (size_t i = 0; i < taken.size(); ++i)
    m_takenInOrder.push_back({OrderKey(down, taken[i].first, taken[i].second), UINT(i + 1)});
  std::sort(m_takenInOrder.begin(), m_takenInOrder.end());
  m_taken = std::move(taken);
}

CGXGridPrintImp::CGXGridPrintImp() = default;
CGXGridPrintImp::~CGXGridPrintImp() = default;

// The header's and footer's cells are measured through the job's measures
// while the pages are laid out, or while a page prints; outside, every call
// measures.  The measures last from the job's page layout to its end: a
// page prints with what its layout measured.
class CGXGridPrintImp::MeasuresScope {
 public:
  MeasuresScope(CGXGridPrintImp* imp, CGXGridParam* p, CDC* pDC, bool layout) : m_imp(imp) {
    CGXProperties* props = p ? p->GetProperties() : nullptr;
    CGXStylesMap* styles = p ? p->GetStylesMap() : nullptr;
    if (layout || !imp->m_pJobMeasures || !imp->m_pJobMeasures->Renew(props, styles, pDC))
      imp->m_pJobMeasures = std::make_unique<CGXPrintMeasures>(props, styles, pDC);
    imp->m_pMeasures = imp->m_pJobMeasures.get();
    imp->m_bSameRoom = imp->m_bHaveRoom = FALSE;
  }
  ~MeasuresScope() {
    m_imp->m_pMeasures = nullptr;
    m_imp->m_bSameRoom = m_imp->m_bHaveRoom = FALSE;
  }
  MeasuresScope(const MeasuresScope&) = delete;
  MeasuresScope& operator=(const MeasuresScope&) = delete;

 private:
  CGXGridPrintImp* m_imp;
};

void CGXGridPrintImp::OnBeginPrinting(CGXGridCore* g, CDC* pDC, CPrintInfo* pInfo) {
  CGXGridParam* p = g->GetParam();
  if (!p || !pDC) return;
  // a grid that fetches rows on demand loads them all before the pages are
  // laid out (not for a preview)
  if (!pInfo || !pInfo->m_bPreview) g->OnBeforeRowColAccess(CGXGridCore::GX_INVALID - 1, CGXGridCore::GX_INVALID - 1);
  g->TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE);
  g->OnPrepareDC(pDC, pInfo);
  DWORD screenTop = g->GetTopRow(), screenLeft = g->GetLeftCol();
  // floating areas are worked out again for the printer, in pools of the job
  const GX_DATA_IMPS& imps = GXGetDataImps();
  if (imps.pSpanCellPoolImp && !p->m_pSpanPrintFloatPool)
    p->m_pSpanPrintFloatPool = imps.pSpanCellPoolImp->CreateSpanCellPool();
  if (imps.pDelayedRangePoolImp && !p->m_pDelayedPrintFloatPool)
    p->m_pDelayedPrintFloatPool = imps.pDelayedRangePoolImp->CreateDelayedRangePool();
  g->DelayFloatCells(CGXCellRange().SetTable());
  PrintScope scope(g, pDC);
  g->UpdatePrintFontMetrics(pDC);
  MeasuresScope measures(this, p, pDC, true);
  // (texts that read alike for any page number take one room on every page)
  if (pInfo && p->GetProperties())
    m_bSameRoom = HeaderFooterTexts(g, 1, 1, pInfo->GetMinPage()) == HeaderFooterTexts(g, 22, 333, pInfo->GetMinPage());
  // the first page's rectangle: the columns' width and the one page of a
  // selection (the header and footer take height only)
  const CRect rect =
      pInfo ? PageRectOf(g, pDC, pInfo, pInfo->GetMinPage(), std::max(pInfo->GetMinPage(), 1u)) : PageRect(g, pDC);
  g->SetPrintRect(rect);
  DWORD nRows = g->GetRowCount(), nCols = g->GetColCount();
  DWORD fr = g->GetFrozenRows(), fc = g->GetFrozenCols();
  CGXCellRange area(fr + 1, fc + 1, nRows, nCols);
  BOOL selection = pInfo && pInfo->m_pPD && (pInfo->m_pPD->m_pd.Flags & PD_SELECTION);
  m_bSelection = selection;
  if (selection && !p->m_SelRects.IsEmpty()) {
    area = *p->m_SelRects.GetRange(p->m_SelRects.GetTailPosition());
    area.ExpandToCells(fr + 1, fc + 1, nRows, nCols);
  }
  g->m_aPrintRowBreaks.clear();
  g->m_aPrintColBreaks.clear();
  TakePages(nullptr, {});
  BOOL stopped = FALSE;
  if (selection && p->m_SelRects.IsEmpty()) {
    // one page from the screen's top-left cell
    g->SetPrintTopLeft(screenTop, screenLeft);
    g->ResetVisibleCaches();
    BOOL pastR = FALSE, pastC = FALSE;
    DWORD r = g->CalcBottomRowFromRectEx(rect, pastR), c = g->CalcRightColFromRectEx(rect, pastC);
    g->m_aPrintRowBreaks = {screenTop, pastR ? nRows + 1 : r + 1};
    g->m_aPrintColBreaks = {screenLeft, pastC ? nCols + 1 : c + 1};
  } else {
    // Laying the pages out is a long operation that Esc stops (the largest
    // grid has tens of millions of pages).
    CGXLongOperation op;
    CGXProperties* props = p->GetProperties();
    g->m_aPrintColBreaks = Breaks(
        g, FALSE, std::max(area.left, fc + 1), area.right, [&](size_t) { return rect; },
        props ? &props->m_awColBreaks : nullptr, op, stopped);
    const UINT colPages = UINT(std::max<size_t>(g->m_aPrintColBreaks.size(), 2) - 1);
    if (!stopped)
      g->m_aPrintRowBreaks = LayRows(g, pDC, pInfo, {std::max(area.top, fr + 1)}, area.bottom, colPages, op, stopped);
    g->SetPrintRect(rect);
  }
  if (stopped) {
    // no pages: nothing is printed, the preview shows none
    g->m_aPrintRowBreaks.clear();
    g->m_aPrintColBreaks.clear();
    g->m_nPrintPages = 0;
    if (pInfo) pInfo->SetMaxPage(0);
    return;
  }
  UINT rowPages = UINT(std::max<size_t>(g->m_aPrintRowBreaks.size(), 2) - 1);
  UINT colPages = UINT(std::max<size_t>(g->m_aPrintColBreaks.size(), 2) - 1);
  UINT pages = rowPages * colPages;
  g->m_nPrintPages = pages;
  if (pInfo) {
    pInfo->SetMaxPage(pages);
    // the one page of an empty selection leaves the description as it is
    CString desc;
    desc.Format(" / %u", pages);
    if (!(selection && p->m_SelRects.IsEmpty())) pInfo->m_strPageDesc += desc;
    // the preview opens at the page that holds the screen's top-left cell
    if (pInfo->m_bPreview && !(selection && p->m_SelRects.IsEmpty())) {
      UINT pr = PageOf(g->m_aPrintRowBreaks, screenTop), pc = PageOf(g->m_aPrintColBreaks, screenLeft);
      pInfo->m_nCurPage = PageNumberOf(p->GetProperties(), pr, pc, rowPages, colPages);
    }
  }
}

CRect CGXGridPrintImp::PageRectOf(CGXGridCore* g, CDC* pDC, CPrintInfo* pInfo, UINT page, UINT pages) {
  CGXGridParam* p = g->GetParam();
  CGXProperties* props = p ? p->GetProperties() : nullptr;
  if (!props || !pInfo) return PageRect(g, pDC);
  SetPageTokens(props, GridDocument(g), p, page, pages, pInfo->GetMinPage());
  // a header and footer without page numbers take the same room on every page
  if (m_bSameRoom && m_bHaveRoom) return m_room;
  m_room = PageRect(g, pDC);
  m_bHaveRoom = TRUE;
  return m_room;
}

CString CGXGridPrintImp::HeaderFooterTexts(CGXGridCore* g, UINT page, UINT pages, UINT minPage) {
  CGXGridParam* p = g->GetParam();
  CGXProperties* props = p ? p->GetProperties() : nullptr;
  if (!props) return CString();
  SetPageTokens(props, GridDocument(g), p, page, pages, minPage);
  CString texts;
  for (CGXData* data : {&props->GetDataHeader(), &props->GetDataFooter()})
    for (DWORD r = 1; r <= 10; ++r)
      for (DWORD c = 1; c <= 3; ++c) {
        if (const CGXStyle* s = CGXPrintMeasures::Cell(m_pMeasures, *data, p->GetStylesMap(), r, c))
          texts += SubstTokens(props, s->GetValue());
        texts += '\x1f';
      }
  return texts;
}

std::vector<DWORD> CGXGridPrintImp::RowBreaks(CGXGridCore* g, CDC* pDC, CPrintInfo* pInfo, DWORD first, DWORD last,
                                              size_t k0, UINT rowPages, UINT colPages, UINT pages, UINT worst,
                                              CGXLongOperation& op, BOOL& stopped) {
  CGXGridParam* p = g->GetParam();
  CGXProperties* props = p ? p->GetProperties() : nullptr;
  // (the widest page numbers are the first and the last ones)
  CRect shortest;
  if (worst) {
    shortest = PageRectOf(g, pDC, pInfo, 1, worst);
    const CRect r = PageRectOf(g, pDC, pInfo, worst, worst);
    if (r.Height() < shortest.Height()) shortest = r;
  }
  // the rows of a page row fit the shortest room of its pages
  auto roomOf = [&](size_t k) {
    if (worst) return shortest;
    CRect best;
    for (UINT pc = 0; pc < colPages; ++pc) {
      const UINT pr = UINT(std::min<size_t>(k0 + k, UINT_MAX - 1));
      const CRect r = PageRectOf(g, pDC, pInfo, PageNumberOf(props, pr, pc, rowPages, colPages), pages);
      if (pc == 0 || r.Height() < best.Height()) best = r;
    }
    return best;
  };
  return Breaks(g, TRUE, first, last, roomOf, props ? &props->m_awRowBreaks : nullptr, op, stopped);
}

std::vector<DWORD> CGXGridPrintImp::LayRows(CGXGridCore* g, CDC* pDC, CPrintInfo* pInfo, std::vector<DWORD> kept,
                                            DWORD last, UINT colPages, CGXLongOperation& op, BOOL& stopped) {
  // Each page row is laid out with the room its own pages' header and
  // footer leave: a page number that gains a digit may wrap a header line.
  // The page numbers and the page count those texts show come from the
  // layout, so it is made again until they agree with it.  More pages
  // never give fewer, but pages numbered down then across may take a
  // round for every few pages: after a few rounds every page row takes the
  // room of the widest page numbers the pages can have (first the most
  // pages the rows can fill, then the most the layout with that room has).
  const size_t k0 = kept.size() - 1;
  const DWORD first = kept.back();
  auto whole = [&](const std::vector<DWORD>& more) {
    std::vector<DWORD> b = kept;
    b.insert(b.end(), more.begin() + 1, more.end());
    return b;
  };
  auto pagesOf = [&](ULONGLONG rowPages) { return UINT(std::min<ULONGLONG>(rowPages * colPages, UINT_MAX)); };
  UINT rowPages = UINT(k0 + 1);
  std::vector<DWORD> more;
  if (pInfo && !m_bSameRoom) {
    // The first round starts from as many page rows as the room of the
    // first page to lay out gives every page row: where the header and
    // footer take the same room on each page, that round's page numbers
    // and count are those the pages print with, and each page's header and
    // footer are laid out once.
    CGXGridParam* p = g->GetParam();
    CGXProperties* props = p ? p->GetProperties() : nullptr;
    const CRect room =
        PageRectOf(g, pDC, pInfo, PageNumberOf(props, UINT(k0), 0, rowPages, colPages), pagesOf(rowPages));
    more = Breaks(
        g, TRUE, first, last, [&](size_t) { return room; }, props ? &props->m_awRowBreaks : nullptr, op, stopped);
    if (stopped) return whole(more);
    rowPages = UINT(k0 + std::max<size_t>(more.size(), 2) - 1);
  }
  for (int round = 0; round < 4; ++round) {
    more = RowBreaks(g, pDC, pInfo, first, last, k0, rowPages, colPages, pagesOf(rowPages), 0, op, stopped);
    const UINT rows = UINT(k0 + std::max<size_t>(more.size(), 2) - 1);
    // texts that show no page number take the same room on every page
    if (stopped || rows == rowPages || !pInfo || m_bSameRoom) return whole(more);
    rowPages = rows;
  }
  UINT worst = pagesOf(ULONGLONG(k0) + (ULONGLONG(last) - first + 1));
  for (int round = 0; round < 2 && !stopped; ++round) {
    more = RowBreaks(g, pDC, pInfo, first, last, k0, 0, colPages, 0, worst, op, stopped);
    worst = pagesOf(k0 + std::max<size_t>(more.size(), 2) - 1);
  }
  return whole(more);
}

// The page less its margins, as the grid adjusts it (never empty).
CRect CGXGridPrintImp::PageRect(CGXGridCore* g, CDC* pDC) {
  CRect page(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
  pDC->DPtoLP(&page);
  CPrintInfo info;
  info.m_rectDraw = page;
  g->OnAdjustPrintRectangle(pDC, &info);
  CRect r = info.m_rectDraw;
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  // header lines reach down from the header distance and footer lines up
  // from the footer distance: where they need more than the margins leave,
  // the cells start below the header and end above the footer.  The cells
  // keep a quarter of the height the margins give them at least; when the
  // header and footer need more than the rest together, each gets half of
  // it or more (what the other leaves), and is cut where its room ends
  CGXGridParam* p = g->GetParam();
  CGXProperties* props = p ? p->GetProperties() : nullptr;
  if (!props) return r;
  CGXStylesMap* styles = p->GetStylesMap();
  const LONGLONG header =
      HeaderTop(props) + (LONGLONG)CalcHeaderFooterHeight(props, pDC, props->GetDataHeader(), styles);
  const LONGLONG footer =
      FooterBottom(props, page) - (LONGLONG)CalcHeaderFooterHeight(props, pDC, props->GetDataFooter(), styles);
  const LONGLONG height = r.Height(), spare = height - height / 4;
  const LONGLONG needH = std::max<LONGLONG>(0, header - r.top), needF = std::max<LONGLONG>(0, r.bottom - footer);
  LONGLONG roomH = needH, roomF = needF;
  if (needH + needF > spare) {
    roomH = std::min(needH, std::max(spare / 2, spare - needF));
    roomF = std::min(needF, spare - roomH);
  }
  r.top = int(r.top + roomH);
  r.bottom = int(r.bottom - roomF);
  return r;
}

void CGXGridPrintImp::OnPrint(CGXGridCore* g, CDC* pDC, CPrintInfo* pInfo) {
  CGXGridParam* p = g->GetParam();
  if (!p || !pDC || !pInfo) return;
  auto& rb = g->m_aPrintRowBreaks;
  auto& cb = g->m_aPrintColBreaks;
  if (rb.size() < 2 || cb.size() < 2) return;
  CGXProperties* props = p->GetProperties();
  PrintScope scope(g, pDC);
  MeasuresScope measures(this, p, pDC, false);
  // the page's token values first: the room kept for the header and
  // footer is then the room they take when they are drawn
  if (props) SetPageTokens(props, pInfo, GridDocument(g), p);
  CRect rect = PageRect(g, pDC);
  if (!m_bSelection && (cb.back() <= g->GetColCount() || rb.back() <= g->GetRowCount())) {
    // Rows (columns) added since the pages were laid out get pages too,
    // laid out as the first ones were (a layout Esc stops adds none).  In a
    // print, the pages numbered before this one keep their numbers, rows
    // and columns, and every other page follows them in page order; a
    // preview, which shows any page, lays them all out again.
    CGXLongOperation op;
    BOOL stopped = FALSE;
    const UINT oldRows = UINT(rb.size() - 1), oldCols = UINT(cb.size() - 1);
    std::vector<std::pair<UINT, UINT>> taken;
    UINT keptRows = 0, keptCols = 0;  // the page rows (columns) that hold such a page
    if (!pInfo->m_bPreview)
      for (UINT n = 1; n < pInfo->m_nCurPage && ULONGLONG(n) <= ULONGLONG(oldRows) * oldCols; ++n) {
        taken.push_back(PageAt(props, n, oldRows, oldCols));
        keptRows = std::max(keptRows, taken.back().first + 1);
        keptCols = std::max(keptCols, taken.back().second + 1);
      }
    std::vector<DWORD> cols = cb, rows = rb;
    if (cols.back() <= g->GetColCount()) {
      // the last page column takes added columns while none of its pages is taken
      const size_t from = keptCols < oldCols ? oldCols - 1 : oldCols;
      std::vector<DWORD> more = Breaks(
          g, FALSE, cols[from], g->GetColCount(), [&](size_t) { return rect; }, props ? &props->m_awColBreaks : nullptr,
          op, stopped);
      cols.resize(from);
      cols.insert(cols.end(), more.begin(), more.end());
    }
    // Every page's numbers and the count may have changed: the rows of the
    // page rows without a page taken are laid out again
    auto oldTaken = m_taken;
    if (!stopped) {
      TakePages(props, taken);
      rows = LayRows(g, pDC, pInfo, std::vector<DWORD>(rows.begin(), rows.begin() + keptRows + 1), g->GetRowCount(),
                     UINT(cols.size() - 1), op, stopped);
    }
    if (!stopped) {
      cb = cols;
      rb = rows;
      g->m_nPrintPages = UINT((rb.size() - 1) * (cb.size() - 1));
      pInfo->SetMaxPage(g->m_nPrintPages);
    } else {
      TakePages(props, std::move(oldTaken));
    }
    // the page's own tokens and room again
    if (props) SetPageTokens(props, pInfo, GridDocument(g), p);
    rect = PageRect(g, pDC);
  }
  UINT rowPages = UINT(rb.size() - 1), colPages = UINT(cb.size() - 1);
  UINT page = pInfo->m_nCurPage;
  if (page < 1 || page > rowPages * colPages) return;
  const auto [pr, pc] = PageAt(props, page, rowPages, colPages);
  g->SetPrintRect(rect);
  g->SetPrintTopLeft(rb[pr], cb[pc]);
  g->ResetVisibleCaches();
  DWORD lastRow = std::min(rb[pr + 1] - 1, g->GetRowCount()), lastCol = std::min(cb[pc + 1] - 1, g->GetColCount());
  DWORD r = g->GetClientRow(lastRow), c = g->GetClientCol(lastCol);
  LONGLONG w = g->CalcSumOfClientColWidths(0, c), h = g->CalcSumOfClientRowHeights(0, r);
  // centred in the room they leave; cells larger than their room start at
  // the room's start and are cut at the far side
  CRect cells = rect;
  if (!props || props->m_bCenterHorizontal) cells.left += int(std::max<LONGLONG>(0, (rect.Width() - w) / 2));
  if (props && props->m_bCenterVertical) cells.top += int(std::max<LONGLONG>(0, (rect.Height() - h) / 2));
  cells.right = int(cells.left + std::min<LONGLONG>(w, rect.Width()));
  cells.bottom = int(cells.top + std::min<LONGLONG>(h, rect.Height()));
  pInfo->m_rectDraw = rect;
  g->OnPrintHeaderAndFooter(pDC, pInfo);
  g->SetPrintRect(cells);
  if (!props || props->m_bPrintFrame) {
    // two-pixel lines around the cells, one pixel off them; with the grid
    // lines on the cells' bottom and right pixel the last ones are the frame
    int w = cells.Width(), h = cells.Height();
    if (p->m_bGridLinesBottomRight) --w, --h;
    const int l = cells.left, t = cells.top;
    g->DrawInvertLine(pDC, l - 1, t - 1, w + 3, 2, 2, 0, 0);
    g->DrawInvertLine(pDC, l - 1, t + h, w + 3, 2, 2, 0, 0);
    g->DrawInvertLine(pDC, l - 1, t - 1, 2, h + 3, 1, 0, 0);
    g->DrawInvertLine(pDC, l + w, t - 1, 2, h + 3, 1, 0, 0);
  }
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&cells);
  g->DrawGridArea(pDC, cells);
  pDC->RestoreDC(saved);
  pInfo->m_bContinuePrinting = page < rowPages * colPages;
}

void CGXGridPrintImp::OnEndPrinting(CGXGridCore* g, CDC*, CPrintInfo*) {
  g->SetPrinting(FALSE, FALSE);
  TakePages(nullptr, {});
  m_pJobMeasures.reset();
  // the printer's objects and floating areas are of no use to the screen
  g->FreeObjectCache();
  if (CGXGridParam* p = g->GetParam()) {
    delete p->m_pSpanPrintFloatPool;
    delete p->m_pDelayedPrintFloatPool;
    p->m_pSpanPrintFloatPool = nullptr;
    p->m_pDelayedPrintFloatPool = nullptr;
  }
  g->UpdateFontMetrics();
  g->m_nPrintPages = 0;
  g->InvalidateGrid(TRUE);
}

void CGXGridPrintImp::SetPageTokens(CGXProperties* props, CPrintInfo* pInfo, CDocument* pDoc, CGXGridParam* pParam) {
  SetPageTokens(props, pDoc, pParam, pInfo->m_nCurPage, pInfo->GetMaxPage(), pInfo->GetMinPage());
}

void CGXGridPrintImp::SetPageTokens(CGXProperties* props, CDocument* pDoc, CGXGridParam* pParam, UINT nPage,
                                    UINT nPages, UINT nMinPage) {
  CString values[6];
  if (pDoc) values[0] = pDoc->GetTitle();
  if (CWinApp* app = AfxGetApp()) values[1] = app->m_pszAppName ? app->m_pszAppName : "";
  // signed: a start page below 1 numbers the first pages 0, -1, ...
  LONGLONG page = nPage;
  if (props->m_nFirstPage != -1) page = LONGLONG(props->m_nFirstPage) + nPage - nMinPage;
  values[2].Format("%d", int(page));
  values[3].Format("%d", int(nPages));
  if (pParam) values[5] = pParam->m_sSheetName;
  for (int i = 0; i < 6; ++i) m_tokens[i] = values[i];
}

void CGXGridPrintImp::PrintHeaderFooter(CGXProperties* props, CDC* pDC, CPrintInfo* pInfo, CDocument* pDoc,
                                        CGXGridParam* pParam) {
  if (!props || !pDC || !pInfo) return;
  SetPageTokens(props, pInfo, pDoc, pParam);
  CGXStylesMap* styles = pParam ? pParam->GetStylesMap() : nullptr;
  // the header from the header distance down to the cells, the footer
  // below the cells up to the footer distance; each prints the lines that
  // its room holds, never over the cells nor off the page
  const CRect draw = pInfo->m_rectDraw;
  CRect header(draw.left, HeaderTop(props), draw.right, draw.top);
  DrawHeaderFooter(props, pDC, pInfo, header, props->GetDataHeader(), styles);
  CRect page(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
  pDC->DPtoLP(&page);
  const int b = FooterBottom(props, page);
  const int f = CalcHeaderFooterHeight(props, pDC, props->GetDataFooter(), styles);
  // (a footer taller than its room starts below the cells)
  const int top = int(std::max<LONGLONG>(draw.bottom, (LONGLONG)b - f));
  CRect footer(draw.left, top, draw.right, b);
  DrawHeaderFooter(props, pDC, pInfo, footer, props->GetDataFooter(), styles);
}

int CGXGridPrintImp::CalcHeaderFooterHeight(CGXProperties* props, CDC* pDC, CGXData& data, CGXStylesMap* pStyles) {
  // each cell as high as its lines in its column as drawn (tokens replaced)
  CGXPrintMeasures* m = m_pMeasures;
  const auto edges = HeaderFooterColumns(this, props, pDC, data, pStyles, 0, HeaderFooterTextWidth(props, pDC) + 16, m);
  LONGLONG best = 0;
  for (DWORD c = 1; c <= 3; ++c) {
    const int width = edges[c - 1].second - edges[c - 1].first;
    LONGLONG sum = 0;
    for (DWORD r = 1; r <= 10; ++r) {
      const CGXStyle* s = CGXPrintMeasures::Cell(m, data, pStyles, r, c);
      if (!s) continue;
      sum += CGXPrintMeasures::Text(m, this, props, pDC, data, pStyles, r, c, *s, width).height;
    }
    best = std::max(best, sum);
  }
  return int(std::min<LONGLONG>(best, INT_MAX / 2));
}

void CGXGridPrintImp::DrawHeaderFooter(CGXProperties* props, CDC* pDC, CPrintInfo*, const CRect& rect, CGXData& data,
                                       CGXStylesMap* pStyles) {
  static const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  const auto edges = HeaderFooterColumns(this, props, pDC, data, pStyles, rect.left, rect.right, m_pMeasures);
  for (DWORD c = 1; c <= 3; ++c) {
    const int left = edges[c - 1].first, right = edges[c - 1].second;
    int y = rect.top;
    for (DWORD r = 1; r <= 10; ++r) {
      const CGXStyle* cell = CGXPrintMeasures::Cell(m_pMeasures, data, pStyles, r, c);
      if (!cell) continue;
      const CGXStyle s = *cell;
      CellFont font(pDC, s);
      // a cell's line breaks start new lines, and a line wider than its
      // column goes on in the next line rather than into the next column
      // or off the paper; the next cell starts below its last line
      const std::vector<CString> lines =
          CGXPrintMeasures::CellLines(m_pMeasures, this, props, pDC, data, pStyles, r, c, s, right - left).lines;
      TEXTMETRIC tm{};
      pDC->GetTextMetrics(&tm);
      const int step = CGXDrawingAndFormatting::GetLineStep(pDC);
      // a line that would end below the rectangle is not printed, nor what
      // follows it in the column
      const int lh = font.LineHeight();
      bool full = false;
      for (size_t i = 0; i < lines.size() && !full; ++i) {
        const LONGLONG top = y + LONGLONG(i) * step;
        full = top + lh > rect.bottom;
        if (full) break;
        CRect lr(left, int(top), right, int(top + 2 * (tm.tmHeight + tm.tmExternalLeading)));
        DrawTextInLines(pDC, lines[i], lines[i].GetLength(), lr, align[c - 1] | DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK);
      }
      if (full) break;
      y += CellTextHeight(pDC, int(lines.size()), lh);
    }
  }
}

unsigned long long GXPrintTokenBytesReplaced() { return t_tokenBytes; }
unsigned long long GXPrintCellLayouts() { return t_cellLayouts; }

CString CGXGridPrintImp::SubstTokens(CGXProperties* pProps, const CString& input) {
  t_tokenBytes += unsigned(input.GetLength());
  // the properties' token names (a program may rename them or add its own),
  // by their index: 0 document, 1 application, 2 page, 3 pages, 4 date,
  // 5 sheet; the first in index order that the text starts with, any case
  CStringArray defaults;
  if (!pProps)
    for (const char* t : {"$F", "$A", "$P", "$N", "$D", "$R"}) defaults.Add(t);
  const CStringArray& names = pProps ? pProps->m_sTokenArray : defaults;
  // The text between tokens is copied in runs, and a token's value is
  // handed the next kilobyte of the text after it (room for any argument a
  // token takes), not all of it: a header of many tokens costs its length,
  // not its square.  What the value leaves of that text is text again.
  constexpr int kMaxArgs = 1024;
  CString text = input;
  int n = text.GetLength(), pos = 0, run = 0;
  CString out;
  while (pos < n) {
    const char* at = LPCTSTR(text) + pos;
    int hit = -1;
    for (INT_PTR i = 0; i < names.GetSize() && hit < 0; ++i) {
      const CString& name = names[i];
      if (!name.IsEmpty() && n - pos >= name.GetLength() && _strnicmp(at, name, size_t(name.GetLength())) == 0)
        hit = int(i);
    }
    if (hit < 0) {
      ++pos;
      continue;
    }
    out.Append(LPCTSTR(text) + run, pos - run);
    pos += names[hit].GetLength();
    const int end = pos + std::min(n - pos, kMaxArgs);
    CString rest(LPCTSTR(text) + pos, end - pos);
    out += GetTokenValue(pProps, hit, rest);
    const int kept = rest.GetLength();
    if (kept <= end - pos && std::memcmp(LPCTSTR(rest), LPCTSTR(text) + end - kept, size_t(kept)) == 0) {
      pos = end - kept;
    } else {  // a value that rewrote its text: that text goes on in its place
      text = rest + text.Mid(end);
      n = text.GetLength();
      pos = 0;
    }
    run = pos;
  }
  out.Append(LPCTSTR(text) + run, pos - run);
  return out;
}

CString CGXGridPrintImp::GetTokenValue(CGXProperties* pProps, int nToken, CString& rest) {
  if (nToken != 4) return nToken >= 0 && nToken < 6 ? m_tokens[nToken] : CString();
  CString fmt = GetTokenArgs(pProps, rest);
  if (fmt.IsEmpty()) fmt = "%c";
  // the format comes from stored header texts: only known conversions pass,
  // and a format that is too long or unknown gives an empty text
  if (fmt.GetLength() > 64) return CString();
  const char* f = fmt;
  for (int i = 0; f[i]; ++i)
    if (f[i] == '%' && (!f[i + 1] || !strchr("aAbBcdHIjmMpSUwWxXyYZ%", f[i + 1]))) return CString();
    else if (f[i] == '%') ++i;
  // the local time of the system's clock, in the user's language (names
  // and forms of the layer's locale, whatever the process's LC_TIME)
  time_t now = time_t(quilex::WallClockUnixMs() / 1000);
  struct tm local {};
  if (!localtime_r(&now, &local)) return CString();
  return CTime(now).Format(f);
}

CString CGXGridPrintImp::GetTokenArgs(CGXProperties*, CString& rest) {
  if (rest.IsEmpty() || rest[0] != '{') return CString();
  int close = rest.Find('}');
  if (close < 0) return CString();
  CString args = rest.Mid(1, close - 1);
  rest = rest.Mid(close + 1);
  return args;
}

// ---- the properties' print side ----

namespace {

// What the properties ask of printing goes to the print implementation of
// the first grid that uses them; without one they get nothing.
class CGXPropertiesPrintImp : public CGXAbstractPropertiesPrintImp {
 public:
  void PrintHeaderFooter(CGXProperties* pProps, CDC* pDC, CPrintInfo* pInfo, CDocument* pDoc,
                         CGXGridParam* pParam) override {
    CGXGridCore* g = nullptr;
    if (CGXAbstractGridPrintImp* imp = ImpOf(pProps, g)) imp->PrintHeaderFooter(pProps, pDC, pInfo, pDoc, pParam);
  }
  int CalcHeaderFooterHeight(CGXProperties* pProps, CDC* pDC, CGXData& data, CGXStylesMap* pStyles) override {
    CGXGridCore* g = nullptr;
    CGXAbstractGridPrintImp* imp = ImpOf(pProps, g);
    return imp && pDC ? imp->CalcHeaderFooterHeight(pProps, pDC, data, pStyles) : 0;
  }
  void DrawHeaderFooter(CGXProperties* pProps, CDC* pDC, CPrintInfo* pInfo, const RECT& rect, CGXData& data,
                        CGXStylesMap* pStyles) override {
    CGXGridCore* g = nullptr;
    if (CGXAbstractGridPrintImp* imp = ImpOf(pProps, g); imp && pDC)
      imp->DrawHeaderFooter(pProps, pDC, pInfo, CRect(rect), data, pStyles);
  }
  CString SubstTokens(CGXProperties* pProps, const CString& text) override {
    CGXGridCore* g = nullptr;
    CGXAbstractGridPrintImp* imp = ImpOf(pProps, g);
    return imp ? imp->SubstTokens(pProps, text) : CString();
  }
  CString GetTokenValue(CGXProperties* pProps, int nToken, CString& args) override {
    CGXGridCore* g = nullptr;
    CGXAbstractGridPrintImp* imp = ImpOf(pProps, g);
    return imp ? imp->GetTokenValue(pProps, nToken, args) : CString();
  }
  CString GetTokenArgs(CGXProperties* pProps, CString& rest) override {
    CGXGridCore* g = nullptr;
    CGXAbstractGridPrintImp* imp = ImpOf(pProps, g);
    return imp ? imp->GetTokenArgs(pProps, rest) : CString();
  }

 private:
  static CGXAbstractGridPrintImp* ImpOf(CGXProperties* pProps, CGXGridCore*& g) {
    CGXLibraryState* state = GXGetAppData();
    g = pProps && state ? state->FindFirstGrid(pProps) : nullptr;
    return g ? g->m_pPrintImp : nullptr;
  }
};

}  // namespace

void GXEnablePropertiesPrinting() {
  static CGXPropertiesPrintImp imp;
  CGXProperties::SetPrintImp(&imp);
}
