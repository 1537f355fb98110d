/*
 * Gives a test a grid window in a popup frame, and helpers that drive it with scripted keys, print
 * it to a PDF and read the clipboard. SetUp clears the library's state before initialising it, and
 * TearDown drops the windows before clearing it again. MakeGrid and DropGrid share m_grid and
 * m_frame, so one grid exists at a time and a pointer from an earlier MakeGrid is dead after the
 * next. The key and print helpers are free functions that need no fixture.
 */
#include "fixture.h"

#include <platform/offscreen.h>
#include <platform/clipboard.h>
#include <platform/globalmem.h>
#include <platform/printing.h>
#include <platform/testing/session.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

void GridTest::SetUp() {
  SessionTest::SetUp();
  // a press of the test before at the same place must not make this one's
  // first press a double click
  quilex::offscreen::ForgetLastClick();
  GXResetLibraryState();
  InitGridLibrary();
}

void GridTest::DropGrid() {
  // The grid is a child of the frame, so its window goes first, while both C++ objects still
  // exist.
  if (m_grid && m_grid->m_hWnd) m_grid->DestroyWindow();
  delete m_grid;
  m_grid = nullptr;
  if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
  m_frame.reset();
}

void GridTest::TearDown() {
  DropGrid();
  GXResetLibraryState();
  SessionTest::TearDown();
}

CGXGridWnd* GridTest::MakeGrid(DWORD rows, DWORD cols, int width, int height, CGXGridWnd* pGrid) {
  DropGrid();  // a test that makes a second grid ends the first
  m_frame = std::make_unique<CWnd>();
  CRect wr(0, 0, width, height);
  ::AdjustWindowRectEx(&wr, WS_POPUP, FALSE, 0);
  m_frame->CreateEx(0, AfxRegisterWndClass(0), "grid", WS_POPUP | WS_VISIBLE, 0, 0, wr.Width(), wr.Height(), nullptr,
                    nullptr);
  // A grid passed in belongs to the fixture from here on: DropGrid deletes it.
  m_grid = pGrid ? pGrid : new CGXGridWnd;
  m_grid->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, width, height), m_frame.get(), 1);
  m_grid->SetScrollBarMode(SB_BOTH, 4, FALSE);  // bars kept in step, never shown: the client stays fixed
  m_grid->Initialize();
  m_grid->SetRowCount(rows, 0);
  m_grid->SetColCount(cols, 0);
  m_grid->GetParam()->EmptyUndoList();  // the set-up is no step a test undoes
  m_grid->UpdateScrollbars(TRUE, FALSE);
  return m_grid;
}

std::string GridTest::OutPath(const std::string& name) const {
  const char* dir = std::getenv("QUILEX_GRID_PICTURES");
  return (dir ? std::string(dir) : temp_dir()) + "/" + name;
}

UINT PrintToPdf(CGXGridCore* g, const std::string& pdf, int dpi, double paperWidthMM, double paperHeightMM) {
  quilex::PrinterSettings ps;
  ps.output = pdf;
  ps.dpi = dpi;
  ps.paperWidthMM = paperWidthMM;
  ps.paperHeightMM = paperHeightMM;
  CDC dc;
  if (!dc.Attach(quilex::CreatePdfPrinterDC(ps))) return 0;
  dc.m_bPrinting = TRUE;
  CPrintInfo info;
  g->OnBeginPrinting(&dc, &info);
  // The count is read only after OnBeginPrinting has had the printer DC.
  UINT pages = g->GetPrintPageCount();
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "grid";
  dc.StartDoc(&di);
  for (UINT p = 1; p <= pages; ++p) {
    dc.StartPage();
    g->OnPrepareDC(&dc, &info);
    info.m_nCurPage = p;
    g->OnGridPrint(&dc, &info);
    dc.EndPage();
  }
  dc.EndDoc();
  g->OnEndPrinting(&dc, &info);
  return pages;
}

std::string RunTool(const std::string& cmd) { return quilex::testing::CommandOutput(cmd); }

// A script is steps parted by white space, so quoted text holds no blanks. In 'ab' Ctrl+Shift+Home
// the first step types two letters and the second presses Home with both keys held.
void PressKeys(const std::string& script) {
  namespace off = quilex::offscreen;
  std::istringstream in(script);
  std::string step;
  while (in >> step) {
    if (step.front() == '\'') {
      off::Type(step.substr(1, step.size() - 2));
      continue;
    }
    if (step.front() == '"') {
      HWND to = ::GetFocus();
      // The cast keeps a char above 127 from being sign-extended into WPARAM.
      for (char c : step.substr(1, step.size() - 2)) ::PostMessage(to, WM_CHAR, (WPARAM)(unsigned char)c, 1);
      off::Pump();
      continue;
    }
    bool shift = false, ctrl = false;
    for (;;) {
      if (step.rfind("Shift+", 0) == 0) shift = true, step = step.substr(6);
      else if (step.rfind("Ctrl+", 0) == 0) ctrl = true, step = step.substr(5);
      else break;
    }
    static const std::map<std::string, UINT> named = {{"Back", VK_BACK},    {"Del", VK_DELETE}, {"Home", VK_HOME},
                                                      {"End", VK_END},      {"Left", VK_LEFT},  {"Right", VK_RIGHT},
                                                      {"Up", VK_UP},        {"Down", VK_DOWN},  {"Tab", VK_TAB},
                                                      {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE}, {"F2", VK_F2}};
    const auto it = named.find(step);
    if (shift) off::Key(VK_SHIFT, true);
    if (ctrl) off::Key(VK_CONTROL, true);
    // A step not in the table gives its first character as the virtual key code, so letters are
    // written in upper case: Ctrl+C sends 0x43.
    off::Press(it != named.end() ? it->second : (UINT)step[0]);
    if (ctrl) off::Key(VK_CONTROL, false);
    if (shift) off::Key(VK_SHIFT, false);
  }
}

std::string ClipboardText() {
  std::string s;
  if (!::OpenClipboard(nullptr)) return "<not open>";
  if (HGLOBAL h = ::GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(::GlobalLock(h));
    // The block's size bounds the search, so text without a terminating null is not read past its
    // end.
    s.assign(p, strnlen(p, ::GlobalSize(h)));
    ::GlobalUnlock(h);
  }
  ::CloseClipboard();
  return s;
}
