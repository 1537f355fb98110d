// The resource-script compiler's inner parts, shared by its source files: tokens, macros and the
// compiler object.  The preprocessor is in rc_preprocess.cpp, the statement parsers and the binary
// writer in rc_statements.cpp, menus and dialogs in rc_menus_dialogs.cpp.
#pragma once

#include "rc_compiler.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace quilex::rc::detail {

// ---- resource types ---------------------------------------------------------------------
enum : uint16_t {
  kRtCursor = 1,
  kRtBitmap = 2,
  kRtIcon = 3,
  kRtMenu = 4,
  kRtDialog = 5,
  kRtString = 6,
  kRtAccelerator = 9,
  kRtRcData = 10,
  // A group's number is that of its single image plus 11: cursor 1 gives 12, icon 3 gives 14.
  kRtGroupCursor = 12,
  kRtGroupIcon = 14,
  kRtVersion = 16,
  kRtHtml = 23,
  kRtDlgInit = 240,
  kRtToolbar = 241
};
// kWsCaption includes the kWsBorder bit (0x00C00000 = 0x00800000 | 0x00400000), so a test for a
// caption must compare the whole mask, not just look for a non-zero result.
constexpr uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsBorder = 0x00800000, kWsTabStop = 0x00010000,
                   kWsGroup = 0x00020000, kWsPopup = 0x80000000u, kWsSysMenu = 0x00080000, kWsCaption = 0x00C00000,
                   kDsSetFont = 0x40;

inline std::string Upper(std::string s) {
  // toupper is undefined for negative values, which UTF-8 bytes above 0x7F would be where char is
  // signed; hence the cast.
  for (char& c : s) c = (char)std::toupper((unsigned char)c);
  return s;
}

// ---- tokens -------------------------------------------------------------------------------
enum class Tok { Num, Str, Ident, Punct, End };
struct Token {
  // A default token is an end marker; Expr::Cur relies on this when it has no token to return.
  Tok kind = Tok::End;
  uint32_t num = 0;
  bool isLong = false;  // number with an L suffix
  bool wide = false;    // L"..." string
  std::string text;     // identifier, string bytes (UTF-8) or punctuation
  // Index into Compiler::files_, which Fail and Where turn back into a name.
  int file = 0;
  int line = 0;
};

// An object-like macro, such as Run makes from a command-line define, leaves function false and
// params empty.
struct Macro {
  bool function = false;
  std::vector<std::string> params;
  std::vector<Token> body;
};

// A 32-bit result that remembers whether an L suffix took part, because raw data blocks store long
// numbers as DWORDs and others as WORDs.
struct Value {
  uint32_t v = 0;
  bool isLong = false;
};

// One object compiles one script. Run loads the macros, preprocesses and then parses; the parsing
// methods share toks_ and move pos_ forward, each leaving it just after what it consumed. Errors
// leave through Fail as a CompileError, so no method returns a failure code.
class Compiler {
 public:
  // Copies the options and fills in a file-system reader when none is given, so that later code
  // can call opt_.readFile without testing it.
  explicit Compiler(const Options& o) : opt_(o) {
    if (!opt_.readFile) {
      opt_.readFile = [](const std::string& path) -> std::optional<std::string> {
        std::ifstream f(path, std::ios::binary);
        if (!f) return std::nullopt;
        std::ostringstream ss;
        ss << f.rdbuf();
        if (f.bad()) return std::nullopt;
        return ss.str();
      };
    }
  }

  // The order matters: command-line defines come first so that conditions in the constant headers
  // can see them, and the headers precede the script so that it can use their constants. Parsing
  // starts only after the whole script is preprocessed.
  CompiledScript Run(const std::string& fileName, const std::string& text) {
    for (auto& [k, v] : opt_.defines) {
      Macro m;
      // The value is tokenized under a pseudo file name, so an error in it is reported as
      // "<command line>:0".
      m.body = Tokenize(v, AddFile("<command line>"), 0);
      macros_[k] = m;
    }
    for (const std::string& h : opt_.constantHeaders) {
      auto t = opt_.readFile(h);
      if (!t) throw CompileError(h + ":0: cannot read the constants header");
      Preprocess(h, *t, true, 0);
    }
    Preprocess(fileName, text, false, 0);
    Parse();
    // A member is not moved implicitly on return, so the move avoids copying all resource data. It
    // also leaves out_ spent: the object must not be run again.
    return std::move(out_);
  }

