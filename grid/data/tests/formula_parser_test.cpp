// Compiling formulas: node arrays, precedence, errors with their positions,
// and the text form that compiles back to the same nodes.
#include <grid/gxformula.h>
#include <platform/cnumber.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One expression is compiled into again and again, so a test must take what it needs from e before
// the next Nodes call. TearDown clears e while the sheet still exists, since named nodes point at
// range names set in that sheet.
class FormulaParser : public ::testing::Test {
 protected:
  void SetUp() override { h = GXCreateSheet(); }
  void TearDown() override {
    GXClearExpression(e);
    GXDeleteSheet(h);
  }
  // Compiles and returns the node list "kind[payload](left,right)", root marked "*".
  std::string Nodes(const char* text) {
    // A failed compile comes back as text too, so tables of nodes and tables of errors can use the
    // same helper.
    if (!GXCompile(h, text, &e))
      return "error " + std::to_string(GXGetLastError()) + "@" + std::to_string(GXGetLastErrorPos());
    std::string s;
    for (int i = 0; i < e.count; ++i) {
      const GX_EXPR_NODE& n = e.nodes[i];
      char buf[128];
      // Kind() leaves out flag bits such as GXN_PAREN, which is why a bracketed operator still
      // lands in its own case and gets its "()" further down.
      switch (n.Kind()) {
        case GXN_OPERATOR: std::snprintf(buf, sizeof buf, "op%d", n.op); break;
        case GXN_NUMBER: quilex::CSnprintf(buf, sizeof buf, "n%g", n.number); break;
        case GXN_STRING: std::snprintf(buf, sizeof buf, "s'%s'", n.text); break;
        case GXN_CELL: std::snprintf(buf, sizeof buf, "c%s", GXFormatRange(n.ref).c_str()); break;
        case GXN_RANGE: std::snprintf(buf, sizeof buf, "r%s", GXFormatRange(n.ref).c_str()); break;
        case GXN_NAMED_CELL: std::snprintf(buf, sizeof buf, "nc%s", n.name->name.c_str()); break;
        case GXN_NAMED_RANGE: std::snprintf(buf, sizeof buf, "nr%s", n.name->name.c_str()); break;
        case GXN_RELATIVE: std::snprintf(buf, sizeof buf, "rel{%d,%d}", n.colOffset, n.rowOffset); break;
        case GXN_EXTENSION: std::snprintf(buf, sizeof buf, "ext"); break;
        default: std::snprintf(buf, sizeof buf, "?%d", n.Kind()); break;
      }
      if (!s.empty()) s += " ";
      if (i == e.root) s += "*";
      s += buf;
      if (n.kind & GXN_PAREN) s += "()";
      // An index of -1 means no child. Unary operators keep their operand on the right, the
      // postfix percent too: "=50%" gives op25(-1,0).
      if (n.left >= 0 || n.right >= 0) s += "(" + std::to_string(n.left) + "," + std::to_string(n.right) + ")";
    }
    return s;
  }
  int h = 0;
  GX_EXPRESSION e;
};

}  // namespace

