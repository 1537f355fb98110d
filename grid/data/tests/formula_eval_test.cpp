// Evaluating formulas: operators by operand type, conversions, errors.
#include <grid/gxformula.h>
#include <platform/cnumber.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

namespace {

class FormulaEval : public ::testing::Test {
 protected:
  void SetUp() override {
    h = GXCreateSheet();
    // Value() and the tests call GXForceRecalc themselves before they read a result.
    GXSetRecalcMethod(h, 1);
  }
  void TearDown() override { GXDeleteSheet(h); }

  // Value of a formula stored at row 100, column 25 (Z100).
  std::string Value(const char* formula) {
    // A formula that doesn't compile gives "compile" and the error code, so it can't be mistaken
    // for an evaluation error, which reads "e" and the code. Each call overwrites the formula of
    // the one before.
    if (!GXSetFormula(h, 100, 25, formula)) return "compile " + std::to_string(GXGetLastError());
    GXForceRecalc(h);
    return Describe(GXFindCell(h, 100, 25));
  }
  // Gives each kind of value its own spelling so that one string comparison checks type and value
  // together: text is quoted, so the number 7 reads 7 and the text reads '7'. A missing cell is
  // "none", a cell without a value "empty".
  static std::string Describe(GX_CELL* c) {
    if (!c) return "none";
    char buf[64];
    switch (c->ValueType()) {
      case GX_VT_NONE: return "empty";
      case GX_VT_NA: return "na";
      case GX_VT_ERROR: return "e" + std::to_string(c->value.error.code);
      case GX_VT_NUMBER: quilex::CSnprintf(buf, sizeof buf, "%.14g", c->value.number); return buf;
      default: return "'" + c->Text() + "'";
    }
  }
  int h = 0;
};

}  // namespace

TEST_F(FormulaEval, OperatorTable) {
  struct {
    const char* formula;
    const char* value;
  } cases[] = {
      {"=1+2*3", "7"},
      {"=(1+2)*3", "9"},
      {"=7-10", "-3"},
      {"=7/2", "3.5"},
      {"=1/0", "e70"},
      {"=7%0", "e122"},
      {"=(-8)**0.5", "e70"},
      {"=10**400", "e70"},
      {"=0**(0-1)", "e70"},
      {"=2**3**2", "64"},
      {"=-2**2", "-4"},
      {"=50%", "0.5"},
      {"=7%2", "1"},
      {"=-7%2", "-1"},
      {"=7%-2", "-1.93"},
      {"=7.9%2.9", "1"},
      {"=(-2147483648)%(0-1)", "0"},
      {"=0x80000000%(0-1)", "0"},
      {"=4294967295|0", "-1"},
      {"=4294967296|0", "e136"},
      {"=-2147483648|0", "-2147483648"},
      {"=-2147483649|0", "e136"},
      {"=6&3", "2"},
      {"=6|3", "7"},
      {"=6^3", "5"},
      {"=~0", "-1"},
      {"=1<<33", "2"},
      {"=-8>>1", "-4"},
      {"=1<<31", "-2147483648"},
      {"=!0", "1"},
      {"=!5", "0"},
      {"=+5", "5"},
      {"=1&&0", "0"},
      {"=2&&3", "1"},
      {"=0||0", "0"},
      {"=0||7", "1"},
      {"=\"ab\"&\"cd\"", "'abcd'"},
      {"=\"ab\"&1", "e140"},
      {"=1&\"ab\"", "e140"},
      {"=\"a\"+1", "e128"},
      {"=\"abc\"<1", "1"},
      {"=1<\"abc\"", "0"},
      {"=\"a  \"==\"a\"", "1"},
      {"=\"a\"==\"A\"", "0"},
      {"=\"b\">\"a\"", "1"},
      {"=\"a\"!=\"a\"", "0"},
      {"=1==1", "1"},
      {"=1=2", "0"},
      {"=2>=2", "1"},
      {"=1<=0", "0"},
      {"=\"x\"==1", "0"},
      {"=\"x\"!=1", "1"},
      {"=1?2:3", "2"},
      {"=0?2:3", "3"},
      {"=0?1/0:3", "3"},
      {"=1||1/0", "1"},
      {"=0&&1/0", "0"},
      {"=0?A1:3", "3"},
      {"=1?2?3:4:5", "3"},
      {"=??", "e89"},
      {"=A1:B2", "e149"},
      {"=A1..B2<3", "e93"},
      {"=\"x\"", "'x'"},
      {"=\"123456789\"", "'123456789'"},
      {"=1e999", "inf"},
      {"=0x10", "16"},
  };
  // Some results depend on binding: ** groups from the left, so 2**3**2 is 8**2 = 64, and it binds
  // tighter than the minus sign, so -2**2 is -4. A % before an operand is the remainder, but in
  // 7%-2 it is a percent sign: 0.07 - 2 = -1.93. Remainders cut operands to integers, 7.9%2.9
  // being 7%2 = 1. Shift counts wrap at 32, so 1<<33 is 2. Bit operands may reach 4294967295,
  // which reads as -1; one more is an error. Untaken branches aren't evaluated.
  for (auto& c : cases) EXPECT_EQ(Value(c.formula), c.value) << c.formula;
}

