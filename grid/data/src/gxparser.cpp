// Formula parser: recursive descent over the scanner's tokens, one function
// per precedence level, nodes in a flat array in the order their tokens were
// read.
#include <platform/cnumber.h>
#include "gxinternal.h"

#include <cstdlib>
#include <cstring>

namespace {

// Deepest nesting of expressions (parentheses, offsets, arguments).  Every
// meaningful formula fits in far less; deeper input fails instead of
// exhausting the stack.
constexpr int kMaxDepth = GX_MAX_NODES;

// Carries no data: Fail stores the code and position in the parser before throwing, and Run turns
// the exception into a false result.
struct ParseError {};

// Scans the whole text up front, then works down from Formula through Expression, Binary, Unary,
// Power and Postfix to Primary. Nodes refer to one another by index, since growing nodes_ would
// invalidate pointers. An object serves one formula and owns the string texts until Run hands them
// over.
class Parser {
 public:
  Parser(int handle, const char* text) : handle_(handle), tokens_(GXScanFormula(text)) {}

  // Frees the texts left by a failed parse; after a successful one nodes_ is already empty.
  ~Parser() {
    for (auto& n : nodes_)
      if (n.Kind() == GXN_STRING) GXFreeBlock(n.text);
  }

  // Fills out after the whole formula has parsed, so a failure leaves it untouched.
  bool Run(GX_EXPRESSION* out) {
    try {
      Formula();
    } catch (const ParseError&) {
      return false;
    }
    out->root = root_;
    out->constraint = constraint_;
    out->depList = depList_;
    out->count = int16_t(nodes_.size());
    out->nodes = new GX_EXPR_NODE[nodes_.size() ? nodes_.size() : 1];
    for (size_t i = 0; i < nodes_.size(); ++i) out->nodes[i] = nodes_[i];
    nodes_.clear();  // texts now belong to out
    if (hasComment_) {
      out->comment = static_cast<char*>(GXTrackBlock(std::malloc(comment_.size() + 1)));
      std::memcpy(out->comment, comment_.c_str(), comment_.size() + 1);
    }
    return true;
  }

  int errorCode = 0;
  int errorPos = 0;

