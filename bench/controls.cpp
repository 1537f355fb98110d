// The standard controls: one scroll step (Down key, with its repaint) in a
// list box of 100,000 items, filling a sorted one, and one key (with its
// repaint) typed into a word-wrapped multi-line edit of 100 bytes and 32 KB.
// A one-line edit holding one paragraph of 32 KB and 1 MB (Latin, and
// right-to-left words): a click and a key, each with its repaint (target:
// under 20 ms each at both sizes).  A word-wrapped multi-line edit holding
// 32 KB and 1 MB (one paragraph of words, one word without blanks, many
// short lines): a click, Right, Down, End, a typed key and a page of
// scrolling, each with its repaint (target: under 20 ms each).  A key
// typed before a character of 20,000 and 200,000 code points in a wrapped
// edit and a rich edit (the same time at both).
#include <platform/backend.h>
#include <platform/controls.h>
#include <platform/offscreen.h>
#include <platform/richedit.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "offscreen_session.h"

namespace {

// state.range(0): the list's selection style (0 single, LBS_EXTENDEDSEL: a
// plain Down there reselects one item among 100,000).
void Setup() {
  StartOffscreenBenchSession([] { quilex::controls::RegisterClasses(); });
}

void BM_ListBoxDownKeyIn100kItems(benchmark::State& state) {
  Setup();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 240, 200, nullptr, nullptr, nullptr, nullptr);
  HWND lb = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | (DWORD)state.range(0), 0,
                           0, 200, 180, top, nullptr, nullptr, nullptr);
  char buf[32];
  for (int i = 0; i < 100000; ++i) {
    std::snprintf(buf, sizeof buf, "Item %06d", i);
    SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)buf);
  }
  SetFocus(lb);
  auto restart = [&] {
    SendMessage(lb, LB_SETCURSEL, 50000, 0);
    SendMessage(lb, LB_SETCARETINDEX, 50000, 0);
    quilex::offscreen::Pump();
  };
  restart();
  for (auto _ : state) {
    quilex::offscreen::Press(VK_DOWN);  // moves the selection, scrolls a row and paints
    if (SendMessage(lb, LB_GETCARETINDEX, 0, 0) >= 99990) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
  }
  DestroyWindow(top);
}
BENCHMARK(BM_ListBoxDownKeyIn100kItems)->Arg(0)->Arg(LBS_EXTENDEDSEL)->Unit(benchmark::kMicrosecond);

// Filling a sorted list with 100,000 items that arrive in no order.
void BM_SortedListBoxFill100kItems(benchmark::State& state) {
  Setup();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 240, 200, nullptr, nullptr, nullptr, nullptr);
  char buf[32];
  for (auto _ : state) {
    HWND lb = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT, 0, 0, 200, 180, top,
                             nullptr, nullptr, nullptr);
    unsigned x = 12345;
    for (int i = 0; i < 100000; ++i) {
      x = x * 1103515245u + 12345u;
      std::snprintf(buf, sizeof buf, "Item %08u", x);
      SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)buf);
    }
    DestroyWindow(lb);
  }
  DestroyWindow(top);
}
BENCHMARK(BM_SortedListBoxFill100kItems)->Unit(benchmark::kMillisecond)->Iterations(1);

// The timed loop of a key: 'A' typed into edit `e` with its repaint, then
// the Backspace that takes it out again, not timed.
void TypeKeys(benchmark::State& state, HWND e) {
  const int length = GetWindowTextLength(e);
  for (auto _ : state) {
    quilex::offscreen::Press('A');
    quilex::offscreen::Pump();
    state.PauseTiming();
    if (GetWindowTextLength(e) != length + 1) state.SkipWithError("the key was not typed into the edit");
    quilex::offscreen::Press(VK_BACK);
    quilex::offscreen::Pump();
    state.ResumeTiming();
  }
}

// state.range(0): the text's length in bytes; state.range(1): 1 types in the middle.
void BM_TypeKeyInWrappedEdit(benchmark::State& state) {
  Setup();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr, nullptr, nullptr);
  std::string text;
  while ((long)text.size() < state.range(0)) text += "spike rate and unit ";
  HWND e = CreateWindowEx(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 0, 400, 280,
                          top, nullptr, nullptr, nullptr);
  SendMessage(e, EM_LIMITTEXT, 0x7FFFFFFE, 0);
  SetFocus(e);
  const long at = state.range(1) ? (long)text.size() / 2 : (long)text.size();
  SendMessage(e, EM_SETSEL, at, at);
  quilex::offscreen::Pump();
  TypeKeys(state, e);
  DestroyWindow(top);
}
BENCHMARK(BM_TypeKeyInWrappedEdit)
    ->Args({100, 0})
    ->Args({32 * 1024, 0})
    ->Args({32 * 1024, 1})
    ->Unit(benchmark::kMillisecond);

