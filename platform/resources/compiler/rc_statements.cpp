// Resource statements of the resource-script compiler: parsing helpers, the binary writer,
// string tables, images, raw data, toolbars and accelerators.
#include "rc_compiler_internal.h"

namespace quilex::rc::detail {

namespace {
// The statement that lays out a standard numeric resource type, or null when
// raw data of the type is read as it stands.
const char* StatementForType(uint32_t type) {
  switch (type) {
    case kRtCursor:
    case kRtGroupCursor: return "CURSOR";
    case kRtBitmap: return "BITMAP";
    case kRtIcon:
    case kRtGroupIcon: return "ICON";
    case kRtMenu: return "MENU";
    case kRtDialog: return "DIALOG";
    case kRtString: return "STRINGTABLE";
    case kRtAccelerator: return "ACCELERATORS";
    case kRtToolbar: return "TOOLBAR";
    default: return nullptr;
  }
}
}  // namespace

// Looks at a token without consuming it. Past the end it gives an End token with the position of
// the last real token, so errors about missing input point near the end of the script and callers
// need no bounds check. That token is one shared object, filled again on each such call.
const Token& Compiler::Peek(size_t ahead) const {
  static Token end;
  if (pos_ + ahead < toks_.size()) return toks_[pos_ + ahead];
  end.kind = Tok::End;
  if (!toks_.empty()) {
    end.file = toks_.back().file;
    end.line = toks_.back().line;
  } else {
    end.file = 0;
    end.line = 1;
  }
  return end;
}

// The token is picked before pos_ moves. At the end pos_ stays where it is, so further calls keep
// returning the End token.
const Token& Compiler::Next() {
  const Token& t = Peek();
  if (!AtEnd()) ++pos_;
  return t;
}

void Compiler::OptComma() {
  if (IsPunct(Peek(), ",")) ++pos_;
}

void Compiler::ExpectComma() {
  if (!IsPunct(Peek(), ",")) Fail(Peek(), "',' expected, found '" + Describe(Peek()) + "'");
  ++pos_;
}

void Compiler::ExpectBegin() {
  if (!IsBegin(Peek())) Fail(Peek(), "BEGIN expected, found '" + Describe(Peek()) + "'");
  ++pos_;
}

// Expr reads from toks_ at pos_ and moves pos_ behind the expression, where the caller goes on.
Value Compiler::NumberV() {
  Expr e{*this, toks_, pos_, false};
  return e.Cond();
}

// Numbers are unsigned 32-bit values, so -1 arrives as 0xFFFFFFFF. Two ranges pass: 0 to 0xFFFF,
// and 0xFFFF8000 upwards, which stands for -32768 to -1. The mask turns -1 into 0xFFFF, while
// 65536 fails.
uint32_t Compiler::Word(const char* what) {
  const Token& at = Peek();
  uint32_t v = Number();
  if (v > 0xFFFF && v < 0xFFFF8000u) Fail(at, std::string(what) + " " + std::to_string(v) + " does not fit in 16 bits");
  return v & 0xFFFF;
}

// Reads the value as signed: 0xFFFFFFFB is -5. Thus 40000, which Word accepts, fails here.
int16_t Compiler::Short() {
  const Token& at = Peek();
  int32_t v = (int32_t)Number();
  if (v < -32768 || v > 32767) Fail(at, "coordinate " + std::to_string(v) + " does not fit in 16 bits");
  return (int16_t)v;
}

// Literals that follow one another are joined: "ab" "cd" gives abcd.
std::string Compiler::String() {
  if (Peek().kind != Tok::Str) Fail(Peek(), "text in quotes expected, found '" + Describe(Peek()) + "'");
  std::string s;
  while (Peek().kind == Tok::Str) s += Next().text;
  return s;
}

// Works from left to right on base: a plain term sets its bits, a term after NOT clears them. From
// base 0x50000000, "NOT 0x10000000 | 1" gives 0x40000001. The order matters, because NOT clears
// only what is set so far.
uint32_t Compiler::Style(uint32_t base) {
  uint32_t v = base;
  for (;;) {
    bool neg = false;
    if (IsKw(Peek(), "NOT")) {
      neg = true;
      ++pos_;
    }
    Expr e{*this, toks_, pos_, false};
    uint32_t x = e.Bin(3).v;  // above '|'
    v = neg ? (v & ~x) : (v | x);
    if (!IsPunct(Peek(), "|")) return v;
    ++pos_;
  }
}

// Macros are already replaced here, so an identifier that is no built-in constant is a name; other
// tokens are read as a 16-bit id. Names go to upper case so that "Main" and MAIN count as the same
// one in Add.
NameOrId Compiler::NameOrIdent() {
  const Token& t = Peek();
  NameOrId n;
  if (t.kind == Tok::Str) {
    n.isId = false;
    n.name = Upper(String());
    if (n.name.empty()) Fail(t, "empty resource name");
    return n;
  }
  if (t.kind == Tok::Ident && !BuiltinConstant(t.text)) {
    n.isId = false;
    n.name = Upper(Next().text);
    return n;
  }
  n.id = (uint16_t)Word("resource id");
  return n;
}

// The flags may come in any order and number; they are consumed and not stored.
void Compiler::SkipMemoryFlags() {
  static const std::set<std::string> f = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                          "PURE",    "IMPURE",     "SHARED", "NONSHARED"};
  while (Peek().kind == Tok::Ident && f.count(Upper(Peek().text))) ++pos_;
}

