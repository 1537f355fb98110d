// printf forms for CString::Format.  Each conversion is printed with the
// C library from the argument's real type, so the width of the caller's
// integer never has to match the length modifier of the format.
#include <platform/cnumber.h>
#include <platform/cstring.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quilex {
namespace {

// Appends one printed value. The spec must name the type that value really has, as snprintf cannot
// check it. Results up to 127 characters come from the small buffer; longer ones are printed a
// second time into a buffer of the exact size.
void Snprintf1(std::string& out, const std::string& spec, auto value) {
  CNotationScope c;
  char small[128];
  int n = snprintf(small, sizeof small, spec.c_str(), value);
  if (n < 0) return;
  if ((size_t)n < sizeof small) {
    out.append(small, (size_t)n);
    return;
  }
  // The extra byte holds the terminator: 200 characters need 201 bytes, of which 200 are appended.
  std::string big((size_t)n + 1, '\0');
  snprintf(big.data(), big.size(), spec.c_str(), value);
  out.append(big.data(), (size_t)n);
}

// A 32-bit unsigned argument is reinterpreted as signed before widening, so 4294967295 printed
// with "%d" gives -1.
long long AsSigned(const FormatArg& a) {
  switch (a.kind) {
    case FormatArg::Int: return a.i;
    case FormatArg::UInt:
      if (a.bits == 32) return (long long)(int32_t)(uint32_t)a.u;
      return (long long)a.u;
    case FormatArg::Dbl: return (long long)a.d;
    default: return (long long)(intptr_t)a.p;
  }
}

// The counterpart of AsSigned: a 32-bit -1 is cut to 32 bits before widening, so "%x" prints
// ffffffff and not sixteen digits.
unsigned long long AsUnsigned(const FormatArg& a) {
  switch (a.kind) {
    case FormatArg::Int:
      if (a.bits <= 32) return (unsigned long long)(uint32_t)(int32_t)a.i;
      return (unsigned long long)a.i;
    case FormatArg::UInt: return a.u;
    case FormatArg::Dbl: return (unsigned long long)(long long)a.d;
    default: return (unsigned long long)(uintptr_t)a.p;
  }
}

double AsDouble(const FormatArg& a) {
  switch (a.kind) {
    case FormatArg::Int: return (double)a.i;
    case FormatArg::UInt: return (double)a.u;
    case FormatArg::Dbl: return a.d;
    default: return 0.0;
  }
}

// Surrogates and values above 0x10FFFF become U+FFFD, so the output stays valid UTF-8. The
// branches choose one to four bytes: 0x20AC takes the third and gives E2 82 AC.
void AppendUtf8(std::string& out, unsigned cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
}

// Formats one conversion.  flags/width/prec are the text between '%' and the
// length modifier; conv is the conversion letter; wide tells "%ls"/"%S".
void FormatOne(std::string& out, const std::string& head, char conv, int lenMod, bool wide, const FormatArg* a) {
  // lenMod: 0 none, 1 h, 2 hh
  std::string spec = "%" + head;
  switch (conv) {
    case 'd':
    case 'i': {
      long long v = a ? AsSigned(*a) : 0;
      if (!a) return;
      // The h and hh modifiers still cut the value as C does: 70000 with "%hd" prints 4464.
      if (lenMod == 1) v = (short)v;
      if (lenMod == 2) v = (signed char)v;
      // The value is a long long by now, so "ll" is the right modifier whatever the format said.
      Snprintf1(out, spec + "lld", v);
      return;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      if (!a) return;
      unsigned long long v = AsUnsigned(*a);
      if (lenMod == 1) v = (unsigned short)v;
      if (lenMod == 2) v = (unsigned char)v;
      Snprintf1(out, spec + "ll" + conv, v);
      return;
    }
    case 'c':
    case 'C': {
      if (!a) return;
      long long v = AsSigned(*a);
      // A wide character may need several bytes in UTF-8, so it is printed as a short string.
      if (wide || conv == 'C') {
        std::string ch;
        AppendUtf8(ch, (unsigned)v);
        Snprintf1(out, spec + "s", ch.c_str());
      } else {
        Snprintf1(out, spec + "c", (int)(unsigned char)v);
      }
      return;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
      if (!a) return;
      Snprintf1(out, spec + conv, AsDouble(*a));
      return;
    }
    case 's':
    case 'S': {
      if (!a) return;
      // The kind of the argument, and not the letters of the format, decides how text is read, so
      // narrow text given to "%S" also prints correctly.
      if (a->kind == FormatArg::Str) {
        Snprintf1(out, spec + "s", a->s ? a->s : "(null)");
      } else if (a->kind == FormatArg::WStr) {
        std::string s = a->ws ? WideToUtf8(a->ws) : std::string("(null)");
        Snprintf1(out, spec + "s", s.c_str());
      } else if (a->kind == FormatArg::Ptr && !a->p) {
        Snprintf1(out, spec + "s", "(null)");
      } else {
        // a number where text was expected: print the number, never read memory
        Snprintf1(out, spec + "s", std::to_string(AsSigned(*a)).c_str());
      }
      return;
    }
    case 'p': {
      if (!a) return;
      const void* p =
          a->kind == FormatArg::Ptr || a->kind == FormatArg::Str ? a->p : (const void*)(uintptr_t)AsUnsigned(*a);
      Snprintf1(out, spec + "p", p);
      return;
    }
    default: return;
  }
}

// Parses a conversion at fmt (just after '%').  Returns the position after it.
const char* ParseAndFormat(std::string& out, const char* p, const FormatArg* args, size_t nargs, size_t& next) {
  // Hands out the arguments in order and gives null once they are used up; FormatOne then prints
  // nothing for that conversion.
  auto take = [&]() -> const FormatArg* { return next < nargs ? &args[next++] : nullptr; };
  std::string head;
  while (*p && strchr("-+ #0'", *p)) head += *p++;
  if (*p == '*') {
    const FormatArg* w = take();
    // A negative width is kept with its sign: -5 puts "-5" into the spec, which printf reads as
    // left-justified in five columns.
    head += std::to_string(w ? (int)AsSigned(*w) : 0);
    ++p;
  } else {
    while (*p >= '0' && *p <= '9') head += *p++;
  }
  if (*p == '.') {
    head += *p++;
    if (*p == '*') {
      const FormatArg* w = take();
      int prec = w ? (int)AsSigned(*w) : 0;
      head += std::to_string(prec < 0 ? 0 : prec);
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') head += *p++;
    }
  }
  // Modifiers are read past and not passed on, because the spec gets its own from the argument's
  // real type. Of the letters only h, hh and l leave a trace.
  int lenMod = 0;
  bool wide = false;
  for (;;) {
    if (*p == 'h') {
      lenMod = lenMod == 1 ? 2 : 1;
      ++p;
    } else if (*p == 'l') {
      wide = true;
      ++p;
    } else if (*p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'w') {
      ++p;
    } else if (*p == 'I' && ((p[1] == '6' && p[2] == '4') || (p[1] == '3' && p[2] == '2'))) {
      p += 3;
    } else if (*p == 'I') {
      ++p;
    } else {
      break;
    }
  }
  char conv = *p;
  // The format ended inside a conversion. Returning the position of the zero lets the caller's
  // loop stop.
  if (!conv) return p;
  ++p;
  if (conv == '%') {
    out += '%';
    return p;
  }
  if (conv == 'n') {  // never written through
    // The argument is still taken, so that the conversions after it keep their own.
    take();
    return p;
  }
  if (!strchr("diuxXocCeEfFgGaAsSp", conv)) {
    // unknown conversion: print it as it stands
    out += '%';
    out += head;
    out += conv;
    return p;
  }
  // "%ld" of a LONG and "%lc" of a char are the same as without "l" for numbers
  bool wideText = wide && (conv == 's' || conv == 'c');
  FormatOne(out, head, conv, lenMod, wideText, take());
  return p;
}

}  // namespace