 private:
  Options opt_;
  // Tokens refer to names by index, so entries may be appended but not removed or reordered.
  std::vector<std::string> files_;
  std::map<std::string, Macro> macros_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  CompiledScript out_;
  // The language a resource gets without a LANGUAGE of its own; Dialog starts from it.
  uint16_t language_ = 0;
  std::set<std::pair<NameOrId, NameOrId>> seen_;

  // Names are not looked up first, so adding the same name twice gives two indexes.
  int AddFile(const std::string& name) {
    files_.push_back(name);
    return (int)files_.size() - 1;
  }
  // Being noreturn lets value-returning callers such as Expr::Primary end in a Fail without a
  // return.
  [[noreturn]] void Fail(int file, int line, const std::string& msg) const {
    throw CompileError(files_[file] + ":" + std::to_string(line) + ": " + msg);
  }
  [[noreturn]] void Fail(const Token& t, const std::string& msg) const { Fail(t.file, t.line, msg); }

  // ---- lexing ----------------------------------------------------------------------------
  std::vector<Token> Tokenize(const std::string& s, int file, int line) const;

  // Removes comments (keeping line breaks) and joins continued lines; returns
  // the logical lines with the number of their first physical line.
  std::vector<std::pair<int, std::string>> Lines(const std::string& text, int file, bool lenient) const;

  // ---- macros --------------------------------------------------------------------------
  std::vector<Token> Expand(const std::vector<Token>& in, std::set<std::string>& active, int depth) const;
  std::vector<Token> Expand(const std::vector<Token>& in) const;