 private:
  // ---- tokens
  const GX_TOKEN& PeekTok(size_t k = 0) {
    // Looking past the end yields the last token, so lookahead needs no bounds check, but the
    // scanner must deliver at least one token.
    size_t i = next_ + k;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  // the kind of the next token and of the one after it
  int peek() { return PeekTok(0).kind; }
  int peek2() { return PeekTok(1).kind; }
  const GX_TOKEN& Take() {
    const GX_TOKEN& t = PeekTok(0);
    // Stops at the last token, which further calls return again. cur_ can point into tokens_
    // because that array does not change after construction.
    if (next_ < tokens_.size() - 1) ++next_;
    cur_ = &t;
    return t;
  }
  // the next token, which must be of the kind
  const GX_TOKEN& expect(int kind) {
    const GX_TOKEN& t = Take();
    if (t.kind == kind) return t;
    // An error found by the scanner takes precedence over the code for a missing token, which is
    // 231 plus the expected kind.
    if (t.kind == GXT_ERROR) Fail(t.error, t.pos);
    Fail(231 + kind, t.pos);
  }
  int CurPos() const { return cur_ ? cur_->pos : 0; }

  [[noreturn]] void Fail(int code, int pos) {
    errorCode = code;
    errorPos = pos;
    throw ParseError();
  }

  // ---- nodes
  int NewNode(DWORD kind) {
    // Links and the node count are stored as int16_t, so GX_MAX_NODES has to stay within that
    // range.
    if (int(nodes_.size()) >= GX_MAX_NODES) Fail(280, CurPos());
    GX_EXPR_NODE n;
    n.kind = kind;
    nodes_.push_back(n);
    return int(nodes_.size()) - 1;
  }
  GX_EXPR_NODE& N(int i) { return nodes_[size_t(i)]; }
  int NewOperator(int op) {
    int i = NewNode(GXN_OPERATOR);
    N(i).op = op;
    return i;
  }

  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxDepth) p.Fail(280, p.CurPos());
    }
    ~DepthGuard() { --p.depth_; }
  };

  // ---- grammar
  void Formula() {
    // A leading equality token gets its own error here; expect would report it as 231 +
    // GXT_ASSIGN.
    if (peek() == GXT_EQ) Fail(274, 1);
    expect(GXT_ASSIGN);
    root_ = int16_t(Expression());
    if (peek() == GXT_SEMI) {
      Take();
      constraint_ = int16_t(Expression());
    }
    if (peek() == GXT_BACKSLASH) {
      Take();
      DependencyList();
    }
    if (peek() == GXT_COMMENT) {
      const GX_TOKEN& t = Take();
      comment_ = t.text;
      hasComment_ = true;
    }
    expect(GXT_END);
  }

  void DependencyList() {
    int prev = -1;
    while (true) {
      int item;
      if (peek() == GXT_CELLNAME) {
        item = CellNode(Take());
        int k = peek();
        if (k == GXT_COLON || k == GXT_DOTDOT || k == GXT_DOT) {
          Take();
          int second = CellNode(expect(GXT_CELLNAME));
          MergeRange(item, second);
        }
      } else if (peek() == GXT_NAME) {
        item = NamedNode(Take());
      } else {
        if (prev < 0) return;  // "\" with nothing after it: empty list
        const GX_TOKEN& t = Take();
        if (t.kind == GXT_ERROR) Fail(t.error, t.pos);
        Fail(231 + GXT_NAME, t.pos);
      }
      // Items are chained through their right links, starting at depList_; a comma must be
      // followed by another item.
      if (prev < 0) depList_ = int16_t(item);
      else N(prev).right = int16_t(item);
      prev = item;
      if (peek() != GXT_COMMA) return;
      Take();
    }
  }

  // An expression in brackets of its own: a ":" inside is a range again.
  int Bracketed() {
    int outer = condTrue_;
    condTrue_ = 0;
    int e = Expression();
    condTrue_ = outer;
    return e;
  }

  int Expression() {
    DepthGuard guard(*this);
    int cond = Binary(0);
    if (peek() != GXT_QUEST) return cond;
    Take();
    // The operator's left link is the condition and its right link an extension node holding both
    // branches. The second branch is parsed under the outer condTrue_, so at top level "A1 ? B1 :
    // C1:D1" ends in the range C1:D1.
    int op = NewOperator(23);
    int outer = condTrue_;
    condTrue_ = 1;  // a ":" here ends the branch rather than starting a range
    int yes = Expression();
    condTrue_ = outer;
    expect(GXT_COLON);
    int ext = NewNode(GXN_EXTENSION);
    int no = Expression();
    N(ext).left = int16_t(yes);
    N(ext).right = int16_t(no);
    N(op).left = int16_t(cond);
    N(op).right = int16_t(ext);
    return op;
  }

  // Two-operand levels, loosest first.
  static int LevelOperator(int level, int kind) {
    // Operator 0 is a valid result, so "no operator at this level" has to be -1 and callers test
    // for a negative value.
    switch (level) {
      case 0: return kind == GXT_OR ? 9 : -1;
      case 1: return kind == GXT_AND ? 8 : -1;
      case 2: return kind == GXT_BAR ? 12 : -1;
      case 3: return kind == GXT_CARET ? 13 : -1;
      case 4: return kind == GXT_AMP ? 11 : -1;
      case 5:
        // Past the start of the formula, the assignment token compares for equality too.
        if (kind == GXT_EQ || kind == GXT_ASSIGN) return 17;
        if (kind == GXT_NE) return 18;
        return -1;
      case 6:
        switch (kind) {
          case GXT_LT: return 19;
          case GXT_GT: return 20;
          case GXT_LE: return 21;
          case GXT_GE: return 22;
          default: return -1;
        }
      case 7:
        if (kind == GXT_SHL) return 15;
        if (kind == GXT_SHR) return 16;
        return -1;
      case 8:
        if (kind == GXT_PLUS) return 0;
        if (kind == GXT_MINUS) return 1;
        return -1;
      case 9:
        if (kind == GXT_STAR) return 4;
        if (kind == GXT_SLASH) return 5;
        if (kind == GXT_PERCENT) return 7;
        return -1;
      default: return -1;
    }
  }

  int Binary(int level) {
    if (level > 9) return Unary();
    int left = Binary(level + 1);
    while (true) {
      int op = LevelOperator(level, peek());
      if (op < 0) return left;
      Take();
      // Making the node before the right operand keeps token order. "=1+2*3" gives 1, +, 2, *, 3
      // at indexes 0 to 4, with + linking to 0 and 3. Looping on the same level groups "1-2-3" as
      // (1-2)-3.
      int node = NewOperator(op);
      int right = Binary(level + 1);
      N(node).left = int16_t(left);
      N(node).right = int16_t(right);
      left = node;
    }
  }

  int Unary() {
    int op = -1;
    switch (peek()) {
      case GXT_PLUS: op = 2; break;
      case GXT_MINUS: op = 3; break;
      case GXT_NOT: op = 10; break;
      case GXT_TILDE: op = 14; break;
      default: break;
    }
    if (op < 0) return Power();
    Take();
    int node = NewOperator(op);
    // The sign covers a whole chain of powers, and one sign is accepted per operand. Power may
    // grow nodes_, so this relies on the right side of an assignment being evaluated before
    // N(node), as C++17 guarantees.
    N(node).right = int16_t(Power());
    return node;
  }

  int Power() {
    int left = Postfix();
    while (peek() == GXT_POWER) {
      Take();
      int node = NewOperator(6);
      int right = Postfix();
      N(node).left = int16_t(left);
      N(node).right = int16_t(right);
      left = node;
    }
    return left;
  }

  // Has to list the same kinds as the cases of Primary, because Postfix uses it to tell the two
  // meanings of "%" apart.
  static bool StartsOperand(int kind) {
    switch (kind) {
      case GXT_HASH:
      case GXT_LPAREN:
      case GXT_CELLNAME:
      case GXT_NAME:
      case GXT_FUNCNAME:
      case GXT_STRING:
      case GXT_NUMBER:
      case GXT_HEXNUMBER:
      case GXT_INVALIDREF: return true;
      default: return false;
    }
  }

  int Postfix() {
    int prim = Primary();
    // "10%3" leaves the sign to Binary as a two-operand operator. In "10%+3" a plus does not start
    // an operand, so the percent belongs to the 10 and the plus is the binary operator.
    if (peek() == GXT_PERCENT && !StartsOperand(peek2())) {
      Take();
      int node = NewOperator(25);
      N(node).right = int16_t(prim);
      return node;
    }
    return prim;
  }

  int CellNode(const GX_TOKEN& t) {
    GX_RANGE_REF ref;
    if (!GXParseRange(t.text.c_str(), ref) || !GXRefIsSingle(ref)) Fail(226, t.pos);
    int n = NewNode(GXN_CELL);
    N(n).ref = ref;
    return n;
  }

  int NamedNode(const GX_TOKEN& t) {
    GX_RANGE_NAME* rn = GXFindRangeName(handle_, t.text.c_str());
    if (!rn) Fail(281, t.pos);
    GX_RANGE_REF r = rn->ref;
    // A name whose range has equal corners counts as a cell as well. The node keeps a pointer to
    // the name entry, which must therefore outlive the expression.
    bool single = GXRefIsSingle(r) || (GXRefTop(r) == GXRefBottom(r) && GXRefLeft(r) == GXRefRight(r));
    int n = NewNode(single ? GXN_NAMED_CELL : GXN_NAMED_RANGE);
    N(n).name = rn;
    return n;
  }

  // Arguments of a function call, then the lookup, which always fails: no
  // worksheet-function table is installed.
  [[noreturn]] void FunctionCall(bool plainName) {
    expect(GXT_LPAREN);
    try {
      if (peek() != GXT_RPAREN) {
        Bracketed();
        while (peek() == GXT_COMMA) {
          Take();
          Bracketed();
        }
      }
      expect(GXT_RPAREN);
    } catch (const ParseError&) {
      // For a plain name, an unknown name or function among the arguments gives way to error 227
      // below, placed at the last token taken. Other errors, and those inside a GXT_FUNCNAME call,
      // pass through unchanged.
      if (!(plainName && (errorCode == 281 || errorCode == 227))) throw;
    }
    Fail(227, CurPos());
  }

  void MergeRange(int first, int second) {
    // Copies, because the first node is overwritten below. The second cell's row and column flags
    // move to the ROW2 and COL2 bits, since it becomes the far corner.
    GX_RANGE_REF a = N(first).ref, b = N(second).ref;
    GX_RANGE_REF r;
    GXRefSetTop(r, GXRefTop(a));
    GXRefSetLeft(r, GXRefLeft(a));
    GXRefSetBottom(r, GXRefTop(b));
    GXRefSetRight(r, GXRefLeft(b));
    r.w3 |= a.w3 & (GX_REF_ROW1ABS | GX_REF_COL1ABS);
    if (b.w3 & GX_REF_ROW1ABS) r.w3 |= GX_REF_ROW2ABS;
    if (b.w3 & GX_REF_COL1ABS) r.w3 |= GX_REF_COL2ABS;
    GXNormalizeRange(r);
    N(first).kind = GXN_RANGE;
    N(first).ref = r;
    // Requires second to be the newest node, so callers merge before creating another one.
    nodes_.pop_back();  // the second corner is given back
  }

  int RangeContinuation(int first) {
    int k = peek();
    if (k != GXT_COLON && k != GXT_DOTDOT && k != GXT_DOT) return first;
    // In the first branch of a conditional the colon belongs to Expression; the two dot tokens
    // still form a range there.
    if (k == GXT_COLON && condTrue_) return first;
    Take();
    int second;
    switch (peek()) {
      case GXT_CELLNAME: second = CellNode(Take()); break;
      case GXT_NAME: {
        const GX_TOKEN& t = Take();
        if (peek() == GXT_LPAREN) FunctionCall(true);
        second = NamedNode(t);
        break;
      }
      case GXT_FUNCNAME:
        Take();
        if (peek() == GXT_LPAREN) FunctionCall(false);
        Fail(227, CurPos());
      default: Fail(275, PeekTok().pos);
    }
    if (N(first).Kind() == GXN_CELL && N(second).Kind() == GXN_CELL) {
      MergeRange(first, second);
      return first;
    }
    // With a name on either side the corners stay separate nodes under operator 24, which here
    // follows both operands in the array. One continuation is read, so "A1:B2:C3" is not accepted
    // as a range.
    int node = NewOperator(24);
    N(node).left = int16_t(first);
    N(node).right = int16_t(second);
    return node;
  }

  int Primary() {
    switch (peek()) {
      case GXT_HASH: {
        Take();
        int node = NewNode(GXN_RELATIVE);
        if (peek() == GXT_LBRACE) {
          Take();
          // The offsets are node indexes of whole expressions. Bracketed runs before N(node) is
          // evaluated, which matters because it may reallocate nodes_.
          N(node).colOffset = int16_t(Bracketed());
          if (peek() == GXT_COMMA) {
            Take();
            N(node).rowOffset = int16_t(Bracketed());
          }
          expect(GXT_RBRACE);
        }
        return node;
      }
      case GXT_LPAREN: {
        Take();
        int e = Bracketed();
        expect(GXT_RPAREN);
        // The parentheses survive as a flag on the inner node rather than as a node of their own.
        // No range continuation is tried after them.
        N(e).kind |= GXN_PAREN;
        return e;
      }
      case GXT_CELLNAME: return RangeContinuation(CellNode(Take()));
      case GXT_NAME: {
        const GX_TOKEN& t = Take();
        if (peek() == GXT_LPAREN) FunctionCall(true);
        return RangeContinuation(NamedNode(t));
      }
      case GXT_FUNCNAME:
        Take();
        if (peek() == GXT_LPAREN) FunctionCall(false);
        Fail(227, CurPos());
      case GXT_STRING: {
        const GX_TOKEN& t = Take();
        std::string s = GXUnescapeText(t.text.c_str());
        int node = NewNode(GXN_STRING);
        // The node exists before its text is allocated, so hitting the node limit cannot leak the
        // block.
        N(node).text = static_cast<char*>(GXTrackBlock(std::malloc(s.size() + 1)));
        std::memcpy(N(node).text, s.c_str(), s.size() + 1);
        return node;
      }
      case GXT_NUMBER: {
        const GX_TOKEN& t = Take();
        int node = NewNode(GXN_NUMBER);
        N(node).number = quilex::CAtof(t.text.c_str());
        return node;
      }
      case GXT_HEXNUMBER: {
        const GX_TOKEN& t = Take();
        uint32_t v = 0;
        for (char ch : t.text) {
          // Setting bit 0x20 folds upper case to lower: "FF" gives 15 * 16 + 15 = 255. The token
          // text must consist of hex digits alone.
          int d = (ch >= '0' && ch <= '9') ? ch - '0' : ((ch | 0x20) - 'a' + 10);
          v = v * 16u + uint32_t(d);  // only the low 32 bits count
        }
        int node = NewNode(GXN_NUMBER | GXN_HEX);
        // Read as signed: FFFFFFFF becomes -1 and 80000000 becomes -2147483648.
        N(node).number = double(int32_t(v));
        return node;
      }
      // An invalid reference is accepted as an operator without operands, so the formula still
      // compiles.
      case GXT_INVALIDREF: Take(); return NewOperator(26);
      default: Fail(274, PeekTok().pos);
    }
  }

  int handle_;
  std::vector<GX_TOKEN> tokens_;
  size_t next_ = 0;
  const GX_TOKEN* cur_ = nullptr;
  std::vector<GX_EXPR_NODE> nodes_;
  // Node indexes; -1 means the part is absent.
  int16_t root_ = -1, constraint_ = -1, depList_ = -1;
  std::string comment_;
  bool hasComment_ = false;
  int depth_ = 0;
  int condTrue_ = 0;  // inside the first branch of a conditional
};

}  // namespace

