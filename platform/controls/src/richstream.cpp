// The rich edit control's streams (EM_STREAMIN, EM_STREAMOUT as RTF or text)
// and its search (EM_FINDTEXT, EM_FINDTEXTEX).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "richstate.h"

#include <platform/locale.h>
#include <platform/mbstring.h>

namespace quilex::controls::rich {

// ---- streams ----

LRESULT StreamIn(HWND h, RichState* st, WPARAM format, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  std::string data;
  es->dwError = 0;
  std::vector<BYTE> buf(4096);
  const size_t cap = (size_t)1 << 30;
  for (;;) {
    LONG got = 0;
    const DWORD err = es->pfnCallback(es->dwCookie, buf.data(), (LONG)buf.size(), &got);
    if (err) {
      es->dwError = err;
      break;
    }
    if (got <= 0) break;
    data.append(reinterpret_cast<const char*>(buf.data()), (size_t)std::min<LONG>(got, (LONG)buf.size()));
    if (data.size() > cap) {
      es->dwError = (DWORD)-1;
      break;
    }
  }
  Doc in;
  const bool selection = (format & SFF_SELECTION) != 0;
  if ((format & 3) == SF_RTF) {
    const CharFmt base = st->doc.Format(selection ? st->insFmt : st->defFmt);
    if (!quilex::richedit::ReadRtf(data, base, &in)) {
      es->dwError = (DWORD)-16;  // not rich text: nothing changes
      return 0;
    }
  } else {
    in.Replace(0, 0, data, in.Intern(st->doc.Format(selection ? st->insFmt : st->defFmt)));
  }
  // The limit holds for streams too: a longer text is cut.
  if (!selection) {
    const CharFmt def = st->doc.Format(st->defFmt);
    st->doc = std::move(in);
    st->defFmt = st->doc.Intern(def);
    FreeFonts(st);
    ResetLayout(st);
    st->topLine = 0;
    st->anchor = st->caret = 0;
    st->insFmt = st->doc.Size() ? st->doc.FmtAt(0) : st->defFmt;
  } else {
    const size_t a = st->SelStart(), b = st->SelEnd();
    Changed(st, st->doc.Replace(a, b, "", st->insFmt));
    const size_t n = in.Size();
    const Doc::Change ch = st->doc.Insert(a, in);
    Changed(st, ch);
    st->anchor = st->caret = a + n;
  }
  if (st->doc.Size() > st->limit) st->limit = st->doc.Size();
  st->canUndo = false;
  TextChanged(h, st);
  if (!selection) st->modified = false;
  NotifySelChange(h, st);
  return (LRESULT)(selection ? st->caret : st->doc.Size());
}

LRESULT StreamOut(RichState* st, WPARAM format, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  const bool selection = (format & SFF_SELECTION) != 0;
  const size_t a = selection ? st->SelStart() : 0, b = selection ? st->SelEnd() : st->doc.Size();
  std::string out;
  if ((format & 3) == SF_RTF) out = quilex::richedit::WriteRtf(st->doc, a, b);
  else out = WithCrLf(st->doc.Text().substr(a, b - a));
  es->dwError = 0;
  size_t done = 0;
  while (done < out.size()) {
    const LONG n = (LONG)std::min<size_t>(4096, out.size() - done);
    LONG took = 0;
    const DWORD err =
        es->pfnCallback(es->dwCookie, reinterpret_cast<LPBYTE>(const_cast<char*>(out.data() + done)), n, &took);
    if (err) {
      es->dwError = err;
      break;
    }
    if (took <= 0) {
      es->dwError = (DWORD)-1;  // the receiver takes nothing more
      break;
    }
    done += (size_t)std::min(took, n);
  }
  return (LRESULT)done;
}

// ---- find ----

namespace {

// A text as units to search: its characters, as they stand when case
// matters, else folded by the user's language (every alphabet; a match may
// then cover another number of bytes than the text searched for).  A match
// is whole characters: a search text cut out of a character finds none.
quilex::FoldedText Units(const std::string& s, bool matchCase) { return quilex::FoldTextWithPositions(s, !matchCase); }

}  // namespace

LONG Find(RichState* st, DWORD flags, const CHARRANGE& cr, const char* what, CHARRANGE* found) {
  if (!what || !*what) return -1;
  const bool matchCase = (flags & FR_MATCHCASE) != 0;
  const std::string t = st->doc.Text();
  const std::string w = quilex::richedit::NormaliseBreaks(what);
  const bool down = (flags & FR_DOWN) != 0;
  const bool whole = (flags & FR_WHOLEWORD) != 0;
  size_t lo = (size_t)std::max<LONG>(0, std::min(cr.cpMin, cr.cpMax < 0 ? cr.cpMin : cr.cpMax));
  size_t hi = cr.cpMax < 0 ? t.size() : std::min<size_t>((size_t)std::max(cr.cpMin, cr.cpMax), t.size());
  if (!down && cr.cpMax >= 0 && cr.cpMax < cr.cpMin) {
    lo = (size_t)std::max<LONG>(0, cr.cpMax);
    hi = std::min<size_t>((size_t)cr.cpMin, t.size());
  }
  if (cr.cpMin < 0) lo = 0;
  lo = std::min(lo, t.size());
  if (w.empty() || lo >= hi) return -1;
  const quilex::FoldedText text = Units(t, matchCase), pattern = Units(w, matchCase);
  const std::u32string_view codes(text.codes), find(pattern.codes);
  const size_t m = find.size();
  if (m > codes.size()) return -1;
  auto isWord = [](char c) { return quilex::IsAsciiAlnum((unsigned char)c) || c == '_' || ((unsigned char)c & 0x80); };
  // the match of units [k, k + m) when it ends by hi (and stands as a word when asked)
  quilex::MatchEdges edge(t.data(), t.size());
  auto fits = [&](size_t k) {
    const size_t b = text.starts[k], e = text.starts[k + m];
    if (b < lo || e > hi) return false;
    if (!edge(b) || !edge(e)) return false;
    if (whole) {
      if (b > 0 && isWord(t[b - 1]) && isWord(w.front())) return false;
      if (e < t.size() && isWord(t[e]) && isWord(w.back())) return false;
    }
    return true;
  };
  auto report = [&](size_t k) {
    if (found) *found = {(LONG)text.starts[k], (LONG)text.starts[k + m]};
    return (LONG)text.starts[k];
  };
  const size_t first = (size_t)(std::lower_bound(text.starts.begin(), text.starts.end(), lo) - text.starts.begin());
  if (down) {
    for (size_t k = codes.find(find, first); k != std::u32string_view::npos && text.starts[k] < hi;
         k = codes.find(find, k + 1))
      if (fits(k)) return report(k);
  } else {
    const size_t end = (size_t)(std::lower_bound(text.starts.begin(), text.starts.end(), hi) - text.starts.begin());
    if (end < m) return -1;
    for (size_t k = codes.rfind(find, end - m); k != std::u32string_view::npos && k >= first;
         k = k ? codes.rfind(find, k - 1) : std::u32string_view::npos)
      if (fits(k)) return report(k);
  }
  return -1;
}

}  // namespace quilex::controls::rich
