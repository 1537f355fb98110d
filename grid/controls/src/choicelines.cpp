// Kept line indexes of long choice lists.
#include "choicelines.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {
// Shorter lists are walked: splitting them costs more than the walk.
constexpr int kIndexedFrom = 1024;  // bytes
// Longer ones are walked too rather than kept alive for the thread (at
// most kKeptLists lists of this size and their indexes stay held).
constexpr int kIndexedUpTo = 2 << 20;
// A grid shows a few lists at a time (one per combo column).
constexpr size_t kKeptLists = 8;

struct LineIndex {
  // A copy sharing the caller's buffer: while it is held the buffer is
  // neither freed nor written in place (a write copies it first), so a list
  // with the same buffer is this very text.
  CString list;
  std::vector<std::pair<int, int>> lines;  // start, length
};

// Most recently used first.
std::vector<LineIndex>& Kept() {
  thread_local std::vector<LineIndex> kept;
  return kept;
}

const LineIndex& IndexOf(const CString& choices) {
  std::vector<LineIndex>& kept = Kept();
  const int len = choices.GetLength();
  auto same = [&](const LineIndex& k) {
    return k.list.GetLength() == len && (k.list.GetString() == choices.GetString() ||
                                         std::memcmp(k.list.GetString(), choices.GetString(), (size_t)len) == 0);
  };
  auto it = std::find_if(kept.begin(), kept.end(), same);
  if (it == kept.end()) {
    LineIndex made{choices, {}};
    GXForEachChoiceLine(choices, [&](int, const char* p, int n) {
      made.lines.emplace_back((int)(p - choices.GetString()), n);
      return true;
    });
    if (kept.size() >= kKeptLists) kept.pop_back();
    kept.insert(kept.begin(), std::move(made));
    return kept.front();
  }
  // the same text in another buffer: the caller's is kept from now on, so
  // the cells after this one find it without comparing the text
  if (it->list.GetString() != choices.GetString()) it->list = choices;
  std::rotate(kept.begin(), it, it + 1);
  return kept.front();
}
}  // namespace

bool GXChoiceLineAt(const CString& choices, int n, const char*& start, int& len) {
  if (n < 0) return false;
  const int size = choices.GetLength();
  if (size < kIndexedFrom || size > kIndexedUpTo) {
    bool found = false;
    GXForEachChoiceLine(choices, [&](int i, const char* p, int l) {
      if (i != n) return true;
      start = p, len = l, found = true;
      return false;
    });
    return found;
  }
  const LineIndex& index = IndexOf(choices);
  if ((size_t)n >= index.lines.size()) return false;
  // the caller's own buffer: the kept copy may be another one of same text
  start = choices.GetString() + index.lines[(size_t)n].first;
  len = index.lines[(size_t)n].second;
  return true;
}
