// The rich edit control: appending a report line at the end of a growing
// report (what the test utility's report log does for every line) with the
// paint that follows, and writing and reading a long report as rich text.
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
