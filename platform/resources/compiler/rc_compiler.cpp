// Preprocessor, parser and binary layouts of the resource-script compiler.
#include "rc_compiler.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace quilex::rc {
namespace {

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
  kRtGroupCursor = 12,
  kRtGroupIcon = 14,
  kRtVersion = 16,
  kRtHtml = 23,
  kRtDlgInit = 240,
  kRtToolbar = 241
};
constexpr uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsBorder = 0x00800000, kWsTabStop = 0x00010000,
                   kWsGroup = 0x00020000, kWsPopup = 0x80000000u, kWsSysMenu = 0x00080000, kWsCaption = 0x00C00000,
                   kDsSetFont = 0x40;

std::string Upper(std::string s) {
  for (char& c : s) c = (char)std::toupper((unsigned char)c);
  return s;
}

// ---- tokens -------------------------------------------------------------------------------
enum class Tok { Num, Str, Ident, Punct, End };
struct Token {
  Tok kind = Tok::End;
  uint32_t num = 0;
  bool isLong = false;  // number with an L suffix
  bool wide = false;    // L"..." string
  std::string text;     // identifier, string bytes (UTF-8) or punctuation
  int file = 0;
  int line = 0;
};

struct Macro {
  bool function = false;
  std::vector<std::string> params;
  std::vector<Token> body;
};

struct Value {
  uint32_t v = 0;
  bool isLong = false;
};

class Compiler {
 public:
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