BOOL GXCompile(int handle, const char* text, GX_EXPRESSION* out) {
  // Releases what out held, so it must be a default or previously filled expression, and it stays
  // empty if parsing fails.
  GXClearExpression(*out);
  Parser p(handle, text);
  bool ok = p.Run(out);
  gx::SetLastError(ok ? 0 : p.errorCode, ok ? 0 : p.errorPos);
  if (!ok) {
    gx::SetLastError(p.errorCode, p.errorPos);
    return FALSE;
  }
  return TRUE;
}

// Makes a deep copy that the caller releases with GXFreeExpression. Index links stay valid as they
// are, string texts and the comment are duplicated, and named nodes keep pointing at the same name
// entry.
GX_EXPRESSION* GXCopyExpression(const GX_EXPRESSION* e) {
  if (!e) return nullptr;
  auto* c = new GX_EXPRESSION;
  c->root = e->root;
  c->constraint = e->constraint;
  c->depList = e->depList;
  c->count = e->count;
  if (e->nodes) {
    c->nodes = new GX_EXPR_NODE[e->count > 0 ? e->count : 1];
    for (int i = 0; i < e->count; ++i) {
      c->nodes[i] = e->nodes[i];
      if (c->nodes[i].Kind() == GXN_STRING && e->nodes[i].text) c->nodes[i].text = GXTrackText(e->nodes[i].text);
    }
  }
  if (e->comment) c->comment = GXTrackText(e->comment);
  return c;
}

// Frees the texts before the array that holds their pointers, then resets to the default state so
// the object can be filled again.
void GXClearExpression(GX_EXPRESSION& e) {
  if (e.nodes) {
    for (int i = 0; i < e.count; ++i)
      if (e.nodes[i].Kind() == GXN_STRING) GXFreeBlock(e.nodes[i].text);
    delete[] e.nodes;
  }
  GXFreeBlock(e.comment);
  e = GX_EXPRESSION();
}

// For expressions created with new, such as those from GXCopyExpression; null is ignored.
void GXFreeExpression(GX_EXPRESSION* e) {
  if (!e) return;
  GXClearExpression(*e);
  delete e;
}
