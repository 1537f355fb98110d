// Tokens of formula texts: rule order, longest match, positions.
#include <grid/gxformula.h>

#include <gtest/gtest.h>

namespace {
// "kind:text@pos" per token, end token omitted.
std::string Scan(const char* text) {
  // Positions are zero-based byte offsets into the whole text, so the leading "=" is at 0. An
  // error code is not printed: such a token shows only its kind, as "41@1".
  std::string s;
  for (const auto& t : GXScanFormula(text)) {
    if (t.kind == GXT_END) break;
    if (!s.empty()) s += " ";
    s += std::to_string(t.kind);
    if (!t.text.empty()) s += ":" + t.text;
    s += "@" + std::to_string(t.pos);
  }
  return s;
}
}  // namespace

// The longest match wins and a shape that fails falls back to shorter tokens: "#AND" without its
// closing "#" becomes "#" and a name, and "1E5" becomes 1 and the cell E5, as only a small e
// starts an exponent. FAN is column 4096, the last one, so FAO1 is a name. Outside quotes each
// byte of a UTF-8 letter gives its own error token.
TEST(FormulaLexer, TokenTable) {
  struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"=1e5", "22@0 37:1e5@1"},
      {"=1E5", "22@0 37:1@1 33:E5@2"},
      {"=#and#", "22@0 24@1"},
      {"=#Or#1", "22@0 25@1 37:1@5"},
      {"=#NOT#", "22@0 14@1"},
      {"=#AND", "22@0 4@1 34:AND@2"},
      {"=???", "22@0 43@1 3@3"},
      {"=FAN1", "22@0 33:FAN1@1"},
      {"=FAO1", "22@0 34:FAO1@1"},
      {"=A1..B2", "22@0 33:A1@1 32@3 33:B2@5"},
      {"=A1.B2", "22@0 33:A1@1 42@3 33:B2@4"},
      {"=A1:B2", "22@0 33:A1@1 1@3 33:B2@4"},
      {"=ABCD1", "22@0 34:ABCD1@1"},
      {"=A12345678", "22@0 34:A12345678@1"},
      {"=$A$1", "22@0 33:$A$1@1"},
      {"=x.y_z$", "22@0 34:x.y_z$@1"},
      {"=@sum(1)", "22@0 35:sum@1 18@5 37:1@6 19@7"},
      {"=\"a\\\"b\"", "22@0 36:a\\\"b@1"},
      {"=0x1F+0X", "22@0 38:1F@1 6@5 37:0@6 34:X@7"},
      {"=1.5e-3+.5+2.", "22@0 37:1.5e-3@1 6@7 37:.5@8 6@10 37:2.@11"},
      {"=1//note x", "22@0 37:1@1 39:note x@2"},
      {"=a**b&&c||d<<e>>f<=g>=h!=i<>j==k",
       "22@0 34:a@1 23@2 34:b@4 24@5 34:c@7 25@8 34:d@10 26@11 34:e@13 27@14 "
       "34:f@16 28@17 34:g@19 29@20 34:h@22 30@23 34:i@25 30@26 34:j@28 "
       "31@29 34:k@31"},
      {"=;:,?#\\+-*/%|^&!~< >(){}",
       "22@0 0@1 1@2 2@3 3@4 4@5 5@6 6@7 7@8 8@9 9@10 10@11 11@12 12@13 13@14 "
       "14@15 15@16 16@17 17@19 18@20 19@21 20@22 21@23"},
      {"= \t1", "22@0 37:1@3"},
      {"=\n1\n+2", "22@0 37:1@1 6@2 37:2@3"},
      {"='[", "22@0 41@1 41@2"},
      {"=\"abc", "22@0 41@1 34:abc@2"},
      {"=\xc3\xa9", "22@0 41@1 41@2"},
      {"=\"\xc3\xa9\"", "22@0 36:\xc3\xa9@1"},
  };
  for (auto& c : cases) EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

// The end token sits at the text's length, 2 here.
TEST(FormulaLexer, ErrorTokenCarries223AndEndHasPosition) {
  auto toks = GXScanFormula("=`");
  ASSERT_EQ(toks.size(), 3u);
  EXPECT_EQ(toks[1].kind, GXT_ERROR);
  EXPECT_EQ(toks[1].error, 223);
  EXPECT_EQ(toks[2].kind, GXT_END);
  EXPECT_EQ(toks[2].pos, 2);
}

// A token has no length limit at this size; the end position is 1 for "=" plus 40000.
TEST(FormulaLexer, VeryLongTokens) {
  std::string name = "=" + std::string(40000, 'x');
  auto toks = GXScanFormula(name.c_str());
  ASSERT_EQ(toks.size(), 3u);
  EXPECT_EQ(toks[1].kind, GXT_NAME);
  EXPECT_EQ(toks[1].text.size(), 40000u);
  EXPECT_EQ(toks[2].pos, 40001);
}
