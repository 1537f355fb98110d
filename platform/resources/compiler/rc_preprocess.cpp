// The preprocessor of the resource-script compiler: lexing, macros, #if expressions and
// the directives.
#include "rc_compiler_internal.h"

namespace quilex::rc::detail {

// Cuts one logical line, as Lines delivers it, into tokens stamped with the given file and line.
// At each position the first matching form wins: string, character constant, number, identifier,
// then operator. An L directly before a quote therefore belongs to the string and not to an
// identifier. A line of white space gives an empty vector; a character that fits no form ends in
// Fail.
std::vector<Token> Compiler::Tokenize(const std::string& s, int file, int line) const {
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
        // RawBlock looks at this flag to write the text as UTF-16 units instead of bytes.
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
            // At most two digits are taken, so "\x414" is the character 0x41 followed by the digit
            // 4.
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
            // Up to three octal digits count, the first being e itself: "\101" runs through 1, 8
            // and 65 and gives 'A'. The mask keeps the low byte where three digits go beyond it,
            // so "\777" (511) becomes 0xFF.
            if (e >= '0' && e <= '7') {
              unsigned val = (unsigned)(e - '0');
              int k = 1;
              while (i < n && k < 3 && s[i] >= '0' && s[i] <= '7') {
                val = val * 8 + (unsigned)(s[i++] - '0');
                ++k;
              }
              t.text += (char)(val & 0xFF);
            } else {
              // An unknown escape keeps its backslash, so a path such as "res\main.ico" stays
              // whole and FindFile can later turn the backslash into a slash.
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
      // The token takes the first byte after the opening quote, so 'A' is 65. An empty pair of
      // quotes has no such byte and fails.
      if (j == std::string::npos || j == i + 1) Fail(file, line, "bad character constant");
      t.kind = Tok::Num;
      t.num = (unsigned char)s[i + 1];
      i = j + 1;
      v.push_back(std::move(t));
      continue;
    }
    if (std::isdigit(c)) {
      size_t j = i;
      // The value is cut to 32 bits after each digit, so a number that is too long wraps:
      // 4294967296 becomes 0. The 64-bit type leaves room for the step before the cut.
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
        while (j < n && std::isdigit((unsigned char)s[j])) val = (val * 10 + (uint64_t)(s[j++] - '0')) & 0xFFFFFFFFull;
      }
      // A U suffix is accepted and dropped. An L is remembered, because it decides whether
      // RawBlock writes 32 or 16 bits.
      while (j < n && (s[j] == 'L' || s[j] == 'l' || s[j] == 'U' || s[j] == 'u')) {
        if (s[j] == 'L' || s[j] == 'l') t.isLong = true;
        ++j;
      }
      // A letter, digit or underscore left over here spoils the number. This also catches 08: the
      // octal loop stops before the 8.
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
    // A two-character operator replaces the single character set above, so "<=" becomes one token.
    // The length of the text then decides how far i moves.
    for (const char* op : two)
      if (i + 1 < n && s[i] == op[0] && s[i + 1] == op[1]) t.text = op;
    if (std::string("{}(),|&+-*/%~!<>=^?:;#").find((char)c) == std::string::npos)
      Fail(file, line, std::string("unexpected character '") + (char)c + "'");
    i += t.text.size();
    v.push_back(std::move(t));
  }
  return v;
}