// Reads the options between the type and the content. A LANGUAGE here holds for this resource
// alone, as language_ is not changed. "LANGUAGE 9, 1" gives (1 << 10) | 9 = 1033. The numbers
// after CHARACTERISTICS and VERSION are read and dropped.
uint16_t Compiler::CommonOptions() {
  uint16_t lang = language_;
  for (;;) {
    if (IsKw(Peek(), "LANGUAGE")) {
      ++pos_;
      uint32_t p = Number();
      ExpectComma();
      uint32_t s = Number();
      lang = (uint16_t)((s << 10) | (p & 0x3FF));
    } else if (IsKw(Peek(), "CHARACTERISTICS") || IsKw(Peek(), "VERSION")) {
      ++pos_;
      Number();
    } else {
      return lang;
    }
  }
}

// An empty typeName selects the numeric type; otherwise the name counts and type is ignored.
void Compiler::Add(const Token& at, uint16_t type, const std::string& typeName, const NameOrId& name, uint16_t lang,
                   std::vector<uint8_t> data) {
  Resource r;
  if (typeName.empty()) {
    r.type.id = type;
  } else {
    r.type.isId = false;
    r.type.name = typeName;
  }
  r.name = name;
  r.language = lang;
  r.data = std::move(data);
  r.where = Where(at);
  // The key is type and name without the language, so the same pair in two languages also counts
  // as defined twice.
  if (!seen_.insert({r.type, r.name}).second)
    Fail(at, "resource " + (name.isId ? std::to_string(name.id) : name.name) + " of this type is defined twice");
  out_.resources.push_back(std::move(r));
}

// Decodes UTF-8 strictly and fails at the first bad sequence. The lead bytes C0 and C1 are left
// out because they could only start overlong forms, and those above F4 because they exceed the
// Unicode range.
std::vector<uint16_t> Compiler::Utf16(const std::string& s, const Token& at) const {
  std::vector<uint16_t> u;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    uint32_t cp;
    int len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      cp = c & 0x1F;
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      cp = c & 0x0F;
      len = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      cp = c & 0x07;
      len = 4;
    } else Fail(at, "text is not UTF-8");
    // Must come before the loop, which reads len - 1 further bytes.
    if (i + (size_t)len > s.size()) Fail(at, "text is not UTF-8");
    for (int k = 1; k < len; ++k) {
      unsigned char d = (unsigned char)s[i + (size_t)k];
      if ((d & 0xC0) != 0x80) Fail(at, "text is not UTF-8");
      cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects what the lead byte alone cannot show: overlong forms, lone surrogates and values
    // above 0x10FFFF.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      Fail(at, "text is not UTF-8");
    if (cp >= 0x10000) {
      // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give
      // D83D and whose lower bits 0x200 give DE00.
      cp -= 0x10000;
      u.push_back((uint16_t)(0xD800 | (cp >> 10)));
      u.push_back((uint16_t)(0xDC00 | (cp & 0x3FF)));
    } else {
      u.push_back((uint16_t)cp);
    }
    i += (size_t)len;
  }
  return u;
}

void Compiler::Str16(Buf& b, const std::string& s, const Token& at) const {
  const std::vector<uint16_t> u = Utf16(s, at);
  // the reader ends the text at its first NUL: such a text cannot be laid out whole
  if (std::find(u.begin(), u.end(), uint16_t(0)) != u.end()) Fail(at, "a NUL character cannot stand in this text");
  for (uint16_t c : u) b.U16(c);
  b.U16(0);
}