// Nodes stand in reading order, so an infix operator follows its left operand and the root can be
// anywhere: "=1+2*3" has its root at index 1. Power groups to the left, (2**3)**2, and unary minus
// binds tighter than it, (-2)**2. In "?:" the right child is an extension node that holds both
// branches. The numbers in rel{1,2} are indices of the offset expressions, not the offsets
// themselves. Hex literals wrap to signed 32 bits, so 0xFFFFFFFF is -1.
TEST_F(FormulaParser, NodeArrays) {
  struct {
    const char* text;
    const char* nodes;
  } cases[] = {
      {"=1+2*3", "n1 *op0(0,3) n2 op4(2,4) n3"},
      {"=(1+2)", "n1 *op0()(0,2) n2"},
      {"=A1:B2", "*rA1..B2"},
      {"=A1..B2", "*rA1..B2"},
      {"=A1.B2", "*rA1..B2"},
      {"=B2:$A$1", "*r$A$1..B2"},
      {"=2**3**2", "n2 op6(0,2) n3 *op6(1,4) n2"},
      {"=-2**2", "*op3(-1,2) n2 op6(1,3) n2"},
      {"=50%", "n50 *op25(-1,0)"},
      {"=7%2", "n7 *op7(0,2) n2"},
      {"=7%-2", "n7 op25(-1,0) *op1(1,3) n2"},
      {"=1?2:3?4:5", "n1 *op23(0,3) n2 ext(2,5) n3 op23(4,7) n4 ext(6,8) n5"},
      {"=#{1,-1}", "*rel{1,2} n1 op3(-1,3) n1"},
      {"=#", "*rel{-1,-1}"},
      {"=0xFFFFFFFF", "*n-1"},
      {"=??", "*op26"},
      {"=1||2&&3|4^5&6==7<8<<9+1",
       "n1 *op9(0,3) n2 op8(2,5) n3 op12(4,7) n4 op13(6,9) n5 op11(8,11) n6 "
       "op17(10,13) n7 op19(12,15) n8 op15(14,17) n9 op0(16,18) n1"},
      {"=1=2", "n1 *op17(0,2) n2"},
      {"=1<>2", "n1 *op18(0,2) n2"},
      {"=#NOT#1", "*op10(-1,1) n1"},
      {"=\"a\\tb\"", "*s'a\tb'"},
  };
  for (auto& c : cases) EXPECT_EQ(Nodes(c.text), c.nodes) << c.text;
}

// One node array holds all the parts: the value is node 0, the constraint's ">" is node 2, and the
// dependencies come after them.
TEST_F(FormulaParser, ConstraintDependenciesAndComment) {
  ASSERT_TRUE(GXCompile(h, "=1;A1>0\\A1,B2:C3//note", &e));
  EXPECT_EQ(e.root, 0);
  EXPECT_EQ(e.constraint, 2);
  ASSERT_GE(e.depList, 0);
  EXPECT_EQ(e.nodes[e.depList].Kind(), GXN_CELL);
  // Dependencies form a list linked through the right index and ended by -1, so right is no
  // operand here.
  int second = e.nodes[e.depList].right;
  ASSERT_GE(second, 0);
  EXPECT_EQ(e.nodes[second].Kind(), GXN_RANGE);
  EXPECT_EQ(GXFormatRange(e.nodes[second].ref), "B2..C3");
  EXPECT_EQ(e.nodes[second].right, -1);
  ASSERT_NE(e.comment, nullptr);
  EXPECT_STREQ(e.comment, "note");
  EXPECT_EQ(GXUnparse(h, &e), "=1;A1>0\\A1,B2..C3//note");
}

// Names match without regard to case and print as they were stored. A range with a name at one end
// stays an operator over two nodes, where A1:B2 folds into a single range node. ZZZ lies past the
// last column, so ZZZ1 is read as a name that is not defined.
TEST_F(FormulaParser, RangeNames) {
  ASSERT_TRUE(GXSetRangeName(h, "x", GXMakeCellRef(3, 2)));
  ASSERT_TRUE(GXSetRangeName(h, "Block", GXMakeRangeRef(1, 0, 5, 3)));
  EXPECT_EQ(Nodes("=X+block"), "ncx *op0(0,2) nrBlock");
  EXPECT_EQ(Nodes("=A1:x"), "cA1 ncx *op24(0,1)");
  EXPECT_EQ(Nodes("=ZZZ1"), "error 281@1");
  // After the failed compile e holds nothing to print, hence the new compile before the next
  // check.
  EXPECT_EQ(GXUnparse(h, &e), "");
  ASSERT_TRUE(GXCompile(h, "=A1:x", &e));
  EXPECT_EQ(GXUnparse(h, &e), "=A1:x");
}