  // ---- expressions (shared by #if and the statements) --------------------------------
  struct Expr {
    // Supplies Fail and the file names for error messages; the expression parser changes nothing
    // in the compiler itself.
    const Compiler& c;
    const std::vector<Token>& t;
    // The caller's own position, taken by reference: after parsing it stands at the first token
    // that is not part of the expression.
    size_t& p;
    bool pp;        // #if: unknown names are 0 and every C operator is allowed
    int depth = 0;  // parentheses, signs and conditions around the current part
    // One level deeper for as long as it lives; a script nested beyond any
    // real need is refused before the parser's recursion exhausts the stack.
    struct Deeper {
      Expr& e;
      // A hundred levels pass and the next one fails, reported at the token that opened it.
      Deeper(Expr& x, const Token& at) : e(x) {
        if (++e.depth > 100) e.c.Fail(at, "expressions nest too deeply");
      }
      ~Deeper() { --e.depth; }
    };
    // The current token for error messages. Past the end it is the last one, so that "')'
    // expected" still points at a real line.
    const Token& Cur() const {
      static const Token end;
      return p < t.size() ? t[p] : (t.empty() ? end : t.back());
    }
    bool IsP(const char* s) const { return p < t.size() && t[p].kind == Tok::Punct && t[p].text == s; }
    // Reads a number, a parenthesised expression, a signed operand or a name. A sign applies to
    // the next primary only and so binds tighter than any binary operator: -2+3 is 1.
    Value Primary() {
      if (p >= t.size()) c.Fail(Cur(), "a number is missing at the end");
      const Token& k = t[p];
      if (k.kind == Tok::Num) {
        ++p;
        return {k.num, k.isLong};
      }
      if (IsP("(")) {
        Deeper d(*this, k);
        ++p;
        Value v = Cond();
        if (!IsP(")")) c.Fail(Cur(), "')' expected");
        ++p;
        return v;
      }
      if (IsP("-") || IsP("~") || IsP("+") || IsP("!")) {
        Deeper d(*this, k);
        std::string op = k.text;
        ++p;
        Value v = Primary();
        // Unsigned subtraction wraps, so -1 becomes 0xFFFFFFFF without signed overflow.
        if (op == "-") v.v = 0u - v.v;
        if (op == "~") v.v = ~v.v;
        if (op == "!") v.v = !v.v;
        return v;
      }
      if (k.kind == Tok::Ident) {
        if (pp) {
          ++p;
          return {0, false};
        }
        if (auto b = BuiltinConstant(k.text)) {
          ++p;
          return {*b, false};
        }
        c.Fail(k, "unknown name '" + k.text + "' (not defined by the included headers)");
      }
      c.Fail(k, "number expected, found '" + Describe(k) + "'");
    }
    // Precedence climbing over the table below, loosest operators first. Each level reads its
    // operands one level tighter and folds them from the left: 10-4-3 is (10-4)-3 = 3. In 1+2*3,
    // level 8 reads 1, sees '+', and level 9 returns 6 for the right side, giving 7.
    Value Bin(int level) {
      static const std::vector<std::vector<std::string>> ops = {
          {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
          {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
      if (level >= (int)ops.size()) return Primary();
      Value l = Bin(level + 1);
      for (;;) {
        if (p >= t.size() || t[p].kind != Tok::Punct) return l;
        const std::string op = t[p].text;
        if (std::find(ops[(size_t)level].begin(), ops[(size_t)level].end(), op) == ops[(size_t)level].end()) return l;
        // Outside #if, logical operators, equality and ordering end the expression; the operator
        // stays unread for the caller. Bitwise operators, shifts and arithmetic remain.
        if (!pp && (level < 2 || level == 5 || level == 6)) return l;
        const Token& at = t[p];
        ++p;
        Value r = Bin(level + 1);
        // Values are kept unsigned, but ordering, division and remainder read them as signed, so
        // -1 < 0 holds and -6/2 is -3. Shift counts of 32 or more give 0, as C++ leaves them
        // undefined for this width.
        uint32_t a = l.v, b = r.v;
        uint32_t v = 0;
        if (op == "||") v = a || b;
        else if (op == "&&") v = a && b;
        else if (op == "|") v = a | b;
        else if (op == "^") v = a ^ b;
        else if (op == "&") v = a & b;
        else if (op == "==") v = a == b;
        else if (op == "!=") v = a != b;
        else if (op == "<") v = (int32_t)a < (int32_t)b;
        else if (op == ">") v = (int32_t)a > (int32_t)b;
        else if (op == "<=") v = (int32_t)a <= (int32_t)b;
        else if (op == ">=") v = (int32_t)a >= (int32_t)b;
        else if (op == "<<") v = b >= 32 ? 0 : a << b;
        else if (op == ">>") v = b >= 32 ? 0 : a >> b;
        else if (op == "+") v = a + b;
        else if (op == "-") v = a - b;
        else if (op == "*") v = a * b;
        else {
          if (b == 0) c.Fail(at, "division by zero");
          // The 64-bit dividend matters for 0x80000000 / -1, whose quotient does not fit in
          // int32_t; here it is computed wide and cut back to 0x80000000.
          v = op == "/" ? (uint32_t)((int64_t)(int32_t)a / (int32_t)b) : (uint32_t)((int64_t)(int32_t)a % (int32_t)b);
        }
        // One long operand makes the result long, so 1 + 2L is stored as a DWORD in raw data.
        l = {v, l.isLong || r.isLong};
      }
    }
    // Both branches are read by Cond again, so chains group to the right: a ? b : c ? d : e is a ?
    // b : (c ? d : e). Outside #if a '?' is left unread.
    Value Cond() {
      Value v = Bin(0);
      if (pp && IsP("?")) {
        Deeper d(*this, t[p]);
        ++p;
        Value a = Cond();
        if (!IsP(":")) c.Fail(Cur(), "':' expected");
        ++p;
        Value b = Cond();
        return v.v ? a : b;
      }
      return v;
    }
  };
  static std::string Describe(const Token& t);

  bool EvalIf(const std::vector<Token>& raw, int file, int line);

  // ---- preprocessing -------------------------------------------------------------------
  std::string DirOf(const std::string& path) const;
  std::optional<std::pair<std::string, std::string>> FindFile(const std::string& name,
                                                              const std::string& fromFile) const;

  static bool IsSystemHeader(std::string n);

  void Preprocess(const std::string& name, const std::string& text, bool directivesOnly, int depth);

  // ---- parsing helpers -----------------------------------------------------------------
  const Token& Peek(size_t ahead = 0) const;
  bool AtEnd() const { return pos_ >= toks_.size(); }
  const Token& Next();
  // Keywords match in any case, but kw itself must be given in upper case. A quoted "BEGIN" is a
  // Str token and does not match.
  bool IsKw(const Token& t, const char* kw) const { return t.kind == Tok::Ident && Upper(t.text) == kw; }
  bool IsPunct(const Token& t, const char* p) const { return t.kind == Tok::Punct && t.text == p; }
  // Also used as a look-ahead, to tell where an optional field list stops or whether a data block
  // follows.
  bool IsBegin(const Token& t) const { return IsKw(t, "BEGIN") || IsPunct(t, "{"); }
  bool IsEnd(const Token& t) const { return IsKw(t, "END") || IsPunct(t, "}"); }
  void OptComma();
  void ExpectComma();
  void ExpectBegin();
  Value NumberV();
  // Drops the L mark; code that must choose between WORD and DWORD needs NumberV.
  uint32_t Number() { return NumberV().v; }
  uint32_t Word(const char* what);
  int16_t Short();
  // Adjacent strings join.
  std::string String();
  // style expression: terms joined by '|', each possibly NOT (clears its bits)
  uint32_t Style(uint32_t base);
  NameOrId NameOrIdent();
  void SkipMemoryFlags();
  // LANGUAGE / CHARACTERISTICS / VERSION before a block; returns the language.
  uint16_t CommonOptions();
  std::string Where(const Token& t) const { return files_[t.file] + ":" + std::to_string(t.line); }

  void Add(const Token& at, uint16_t type, const std::string& typeName, const NameOrId& name, uint16_t lang,
           std::vector<uint8_t> data);

  // ---- binary writer ---------------------------------------------------------------------
  struct Buf {
    std::vector<uint8_t> b;
    // Keeps the low byte only. The wider writers build on this, so output is little-endian on
    // every host: U16(0x1234) gives 34 12.
    void U8(uint32_t v) { b.push_back((uint8_t)v); }
    void U16(uint32_t v) {
      U8(v);
      U8(v >> 8);
    }
    void U32(uint32_t v) {
      U16(v);
      U16(v >> 16);
    }
    // Pads relative to the start of the buffer, so the buffer must begin with the first byte of
    // the resource: 6 bytes grow to 8, and 8 stay 8.
    void Align4() {
      while (b.size() % 4) b.push_back(0);
    }
    // Overwrites two bytes that must already be there; at + 1 has to be below the size.
    void Patch16(size_t at, uint32_t v) {
      b[at] = (uint8_t)v;
      b[at + 1] = (uint8_t)(v >> 8);
    }
  };
  // UTF-8 -> UTF-16 code units
  std::vector<uint16_t> Utf16(const std::string& s, const Token& at) const;
  void Str16(Buf& b, const std::string& s, const Token& at) const;
  // A field that is absent, a 16-bit number (ord with id) or a text. With present false the other
  // members carry no meaning.
  struct SzOrOrd {
    bool present = false, ord = false;
    uint16_t id = 0;
    std::string text;
  };
  void WriteSzOrOrd(Buf& b, const SzOrOrd& s, const Token& at) const;

  // ---- statements ---------------------------------------------------------------------------
  void Parse();

  void StringTable();

  std::vector<uint8_t> ReadResourceFile(const Token& at);

  void Image(const Token& at, const NameOrId& name, const std::string& kw);

  void SkipVersionInfo();

  // raw data: numbers are WORDs (DWORDs with an L), strings their bytes
  std::vector<uint8_t> RawBlock();

  void Data(const Token& at, const NameOrId& name, uint16_t type, const std::string& typeName);

  void Toolbar(const Token& at, const NameOrId& name);

  void Accelerators(const Token& at, const NameOrId& name);

  // ---- menus -------------------------------------------------------------------------------
  struct MenuNode {
    bool popup = false;
    uint32_t flags = 0;  // MF_ flags (MENU) or type (MENUEX)
    uint32_t state = 0;
    uint32_t id = 0;
    uint32_t help = 0;
    std::string text;
    // Kept because the text is converted again in WriteMenu, after parsing, where an error still
    // has to name the item's line.
    Token at;
    std::vector<MenuNode> children;
  };
  uint32_t MenuOptions();
  // an optional numeric field of MENUEX ("" between commas is 0)
  bool OptField(uint32_t& v);
  std::vector<MenuNode> MenuItems(bool ex, int depth);
  void WriteMenu(Buf& b, const std::vector<MenuNode>& items, bool ex) const;
  void Menu(const Token& at, const NameOrId& name, bool ex);

  // ---- dialogs ---------------------------------------------------------------------------------
  struct Control {
    Token at;
    uint32_t style = 0, exStyle = 0, help = 0, id = 0;
    // Signed, since a control may start left of or above the dialog's origin; -1 is written as
    // 0xFFFF.
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    SzOrOrd cls, text;
    // Creation data from a block after a DIALOGEX control; it stays empty in a plain DIALOG, where
    // its length is still written as 0.
    std::vector<uint8_t> extra;
  };
  SzOrOrd ControlText();
  static SzOrOrd ClassFromName(const std::string& n);
  Control ParseControl(bool ex);

  void Dialog(const Token& at, const NameOrId& name, bool ex);
};

}  // namespace quilex::rc::detail
