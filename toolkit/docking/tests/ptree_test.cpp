// The persistent tree: values as text, binary as letter pairs in pieces of
// 250, booleans, child names, and the result codes.
#include <toolkit/secptree.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ToolkitTree, BinaryValuesAreLetterPairs) {
  SECPTNFactory factory;
  SECPersistentTreeNode* root = factory.CreateNode("Root", nullptr);
  ASSERT_NE(root, nullptr);
  const BYTE three[] = {0x00, 0xA5, 0xFF};
  EXPECT_EQ(root->SetBinaryValue("B", three, 3), 0);
  CString text;
  root->GetStringValue("B", text);
  // Each byte gives two letters counted from A, the low half first: 0xA5 becomes F (5) and then K
  // (10).
  EXPECT_EQ(text, "AAFKPP");
  // Two letters a byte put 125 bytes at exactly 250 letters, still one piece; 126 bytes make 252
  // and need a second.
  for (UINT n : {125u, 126u, 700u}) {
    std::vector<BYTE> data(n);
    // 37 is odd, so the bytes take all 256 values before repeating, and a lost or swapped piece
    // shows up in the comparison.
    for (UINT i = 0; i < n; ++i) data[i] = BYTE(i * 37);
    CString key;
    key.Format("Data%u", n);
    ASSERT_EQ(root->SetBinaryValue(key, data.data(), n), 0);
    long pieces = 0;
    // The count key exists only for split data, so a failed lookup here means the value was stored
    // whole.
    const bool split = root->GetLongValue(key + "_BinCount", pieces) == 0;
    EXPECT_EQ(split, n > 125) << n;
    if (n == 126) {
      EXPECT_EQ(pieces, 2);
    }
    BYTE* back = nullptr;
    UINT length = 0;
    ASSERT_EQ(root->GetBinaryValue(key, &back, &length), 0);
    EXPECT_EQ(std::vector<BYTE>(back, back + length), data) << n;
    // GetBinaryValue hands over an array that the caller must free.
    delete[] back;
  }
  BYTE* none = nullptr;
  UINT length = 0;
  EXPECT_EQ(root->GetBinaryValue("Missing", &none, &length), SEC_PTN_NO_SUCH_KEY);
  EXPECT_EQ(root->SetBinaryValue("X", nullptr, 3), SEC_PTN_NO_DATA);
}

TEST(ToolkitTree, ValuesChildrenAndResultCodes) {
  SECPTNFactory factory;
  SECPersistentTreeNode* root = factory.CreateNode("DockState", nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Create("Again", nullptr), SEC_PTN_ALREADY_CREATED);
  EXPECT_NE(factory.CreateNode("Bar-0", root), nullptr);
  EXPECT_EQ(factory.CreateNode("Bar-0", root), nullptr);  // a second child of that name
  EXPECT_EQ(factory.CreateNode("", root), nullptr);
  EXPECT_EQ(root->SetStringValue("Name", "first"), 0);
  // FALSE refuses to overwrite, so the first value must survive.
  EXPECT_EQ(root->SetStringValue("Name", "second", FALSE), SEC_PTN_KEY_EXISTS);
  CString s;
  root->GetStringValue("Name", s);
  EXPECT_EQ(s, "first");
  EXPECT_EQ(root->SetStringValue("", "x"), SEC_PTN_NO_KEY);
  const struct {
    const char* text;
    BOOL value;
  } bools[] = {{"true", TRUE}, {"True", TRUE}, {"TRUE", TRUE}, {"yes", FALSE}};
  for (const auto& b : bools) {
    root->SetStringValue("Flag", b.text);
    // 7 is neither TRUE nor FALSE, so a call that left v unwritten would fail the check.
    BOOL v = 7;
    root->GetBoolValue("Flag", v);
    EXPECT_EQ(v, b.value) << b.text;
  }
  // Leading blanks are skipped and reading stops at the first non-digit, which gives -42.
  root->SetStringValue("Count", "  -42abc");
  int n = 0;
  EXPECT_EQ(root->GetIntValue("Count", n), 0);
  EXPECT_EQ(n, -42);
  EXPECT_EQ(root->GetIntValue("None", n, 5), SEC_PTN_NO_SUCH_KEY);
  // The default replaces the earlier -42 even though the call reports a missing key.
  EXPECT_EQ(n, 5);
  EXPECT_EQ(root->RemoveValue("Count"), 0);
  EXPECT_EQ(root->RemoveValue("Count"), SEC_PTN_NO_SUCH_KEY);
  // A node built directly, without Create, refuses values.
  SECPersistentTreeNode loose;
  EXPECT_EQ(loose.SetStringValue("K", "v"), SEC_PTN_NOT_CREATED);
  SECControlBarManager manager;
  EXPECT_EQ(manager.GetBarTypeID(nullptr), 0);
  EXPECT_EQ(manager.CreateBar(nullptr), nullptr);
  // The root holds just Name, Flag and an empty child here, and that still loads.
  EXPECT_TRUE(manager.LoadTreeState(root));
  EXPECT_FALSE(manager.LoadTreeState(nullptr));
}

}  // namespace