// Error positions count from the "=" at 0. Error 227 for a call without "@" is placed at the
// closing bracket when its arguments are fine: in "=SUM(A1)" that is 7. An empty dependency list
// or comment is accepted, but an empty constraint is not.
TEST_F(FormulaParser, ErrorsAndPositions) {
  struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"=SUM(A1)", "error 227@7"}, {"=@SUM(A1)", "error 227@8"},
      {"=NA()", "error 227@4"},    {"=f(zz)", "error 227@3"},  // an undefined name inside a plain call reports the call
      {"=@f(zz)", "error 281@4"},  {"=A9999999", "error 226@1"},
      {"=A0", "error 226@1"},      {"==5", "error 274@1"},
      {"=5)", "error 271@2"},      {"=--1", "error 274@2"},
      {"5", "error 253@0"},        {"", "error 253@0"},
      {"=", "error 274@1"},        {"=1+", "error 274@3"},
      {"=A1:", "error 275@4"},     {"=A1:1", "error 275@4"},
      {"=(1", "error 250@3"},      {"=1?2", "error 232@4"},
      {"=#{1", "error 252@4"},     {"=1 ` 2", "error 223@3"},
      {"=1;", "error 274@3"},      {"=1\\", "ok"},
      {"=1\\5", "error 271@3"},    {"=1//", "ok"},
  };
  for (auto& c : cases) {
    std::string r = Nodes(c.text);
    // For "ok" rows only the absence of an error at the start of the text counts; the node list
    // itself is not compared.
    if (std::string(c.result) == "ok") EXPECT_EQ(r.rfind("error", 0), std::string::npos) << c.text << " " << r;
    else EXPECT_EQ(r, c.result) << c.text;
  }
}

// Each "+1" adds an operator and a number, so 99 of them make 1 + 2*99 = 199 nodes and the next
// one 201. Brackets are only a flag on a node, so the deep text would need just one node: its
// error 280 comes from the nesting, which must be stopped before the call stack runs out.
TEST_F(FormulaParser, NodeLimitAndNesting) {
  std::string ok = "=1";
  for (int i = 0; i < 99; ++i) ok += "+1";  // 199 nodes
  EXPECT_TRUE(GXCompile(h, ok.c_str(), &e));
  EXPECT_EQ(e.count, 199);
  std::string over = ok + "+1";  // 201 nodes
  EXPECT_FALSE(GXCompile(h, over.c_str(), &e));
  EXPECT_EQ(GXGetLastError(), 280);
  std::string deep = "=" + std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_FALSE(GXCompile(h, deep.c_str(), &e));
  EXPECT_EQ(GXGetLastError(), 280);
  std::string calls;
  for (int i = 0; i < 50000; ++i) calls += "@f(";
  calls = "=" + calls;
  EXPECT_FALSE(GXCompile(h, calls.c_str(), &e));
}

