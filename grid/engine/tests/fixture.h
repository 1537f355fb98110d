// What the grid engine's tests share: a fresh library state per test, a
// grid window in a top-level window on the offscreen backend, and small
// feature implementations that stand in for the features.
#pragma once

#include <grid/gxfindstate.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstate.h>
#include <grid/gxwnd.h>
#include <platform/backend.h>
#include <platform/locale.h>
#include <platform/offscreen.h>
#include <platform/testing/session.h>
#include <platform/views.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Reaches the core's protected state.
class CGXGridCoreTestPeer {
 public:
  static void SetFontMetrics(CGXGridCore& g, int dx, int dy) {
    g.m_dxFont = dx;
    g.m_dyFont = dy;
  }
  static DWORD TopRow(CGXGridCore& g) { return g.m_nTopRow; }
};

// Hidden rows and columns kept in ordered sets.
class TestHideImp : public CGXAbstractGridHideCellsImp {
 public:
  std::set<DWORD> rows, cols;
  long isRowHiddenCalls = 0;
  BOOL HideRows(CGXGridCore* g, DWORD a, DWORD b, BOOL h, UINT, int) override {
    for (ULONGLONG r = a; r <= b; ++r) StoreHideRow(g, (DWORD)r, h);
    return TRUE;
  }
  BOOL HideCols(CGXGridCore* g, DWORD a, DWORD b, BOOL h, UINT, int) override {
    for (ULONGLONG c = a; c <= b; ++c) StoreHideCol(g, (DWORD)c, h);
    return TRUE;
  }
  BOOL IsRowHidden(CGXGridCore*, DWORD r) override {
    ++isRowHiddenCalls;
    return rows.count(r) != 0;
  }
  BOOL IsColHidden(CGXGridCore*, DWORD c) override { return cols.count(c) != 0; }
  BOOL StoreHideRow(CGXGridCore*, DWORD r, BOOL h) override {
    if (h) rows.insert(r);
    else rows.erase(r);
    return TRUE;
  }
  BOOL StoreHideCol(CGXGridCore*, DWORD c, BOOL h) override {
    if (h) cols.insert(c);
    else cols.erase(c);
    return TRUE;
  }
  DWORD GetHiddenRowCount(CGXGridCore*, DWORD a, DWORD b) override {
    return (DWORD)std::distance(rows.lower_bound(a), rows.upper_bound(b));
  }
  DWORD GetHiddenColCount(CGXGridCore*, DWORD a, DWORD b) override {
    return (DWORD)std::distance(cols.lower_bound(a), cols.upper_bound(b));
  }
  void InsertRows(CGXGridCore*, DWORD, DWORD) override {}
  void RemoveRows(CGXGridCore*, DWORD, DWORD) override {}
  void InsertCols(CGXGridCore*, DWORD, DWORD) override {}
  void RemoveCols(CGXGridCore*, DWORD, DWORD) override {}
};

// Covered blocks from the parameter object's covered-range list.
class TestCoveredImp : public CGXAbstractGridCoveredCellsImp {
 public:
  BOOL SetCoveredCellsRowCol(CGXGridCore* g, DWORD r, DWORD c, DWORD r2, DWORD c2, UINT, int) override {
    g->GetParam()->m_CoveredCellsList.AddRange(CGXCellRange(r, c, r2, c2));
    return TRUE;
  }
  CGXCellRange* GetCoveredCellsRowCol(CGXGridCore* g, DWORD r, DWORD c, CGXCellRange& range) override {
    POSITION pos = g->GetParam()->m_CoveredCellsList.FindRange(r, c);
    if (!pos) return nullptr;
    range = *g->GetParam()->m_CoveredCellsList.GetRange(pos);
    return &range;
  }
};

// Resizing by dragging: the column takes the width up to the release point.
class TestResizeImp : public CGXAbstractGridUserResizeCellsImp {
 public:
  int starts = 0, moves = 0, ends = 0, cancels = 0;
  int startX = 0, startWidth = 0;
  BOOL tracking = FALSE;
  DWORD row = 0, col = 0;
  BOOL OnLButtonDown(CGXGridCore* g, CPoint pt, UINT, int& ht, DWORD& r, DWORD& c) override {
    startX = pt.x;
    row = r;
    col = c;
    tracking = g->OnStartTrackingResize(r, c, ht == 1 ? 2 : 1);
    if (tracking) g->CaptureMouse();
    return TRUE;
  }
  BOOL OnMouseMove(CGXGridCore* g, CPoint pt, UINT) override {
    if (!tracking) return FALSE;
    CSize size(pt.x - startX, 0);
    g->OnMoveTrackingResize(row, col, 2, size);
    return TRUE;
  }
  BOOL OnLButtonUp(CGXGridCore* g, CPoint pt, UINT) override {
    if (!tracking) return FALSE;
    tracking = FALSE;
    CSize size(pt.x - startX, 0);
    g->OnEndTrackingResize(row, col, 2, size);
    return TRUE;
  }
  BOOL OnStartTrackingResize(CGXGridCore* g, DWORD, DWORD c, int) override {
    ++starts;
    startWidth = g->GetColWidth(c);
    return TRUE;
  }
  void OnMoveTrackingResize(CGXGridCore*, DWORD, DWORD, int, CSize&) override { ++moves; }
  void OnEndTrackingResize(CGXGridCore* g, DWORD, DWORD c, int mode, CSize& size) override {
    ++ends;
    if (mode == 2) g->SetColWidth(c, c, startWidth + size.cx);
  }
  void OnCancelTrackingResize(CGXGridCore*) override {
    ++cancels;
    tracking = FALSE;
  }
};