// Writes one of three forms: a zero word for an absent value, 0xFFFF and the id for an ordinal, or
// the text with its terminator. An empty text looks the same as an absent value.
void Compiler::WriteSzOrOrd(Buf& b, const SzOrOrd& s, const Token& at) const {
  if (!s.present) {
    b.U16(0);
  } else if (s.ord) {
    b.U16(0xFFFF);
    b.U16(s.id);
  } else {
    Str16(b, s.text, at);
  }
}

// Handles one statement per round. LANGUAGE and STRINGTABLE have no name in front, so they are
// tested before NameOrIdent would take them for one. The other statements start with name and
// type, and the type selects the method that reads the rest.
void Compiler::Parse() {
  while (!AtEnd()) {
    const Token& t = Peek();
    if (IsKw(t, "LANGUAGE")) {
      ++pos_;
      uint32_t p = Number();
      ExpectComma();
      uint32_t s = Number();
      // Holds for the statements that follow, until the next LANGUAGE; CommonOptions starts from
      // it.
      language_ = (uint16_t)((s << 10) | (p & 0x3FF));
      continue;
    }
    if (IsKw(t, "STRINGTABLE")) {
      ++pos_;
      StringTable();
      continue;
    }
    if (t.kind == Tok::Punct) Fail(t, "resource name or id expected, found '" + t.text + "'");
    Token at = t;
    NameOrId name = NameOrIdent();
    const Token& tt = Peek();
    if (tt.kind == Tok::End) Fail(tt, "resource type expected after the name");
    // A numeric or quoted type leaves kw empty and so reaches the last branch.
    std::string kw = tt.kind == Tok::Ident ? Upper(tt.text) : "";
    if (kw == "DIALOG" || kw == "DIALOGEX") {
      ++pos_;
      Dialog(at, name, kw == "DIALOGEX");
    } else if (kw == "MENU" || kw == "MENUEX") {
      ++pos_;
      Menu(at, name, kw == "MENUEX");
    } else if (kw == "ACCELERATORS") {
      ++pos_;
      Accelerators(at, name);
    } else if (kw == "TOOLBAR") {
      ++pos_;
      Toolbar(at, name);
    } else if (kw == "BITMAP" || kw == "ICON" || kw == "CURSOR") {
      ++pos_;
      Image(at, name, kw);
    } else if (kw == "VERSIONINFO") {
      ++pos_;
      SkipVersionInfo();
    } else if (kw == "RCDATA") {
      ++pos_;
      Data(at, name, kRtRcData, "");
    } else if (kw == "DLGINIT") {
      ++pos_;
      Data(at, name, kRtDlgInit, "");
    } else if (kw == "HTML") {
      ++pos_;
      Data(at, name, kRtHtml, "");
    } else {
      NameOrId type = NameOrIdent();
      if (!type.isId) {
        Data(at, name, 0, type.name);
        continue;
      }
      // The loaders read these types as the layouts their own statements
      // make; raw bytes under one of them would fail only at run time.
      if (const char* own = StatementForType(type.id))
        Fail(tt, "resource type " + std::to_string(type.id) + " holds " + own + " layouts; write it with the " + own +
                     " statement");
      Data(at, name, type.id, "");
    }
  }
}

// Strings are filed by id alone, so an id must be unique across all the tables of the script.
// Flags and options are read past and not kept.
void Compiler::StringTable() {
  SkipMemoryFlags();
  CommonOptions();
  ExpectBegin();
  while (!IsEnd(Peek())) {
    // Without this test a missing END would surface as an error about a string id, since Peek
    // keeps giving the End token.
    if (AtEnd()) Fail(Peek(), "STRINGTABLE without END");
    const Token at = Peek();
    uint32_t id = Word("string id");
    OptComma();
    std::string s = String();
    Utf16(s, at);  // checks the text
    if (!out_.strings.emplace(id, s).second) Fail(at, "string " + std::to_string(id) + " is defined twice");
  }
  ++pos_;
}

// The name is looked up from the file in which the statement stands, which may be an included
// script.
std::vector<uint8_t> Compiler::ReadResourceFile(const Token& at) {
  std::string fn = String();
  auto f = FindFile(fn, files_[at.file]);
  if (!f) Fail(at, "cannot read the file \"" + fn + "\"");
  return std::vector<uint8_t>(f->second.begin(), f->second.end());
}