TEST_F(FormulaParser, UnparseRoundTrip) {
  ASSERT_TRUE(GXSetRangeName(h, "rate", GXMakeCellRef(1, 0)));
  ASSERT_TRUE(GXSetRangeName(h, "tbl.a", GXMakeRangeRef(2, 0, 9, 1)));
  // Many of these texts make separators compete: ":" as range and as the else branch, "%" as
  // modulo and as postfix, dots inside names next to "..". The "?\?=" keeps the C++ source free of
  // a trigraph.
  const char* texts[] = {
      "=1+2*3",
      "=(1+2)*3",
      "=-2**2",
      "=2**(3**2)",
      "=50%+7%2-7%-2",
      "=0xFF&0x7FFFFFFF|~0",
      "=\"q\\\"uote\\\\\"&\"x\"",
      "=\"\\001\\t\"",
      "=#{1,-1}+#+#{2}",
      "=??+1",
      "=$A$1+B$2+$C3",
      "=A1..B2",
      "=A1:rate",
      "=rate:A1",
      "=tbl.a:rate",
      "=1?2:3?4:5",
      "=(1?2:3)?4:5",
      "=1;A1>0\\A1,B2:C3//c",
      "=!1&&#NOT#0||1#AND#1",
      "=0?A1:B1",
      "=1?rate .. A1:3",
      "=1?(A1:rate):tbl.a:rate",
      "=1?2?A1:B1:C1..D2",
      "=1e5+1.5e-7+1e999",
      "=1<2<=3>4>=5==6!=7<>8",
      "=1<<2>>3^4",
      "=\"a\\\\\"&\"b\"",
      "=3%\n?Y4%?\n??:Y4:?\?=13\n",
      "=1? ??:2",
  };
  // The printed text may differ from the source, as ":" can come back as "..", so the source is
  // not compared with it. Instead the printed text must compile to the same nodes and print
  // unchanged a second time.
  for (const char* t : texts) {
    ASSERT_TRUE(GXCompile(h, t, &e)) << t << " " << GXGetLastError();
    std::string once = GXUnparse(h, &e);
    std::string first = Nodes(t);
    GX_EXPRESSION again;
    ASSERT_TRUE(GXCompile(h, once.c_str(), &again)) << t << " -> " << once;
    EXPECT_EQ(GXUnparse(h, &again), once) << t;
    EXPECT_EQ(Nodes(once.c_str()), first) << t << " -> " << once;
    // The fixture clears only e, so this local expression has to be cleared here.
    GXClearExpression(again);
  }
}

// A number literal's text reads back to the same double, in the fewest
// digits from 14 on: a text that 14 digits keep stays as it was.
TEST_F(FormulaParser, NumberTextKeepsEveryDigit) {
  // 1.0 / 3 needs 16 digits and 0.1 + 0.2 needs 17. The literal 9007199254740993 is 2^53 + 1,
  // which no double can hold, so the value under test already ends in 992.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {100, "100"},
      {1e21, "1e+21"},
      {0.12345678901235, "0.12345678901235"},
      {0.12345678901234567, "0.12345678901234566"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {9007199254740993.0, "9007199254740992"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {4.9406564584124654e-324, "4.9406564584125e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    const std::string text = GXNumberText(c.value);
    EXPECT_EQ(text, c.text);
    // Exact equality is meant: the text must give back the very same double.
    EXPECT_EQ(quilex::CStrtod(text.c_str(), nullptr), c.value) << text;
    // as a literal of a formula
    const std::string formula = "=" + text + "+0";
    ASSERT_TRUE(GXCompile(h, formula.c_str(), &e)) << formula;
    EXPECT_EQ(GXUnparse(h, &e), formula);
    // The added "+0" makes the root an operator, so the literal is its left child.
    ASSERT_EQ(e.nodes[e.nodes[e.root].left].Kind(), GXN_NUMBER);
    EXPECT_EQ(e.nodes[e.nodes[e.root].left].number, c.value) << formula;
  }
}

// The text form is whole; written into a buffer (the text to edit) it is cut
// after GX_MAX_TEXT characters.
TEST_F(FormulaParser, UnparseWholeOrIntoBuffer) {
  // Eleven literals of 500 letters give 11 * 503 = 5533 characters but only 21 nodes, so the
  // length is tested without reaching the node limit.
  std::string t = "=\"" + std::string(500, 'a') + "\"";
  for (int i = 0; i < 10; ++i) t += "&\"" + std::string(500, 'b') + "\"";
  for (const std::string& formula : {std::string("=A1+\"q\\\"\"//c"), t}) {
    ASSERT_TRUE(GXCompile(h, formula.c_str(), &e)) << formula;
    EXPECT_EQ(GXUnparse(h, &e), formula);
    char buffer[GX_MAX_TEXT + 1];
    // The filler makes a missing end mark visible: the string read back would run on into "#"
    // characters.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GXUnparse(h, &e, buffer), buffer);
    // For a formula shorter than the limit substr returns all of it, so the same check covers the
    // uncut case.
    EXPECT_EQ(std::string(buffer), formula.substr(0, GX_MAX_TEXT));
  }
}