TEST_F(FormulaEval, CellOperandsBlankNaAndErrors) {
  // A1 empty, B1 number, C1 text, D1 error, E1 not available.
  GXSetNumber(h, 1, 1, 4);
  GXSetText(h, 1, 2, "txt");
  GXSetFormula(h, 1, 3, "=1/0");
  // Builds a cell with the value type for "not available" by hand. Its position and type are set
  // before it is inserted into the sheet.
  GX_CELL* na = GXAllocCell(h, GX_KIND_NUMBER);
  na->row = 1;
  na->col = 4;
  na->SetValueType(GX_VT_NA);
  GXInsertCell(h, na);
  GXSetRangeName(h, "blk", GXMakeRangeRef(1, 0, 2, 1));
  struct {
    const char* formula;
    const char* value;
  } cases[] = {
      {"=A1", "e60"},
      {"=A1+1", "e128"},
      {"=B1*2", "8"},
      {"=C1", "'txt'"},
      {"=C1&\"!\"", "'txt!'"},
      {"=D1", "e133"},
      {"=D1+1", "e133"},
      {"=E1", "na"},
      {"=E1+1", "e128"},
      {"=C1|1", "1"},
      {"=A1|1", "1"},
      {"=E1&1", "e91"},
      {"=A1&1", "e91"},
      {"=A1==1", "e94"},
      {"=A1!=1", "e90"},
      {"=A1<1", "e93"},
      {"=A1>1", "e96"},
      {"=A1<=1", "e92"},
      {"=A1>=1", "e95"},
      {"=B1..C1", "e149"},
      {"=B1:blk", "e141"},
      {"=0?A1:3", "3"},
      {"=#{-1,-99}", "e60"},
      {"=#{-23,-99}", "'txt'"},
      {"=#{-22,-99}*2", "e133"},
      {"=#{0,-100}", "e110"},
      {"=#{8192,0}", "e60"},
  };
  // Offsets in #{column,row} count from the formula's own cell, Z100: #{-23,-99} is column 25 - 23
  // = 2, row 1, which is C1, and #{0,-100} leads to row 0 and fails. An empty cell has no single
  // error code: A1 alone gives 60, in a sum 128, and each comparison has its own. D1 holds error
  // 70, but a formula that refers to it reports 133.
  for (auto& c : cases) EXPECT_EQ(Value(c.formula), c.value) << c.formula;
  // The setting changes the outcome for the same empty A1: error 60 becomes 0, and error 128 in
  // the sum becomes 1.
  GXSetBlankCellsAsZero(h, 1);
  EXPECT_EQ(Value("=A1"), "0");
  EXPECT_EQ(Value("=A1+1"), "1");
  EXPECT_EQ(Value("=\"\"+1"), "1");
}