std::vector<std::pair<int, std::string>> Compiler::Lines(const std::string& text, int file, bool lenient) const {
  std::vector<std::pair<int, std::string>> lines;
  std::string cur;
  int line = 1, start = 1;
  bool inBlock = false;
  size_t i = 0, n = text.size();
  char quote = 0;
  while (i < n) {
    char c = text[i];
    // A block comment turns into one space, which keeps the tokens around it apart. Newlines
    // inside it only raise the count, so text after the comment continues the logical line begun
    // before it.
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
    // Inside quotes comment marks are plain text: "a//b" keeps both slashes.
    if (quote) {
      cur += c;
      ++i;
      // The escaped character is copied with its backslash, so \" does not end the string and
      // Tokenize still sees the escape. A newline is excepted, so that the next round can treat
      // the string as unclosed.
      if (c == '\\' && i < n && text[i] != '\n') {
        cur += text[i++];
      } else if (c == quote) {
        quote = 0;
      } else if (c == '\n') {
        // a C++ header's stray quote (a digit separator, say) ends with its line
        if (!lenient) Fail(file, line, "string without its closing quote");
        quote = 0;
        // Takes off the newline copied above. The open quote stays in the line; if that is a macro
        // body, Tokenize fails on it and Preprocess leaves the macro out.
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
    // The loop stops before the newline, so the newline branch below still closes the line.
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
      // start stays put, so a joined line keeps the number of its first physical line.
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

// Replaces the macros in a token list. The body of each macro found goes through Expand again,
// with the macro's name in active for that time. A name in active is copied unchanged, which ends
// cycles: with A defined as B and B as A, A becomes B, then A, and stops there.
std::vector<Token> Compiler::Expand(const std::vector<Token>& in, std::set<std::string>& active, int depth) const {
  // Cycles already end through active. This limit bounds long chains of different macros, and with
  // them the recursion.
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
      // The name of a function macro without a "(" behind it is no call and passes through as an
      // ordinary identifier.
      if (i + 1 >= in.size() || in[i + 1].text != "(" || in[i + 1].kind != Tok::Punct) {
        out.push_back(t);
        continue;
      }
      // There is one argument before any comma is seen. level counts nested parentheses: in
      // F((1,2),3) the first comma stands at level 1 and stays in its argument, so F gets two.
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
      // F() has left one empty argument. For a macro without parameters it is dropped, so that the
      // counts agree at 0.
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
      // Resumes behind the closing parenthesis, since the arguments are already used.
      i = j;
    } else {
      body = m.body;
    }
    // Body tokens carry the position of their #define and get that of the call instead. Errors
    // then point at the use, and a resource whose name is a macro from a header has its file
    // looked up from the script's directory, not the header's.
    for (Token& b : body) {
      b.file = t.file;
      b.line = t.line;
    }
    active.insert(t.text);
    std::vector<Token> e = Expand(body, active, depth + 1);
    // The name was not in active when this call was found, so erasing it restores the caller's set
    // exactly.
    active.erase(t.text);
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

std::vector<Token> Compiler::Expand(const std::vector<Token>& in) const {
  std::set<std::string> active;
  return Expand(in, active, 0);
}

std::string Compiler::Describe(const Token& t) {
  switch (t.kind) {
    case Tok::Str: return "\"" + t.text + "\"";
    case Tok::Num: return std::to_string(t.num);
    case Tok::End: return "end of file";
    default: return t.text;
  }
}

// Turns each "defined X" into 1 or 0 first and expands macros afterwards; the other order would
// replace X before it could be looked up. With X defined as 5, "defined(X) && X > 3" becomes "1 &&
// 5 > 3".
bool Compiler::EvalIf(const std::vector<Token>& raw, int file, int line) {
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
  // The expression must use up the whole line: "#if 1 2" fails at the 2.
  if (p != t.size()) Fail(file, line, "unexpected '" + Describe(t[p]) + "' in #if");
  return v.v != 0;
}

// The slash stays on the result so that a name can be appended directly. A path without a slash
// gives an empty string.
std::string Compiler::DirOf(const std::string& path) const {
  size_t s = path.rfind('/');
  return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

// Serves both #include and the files named in resource statements. A relative name is tried beside
// fromFile first, then in the include directories in their order, and the first readable path
// wins. That path is returned with the text because nested names are resolved against it.
std::optional<std::pair<std::string, std::string>> Compiler::FindFile(const std::string& name,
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

// Compares only the last part of the path, in upper case, so "sys\WinUser.h" counts as well.
bool Compiler::IsSystemHeader(std::string n) {
  n = Upper(n);
  size_t s = n.find_last_of("/\\");
  if (s != std::string::npos) n = n.substr(s + 1);
  static const std::set<std::string> known = {"WINDOWS.H", "WINRES.H",   "WINRESRC.H", "AFXRES.H", "COMMCTRL.H",
                                              "WINUSER.H", "RICHEDIT.H", "DLGS.H",     "WINVER.H", "NTDEF.H"};
  return known.count(n) > 0;
}

// Carries out the directives of one file and appends the expanded tokens of its other lines to
// toks_. An #include recurses on the spot, so its tokens and macros take effect exactly where it
// stands. With directivesOnly, the mode for headers, text lines add nothing. The stack of
// conditions is local, so an #if must be closed in its own file.
void Compiler::Preprocess(const std::string& name, const std::string& text, bool directivesOnly, int depth) {
  // The limit also ends a file that includes itself. The error is built by hand because the file
  // has no number from AddFile yet.
  if (depth > 32) throw CompileError(name + ":1: #include nests too deeply");
  int file = AddFile(name);
  // taken records that a branch of this #if was already chosen, which rules out the later ones.
  // sawElse rejects an #elif or a second #else, and line serves the error for a missing #endif.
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
        // In a skipped region the condition is not even read, so a faulty one does no harm. The
        // entry is still pushed, because its #endif must find a partner.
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
        // active() still describes the enclosing block here, as the new entry is not on the stack
        // yet.
        conds.push_back({active() && on, on, false, line});
        continue;
      }
      if (dir == "elif") {
        if (conds.empty() || conds.back().sawElse) Fail(file, line, "#elif without #if");
        parentActive = conds.size() == 1 || conds[conds.size() - 2].active;
        Cond& c = conds.back();
        // After a chosen branch the condition is no longer evaluated: of "#if 1" and "#elif 1"
        // only the first is active.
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
      // The conditionals are handled before this test because they must be matched in skipped text
      // too.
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
        // The parenthesis must touch the name: "#define F(x) x" has a parameter, while "#define F
        // (x)" has the plain body "(x)".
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
        // In a header, a body such as 1.5 fails at the dot and the macro is left out; an earlier
        // definition of the name then stays in force.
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
        // Both forms, quotes and angle brackets, are searched in the same order.
        auto found = FindFile(inc, name);
        if (!found) {
          if (directivesOnly || IsSystemHeader(inc)) continue;  // the compiler knows these constants
          Fail(file, line, "cannot find the included file \"" + inc + "\"");
        }
        std::string lower = found->first;
        for (char& c : lower) c = (char)std::tolower((unsigned char)c);
        // Header mode is inherited, so files included by a header give only macros too. A file
        // with another ending, included from a script, contributes its statements.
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
    // Declarations in headers are dropped before Tokenize could fail on them.
    if (!active() || directivesOnly) continue;
    // Each logical line is expanded by itself with the macros known so far, so a macro call must
    // close on the line where it opens.
    std::vector<Token> t = Expand(Tokenize(l, file, line));
    toks_.insert(toks_.end(), t.begin(), t.end());
  }
  if (!conds.empty()) Fail(file, conds.back().line, "#if without #endif");
}

}  // namespace quilex::rc::detail