// Text between conversions is copied in whole runs, and next carries the argument position from
// one conversion to the following one. out is cleared first, so the arguments must not point into
// it.
void FormatInto(std::string& out, const char* fmt, const FormatArg* args, size_t nargs) {
  out.clear();
  if (!fmt) return;
  size_t next = 0;
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      const char* q = strchr(p, '%');
      size_t n = q ? (size_t)(q - p) : strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    p = ParseAndFormat(out, p + 1, args, nargs, next);
  }
}

// Arguments are chosen by number here, so they may be repeated or come in any order: "%2 %1" swaps
// two texts. A spec such as "%1!d!" replaces the default "s". A number beyond nargs prints
// nothing.
void FormatMessageInto(std::string& out, const char* fmt, const FormatArg* args, size_t nargs) {
  out.clear();
  if (!fmt) return;
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    ++p;
    if (*p >= '1' && *p <= '9') {
      int idx = *p++ - '0';
      // At most two digits are read, so "%10" means argument ten and not argument one followed by
      // a zero.
      if (*p >= '0' && *p <= '9') idx = idx * 10 + (*p++ - '0');
      std::string spec = "s";
      if (*p == '!') {
        const char* e = strchr(p + 1, '!');
        // Without a closing mark the "!" is ordinary text and the argument is printed as a string.
        if (e) {
          spec.assign(p + 1, (size_t)(e - p - 1));
          p = e + 1;
        }
      }
      if ((size_t)idx <= nargs) {
        std::string one;
        size_t next = 0;
        std::string f = spec;
        // The spec has no '%', which is just what the parser expects. It sees a single argument,
        // the one that was chosen.
        ParseAndFormat(one, f.c_str(), args + idx - 1, 1, next);
        out += one;
      }
    } else if (*p == '%') {
      out += '%';
      ++p;
    } else if (*p == 'n') {
      out += '\n';
      ++p;
    } else if (*p == '0') {
      // "%0" ends the message, and whatever follows it is dropped.
      return;
    } else if (*p) {
      out += *p++;
    }
  }
}

// Each broken sequence gives U+FFFD and reading resumes one byte later, so the lone bytes E2 82
// give two of them. A code point goes into one wchar_t, which relies on the 32-bit type used on
// Linux.
std::wstring Utf8ToWide(std::string_view s) {
  std::wstring w;
  w.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = (unsigned char)s[i];
    unsigned cp;
    int n;
    if (c < 0x80) {
      cp = c;
      n = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      n = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      n = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      n = 3;
    } else {
      w += (wchar_t)0xFFFD;
      ++i;
      continue;
    }
    // i + n is the index of the last byte needed; the test keeps the loop below inside the text.
    if (n && i + (size_t)n >= s.size()) {  // cut short at the end
      w += (wchar_t)0xFFFD;
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      unsigned char cc = (unsigned char)s[i + (size_t)k];
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      w += (wchar_t)0xFFFD;
      ++i;
      continue;
    }
    w += (wchar_t)cp;
    i += (size_t)n + 1;
  }
  return w;
}

std::string WideToUtf8(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t c : s) AppendUtf8(out, (unsigned)c);
  return out;
}

}  // namespace quilex
