// The rich edit control: appending a report line at the end of a growing
// report (what the test utility's report log does for every line) with the
// paint that follows, a key and a click on a long line that does not wrap,
// and writing and reading a long report as rich text.
#include <platform/tempdir.h>
#include <platform/backend.h>
#include <platform/offscreen.h>
#include <platform/richedit.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "richdoc.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!getenv("QUILEX_SESSION")) {
    static const std::string dir = quilex::MakeTempFolder("quilex-bench");
    if (!dir.empty()) setenv("QUILEX_SESSION", dir.c_str(), 1);
  }
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  quilex::controls::RegisterClasses();
}

const char* Line(int i) {
  static char buf[96];
  std::snprintf(buf, sizeof buf, " 09:26:53 - \t\tBuffer[%d] = 0x%04X\n", i % 6, i & 0xFFFF);
  return buf;
}

// state.range(0): lines already in the report.
void BM_AppendReportLine(benchmark::State& state) {
  Setup();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  HWND re = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 0, 620, 460,
                           top, nullptr, nullptr, nullptr);
  SendMessage(re, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += Line(i);
  SetWindowText(re, text.c_str());
  quilex::offscreen::Pump();
  int i = 0;
  for (auto _ : state) {
    CHARRANGE end{-1, -1};
    SendMessage(re, EM_EXSETSEL, 0, (LPARAM)&end);
    SendMessage(re, EM_REPLACESEL, FALSE, (LPARAM)Line(i++));
    quilex::offscreen::Pump();  // the paint of the new last line
  }
  DestroyWindow(top);
}
BENCHMARK(BM_AppendReportLine)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A rich edit of 400 x 60 pixels whose lines do not wrap, holding one line
// of `bytes` bytes of words (a stretch in bold), the caret in its middle.
HWND LongLineRichEdit(long bytes, HWND* top) {
  Setup();
  *top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 80, nullptr, nullptr, nullptr, nullptr);
  HWND re = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 400, 60, *top, nullptr,
                           nullptr, nullptr);
  SendMessage(re, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessage(re, EM_SETTARGETDEVICE, 0, 1);
  std::string text;
  for (int i = 0; (long)text.size() < bytes; ++i) text += "spike " + std::to_string(i) + " rate caf\xC3\xA9 ";
  SetWindowText(re, text.c_str());
  const LONG mid = (LONG)text.find(' ', text.size() / 2) + 1;
  CHARRANGE bold{mid - 200, mid + 200};
  SendMessage(re, EM_EXSETSEL, 0, (LPARAM)&bold);
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
  SetFocus(re);
  CHARRANGE at{mid, mid};
  SendMessage(re, EM_EXSETSEL, 0, (LPARAM)&at);
  quilex::offscreen::Pump();
  return re;
}

// A key typed in the middle of a long line that does not wrap, with the
// caret placed and the repaint (the Backspace that takes it out again is
// timed too); state.range(0): bytes.  The same at 32 KB and 1 MB.
void BM_KeyInLongUnwrappedLine(benchmark::State& state) {
  HWND top = nullptr;
  HWND re = LongLineRichEdit(state.range(0), &top);
  for (auto _ : state) {
    SendMessage(re, WM_CHAR, 'x', 0);
    SendMessage(re, WM_CHAR, '\b', 0);
    quilex::offscreen::Pump();
  }
  DestroyWindow(top);
}
BENCHMARK(BM_KeyInLongUnwrappedLine)->Arg(32 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

// A click on a long line that does not wrap, at places that take turns, with
// its repaint.  The same at 32 KB and 1 MB.
void BM_ClickInLongUnwrappedLine(benchmark::State& state) {
  HWND top = nullptr;
  HWND re = LongLineRichEdit(state.range(0), &top);
  POINT p{0, 8};
  ClientToScreen(re, &p);
  int i = 0;
  for (auto _ : state) {
    quilex::offscreen::Click(p.x + 20 + (i++ % 7) * 50, p.y);
    quilex::offscreen::Pump();
    state.PauseTiming();
    quilex::offscreen::ForgetLastClick();  // no double click
    state.ResumeTiming();
  }
  DestroyWindow(top);
}
BENCHMARK(BM_ClickInLongUnwrappedLine)->Arg(32 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_RtfWriteAndRead10kLines(benchmark::State& state) {
  quilex::richedit::Doc doc;
  std::string text;
  for (int i = 0; i < 10000; ++i) text += Line(i);
  doc.Replace(0, 0, text, 0);
  for (auto _ : state) {
    const std::string rtf = quilex::richedit::WriteRtf(doc, 0, doc.Size());
    quilex::richedit::Doc back;
    quilex::richedit::ReadRtf(rtf, quilex::richedit::CharFmt{}, &back);
    benchmark::DoNotOptimize(back.Size());
  }
}
BENCHMARK(BM_RtfWriteAndRead10kLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
