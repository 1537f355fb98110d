// The rich edit control's streams (EM_STREAMIN, EM_STREAMOUT as RTF or text)
// and its search (EM_FINDTEXT, EM_FINDTEXTEX).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "richstate.h"

#include <platform/locale.h>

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

LONG Find(RichState* st, DWORD flags, const CHARRANGE& cr, const char* what, CHARRANGE* found) {
  if (!what || !*what) return -1;
  const bool matchCase = (flags & FR_MATCHCASE) != 0;
  // without matching case both texts are folded by the user's locale (every
  // alphabet; each character keeps its bytes, so positions stay)
  const std::string t = matchCase ? st->doc.Text() : quilex::UpperText(st->doc.Text());
  const std::string normal = quilex::richedit::NormaliseBreaks(what);
  const std::string w = matchCase ? normal : quilex::UpperText(normal);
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
  if (w.size() > hi - std::min(lo, hi)) return -1;
  auto isWord = [](char c) { return std::isalnum((unsigned char)c) || c == '_' || ((unsigned char)c & 0x80); };
  auto at = [&](size_t i) {
    for (size_t k = 0; k < w.size(); ++k)
      if (t[i + k] != w[k]) return false;
    if (whole) {
      if (i > 0 && isWord(t[i - 1]) && isWord(w.front())) return false;
      if (i + w.size() < t.size() && isWord(t[i + w.size()]) && isWord(w.back())) return false;
    }
    return true;
  };
  const size_t last = hi - w.size();
  if (down) {
    for (size_t i = lo; i <= last; ++i)
      if (at(i)) {
        if (found) *found = {(LONG)i, (LONG)(i + w.size())};
        return (LONG)i;
      }
  } else {
    for (size_t i = last + 1; i-- > lo;)
      if (at(i)) {
        if (found) *found = {(LONG)i, (LONG)(i + w.size())};
        return (LONG)i;
      }
  }
  return -1;
}

}  // namespace quilex::controls::rich
