/*
 * Passes each debug text to a bounded record in memory, to standard error when QUILEX_DEBUG is
 * neither empty nor "0", and to an optional hook. DebugPrintf, TellUser and OutputDebugString all
 * end in Emit, which holds the sink's mutex only for the record and the hook pointer.
 */
#include <platform/debug.h>
#include <platform/cnumber.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <mutex>

namespace quilex {
namespace {

// The record keeps the latest entries only, so a chatty program cannot grow
// without bound.
constexpr size_t kKeep = 10000;

struct Sink {
  std::mutex m;
  std::vector<std::string> lines;
  std::shared_ptr<std::function<void(const std::string&)>> hook;
};

Sink& TheSink() {
  // Never freed, so code that runs during static destruction can still emit.
  static Sink* s = new Sink;
  return *s;
}

bool ToStderr() {
  const char* v = getenv("QUILEX_DEBUG");
  return v && *v && strcmp(v, "0") != 0;
}

void Emit(std::string text) {
  Sink& s = TheSink();
  std::shared_ptr<std::function<void(const std::string&)>> hook;
  {
    std::lock_guard<std::mutex> lk(s.m);
    // Dropping the oldest 5000 at once keeps the costly erase rare.
    if (s.lines.size() >= kKeep) s.lines.erase(s.lines.begin(), s.lines.begin() + kKeep / 2);
    s.lines.push_back(text);
    // The shared copy keeps the hook alive if SetDebugHook replaces it meanwhile, and calling it
    // after the unlock lets a hook emit text or read the record without deadlock.
    hook = s.hook;
  }
  if (ToStderr()) {
    fwrite(text.data(), 1, text.size(), stderr);
    if (text.empty() || text.back() != '\n') fputc('\n', stderr);
    fflush(stderr);
  }
  if (hook && *hook) (*hook)(text);
}

}  // namespace

std::string ErrnoText(int err) {
  const char* text = strerrordesc_np(err);
  return text ? text : "error " + std::to_string(err);
}

void TellUser(const std::string& text) {
  const char* program = program_invocation_short_name;
  const std::string line = std::string(program && *program ? program : "quilex") + ": " + text + "\n";
  // standard error gets it once, with or without QUILEX_DEBUG
  if (!ToStderr()) {
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
  }
  Emit(line);
}

void DebugPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list ap2;
  // The measuring pass uses up ap, so the writing pass needs its own copy.
  va_copy(ap2, ap);
  int n = quilex::CVsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string text;
  if (n > 0) {
    // The extra byte holds the terminating zero and is trimmed afterwards.
    text.resize((size_t)n + 1);
    quilex::CVsnprintf(text.data(), text.size(), format, ap2);
    text.resize((size_t)n);
  }
  va_end(ap2);
  Emit(std::move(text));
}

std::vector<std::string> DebugOutput() {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lk(s.m);
  return s.lines;
}

void ClearDebugOutput() {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lk(s.m);
  s.lines.clear();
}

void SetDebugHook(std::function<void(const std::string&)> hook) {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lk(s.m);
  s.hook = hook ? std::make_shared<std::function<void(const std::string&)>>(std::move(hook)) : nullptr;
}

}  // namespace quilex

void OutputDebugString(LPCSTR lpOutputString) { quilex::Emit(lpOutputString ? lpOutputString : ""); }