void Compiler::Image(const Token& at, const NameOrId& name, const std::string& kw) {
  SkipMemoryFlags();
  uint16_t lang = CommonOptions();
  std::vector<uint8_t> d = ReadResourceFile(at);
  // 54 bytes are the 14-byte file header and the smallest usual info header of 40. The size is
  // tested first, so a short file is never indexed.
  bool bmp = d.size() >= 14 + 40 && d[0] == 'B' && d[1] == 'M';
  if (kw == "BITMAP") {
    if (!bmp) Fail(at, "not a BMP file");
    d.erase(d.begin(), d.begin() + 14);  // a packed DIB, as bitmap resources hold
    Add(at, kRtBitmap, "", name, lang, std::move(d));
    return;
  }
  bool ico = d.size() >= 6 && d[0] == 0 && d[1] == 0 && d[2] == (kw == "ICON" ? 1 : 2) && d[3] == 0;
  if (!bmp && !ico) Fail(at, kw == "ICON" ? "not an icon (.ico) or BMP file" : "not a cursor (.cur) or BMP file");
  // The file is stored whole under the group type. A BMP used here keeps its 14-byte header,
  // unlike in the BITMAP branch.
  Add(at, kw == "ICON" ? kRtGroupIcon : kRtGroupCursor, "", name, lang, std::move(d));
}

// Passes over the fixed values before the first BEGIN, then counts nested blocks. BEGIN BEGIN END
// END runs through levels 1, 2, 1 and 0, and pos_ ends behind the last END. Nothing is stored.
void Compiler::SkipVersionInfo() {
  while (!IsBegin(Peek())) {
    if (AtEnd()) Fail(Peek(), "VERSIONINFO without BEGIN");
    ++pos_;
  }
  int level = 0;
  do {
    if (AtEnd()) Fail(Peek(), "VERSIONINFO without END");
    if (IsBegin(Peek())) ++level;
    if (IsEnd(Peek())) --level;
    ++pos_;
  } while (level > 0);
}

// Collects the bytes between BEGIN and END. A number takes 16 bits, or 32 if it is long, so "1,
// 2L" fills six bytes. Text gets no terminator; the script writes a \0 where it wants one.
std::vector<uint8_t> Compiler::RawBlock() {
  Buf b;
  ExpectBegin();
  while (!IsEnd(Peek())) {
    if (AtEnd()) Fail(Peek(), "BEGIN without END");
    const Token at = Peek();
    if (at.kind == Tok::Str) {
      bool wide = at.wide;
      std::string s = String();
      if (wide) {
        for (uint16_t c : Utf16(s, at)) b.U16(c);
      } else {
        // Narrow text goes out byte for byte without a UTF-8 check, so escapes such as \xFF can
        // stand for raw data.
        b.b.insert(b.b.end(), s.begin(), s.end());
      }
    } else {
      Value v = NumberV();
      if (v.isLong) b.U32(v.v);
      else b.U16(v.v);
    }
    OptComma();
  }
  ++pos_;
  // b.b is a member and not a local variable, so without the move it would be copied.
  return std::move(b.b);
}

// A string after the options names a file with the content; anything else must be a block written
// in the script.
void Compiler::Data(const Token& at, const NameOrId& name, uint16_t type, const std::string& typeName) {
  SkipMemoryFlags();
  uint16_t lang = CommonOptions();
  std::vector<uint8_t> d = Peek().kind == Tok::Str ? ReadResourceFile(at) : RawBlock();
  Add(at, type, typeName, name, lang, std::move(d));
}

// Writes a row of 16-bit values: 1, width, height, count and the ids, with 0 for a separator. A 16
// by 15 toolbar with button 100, a separator and button 101 becomes 1, 16, 15, 3, 100, 0, 101.
void Compiler::Toolbar(const Token& at, const NameOrId& name) {
  SkipMemoryFlags();
  uint32_t cx = Word("button width");
  ExpectComma();
  uint32_t cy = Word("button height");
  uint16_t lang = CommonOptions();
  ExpectBegin();
  std::vector<uint16_t> ids;
  while (!IsEnd(Peek())) {
    if (AtEnd()) Fail(Peek(), "TOOLBAR without END");
    if (IsKw(Peek(), "SEPARATOR")) {
      ++pos_;
      ids.push_back(0);
    } else if (IsKw(Peek(), "BUTTON")) {
      ++pos_;
      ids.push_back((uint16_t)Word("button id"));
    } else {
      Fail(Peek(), "BUTTON or SEPARATOR expected, found '" + Describe(Peek()) + "'");
    }
  }
  ++pos_;
  Buf b;
  b.U16(1);
  b.U16(cx);
  b.U16(cy);
  b.U16((uint32_t)ids.size());
  for (uint16_t i : ids) b.U16(i);
  Add(at, kRtToolbar, "", name, lang, std::move(b.b));
}