  CompiledScript Run(const std::string& fileName, const std::string& text) {
    for (auto& [k, v] : opt_.defines) {
      Macro m;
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
    return std::move(out_);
  }

 private:
  Options opt_;
  std::vector<std::string> files_;
  std::map<std::string, Macro> macros_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  CompiledScript out_;
  uint16_t language_ = 0;
  std::set<std::pair<NameOrId, NameOrId>> seen_;

  int AddFile(const std::string& name) {
    files_.push_back(name);
    return (int)files_.size() - 1;
  }
  [[noreturn]] void Fail(int file, int line, const std::string& msg) const {
    throw CompileError(files_[file] + ":" + std::to_string(line) + ": " + msg);
  }
  [[noreturn]] void Fail(const Token& t, const std::string& msg) const { Fail(t.file, t.line, msg); }

  // ---- lexing ----------------------------------------------------------------------------
  std::vector<Token> Tokenize(const std::string& s, int file, int line) const {
    std::vector<Token> v;
    size_t i = 0, n = s.size();
    while (i < n) {
      unsigned char c = (unsigned char)s[i];
      if (std::isspace(c)) {
        ++i;
        continue;
      }
      Token t;
      t.file = file;
      t.line = line;
      if (c == '"' || ((c == 'L' || c == 'l') && i + 1 < n && s[i + 1] == '"')) {
        if (c != '"') {
          t.wide = true;
          ++i;
        }
        ++i;
        t.kind = Tok::Str;
        for (;;) {
          if (i >= n) Fail(file, line, "string without its closing quote");
          char ch = s[i++];
          if (ch == '"') {
            if (i < n && s[i] == '"') {  // "" is a quote inside the string
              t.text += '"';
              ++i;
              continue;
            }
            break;
          }
          if (ch != '\\') {
            t.text += ch;
            continue;
          }
          if (i >= n) Fail(file, line, "string without its closing quote");
          char e = s[i++];
          switch (e) {
            case 'n': t.text += '\n'; break;
            case 'r': t.text += '\r'; break;
            case 't': t.text += '\t'; break;
            case 'a': t.text += '\a'; break;
            case 'b': t.text += '\b'; break;
            case 'f': t.text += '\f'; break;
            case 'v': t.text += '\v'; break;
            case '\\': t.text += '\\'; break;
            case '"': t.text += '"'; break;
            case '\'': t.text += '\''; break;
            case 'x':
            case 'X': {
              unsigned val = 0;
              int k = 0;
              while (i < n && k < 2 && std::isxdigit((unsigned char)s[i])) {
                val = val * 16 + (unsigned)(std::isdigit((unsigned char)s[i])
                                                ? s[i] - '0'
                                                : (std::tolower((unsigned char)s[i]) - 'a' + 10));
                ++i;
                ++k;
              }
              if (k == 0) Fail(file, line, "\\x without hexadecimal digits");
              t.text += (char)val;
              break;
            }
            default:
              if (e >= '0' && e <= '7') {
                unsigned val = (unsigned)(e - '0');
                int k = 1;
                while (i < n && k < 3 && s[i] >= '0' && s[i] <= '7') {
                  val = val * 8 + (unsigned)(s[i++] - '0');
                  ++k;
                }
                t.text += (char)(val & 0xFF);
              } else {
                t.text += '\\';
                t.text += e;
              }
          }
        }
        v.push_back(std::move(t));
        continue;
      }
      if (c == '\'') {  // character constant
        size_t j = s.find('\'', i + 1);
        if (j == std::string::npos || j == i + 1) Fail(file, line, "bad character constant");
        t.kind = Tok::Num;
        t.num = (unsigned char)s[i + 1];
        i = j + 1;
        v.push_back(std::move(t));
        continue;
      }
      if (std::isdigit(c)) {
        size_t j = i;
        uint64_t val = 0;
        if (c == '0' && j + 1 < n && (s[j + 1] == 'x' || s[j + 1] == 'X')) {
          j += 2;
          size_t start = j;
          while (j < n && std::isxdigit((unsigned char)s[j])) {
            int d = std::isdigit((unsigned char)s[j]) ? s[j] - '0' : std::tolower((unsigned char)s[j]) - 'a' + 10;
            val = ((val << 4) | (uint64_t)d) & 0xFFFFFFFFull;
            ++j;
          }
          if (j == start) Fail(file, line, "bad number '" + s.substr(i, j - i) + "'");
        } else if (c == '0') {
          while (j < n && s[j] >= '0' && s[j] <= '7') val = ((val << 3) | (uint64_t)(s[j++] - '0')) & 0xFFFFFFFFull;
        } else {
          while (j < n && std::isdigit((unsigned char)s[j]))
            val = (val * 10 + (uint64_t)(s[j++] - '0')) & 0xFFFFFFFFull;
        }
        while (j < n && (s[j] == 'L' || s[j] == 'l' || s[j] == 'U' || s[j] == 'u')) {
          if (s[j] == 'L' || s[j] == 'l') t.isLong = true;
          ++j;
        }
        if (j < n && (std::isalnum((unsigned char)s[j]) || s[j] == '_'))
          Fail(file, line, "bad number '" + s.substr(i, j + 1 - i) + "'");
        t.kind = Tok::Num;
        t.num = (uint32_t)val;
        i = j;
        v.push_back(std::move(t));
        continue;
      }
      if (std::isalpha(c) || c == '_') {
        size_t j = i;
        while (j < n && (std::isalnum((unsigned char)s[j]) || s[j] == '_')) ++j;
        t.kind = Tok::Ident;
        t.text = s.substr(i, j - i);
        i = j;
        v.push_back(std::move(t));
        continue;
      }
      static const char* two[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
      t.kind = Tok::Punct;
      t.text = std::string(1, (char)c);
      for (const char* op : two)
        if (i + 1 < n && s[i] == op[0] && s[i + 1] == op[1]) t.text = op;
      if (std::string("{}(),|&+-*/%~!<>=^?:;#").find((char)c) == std::string::npos)
        Fail(file, line, std::string("unexpected character '") + (char)c + "'");
      i += t.text.size();
      v.push_back(std::move(t));
    }
    return v;
  }

  // Removes comments (keeping line breaks) and joins continued lines; returns
  // the logical lines with the number of their first physical line.
  std::vector<std::pair<int, std::string>> Lines(const std::string& text, int file, bool lenient) const {
    std::vector<std::pair<int, std::string>> lines;
    std::string cur;
    int line = 1, start = 1;
    bool inBlock = false;
    size_t i = 0, n = text.size();
    char quote = 0;
    while (i < n) {
      char c = text[i];
      if (inBlock) {
        if (c == '*' && i + 1 < n && text[i + 1] == '/') {
          inBlock = false;
          i += 2;
          cur += ' ';
        } else {
          if (c == '\n') ++line;
          ++i;
        }
        continue;
      }
      if (quote) {
        cur += c;
        ++i;
        if (c == '\\' && i < n && text[i] != '\n') {
          cur += text[i++];
        } else if (c == quote) {
          quote = 0;
        } else if (c == '\n') {
          // a C++ header's stray quote (a digit separator, say) ends with its line
          if (!lenient) Fail(file, line, "string without its closing quote");
          quote = 0;
          cur.pop_back();
          lines.emplace_back(start, cur);
          cur.clear();
          ++line;
          start = line;
        }
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        cur += c;
        ++i;
        continue;
      }
      if (c == '/' && i + 1 < n && text[i + 1] == '/') {
        while (i < n && text[i] != '\n') ++i;
        continue;
      }
      if (c == '/' && i + 1 < n && text[i + 1] == '*') {
        inBlock = true;
        i += 2;
        continue;
      }
      if (c == '\\' &&
          (i + 1 < n && (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < n && text[i + 2] == '\n')))) {
        i += text[i + 1] == '\n' ? 2 : 3;
        ++line;
        continue;
      }
      if (c == '\n') {
        lines.emplace_back(start, cur);
        cur.clear();
        ++line;
        start = line;
        ++i;
        continue;
      }
      if (c == '\r') {
        ++i;
        continue;
      }
      cur += c;
      ++i;
    }
    if (inBlock) Fail(file, line, "comment without its end");
    if (quote && !lenient) Fail(file, line, "string without its closing quote");
    lines.emplace_back(start, cur);
    return lines;
  }

  // ---- macros --------------------------------------------------------------------------
  std::vector<Token> Expand(const std::vector<Token>& in, std::set<std::string>& active, int depth) const {
    if (depth > 64) Fail(in.empty() ? 0 : in[0].file, in.empty() ? 0 : in[0].line, "macros nest too deeply");
    std::vector<Token> out;
    for (size_t i = 0; i < in.size(); ++i) {
      const Token& t = in[i];
      auto it = t.kind == Tok::Ident ? macros_.find(t.text) : macros_.end();
      if (it == macros_.end() || active.count(t.text)) {
        out.push_back(t);
        continue;
      }
      const Macro& m = it->second;
      std::vector<Token> body;
      if (m.function) {
        if (i + 1 >= in.size() || in[i + 1].text != "(" || in[i + 1].kind != Tok::Punct) {
          out.push_back(t);
          continue;
        }
        std::vector<std::vector<Token>> args(1);
        int level = 0;
        size_t j = i + 2;
        for (; j < in.size(); ++j) {
          const Token& a = in[j];
          if (a.kind == Tok::Punct && a.text == "(") ++level;
          if (a.kind == Tok::Punct && a.text == ")") {
            if (level == 0) break;
            --level;
          }
          if (a.kind == Tok::Punct && a.text == "," && level == 0) {
            args.emplace_back();
            continue;
          }
          args.back().push_back(a);
        }
        if (j >= in.size()) Fail(t, "call of macro " + t.text + " without its closing parenthesis");
        if (m.params.empty() && args.size() == 1 && args[0].empty()) args.clear();
        if (args.size() != m.params.size())
          Fail(t, "macro " + t.text + " takes " + std::to_string(m.params.size()) + " arguments");
        for (const Token& b : m.body) {
          auto p = std::find(m.params.begin(), m.params.end(), b.text);
          if (b.kind == Tok::Ident && p != m.params.end()) {
            for (Token a : args[(size_t)(p - m.params.begin())]) body.push_back(a);
          } else {
            body.push_back(b);
          }
        }
        i = j;
      } else {
        body = m.body;
      }
      for (Token& b : body) {
        b.file = t.file;
        b.line = t.line;
      }
      active.insert(t.text);
      std::vector<Token> e = Expand(body, active, depth + 1);
      active.erase(t.text);
      out.insert(out.end(), e.begin(), e.end());
    }
    return out;
  }
  std::vector<Token> Expand(const std::vector<Token>& in) const {
    std::set<std::string> active;
    return Expand(in, active, 0);
  }

  // ---- expressions (shared by #if and the statements) --------------------------------
  struct Expr {
    const Compiler& c;
    const std::vector<Token>& t;
    size_t& p;
    bool pp;  // #if: unknown names are 0 and every C operator is allowed
    const Token& Cur() const {
      static const Token end;
      return p < t.size() ? t[p] : (t.empty() ? end : t.back());
    }
    bool IsP(const char* s) const { return p < t.size() && t[p].kind == Tok::Punct && t[p].text == s; }
    Value Primary() {
      if (p >= t.size()) c.Fail(Cur(), "a number is missing at the end");
      const Token& k = t[p];
      if (k.kind == Tok::Num) {
        ++p;
        return {k.num, k.isLong};
      }
      if (IsP("(")) {
        ++p;
        Value v = Cond();
        if (!IsP(")")) c.Fail(Cur(), "')' expected");
        ++p;
        return v;
      }
      if (IsP("-") || IsP("~") || IsP("+") || IsP("!")) {
        std::string op = k.text;
        ++p;
        Value v = Primary();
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
        if (!pp && (level < 2 || level == 5 || level == 6)) return l;
        const Token& at = t[p];
        ++p;
        Value r = Bin(level + 1);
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
          v = op == "/" ? (uint32_t)((int64_t)(int32_t)a / (int32_t)b) : (uint32_t)((int64_t)(int32_t)a % (int32_t)b);
        }
        l = {v, l.isLong || r.isLong};
      }
    }
    Value Cond() {
      Value v = Bin(0);
      if (pp && IsP("?")) {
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
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Tok::Str: return "\"" + t.text + "\"";
      case Tok::Num: return std::to_string(t.num);
      case Tok::End: return "end of file";
      default: return t.text;
    }
  }

  bool EvalIf(const std::vector<Token>& raw, int file, int line) {
    std::vector<Token> t;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i].kind == Tok::Ident && raw[i].text == "defined") {
        size_t j = i + 1;
        bool paren = j < raw.size() && raw[j].text == "(";
        if (paren) ++j;
        if (j >= raw.size() || raw[j].kind != Tok::Ident) Fail(file, line, "defined needs a name");
        Token n = raw[j];
        n.kind = Tok::Num;
        n.num = macros_.count(raw[j].text) ? 1 : 0;
        t.push_back(n);
        i = j;
        if (paren) {
          if (i + 1 >= raw.size() || raw[i + 1].text != ")") Fail(file, line, "')' expected after defined(");
          ++i;
        }
        continue;
      }
      t.push_back(raw[i]);
    }
    t = Expand(t);
    if (t.empty()) Fail(file, line, "#if without a condition");
    size_t p = 0;
    Expr e{*this, t, p, true};
    Value v = e.Cond();
    if (p != t.size()) Fail(file, line, "unexpected '" + Describe(t[p]) + "' in #if");
    return v.v != 0;
  }

  // ---- preprocessing -------------------------------------------------------------------
  std::string DirOf(const std::string& path) const {
    size_t s = path.rfind('/');
    return s == std::string::npos ? std::string() : path.substr(0, s + 1);
  }
  std::optional<std::pair<std::string, std::string>> FindFile(const std::string& name,
                                                              const std::string& fromFile) const {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    std::vector<std::string> tries;
    if (!n.empty() && n[0] == '/') {
      tries.push_back(n);
    } else {
      tries.push_back(DirOf(fromFile) + n);
      for (const std::string& d : opt_.includeDirs) tries.push_back(d + "/" + n);
    }
    for (const std::string& p : tries)
      if (auto text = opt_.readFile(p)) return std::make_pair(p, *text);
    return std::nullopt;
  }

  static bool IsSystemHeader(std::string n) {
    n = Upper(n);
    size_t s = n.find_last_of("/\\");
    if (s != std::string::npos) n = n.substr(s + 1);
    static const std::set<std::string> known = {"WINDOWS.H", "WINRES.H",   "WINRESRC.H", "AFXRES.H", "COMMCTRL.H",
                                                "WINUSER.H", "RICHEDIT.H", "DLGS.H",     "WINVER.H", "NTDEF.H"};
    return known.count(n) > 0;
  }

  void Preprocess(const std::string& name, const std::string& text, bool directivesOnly, int depth) {
    if (depth > 32) throw CompileError(name + ":1: #include nests too deeply");
    int file = AddFile(name);
    struct Cond {
      bool active, taken, sawElse;
      int line;
    };
    std::vector<Cond> conds;
    auto active = [&] { return conds.empty() || conds.back().active; };
    for (auto& [line, l] : Lines(text, file, directivesOnly)) {
      size_t k = l.find_first_not_of(" \t\f\v");
      if (k != std::string::npos && l[k] == '#') {
        std::string rest = l.substr(k + 1);
        size_t a = rest.find_first_not_of(" \t");
        rest = a == std::string::npos ? "" : rest.substr(a);
        size_t e = 0;
        while (e < rest.size() && (std::isalnum((unsigned char)rest[e]) || rest[e] == '_')) ++e;
        std::string dir = rest.substr(0, e), arg = rest.substr(e);
        bool parentActive = conds.empty() || (conds.size() == 1 ? true : conds[conds.size() - 2].active);
        if (dir == "if" || dir == "ifdef" || dir == "ifndef") {
          bool on = false;
          if (active()) {
            if (dir == "if") {
              on = EvalIf(Tokenize(arg, file, line), file, line);
            } else {
              auto t = Tokenize(arg, file, line);
              if (t.size() != 1 || t[0].kind != Tok::Ident) Fail(file, line, "#" + dir + " needs one name");
              on = macros_.count(t[0].text) > 0;
              if (dir == "ifndef") on = !on;
            }
          }
          conds.push_back({active() && on, on, false, line});
          continue;
        }
        if (dir == "elif") {
          if (conds.empty() || conds.back().sawElse) Fail(file, line, "#elif without #if");
          parentActive = conds.size() == 1 || conds[conds.size() - 2].active;
          Cond& c = conds.back();
          if (c.taken || !parentActive) {
            c.active = false;
          } else {
            c.active = EvalIf(Tokenize(arg, file, line), file, line);
            c.taken = c.active;
          }
          continue;
        }
        if (dir == "else") {
          if (conds.empty() || conds.back().sawElse) Fail(file, line, "#else without #if");
          parentActive = conds.size() == 1 || conds[conds.size() - 2].active;
          Cond& c = conds.back();
          c.sawElse = true;
          c.active = parentActive && !c.taken;
          c.taken = true;
          continue;
        }
        if (dir == "endif") {
          if (conds.empty()) Fail(file, line, "#endif without #if");
          conds.pop_back();
          continue;
        }
        if (!active()) continue;
        if (dir == "define") {
          size_t b = arg.find_first_not_of(" \t");
          if (b == std::string::npos) Fail(file, line, "#define needs a name");
          size_t ne = b;
          while (ne < arg.size() && (std::isalnum((unsigned char)arg[ne]) || arg[ne] == '_')) ++ne;
          std::string mname = arg.substr(b, ne - b);
          if (mname.empty() || std::isdigit((unsigned char)mname[0])) Fail(file, line, "#define needs a name");
          Macro m;
          std::string body;
          if (ne < arg.size() && arg[ne] == '(') {
            size_t close = arg.find(')', ne);
            if (close == std::string::npos) Fail(file, line, "#define " + mname + "( without ')'");
            m.function = true;
            for (const Token& p : Tokenize(arg.substr(ne + 1, close - ne - 1), file, line))
              if (p.kind == Tok::Ident) m.params.push_back(p.text);
            body = arg.substr(close + 1);
          } else {
            body = arg.substr(ne);
          }
          try {
            m.body = Tokenize(body, file, line);
          } catch (const CompileError&) {
            if (!directivesOnly) throw;
            continue;  // a header's C++-only macro: the scripts cannot use it
          }
          macros_[mname] = std::move(m);
          continue;
        }
        if (dir == "undef") {
          auto t = Tokenize(arg, file, line);
          if (t.empty() || t[0].kind != Tok::Ident) Fail(file, line, "#undef needs a name");
          macros_.erase(t[0].text);
          continue;
        }
        if (dir == "include") {
          size_t b = arg.find_first_of("\"<");
          char close = b == std::string::npos ? 0 : (arg[b] == '"' ? '"' : '>');
          size_t en = close ? arg.find(close, b + 1) : std::string::npos;
          if (en == std::string::npos) Fail(file, line, "#include needs a \"file\" or <file>");
          std::string inc = arg.substr(b + 1, en - b - 1);
          auto found = FindFile(inc, name);
          if (!found) {
            if (directivesOnly || IsSystemHeader(inc)) continue;  // the compiler knows these constants
            Fail(file, line, "cannot find the included file \"" + inc + "\"");
          }
          std::string lower = found->first;
          for (char& c : lower) c = (char)std::tolower((unsigned char)c);
          bool header = directivesOnly || lower.ends_with(".h") || lower.ends_with(".hh") || lower.ends_with(".hpp");
          Preprocess(found->first, found->second, header, depth + 1);
          continue;
        }
        if (dir == "error") {
          if (directivesOnly) continue;
          Fail(file, line, "#error" + arg);
        }
        if (dir == "pragma" || dir == "line" || dir == "warning" || dir.empty()) continue;
        if (!directivesOnly) Fail(file, line, "unknown directive #" + dir);
        continue;
      }
      if (!active() || directivesOnly) continue;
      std::vector<Token> t = Expand(Tokenize(l, file, line));
      toks_.insert(toks_.end(), t.begin(), t.end());
    }
    if (!conds.empty()) Fail(file, conds.back().line, "#if without #endif");
  }

  // ---- parsing helpers -----------------------------------------------------------------
  const Token& Peek(size_t ahead = 0) const {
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
  bool AtEnd() const { return pos_ >= toks_.size(); }
  const Token& Next() {
    const Token& t = Peek();
    if (!AtEnd()) ++pos_;
    return t;
  }
  bool IsKw(const Token& t, const char* kw) const { return t.kind == Tok::Ident && Upper(t.text) == kw; }
  bool IsPunct(const Token& t, const char* p) const { return t.kind == Tok::Punct && t.text == p; }
  bool IsBegin(const Token& t) const { return IsKw(t, "BEGIN") || IsPunct(t, "{"); }
  bool IsEnd(const Token& t) const { return IsKw(t, "END") || IsPunct(t, "}"); }
  void OptComma() {
    if (IsPunct(Peek(), ",")) ++pos_;
  }
  void ExpectComma() {
    if (!IsPunct(Peek(), ",")) Fail(Peek(), "',' expected, found '" + Describe(Peek()) + "'");
    ++pos_;
  }
  void ExpectBegin() {
    if (!IsBegin(Peek())) Fail(Peek(), "BEGIN expected, found '" + Describe(Peek()) + "'");
    ++pos_;
  }
  Value NumberV() {
    Expr e{*this, toks_, pos_, false};
    return e.Cond();
  }
  uint32_t Number() { return NumberV().v; }
  uint32_t Word(const char* what) {
    const Token& at = Peek();
    uint32_t v = Number();
    if (v > 0xFFFF && v < 0xFFFF8000u)
      Fail(at, std::string(what) + " " + std::to_string(v) + " does not fit in 16 bits");
    return v & 0xFFFF;
  }
  int16_t Short() {
    const Token& at = Peek();
    int32_t v = (int32_t)Number();
    if (v < -32768 || v > 32767) Fail(at, "coordinate " + std::to_string(v) + " does not fit in 16 bits");
    return (int16_t)v;
  }
  // Adjacent strings join.
  std::string String() {
    if (Peek().kind != Tok::Str) Fail(Peek(), "text in quotes expected, found '" + Describe(Peek()) + "'");
    std::string s;
    while (Peek().kind == Tok::Str) s += Next().text;
    return s;
  }
  // style expression: terms joined by '|', each possibly NOT (clears its bits)
  uint32_t Style(uint32_t base) {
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
  NameOrId NameOrIdent() {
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
  void SkipMemoryFlags() {
    static const std::set<std::string> f = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                            "PURE",    "IMPURE",     "SHARED", "NONSHARED"};
    while (Peek().kind == Tok::Ident && f.count(Upper(Peek().text))) ++pos_;
  }
  // LANGUAGE / CHARACTERISTICS / VERSION before a block; returns the language.
  uint16_t CommonOptions() {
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
  std::string Where(const Token& t) const { return files_[t.file] + ":" + std::to_string(t.line); }

  void Add(const Token& at, uint16_t type, const std::string& typeName, const NameOrId& name, uint16_t lang,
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
    if (!seen_.insert({r.type, r.name}).second)
      Fail(at, "resource " + (name.isId ? std::to_string(name.id) : name.name) + " of this type is defined twice");
    out_.resources.push_back(std::move(r));
  }

  // ---- binary writer ---------------------------------------------------------------------
  struct Buf {
    std::vector<uint8_t> b;
    void U8(uint32_t v) { b.push_back((uint8_t)v); }
    void U16(uint32_t v) {
      U8(v);
      U8(v >> 8);
    }
    void U32(uint32_t v) {
      U16(v);
      U16(v >> 16);
    }
    void Align4() {
      while (b.size() % 4) b.push_back(0);
    }
    void Patch16(size_t at, uint32_t v) {
      b[at] = (uint8_t)v;
      b[at + 1] = (uint8_t)(v >> 8);
    }
  };
  // UTF-8 -> UTF-16 code units
  std::vector<uint16_t> Utf16(const std::string& s, const Token& at) const {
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
      if (i + (size_t)len > s.size()) Fail(at, "text is not UTF-8");
      for (int k = 1; k < len; ++k) {
        unsigned char d = (unsigned char)s[i + (size_t)k];
        if ((d & 0xC0) != 0x80) Fail(at, "text is not UTF-8");
        cp = (cp << 6) | (d & 0x3F);
      }
      if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        Fail(at, "text is not UTF-8");
      if (cp >= 0x10000) {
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
  void Str16(Buf& b, const std::string& s, const Token& at) const {
    for (uint16_t c : Utf16(s, at)) b.U16(c);
    b.U16(0);
  }
  struct SzOrOrd {
    bool present = false, ord = false;
    uint16_t id = 0;
    std::string text;
  };
  void WriteSzOrOrd(Buf& b, const SzOrOrd& s, const Token& at) const {
    if (!s.present) {
      b.U16(0);
    } else if (s.ord) {
      b.U16(0xFFFF);
      b.U16(s.id);
    } else {
      Str16(b, s.text, at);
    }
  }

  // ---- statements ---------------------------------------------------------------------------
  void Parse() {
    while (!AtEnd()) {
      const Token& t = Peek();
      if (IsKw(t, "LANGUAGE")) {
        ++pos_;
        uint32_t p = Number();
        ExpectComma();
        uint32_t s = Number();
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
      } else if (tt.kind == Tok::Str || tt.kind == Tok::Ident) {
        NameOrId type = NameOrIdent();
        if (type.isId) Data(at, name, type.id, "");
        else Data(at, name, 0, type.name);
      } else {
        NameOrId type = NameOrIdent();
        Data(at, name, type.id, "");
      }
    }
  }

  void StringTable() {
    SkipMemoryFlags();
    CommonOptions();
    ExpectBegin();
    while (!IsEnd(Peek())) {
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

  std::vector<uint8_t> ReadResourceFile(const Token& at) {
    std::string fn = String();
    auto f = FindFile(fn, files_[at.file]);
    if (!f) Fail(at, "cannot read the file \"" + fn + "\"");
    return std::vector<uint8_t>(f->second.begin(), f->second.end());
  }

  void Image(const Token& at, const NameOrId& name, const std::string& kw) {
    SkipMemoryFlags();
    uint16_t lang = CommonOptions();
    std::vector<uint8_t> d = ReadResourceFile(at);
    bool bmp = d.size() >= 14 + 40 && d[0] == 'B' && d[1] == 'M';
    if (kw == "BITMAP") {
      if (!bmp) Fail(at, "not a BMP file");
      d.erase(d.begin(), d.begin() + 14);  // a packed DIB, as bitmap resources hold
      Add(at, kRtBitmap, "", name, lang, std::move(d));
      return;
    }
    bool ico = d.size() >= 6 && d[0] == 0 && d[1] == 0 && d[2] == (kw == "ICON" ? 1 : 2) && d[3] == 0;
    if (!bmp && !ico) Fail(at, kw == "ICON" ? "not an icon (.ico) or BMP file" : "not a cursor (.cur) or BMP file");
    Add(at, kw == "ICON" ? kRtGroupIcon : kRtGroupCursor, "", name, lang, std::move(d));
  }

  void SkipVersionInfo() {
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

  // raw data: numbers are WORDs (DWORDs with an L), strings their bytes
  std::vector<uint8_t> RawBlock() {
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
    return std::move(b.b);
  }

  void Data(const Token& at, const NameOrId& name, uint16_t type, const std::string& typeName) {
    SkipMemoryFlags();
    uint16_t lang = CommonOptions();
    std::vector<uint8_t> d = Peek().kind == Tok::Str ? ReadResourceFile(at) : RawBlock();
    Add(at, type, typeName, name, lang, std::move(d));
  }

  void Toolbar(const Token& at, const NameOrId& name) {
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

  void Accelerators(const Token& at, const NameOrId& name) {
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
          char c = (char)std::toupper((unsigned char)s[1]);
          if (c < '@' || c > '_') Fail(et, "\"^" + std::string(1, s[1]) + "\" is not a control key");
          key = (uint32_t)(c - '@');
          caret = true;
        } else {
          std::vector<uint16_t> u = Utf16(s, et);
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
        if (fromText && key < 0x80) key = (uint32_t)std::toupper((int)key);
      } else if (!fromText && flags & 0x1C) {
        Fail(et, "SHIFT, CONTROL and ALT need VIRTKEY");
      }
      lastFlags = b.b.size();
      b.U16(flags);
      b.U16(key);
      b.U16(id);
      b.U16(0);
      any = true;
    }
    ++pos_;
    if (any) b.b[lastFlags] |= 0x80;
    Add(at, kRtAccelerator, "", name, lang, std::move(b.b));
  }

  // ---- menus -------------------------------------------------------------------------------
  struct MenuNode {
    bool popup = false;
    uint32_t flags = 0;  // MF_ flags (MENU) or type (MENUEX)
    uint32_t state = 0;
    uint32_t id = 0;
    uint32_t help = 0;
    std::string text;
    Token at;
    std::vector<MenuNode> children;
  };
  uint32_t MenuOptions() {
    uint32_t f = 0;
    for (;;) {
      if (IsPunct(Peek(), ",") && Peek(1).kind == Tok::Ident) ++pos_;
      std::string k = Peek().kind == Tok::Ident ? Upper(Peek().text) : "";
      if (k == "CHECKED") f |= 0x08;
      else if (k == "GRAYED") f |= 0x01;
      else if (k == "INACTIVE") f |= 0x02;
      else if (k == "MENUBARBREAK") f |= 0x20;
      else if (k == "MENUBREAK") f |= 0x40;
      else if (k == "HELP") f |= 0x4000;
      else if (k == "OWNERDRAW") f |= 0x100;
      else return f;
      ++pos_;
    }
  }
  // an optional numeric field of MENUEX ("" between commas is 0)
  bool OptField(uint32_t& v) {
    if (!IsPunct(Peek(), ",")) return false;
    ++pos_;
    if (IsPunct(Peek(), ",") || IsBegin(Peek())) return true;
    v = Number();
    return true;
  }
  std::vector<MenuNode> MenuItems(bool ex, int depth) {
    if (depth > 32) Fail(Peek(), "menus nest too deeply");
    ExpectBegin();
    std::vector<MenuNode> items;
    while (!IsEnd(Peek())) {
      if (AtEnd()) Fail(Peek(), "MENU without END");
      MenuNode n;
      n.at = Peek();
      if (IsKw(Peek(), "MENUITEM")) {
        ++pos_;
        if (IsKw(Peek(), "SEPARATOR")) {
          ++pos_;
          if (ex) n.flags = 0x800;
        } else {
          n.text = String();
          Utf16(n.text, n.at);
          if (ex) {
            if (OptField(n.id) && OptField(n.flags)) OptField(n.state);
          } else {
            ExpectComma();
            n.id = Word("menu id");
            n.flags = MenuOptions();
          }
        }
      } else if (IsKw(Peek(), "POPUP")) {
        ++pos_;
        n.popup = true;
        n.text = String();
        Utf16(n.text, n.at);
        if (ex) {
          if (OptField(n.id) && OptField(n.flags) && OptField(n.state)) OptField(n.help);
        } else {
          n.flags = MenuOptions();
        }
        n.children = MenuItems(ex, depth + 1);
      } else {
        Fail(Peek(), "MENUITEM or POPUP expected, found '" + Describe(Peek()) + "'");
      }
      items.push_back(std::move(n));
    }
    ++pos_;
    return items;
  }
  void WriteMenu(Buf& b, const std::vector<MenuNode>& items, bool ex) const {
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuNode& n = items[i];
      bool last = i + 1 == items.size();
      if (ex) {
        b.U32(n.flags);
        b.U32(n.state);
        b.U32(n.id);
        b.U16((n.popup ? 0x01 : 0) | (last ? 0x80 : 0));
        Str16(b, n.text, n.at);
        b.Align4();
        if (n.popup) {
          b.U32(n.help);
          WriteMenu(b, n.children, ex);
        }
      } else {
        uint32_t f = n.flags | (n.popup ? 0x10 : 0) | (last ? 0x80 : 0);
        b.U16(f);
        if (!n.popup) b.U16(n.id);
        Str16(b, n.text, n.at);
        if (n.popup) WriteMenu(b, n.children, ex);
      }
    }
  }
  void Menu(const Token& at, const NameOrId& name, bool ex) {
    SkipMemoryFlags();
    uint16_t lang = CommonOptions();
    std::vector<MenuNode> items = MenuItems(ex, 0);
    Buf b;
    if (ex) {
      b.U16(1);
      b.U16(4);
      b.U32(0);
    } else {
      b.U16(0);
      b.U16(0);
    }
    WriteMenu(b, items, ex);
    Add(at, kRtMenu, "", name, lang, std::move(b.b));
  }

  // ---- dialogs ---------------------------------------------------------------------------------
  struct Control {
    Token at;
    uint32_t style = 0, exStyle = 0, help = 0, id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    SzOrOrd cls, text;
    std::vector<uint8_t> extra;
  };
  SzOrOrd ControlText() {
    SzOrOrd s;
    s.present = true;
    if (Peek().kind == Tok::Str) {
      s.text = String();
    } else if (Peek().kind == Tok::Ident && !BuiltinConstant(Peek().text)) {
      s.text = Next().text;  // a resource named by an identifier (ICON controls)
    } else {
      s.ord = true;
      s.id = (uint16_t)Word("resource id");
    }
    return s;
  }
  static SzOrOrd ClassFromName(const std::string& n) {
    static const std::map<std::string, uint16_t> atoms = {{"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
                                                          {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
    SzOrOrd s;
    s.present = true;
    auto it = atoms.find(Upper(n));
    if (it != atoms.end()) {
      s.ord = true;
      s.id = it->second;
    } else {
      s.text = n;
    }
    return s;
  }
  Control ParseControl(bool ex) {
    Control c;
    c.at = Peek();
    std::string kw = Upper(Next().text);
    struct Kind {
      const char* cls;
      uint32_t style;
      bool text;
    };
    static const std::map<std::string, Kind> kinds = {{"LTEXT", {"STATIC", 0x0 | kWsGroup, true}},
                                                      {"RTEXT", {"STATIC", 0x2 | kWsGroup, true}},
                                                      {"CTEXT", {"STATIC", 0x1 | kWsGroup, true}},
                                                      {"PUSHBUTTON", {"BUTTON", 0x0 | kWsTabStop, true}},
                                                      {"DEFPUSHBUTTON", {"BUTTON", 0x1 | kWsTabStop, true}},
                                                      {"CHECKBOX", {"BUTTON", 0x2 | kWsTabStop, true}},
                                                      {"AUTOCHECKBOX", {"BUTTON", 0x3 | kWsTabStop, true}},
                                                      {"RADIOBUTTON", {"BUTTON", 0x4, true}},
                                                      {"STATE3", {"BUTTON", 0x5 | kWsTabStop, true}},
                                                      {"AUTO3STATE", {"BUTTON", 0x6 | kWsTabStop, true}},
                                                      {"GROUPBOX", {"BUTTON", 0x7, true}},
                                                      {"AUTORADIOBUTTON", {"BUTTON", 0x9, true}},
                                                      {"PUSHBOX", {"BUTTON", 0xA | kWsTabStop, true}},
                                                      {"EDITTEXT", {"EDIT", kWsBorder | kWsTabStop, false}},
                                                      {"COMBOBOX", {"COMBOBOX", 0x1 | kWsTabStop, false}},
                                                      {"LISTBOX", {"LISTBOX", 0x1 | kWsBorder, false}},
                                                      {"SCROLLBAR", {"SCROLLBAR", 0x0, false}},
                                                      {"ICON", {"STATIC", 0x3, true}}};
    uint32_t base = kWsChild | kWsVisible;
    if (kw == "CONTROL") {
      c.text = ControlText();
      ExpectComma();
      c.id = Number();
      ExpectComma();
      if (Peek().kind == Tok::Str) {
        c.cls = ClassFromName(String());
      } else if (Peek().kind == Tok::Ident) {
        c.cls = ClassFromName(Next().text);
      } else {
        Fail(Peek(), "control class expected, found '" + Describe(Peek()) + "'");
      }
      ExpectComma();
      c.style = Style(base);
      ExpectComma();
      c.x = Short();
      ExpectComma();
      c.y = Short();
      ExpectComma();
      c.cx = Short();
      ExpectComma();
      c.cy = Short();
      if (IsPunct(Peek(), ",")) {
        ++pos_;
        c.exStyle = Style(0);
        if (ex && IsPunct(Peek(), ",")) {
          ++pos_;
          c.help = Number();
        }
      }
    } else {
      auto it = kinds.find(kw);
      if (it == kinds.end()) Fail(c.at, "unknown control '" + c.at.text + "'");
      const Kind& k = it->second;
      c.cls = ClassFromName(k.cls);
      if (k.text) {
        c.text = ControlText();
        ExpectComma();
      } else {
        c.text.present = true;
        c.text.text = "";
      }
      c.id = Number();
      ExpectComma();
      c.x = Short();
      ExpectComma();
      c.y = Short();
      c.style = base | k.style;
      if (kw == "ICON") {
        if (IsPunct(Peek(), ",")) {
          ++pos_;
          c.cx = Short();
          ExpectComma();
          c.cy = Short();
        }
      } else {
        ExpectComma();
        c.cx = Short();
        ExpectComma();
        c.cy = Short();
      }
      if (IsPunct(Peek(), ",")) {
        ++pos_;
        if (kw == "COMBOBOX") {
          // The kind of combo box is the low two bits: a kind given replaces
          // the default simple one instead of being OR'd into it.
          const uint32_t given = Style(c.style & ~0x3u);
          c.style = (given & 0x3u) ? given : (given | 0x1u);
        } else {
          c.style = Style(c.style);
        }
        if (IsPunct(Peek(), ",")) {
          ++pos_;
          c.exStyle = Style(0);
          if (ex && IsPunct(Peek(), ",")) {
            ++pos_;
            c.help = Number();
          }
        }
      }
    }
    if (ex && IsBegin(Peek())) c.extra = RawBlock();
    return c;
  }

  void Dialog(const Token& at, const NameOrId& name, bool ex) {
    SkipMemoryFlags();
    int16_t x = Short();
    ExpectComma();
    int16_t y = Short();
    ExpectComma();
    int16_t cx = Short();
    ExpectComma();
    int16_t cy = Short();
    uint32_t help = 0;
    if (ex && IsPunct(Peek(), ",")) {
      ++pos_;
      help = Number();
    }
    uint32_t style = kWsPopup | kWsBorder | kWsSysMenu, exStyle = 0;
    bool hasCaption = false, hasFont = false;
    std::string caption, face;
    uint32_t pointSize = 0, weight = 0, italic = 0, charset = 1;
    SzOrOrd menu, cls;
    uint16_t lang = language_;
    for (;;) {
      const Token& o = Peek();
      std::string k = o.kind == Tok::Ident ? Upper(o.text) : "";
      if (k == "STYLE") {
        ++pos_;
        style = Style(0);
      } else if (k == "EXSTYLE") {
        ++pos_;
        exStyle = Style(0);
      } else if (k == "CAPTION") {
        ++pos_;
        caption = String();
        hasCaption = true;
      } else if (k == "FONT") {
        ++pos_;
        pointSize = Word("point size");
        ExpectComma();
        face = String();
        hasFont = true;
        if (ex && IsPunct(Peek(), ",")) {
          ++pos_;
          weight = Word("font weight");
          if (IsPunct(Peek(), ",")) {
            ++pos_;
            italic = Number() & 0xFF;
            if (IsPunct(Peek(), ",")) {
              ++pos_;
              charset = Number() & 0xFF;
            }
          }
        }
      } else if (k == "MENU") {
        ++pos_;
        NameOrId m = NameOrIdent();
        menu.present = true;
        menu.ord = m.isId;
        menu.id = m.id;
        menu.text = m.name;
      } else if (k == "CLASS") {
        ++pos_;
        if (Peek().kind == Tok::Str) {
          cls.present = true;
          cls.text = String();
        } else {
          NameOrId m = NameOrIdent();
          cls.present = true;
          cls.ord = m.isId;
          cls.id = m.id;
          cls.text = m.name;
        }
      } else if (k == "LANGUAGE" || k == "CHARACTERISTICS" || k == "VERSION") {
        lang = CommonOptions();
      } else {
        break;
      }
    }
    if (hasCaption) style |= kWsCaption;
    if (hasFont) style |= kDsSetFont;
    ExpectBegin();
    std::vector<Control> controls;
    while (!IsEnd(Peek())) {
      if (AtEnd()) Fail(Peek(), "DIALOG without END");
      if (Peek().kind != Tok::Ident) Fail(Peek(), "control expected, found '" + Describe(Peek()) + "'");
      controls.push_back(ParseControl(ex));
      uint32_t id = controls.back().id;
      if (!ex && id > 0xFFFF && id < 0xFFFF8000u)
        Fail(controls.back().at, "control id " + std::to_string(id) + " does not fit in 16 bits (use DIALOGEX)");
      if (controls.size() > 0xFFFF) Fail(Peek(), "too many controls");
    }
    ++pos_;
    Buf b;
    SzOrOrd title;
    title.present = hasCaption;
    title.text = caption;
    if (ex) {
      b.U16(1);
      b.U16(0xFFFF);
      b.U32(help);
      b.U32(exStyle);
      b.U32(style);
    } else {
      b.U32(style);
      b.U32(exStyle);
    }
    b.U16((uint32_t)controls.size());
    b.U16((uint16_t)x);
    b.U16((uint16_t)y);
    b.U16((uint16_t)cx);
    b.U16((uint16_t)cy);
    WriteSzOrOrd(b, menu, at);
    WriteSzOrOrd(b, cls, at);
    if (title.present) Str16(b, caption, at);
    else b.U16(0);
    if (style & kDsSetFont) {
      b.U16(pointSize);
      if (ex) {
        b.U16(weight);
        b.U8(italic);
        b.U8(charset);
      }
      Str16(b, face, at);
    }
    for (const Control& c : controls) {
      b.Align4();
      if (ex) {
        b.U32(c.help);
        b.U32(c.exStyle);
        b.U32(c.style);
      } else {
        b.U32(c.style);
        b.U32(c.exStyle);
      }
      b.U16((uint16_t)c.x);
      b.U16((uint16_t)c.y);
      b.U16((uint16_t)c.cx);
      b.U16((uint16_t)c.cy);
      if (ex) b.U32(c.id);
      else b.U16(c.id);
      WriteSzOrOrd(b, c.cls, c.at);
      WriteSzOrOrd(b, c.text, c.at);
      if (c.extra.size() > 0xFFFF) Fail(c.at, "control data too long");
      b.U16((uint32_t)c.extra.size());
      b.b.insert(b.b.end(), c.extra.begin(), c.extra.end());
    }
    Add(at, kRtDialog, "", name, lang, std::move(b.b));
  }
};

}  // namespace

CompiledScript CompileScript(const std::string& fileName, const std::string& text, const Options& options) {
  Compiler c(options);
  return c.Run(fileName, text);
}

CompiledScript CompileFile(const std::string& path, const Options& options) {
  Options o = options;
  std::optional<std::string> text;
  if (o.readFile) {
    text = o.readFile(path);
  } else {
    std::ifstream f(path, std::ios::binary);
    if (f) {
      std::ostringstream ss;
      ss << f.rdbuf();
      text = ss.str();
    }
  }
  if (!text) throw CompileError(path + ":0: cannot read the script");
  return CompileScript(path, *text, o);
}

}  // namespace quilex::rc
