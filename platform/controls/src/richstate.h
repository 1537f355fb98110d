// The rich edit control's state and what its sources share (richlines.cpp:
// a paragraph's lines; richlayout.cpp: the lines in the window;
// richediting.cpp: selection, editing and keys; richpaint.cpp: drawing;
// richedit.cpp: the window procedure; richoptions.cpp: options and target
// device; richstream.cpp: streams and find).
#pragma once

#include <platform/richedit.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "edit_core_runs.h"
#include "richdoc.h"

namespace quilex::controls::rich {

using quilex::richedit::CharFmt;
using quilex::richedit::Doc;

struct LineL {
  size_t start, end;  // relative to the paragraph start; end before the break
  int height, ascent;
  int x0;        // x of its start from the paragraph's start (tab stops count from there)
  size_t reach;  // relative: the text before it decided the line (its end and metrics)
  // relative: bytes from here on are the line's overflow, not shown (the
  // rest of a character of thousands of code points past the width or past
  // the bytes a line measures); SIZE_MAX: all is shown
  size_t shown = SIZE_MAX;
};
// The lines of a paragraph at a width.  An edit inside the paragraph keeps
// them until it is laid out again: bytes [editAt, editOldEnd) of the text
// they were laid out for are [editAt, editNewEnd) now.
struct ParaL {
  bool valid = false;
  int width = 0;
  std::vector<LineL> lines;
  bool edited = false;
  size_t editAt = 0, editOldEnd = 0, editNewEnd = 0;
};

// How a layout measures: a DC, the width to fill, and the font of a format.
struct Measure {
  HDC dc;
  int width;
  int dpiX;
  std::function<HFONT(uint16_t)> font;
};

struct RichState {
  Doc doc;
  size_t anchor = 0, caret = 0;
  uint16_t insFmt = 0;  // the format of text typed or inserted at an empty selection
  uint16_t defFmt = 0;
  DWORD eventMask = 0;
  size_t limit = 32767;
  bool modified = false;
  bool hideSel = false;
  bool sysBk = true;
  COLORREF bk = 0;
  HFONT setFont = nullptr;
  std::vector<ParaL> layout;
  size_t firstInvalid = 0;         // paragraphs before it are laid out
  std::vector<size_t> lineBefore;  // lines before each paragraph (valid below prefixValid)
  size_t prefixValid = 0;
  size_t topLine = 0;
  std::map<uint16_t, HFONT> fonts;
  bool tracking = false;
  bool canUndo = false, typingRun = false;
  std::unique_ptr<Doc> undoDoc;
  std::vector<ParaL> undoLayout;  // the lines of undoDoc
  size_t undoAnchor = 0, undoCaret = 0;
  std::string pending;
  CHARRANGE lastSel{0, 0};
  DWORD options = 0;      // ECO_* that are not window styles
  LONG targetWidth = 0;   // EM_SETTARGETDEVICE: 0 the window, 1 no wrapping, else twips
  bool resizing = false;  // an EN_REQUESTRESIZE is being answered
  // Lines that do not wrap (each a paragraph, or its part between line
  // breaks) kept as runs with their widths, so that a step on a long one
  // measures what it shows (edit_core_runs.h); those of undoDoc.
  editcore::LineRuns runs, undoRuns;
  size_t SelStart() const { return std::min(anchor, caret); }
  size_t SelEnd() const { return std::max(anchor, caret); }
};

// richlines.cpp (what else of a paragraph's lines the rooms share is in
// richlines.h)
void FreeFonts(RichState* st);

// richlayout.cpp
// The layout after a change of the document: an edit inside a paragraph
// keeps its lines to lay out again from where the edit begins; other
// changed paragraphs are laid out afresh.
void Changed(RichState* st, const Doc::Change& ch);
// All of the layout thrown away.
void ResetLayout(RichState* st);
void EnsureLayout(HWND h, RichState* st);
size_t TotalLines(HWND h, RichState* st);
std::pair<size_t, size_t> LineAt(RichState* st, size_t line);
size_t LineOfPos(HWND h, RichState* st, size_t pos);
std::pair<size_t, size_t> LineRange(RichState* st, size_t line);
size_t LineShownEnd(RichState* st, size_t line);
int LineHeightAt(RichState* st, size_t line);
// The top of a line in client coordinates (lines above the first shown go up).
int LineTop(HWND h, RichState* st, size_t line);
int VisibleLines(HWND h, RichState* st);
int AlignOffset(HWND h, RichState* st, const Measure& m, size_t line);
POINT PosToPoint(HWND h, RichState* st, size_t pos);
size_t PosFromPoint(HWND h, RichState* st, int x, int y);
RECT TextRect(HWND h);

// richediting.cpp
// EN_SELCHANGE when asked for and the selection moved; EN_UPDATE and EN_CHANGE.
void NotifySelChange(HWND h, RichState* st);
void TextChanged(HWND h, RichState* st);
void PlaceCaret(HWND h, RichState* st);
void ScrollTo(HWND h, RichState* st, long top);
void ScrollCaretIntoView(HWND h, RichState* st);
void Redraw(HWND h, RichState* st);
void SetSelection(HWND h, RichState* st, size_t anchor, size_t caret, bool scroll = true);
bool ReplaceSelection(HWND h, RichState* st, const std::string& raw, bool undo, bool typing);
void SetAllText(HWND h, RichState* st, const std::string& s);
std::string SelectedText(RichState* st);
// Line breaks as "\r\n".
std::string WithCrLf(const std::string& s);
void Copy(RichState* st);
void Paste(HWND h, RichState* st);
void Undo(HWND h, RichState* st);
bool IsSpace(char c);
void KeyDown(HWND h, RichState* st, UINT vk);
void Char(HWND h, RichState* st, unsigned char c);

// richpaint.cpp
void Paint(HWND h, RichState* st, HDC dc);
LRESULT FormatRange(RichState* st, BOOL render, FORMATRANGE* fr);

// richoptions.cpp
// The width lines wrap at, in pixels.
int WrapWidth(HWND h, RichState* st);
// Whether lines do not wrap (EM_SETTARGETDEVICE with a width of 1).
inline bool Unwrapped(const RichState* st) { return st->targetWidth == 1; }
// EN_REQUESTRESIZE to the parent when asked for (ENM_REQUESTRESIZE).
void RequestResize(HWND h, RichState* st);
LRESULT OnEmSetOptions(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnEmGetOptions(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnEmSetTargetDevice(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnEmRequestResize(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnEmScroll(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam);

// richstream.cpp
LRESULT StreamIn(HWND h, RichState* st, WPARAM format, EDITSTREAM* es);
LRESULT StreamOut(RichState* st, WPARAM format, EDITSTREAM* es);
LONG Find(RichState* st, DWORD flags, const CHARRANGE& cr, const char* what, CHARRANGE* found);

}  // namespace quilex::controls::rich