TEST_F(FormulaEval, ConcatenationLengthLimit) {
  // 300 + 211 = 511 characters is the longest result allowed. One more "c" makes 512 and gives
  // error 150, though both operands are well within the limit.
  std::string a(300, 'a'), b(211, 'b');
  std::string ok = "=\"" + a + "\"&\"" + b + "\"";
  EXPECT_EQ(Value(ok.c_str()), "'" + a + b + "'");
  std::string over = "=\"" + a + "\"&\"" + b + "c\"";
  EXPECT_EQ(Value(over.c_str()), "e150");
}

TEST_F(FormulaEval, LongTextComparisonsUseWholeTexts) {
  // The common part is 510 characters long, so the texts differ only in character 511 and a
  // comparison that stopped earlier would call them equal. The last case adds a trailing blank,
  // which comparing ignores.
  std::string x(510, 'x');
  EXPECT_EQ(Value(("=\"" + x + "a\"==\"" + x + "b\"").c_str()), "0");
  EXPECT_EQ(Value(("=\"" + x + "a\"<\"" + x + "b\"").c_str()), "1");
  EXPECT_EQ(Value(("=\"" + x + "a\"==\"" + x + "a \"").c_str()), "1");
}

TEST_F(FormulaEval, StoringErrorWritesArmedMessageOnce) {
  GXArmMessage(h);
  EXPECT_EQ(Value("=1/0"), "e70");
  // The first error that is stored uses up the armed state, so the message is written once.
  EXPECT_FALSE(GXMessageArmed(h));
  EXPECT_EQ(GXGetMessage(h), "Cell Z100: ERROR:  divide by zero ");
  GXSetFormula(h, 5, 0, "=7%0");
  GXForceRecalc(h);
  // The second error finds the message no longer armed and leaves the first text in place.
  EXPECT_EQ(GXGetMessage(h), "Cell Z100: ERROR:  divide by zero ");
}

TEST_F(FormulaEval, EvaluateWithoutCellAndLastError) {
  GX_EXPRESSION e;
  ASSERT_TRUE(GXCompile(h, "=1/0", &e));
  // Evaluates the nodes without storing into a cell; the error comes back in the value and is also
  // kept as the last error.
  GX_VALUE v = GXEvaluate(h, 0, 0, e.nodes, e.root);
  EXPECT_EQ(v.type, GXV_ERROR);
  EXPECT_EQ(v.code, 70);
  EXPECT_EQ(GXGetLastError(), 70);
  // The same expression object is compiled into again, so its nodes are released first.
  GXClearExpression(e);
  ASSERT_TRUE(GXCompile(h, "=A1", &e));
  v = GXEvaluate(h, 0, 0, e.nodes, e.root);
  // A formula that is just a reference comes back as the reference, not as the content of A1, so
  // the empty cell raises no error here and the last error is 0 again.
  EXPECT_EQ(v.type, GXV_CELLREF);
  EXPECT_EQ(GXGetLastError(), 0);
  GXClearExpression(e);
}

// GXRaise outside an evaluation only stores the error: the call returns and
// the evaluations after it start clean; inside one, raised errors end the
// evaluation with their code and position 0.
TEST_F(FormulaEval, RaiseOutsideAnEvaluationOnlyStores) {
  GXRaise(70, 3);
  EXPECT_EQ(Value("=1+1"), "2");
  // The 70 raised before the evaluation is gone: a successful evaluation resets the last error.
  EXPECT_EQ(GXGetLastError(), 0);
  // Raises the very code that the next formula produces, but with position 5. The position 0
  // checked below then proves that the cell's error comes from the evaluation and not from this
  // call.
  GXRaise(122, 5);
  EXPECT_EQ(Value("=7%0"), "e122");
  GX_CELL* c = GXFindCell(h, 100, 25);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->value.error.pos, 0);
  EXPECT_EQ(GXGetLastError(), 122);
}