// One paragraph of `bytes` bytes: words of Latin text with accents, a dash
// and numbers that differ all along, no line break; `rtl` 1: Hebrew words
// instead (right-to-left text, laid out in stretches of several runs); 2:
// Hebrew words only, no numbers (one right-to-left run all along).
std::string LongLine(long bytes, long rtl = 0) {
  std::string t;
  const char* latin[] = {"spike", "rate", "caf\xC3\xA9", "unit", "\xE2\x80\x94", "channel"};
  const char* hebrew[] = {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", "\xD7\x96\xD7\x94"};
  for (long i = 0; (long)t.size() < bytes; ++i) {
    t.append(rtl ? hebrew[i % 3] : latin[i % 6]).append(" ");
    if (rtl != 2) t.append(std::to_string(i)).append(" ");
  }
  t.resize((size_t)bytes);
  while (!t.empty() && ((unsigned char)t.back() & 0xC0) == 0x80) t.pop_back();  // no split character at the end
  if (!t.empty() && (unsigned char)t.back() >= 0xC0) t.pop_back();
  return t;
}

// An edit of 400 x 22 pixels holding one long line, the caret in its middle.
// state.range(0): the text's length; state.range(1): 0 a single-line edit, 1
// a multi-line edit with ES_AUTOHSCROLL (the grid's edit cells);
// state.range(2): 1 right-to-left words, 2 right-to-left words only.
HWND LongLineEdit(benchmark::State& state, HWND* top) {
  Setup();
  *top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 60, nullptr, nullptr, nullptr, nullptr);
  const DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (state.range(1) ? ES_MULTILINE : 0);
  HWND e = CreateWindowEx(0, "Edit", "", style, 10, 10, 400, 22, *top, nullptr, nullptr, nullptr);
  SendMessage(e, EM_LIMITTEXT, 0x7FFFFFFE, 0);
  SetWindowText(e, LongLine(state.range(0), state.range(2)).c_str());
  SetFocus(e);
  const long at = (long)state.range(0) / 2;
  SendMessage(e, EM_SETSEL, at, at);
  quilex::offscreen::Pump();
  return e;
}

// A click into the edit (press and release, then the repaint), at places
// that take turns, each checked to move the caret; target: under 20 ms at
// 32 KB and 1 MB.
void BM_ClickInLongOneLineEdit(benchmark::State& state) {
  HWND top = nullptr;
  HWND e = LongLineEdit(state, &top);
  POINT p{0, 11};
  ClientToScreen(e, &p);
  int i = 0;
  DWORD last = (DWORD)-1;
  for (auto _ : state) {
    const int x = p.x + 20 + (i++ % 7) * 50;
    quilex::offscreen::Click(x, p.y);
    quilex::offscreen::Pump();
    state.PauseTiming();
    DWORD caret = 0;
    SendMessage(e, EM_GETSEL, (WPARAM)&caret, 0);
    if (caret == last) state.SkipWithError("the click did not move the caret");
    last = caret;
    quilex::offscreen::ForgetLastClick();  // no double click
    state.ResumeTiming();
  }
  DestroyWindow(top);
}
// 32 KB and 1 MB, in a single-line and in a multi-line edit, and of
// right-to-left words, with numbers between them and alone, in a single-line
// edit
void LongLineArgs(benchmark::internal::Benchmark* b) {
  for (long multi : {0, 1})
    for (long bytes : {32 * 1024, 1024 * 1024}) b->Args({bytes, multi, 0});
  for (long rtl : {1, 2})
    for (long bytes : {32 * 1024, 1024 * 1024}) b->Args({bytes, 0, rtl});
}
BENCHMARK(BM_ClickInLongOneLineEdit)->Apply(LongLineArgs)->Unit(benchmark::kMillisecond);

// A key typed in the middle of the line, with its repaint (the Backspace
// that takes it out again is not timed); target: under 20 ms at 32 KB and 1 MB.
void BM_TypeKeyInLongOneLineEdit(benchmark::State& state) {
  HWND top = nullptr;
  TypeKeys(state, LongLineEdit(state, &top));
  DestroyWindow(top);
}
BENCHMARK(BM_TypeKeyInLongOneLineEdit)->Apply(LongLineArgs)->Unit(benchmark::kMillisecond);

// Text for a wrapped edit of `bytes` bytes.  kind 0: one paragraph of
// words; 1: one word without blanks (it breaks between characters); 2: many
// short lines.
std::string WrappedText(long bytes, long kind) {
  if (kind == 0) return LongLine(bytes);
  std::string t;
  for (long i = 0; (long)t.size() < bytes; ++i) {
    if (kind == 1) t.append("spikerate").append(std::to_string(i)).append("caf\xC3\xA9");
    else t.append("unit ").append(std::to_string(i)).append(" rate caf\xC3\xA9\r\n");
  }
  t.resize((size_t)bytes);
  while (!t.empty() && (((unsigned char)t.back() & 0xC0) == 0x80 || t.back() == '\r')) t.pop_back();
  if (!t.empty() && (unsigned char)t.back() >= 0xC0) t.pop_back();
  return t;
}