// Writes one entry of four 16-bit values per key: flags, key, command id and a zero. The flag bits
// are those of the Win32 accelerator table: 0x01 VIRTKEY, 0x02 NOINVERT, 0x04 SHIFT, 0x08 CONTROL,
// 0x10 ALT.
void Compiler::Accelerators(const Token& at, const NameOrId& name) {
  SkipMemoryFlags();
  uint16_t lang = CommonOptions();
  ExpectBegin();
  Buf b;
  size_t lastFlags = 0;
  bool any = false;
  while (!IsEnd(Peek())) {
    if (AtEnd()) Fail(Peek(), "ACCELERATORS without END");
    const Token et = Peek();
    uint32_t key;
    bool fromText = et.kind == Tok::Str;
    bool caret = false;
    if (fromText) {
      std::string s = String();
      if (s.size() == 2 && s[0] == '^') {
        // Upper case makes "^c" and "^C" equal; both give 'C' - '@' = 3. The range from '@' to '_'
        // covers the control codes 0 to 31.
        char c = (char)std::toupper((unsigned char)s[1]);
        if (c < '@' || c > '_') Fail(et, "\"^" + std::string(1, s[1]) + "\" is not a control key");
        key = (uint32_t)(c - '@');
        caret = true;
      } else {
        std::vector<uint16_t> u = Utf16(s, et);
        // The count is in UTF-16 units, so a character that needs a surrogate pair fails as well.
        if (u.size() != 1) Fail(et, "an accelerator key is one character, not \"" + s + "\"");
        key = u[0];
      }
    } else {
      key = Word("key");
    }
    ExpectComma();
    uint32_t id = Word("command id");
    uint32_t flags = 0;
    bool virt = false, ascii = false;
    while (IsPunct(Peek(), ",")) {
      ++pos_;
      const Token& o = Peek();
      std::string k = o.kind == Tok::Ident ? Upper(o.text) : "";
      if (k == "VIRTKEY") virt = true;
      else if (k == "ASCII") ascii = true;
      else if (k == "NOINVERT") flags |= 0x02;
      else if (k == "SHIFT") flags |= 0x04;
      else if (k == "CONTROL") flags |= 0x08;
      else if (k == "ALT") flags |= 0x10;
      else
        Fail(o, "accelerator option expected (VIRTKEY, ASCII, NOINVERT, SHIFT, CONTROL, ALT), found '" + Describe(o) +
                    "'");
      ++pos_;
      // options may also follow one another without commas
      while (Peek().kind == Tok::Ident) {
        // An identifier that is no option, such as END or the key of the next entry, stops this
        // loop and is not consumed.
        std::string k2 = Upper(Peek().text);
        if (k2 == "VIRTKEY") virt = true;
        else if (k2 == "ASCII") ascii = true;
        else if (k2 == "NOINVERT") flags |= 0x02;
        else if (k2 == "SHIFT") flags |= 0x04;
        else if (k2 == "CONTROL") flags |= 0x08;
        else if (k2 == "ALT") flags |= 0x10;
        else break;
        ++pos_;
      }
    }
    if (virt && ascii) Fail(et, "an accelerator is either VIRTKEY or ASCII");
    if (virt) {
      if (caret) Fail(et, "a \"^\" key cannot be VIRTKEY");
      flags |= 0x01;
      // Virtual key codes of letters equal their upper-case ASCII codes, so "a" with VIRTKEY is
      // stored as 0x41.
      if (fromText && key < 0x80) key = (uint32_t)std::toupper((int)key);
    } else if (!fromText && flags & 0x1C) {
      Fail(et, "SHIFT, CONTROL and ALT need VIRTKEY");
    }
    // Remembers where the flags of the newest entry begin, so that the last one can be marked
    // after the loop.
    lastFlags = b.b.size();
    b.U16(flags);
    b.U16(key);
    b.U16(id);
    b.U16(0);
    any = true;
  }
  ++pos_;
  // 0x80 marks the last entry of the table. With three entries of 8 bytes it lands at offset 16.
  // An empty table has no byte to mark, hence the test.
  if (any) b.b[lastFlags] |= 0x80;
  Add(at, kRtAccelerator, "", name, lang, std::move(b.b));
}

}  // namespace quilex::rc::detail