// A data object that marks the cells a recalculation changed.
class MarkingData : public CGXData {
 public:
  std::set<std::pair<DWORD, DWORD>> changed;
  BOOL GetUpdateFlag(DWORD r, DWORD c) override { return changed.count({r, c}) != 0; }
  BOOL SetUpdateFlag(DWORD r, DWORD c, BOOL b) override {
    if (b) changed.insert({r, c});
    else changed.erase({r, c});
    return TRUE;
  }
};

// Prints every page of the grid into a PDF at the resolution on paper of
// the size (A4 unless told; begin, each page, end, as a view's print loop
// does); the number of pages.
UINT PrintToPdf(CGXGridCore* g, const std::string& pdf, int dpi, double paperWidthMM = 210, double paperHeightMM = 297);
// The standard output of a command (pdfinfo, pdftotext).
std::string RunTool(const std::string& cmd);
// The clipboard's CF_TEXT up to its first zero or the end of its block.
std::string ClipboardText();
// Keys as a user presses them, on the offscreen backend: steps separated by
// blanks, each a key by name ("Tab", "Back", "Shift+Home", "Ctrl+V"; a single
// character is its own key) or a text: 'text' typed (its bytes beyond ASCII
// one WM_CHAR each, as the backends deliver them), "text" typed whole (its
// bytes queued to the focus window before the first is handled, as an input
// method commits them).
void PressKeys(const std::string& script);

class GridTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void DropGrid();
  // A grid window of the given client size with rows x cols cells (the
  // given window object, else a plain one; owned by the test).
  CGXGridWnd* MakeGrid(DWORD rows, DWORD cols, int width = 640, int height = 480, CGXGridWnd* pGrid = nullptr);
  std::string OutPath(const std::string& name) const;
  std::unique_ptr<CWnd> m_frame;
  CGXGridWnd* m_grid = nullptr;
};

// A find/replace record with the settings of one search, as the grid's
// find and replace hands it to a cell's control.
inline CGXFindReplaceState FindSettings(LPCTSTR pszFind, BOOL bCase, LPCTSTR pszReplace = "") {
  CGXFindReplaceState s;
  s.m_strFind = pszFind;
  s.m_strReplace = pszReplace;
  s.m_bCase = bCase;
  s.PrepareSearchText();
  return s;
}

// Opens the document in a new main frame of the application (its first view
// of the class given); false when the frame cannot be made.
inline bool OpenFrame(CWinApp* app, CDocument* doc, CRuntimeClass* pViewClass, CFrameWnd* frame) {
  CCreateContext ctx;
  ctx.m_pNewViewClass = pViewClass;
  ctx.m_pCurrentDoc = doc;
  if (!frame->Create(nullptr, "Grid", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 520), nullptr, nullptr, 0, &ctx))
    return false;
  app->m_pMainWnd = frame;
  frame->InitialUpdateFrame(doc, TRUE);
  return true;
}

// A frame whose views are panes of a dynamic splitter of up to 2 x 2 panes.
class CGridSplitFrame : public CFrameWnd {
 public:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    return m_split.Create(this, 2, 2, CSize(30, 30), pContext);
  }
  CSplitterWnd m_split;
};

// A French desktop's numbers as the C library gives them: the German table
// with a narrow no-break space (U+202F, three bytes) between digit groups.
inline quilex::LocaleTable FrenchTestLocale() {
  quilex::LocaleTable t = quilex::GermanTestLocale();
  t.items[LOCALE_STHOUSAND] = t.items[LOCALE_SMONTHOUSANDSEP] = "\u202f";
  return t;
}

// The languages numbers are tried in: English writes a decimal point,
// German and French a decimal comma (French groups digits with a separator
// of three bytes).
struct NumberLanguage {
  const char* name;
  quilex::LocaleTable table;
  bool comma;
};
inline std::vector<NumberLanguage> NumberLanguages() {
  return {{"English", quilex::EnglishUSLocale(), false},
          {"German", quilex::GermanTestLocale(), true},
          {"French", FrenchTestLocale(), true}};
}

// The user's language for a scope, as a program meets it: the layer's
// locale, and the grid's separators read from it (as the library reads
// them when it starts); at its end the process's locale and its separators.
class UserLanguageScope {
 public:
  explicit UserLanguageScope(const quilex::LocaleTable& table) : m_scope(std::make_unique<quilex::LocaleScope>(table)) {
    GXReadNumberSeparators();
  }
  ~UserLanguageScope() {
    m_scope.reset();
    GXReadNumberSeparators();
  }
  UserLanguageScope(const UserLanguageScope&) = delete;
  UserLanguageScope& operator=(const UserLanguageScope&) = delete;

 private:
  std::unique_ptr<quilex::LocaleScope> m_scope;
};