// The steps of BM_StepInLongWrappedEdit.
enum WrappedStep { kClick, kRight, kDown, kEnd, kTypeKey, kScroll };

// One step in a word-wrapped edit of 400 x 280 pixels holding
// state.range(0) bytes of text of kind state.range(1) (WrappedText), the
// caret in its middle; state.range(2) the step (WrappedStep), each with its
// repaint; state.range(3): 1 adds a horizontal scroll bar (whose range is
// the widest line's width).  Target: under 20 ms each.
void BM_StepInLongWrappedEdit(benchmark::State& state) {
  Setup();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr, nullptr, nullptr);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | (state.range(3) ? WS_HSCROLL : 0);
  HWND e = CreateWindowEx(0, "Edit", "", style, 0, 0, 400, 280, top, nullptr, nullptr, nullptr);
  SendMessage(e, EM_LIMITTEXT, 0x7FFFFFFE, 0);
  const std::string text = WrappedText(state.range(0), state.range(1));
  SetWindowText(e, text.c_str());
  SetFocus(e);
  const long middle = (long)text.size() / 2;
  auto restart = [&] {
    SendMessage(e, EM_SETSEL, middle, middle);
    quilex::offscreen::Pump();
  };
  restart();
  const auto step = (WrappedStep)state.range(2);
  if (step == kTypeKey) {
    TypeKeys(state, e);
    DestroyWindow(top);
    return;
  }
  POINT p{0, 0};
  ClientToScreen(e, &p);
  int i = 0;
  DWORD last = (DWORD)-1;
  for (auto _ : state) {
    ++i;
    switch (step) {
      case kClick: quilex::offscreen::Click(p.x + 20 + (i % 7) * 50, p.y + 10 + (i % 5) * 40); break;
      case kRight: quilex::offscreen::Press(VK_RIGHT); break;
      case kDown: quilex::offscreen::Press(VK_DOWN); break;
      case kEnd: quilex::offscreen::Press(VK_END); break;
      case kScroll: SendMessage(e, WM_VSCROLL, i % 2 ? SB_PAGEDOWN : SB_PAGEUP, 0); break;
      default: break;
    }
    quilex::offscreen::Pump();
    state.PauseTiming();
    DWORD caret = 0;
    SendMessage(e, EM_GETSEL, (WPARAM)&caret, 0);
    if (step != kScroll && caret == last) state.SkipWithError("the step did not move the caret");
    last = caret;
    if (step == kClick) quilex::offscreen::ForgetLastClick();  // no double click
    if (step == kEnd) {
      quilex::offscreen::Press(VK_DOWN);  // the next End goes to another line's end
      quilex::offscreen::Pump();
    }
    if ((step == kRight || step == kDown || step == kEnd) && (long)caret > middle + (long)text.size() / 4) restart();
    state.ResumeTiming();
  }
  DestroyWindow(top);
}
// 32 KB and 1 MB, each kind of text, each step; a click, a key and a page
// of scrolling in a paragraph of words with both scroll bars
void WrappedArgs(benchmark::internal::Benchmark* b) {
  for (long bytes : {32 * 1024, 1024 * 1024})
    for (long kind : {0, 1, 2})
      for (long step = kClick; step <= kScroll; ++step) b->Args({bytes, kind, step, 0});
  for (long bytes : {32 * 1024, 1024 * 1024})
    for (long step : {kClick, kTypeKey, kScroll}) b->Args({bytes, 0, step, 1});
}
BENCHMARK(BM_StepInLongWrappedEdit)->Apply(WrappedArgs)->Unit(benchmark::kMillisecond);

// A key typed (and its repaint) in front of a letter with state.range(0)
// combining accents (one character of thousands of code points) in a
// word-wrapped edit (state.range(1) 0) or a rich edit (1): the line measures
// and draws the character only as far as it shows it, so the key costs the
// same at 20,000 and 200,000 accents.
void BM_TypeKeyBeforeALongCharacter(benchmark::State& state) {
  Setup();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr, nullptr, nullptr);
  std::string text = "x a";
  for (long i = 0; i < state.range(0); ++i) text += "\xCC\x81";
  text += "b y";
  HWND e = CreateWindowEx(0, state.range(1) ? RICHEDIT_CLASS : "Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                          400, 280, top, nullptr, nullptr, nullptr);
  SendMessage(e, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessage(e, EM_LIMITTEXT, 0x7FFFFFFE, 0);
  SetWindowText(e, text.c_str());
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 2, 2);
  quilex::offscreen::Pump();
  TypeKeys(state, e);
  DestroyWindow(top);
}
BENCHMARK(BM_TypeKeyBeforeALongCharacter)
    ->Args({20000, 0})
    ->Args({200000, 0})
    ->Args({20000, 1})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
