// The tree view: structure and messages, keys and mouse with their
// notifications, scrolling, hit testing, drawing.
#include "common_fixture.h"

#include <platform/locale.h>

#include <functional>
#include <string>

namespace off = quilex::offscreen;
using qxtest::CommonTest;
using qxtest::MatchesReference;
using qxtest::Note;

namespace {

constexpr DWORD kExplorerStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP;

std::vector<UINT> Codes(UINT skip1 = NM_SETFOCUS, UINT skip2 = NM_KILLFOCUS) {
  std::vector<UINT> out;
  for (const auto& n : CommonTest::notes)
    if (n.code != skip1 && n.code != skip2 && n.code != TVN_KEYDOWN) out.push_back(n.code);
  return out;
}

// A 16x16 image strip of `n` plain colours.
HIMAGELIST Icons(int n) {
  std::vector<uint32_t> px((size_t)16 * (size_t)n * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16 * n; ++x) {
      const int k = x / 16;
      const bool edge = x % 16 < 2 || x % 16 > 13 || y < 2 || y > 13;
      px[(size_t)y * 16 * (size_t)n + (size_t)x] = edge ? 0xFFFFFF : (uint32_t)(0x202020 * (k + 1)) ^ 0x0000C0;
    }
  HBITMAP bmp = CreateBitmap(16 * n, 16, 1, 32, px.data());
  HIMAGELIST il = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR4, n, 1);
  ImageList_AddMasked(il, bmp, RGB(255, 255, 255));
  DeleteObject(bmp);
  return il;
}

}  // namespace

TEST_F(CommonTest, TreeStructureAnswersItsMessages) {
  HWND h = MakeIn(WC_TREEVIEW, kExplorerStyle, 5, 5, 200, 140);
  CTreeCtrl tree;
  tree.Attach(h);
  HTREEITEM root = tree.InsertItem("Root", 1, 0);
  HTREEITEM b = tree.InsertItem("b", root);
  HTREEITEM a = tree.InsertItem("a", root, TVI_FIRST);
  HTREEITEM c = tree.InsertItem("C", root, TVI_SORT);  // sorts without case: after b
  HTREEITEM ab = tree.InsertItem("ab", root, a);       // after a
  HTREEITEM leaf = tree.InsertItem("leaf", b);
  ASSERT_TRUE(root && a && b && c && ab && leaf);
  EXPECT_EQ(tree.GetCount(), 6u);
  EXPECT_TRUE(tree.SetItemData(c, 77));
  EXPECT_EQ(tree.GetItemData(c), 77u);

  std::vector<std::string> order;
  for (HTREEITEM k = tree.GetChildItem(root); k; k = tree.GetNextSiblingItem(k))
    order.push_back((LPCTSTR)tree.GetItemText(k));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "ab", "b", "C"}));
  EXPECT_EQ(tree.GetParentItem(leaf), b);
  EXPECT_EQ(tree.GetParentItem(root), nullptr);
  EXPECT_EQ(tree.GetPrevSiblingItem(ab), a);
  EXPECT_EQ(tree.GetRootItem(), root);
  EXPECT_TRUE(tree.ItemHasChildren(b));
  EXPECT_FALSE(tree.ItemHasChildren(c));
  int img = -1, sel = -1;
  EXPECT_TRUE(tree.GetItemImage(root, img, sel));
  EXPECT_EQ(img, 1);
  EXPECT_EQ(sel, 0);

  // collapsed: only the root row is visible; EnsureVisible opens the branches
  EXPECT_EQ(tree.GetNextVisibleItem(root), nullptr);
  notes.clear();
  EXPECT_TRUE(tree.EnsureVisible(leaf));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
  EXPECT_EQ(tree.GetItemState(root, TVIS_EXPANDED), (UINT)TVIS_EXPANDED);
  EXPECT_EQ(tree.GetNextVisibleItem(b), leaf);
  EXPECT_EQ(tree.GetPrevVisibleItem(leaf), b);
  RECT r{};
  EXPECT_TRUE(tree.GetItemRect(leaf, &r, TRUE));
  EXPECT_EQ(tree.HitTest(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)), leaf);

  // deleting a branch tells about each item, children first
  notes.clear();
  EXPECT_TRUE(tree.DeleteItem(b));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].oldItem, leaf);
  EXPECT_EQ(notes[1].oldItem, b);
  EXPECT_EQ(tree.GetCount(), 4u);
  // stale and bad handles are refused, not followed
  EXPECT_FALSE(tree.DeleteItem(b));
  EXPECT_FALSE(tree.SetItemText(leaf, "x"));
  EXPECT_EQ(tree.GetItemData(leaf), 0u);
  EXPECT_EQ(tree.InsertItem("orphan", leaf), nullptr);
  EXPECT_FALSE(tree.Expand(b, TVE_EXPAND));
  EXPECT_FALSE(tree.Expand(c, TVE_EXPAND));  // nothing to expand

  notes.clear();
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_EQ(notes.size(), 4u);
  EXPECT_EQ(tree.GetRootItem(), nullptr);
  tree.Detach();
}

// Sorted inserts and sorted children follow the user's order: an accented
// letter beside its base letter, not after "Z".
TEST_F(CommonTest, TreeSortsInTheUsersOrder) {
  quilex::LocaleScope scope(quilex::GermanTestLocale());
  HWND h = MakeIn(WC_TREEVIEW, kExplorerStyle, 5, 5, 200, 140);
  CTreeCtrl tree;
  tree.Attach(h);
  const char* const words[] = {"Zebra", "éclair", "Äpfel", "Birne", "Apfel"};
  HTREEITEM inserted = tree.InsertItem("inserted"), sorted = tree.InsertItem("sorted");
  for (const char* w : words) {
    tree.InsertItem(w, inserted, TVI_SORT);
    tree.InsertItem(w, sorted, TVI_LAST);
  }
  EXPECT_TRUE(tree.SortChildren(sorted));
  for (HTREEITEM parent : {inserted, sorted}) {
    std::string order;
    for (HTREEITEM k = tree.GetChildItem(parent); k; k = tree.GetNextSiblingItem(k))
      order += std::string((LPCTSTR)tree.GetItemText(k)) + " ";
    EXPECT_EQ(order, "Apfel Äpfel Birne éclair Zebra ") << (LPCTSTR)tree.GetItemText(parent);
  }
  tree.Detach();
}

// A typed letter (its bytes one message each) selects the next item that
// starts with it in either case, as the user's language folds it: in
// Turkish "i" is the small "İ" and "ı" the small "I".
TEST_F(CommonTest, TreeTypedLetterIsWholeAndFoldsInTheUsersLanguage) {
  quilex::LocaleScope scope(quilex::TurkishTestLocale());
  HWND h = MakeIn(WC_TREEVIEW, kExplorerStyle, 5, 5, 200, 140);
  CTreeCtrl tree;
  tree.Attach(h);
  HTREEITEM irmak = tree.InsertItem("Irmak"), izmir = tree.InsertItem("İzmir"), olcu = tree.InsertItem("Ölçü");
  SetFocus(h);
  off::Pump();
  const struct {
    const char* typed;
    HTREEITEM selected;
  } steps[] = {{"i", izmir}, {"ı", irmak}, {"ö", olcu}, {"I", irmak}};
  for (const auto& s : steps) {
    off::Type(s.typed);
    EXPECT_EQ(tree.GetSelectedItem(), s.selected) << s.typed;
  }
  tree.Detach();
}

TEST_F(CommonTest, TreeKeysMoveExpandAndCollapse) {
  HWND h = MakeIn(WC_TREEVIEW, kExplorerStyle, 5, 5, 200, 140);
  CTreeCtrl tree;
  tree.Attach(h);
  HTREEITEM one = tree.InsertItem("one");
  HTREEITEM kid1 = tree.InsertItem("kid1", one);
  HTREEITEM kid2 = tree.InsertItem("kid2", one);
  HTREEITEM two = tree.InsertItem("two");
  HTREEITEM three = tree.InsertItem("three");
  SetFocus(h);
  off::Pump();

  struct Step {
    UINT key;
    HTREEITEM selected;
    bool oneExpanded;
    std::vector<UINT> codes;
  };
  const std::vector<Step> steps = {
      {VK_DOWN, one, false, {TVN_SELCHANGING, TVN_SELCHANGED}},  // no selection yet: the top row
      {VK_DOWN, two, false, {TVN_SELCHANGING, TVN_SELCHANGED}},
      {VK_UP, one, false, {TVN_SELCHANGING, TVN_SELCHANGED}},
      {VK_RIGHT, one, true, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}},
      {VK_RIGHT, kid1, true, {TVN_SELCHANGING, TVN_SELCHANGED}},
      {VK_DOWN, kid2, true, {TVN_SELCHANGING, TVN_SELCHANGED}},
      {VK_LEFT, one, true, {TVN_SELCHANGING, TVN_SELCHANGED}},  // a leaf goes to its parent
      {VK_LEFT, one, false, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}},
      {VK_END, three, false, {TVN_SELCHANGING, TVN_SELCHANGED}},
      {VK_HOME, one, false, {TVN_SELCHANGING, TVN_SELCHANGED}},
      {VK_ADD, one, true, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}},
      {VK_NEXT, three, true, {TVN_SELCHANGING, TVN_SELCHANGED}},
      {VK_UP, two, true, {TVN_SELCHANGING, TVN_SELCHANGED}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    notes.clear();
    off::Press(steps[i].key);
    EXPECT_EQ(tree.GetSelectedItem(), steps[i].selected) << "step " << i;
    EXPECT_EQ(tree.GetItemState(one, TVIS_EXPANDED) != 0, steps[i].oneExpanded) << "step " << i;
    EXPECT_EQ(Codes(), steps[i].codes) << "step " << i;
  }
  // the keyboard is named as the cause
  off::Press(VK_DOWN);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().code, (UINT)TVN_SELCHANGED);
  EXPECT_EQ(notes.back().action, (UINT)TVC_BYKEYBOARD);
  // a typed letter finds the next item starting with it
  off::Type("k");
  EXPECT_EQ(tree.GetSelectedItem(), kid1);
  // ... also a letter of two bytes, typed a byte at a time
  tree.SetItemText(two, "\xC3\x84pfel");
  tree.SetItemText(three,
                   "\xC3\x9C"
                   "ber");
  off::Type("\xC3\x9C");
  EXPECT_EQ(tree.GetSelectedItem(), three);

  // collapsing a branch that holds the caret moves the caret to the branch
  tree.SelectItem(kid2);
  notes.clear();
  EXPECT_TRUE(tree.Expand(one, TVE_COLLAPSE));
  EXPECT_EQ(tree.GetSelectedItem(), one);
  // the parent may refuse a change of selection
  refuse = TVN_SELCHANGING;
  answer = TRUE;
  off::Press(VK_DOWN);
  EXPECT_EQ(tree.GetSelectedItem(), one);
  tree.Detach();
}

TEST_F(CommonTest, TreeMouseSelectsTogglesAndReportsClicks) {
  HWND h = MakeIn(WC_TREEVIEW, kExplorerStyle, 5, 5, 200, 140);
  CTreeCtrl tree;
  tree.Attach(h);
  HTREEITEM folder = tree.InsertItem("Folder");
  HTREEITEM inner = tree.InsertItem("Inner", folder);
  HTREEITEM other = tree.InsertItem("Other");
  off::Pump();
  RECT label{};
  tree.GetItemRect(folder, &label, TRUE);
  auto at = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  };
  const int midY = (label.top + label.bottom) / 2;

  // hit areas along the row
  struct Hit {
    int x;
    UINT flags;
  } hits[] = {{label.left + 3, TVHT_ONITEMLABEL}, {label.right + 20, TVHT_ONITEMRIGHT}, {1, TVHT_ONITEMINDENT}};
  for (const Hit& k : hits) {
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(k.x, midY), &flags), folder) << k.x;
    EXPECT_EQ(flags, k.flags) << k.x;
  }
  // the button lies in the middle of the indent column
  const int buttonX = label.left - 2 - (int)tree.GetIndent() / 2;
  UINT flags = 0;
  EXPECT_EQ(tree.HitTest(CPoint(buttonX, midY), &flags), folder);
  EXPECT_EQ(flags, (UINT)TVHT_ONITEMBUTTON);
  EXPECT_EQ(tree.HitTest(CPoint(50, 130), &flags), nullptr);
  EXPECT_EQ(flags, (UINT)TVHT_NOWHERE);

  // a click on the button toggles without selecting
  notes.clear();
  POINT p = at(buttonX, midY);
  off::Click(p.x, p.y);
  EXPECT_TRUE(tree.GetItemState(folder, TVIS_EXPANDED));
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));

  // a click on a label selects it (by mouse) and reports the click
  RECT innerLabel{};
  tree.GetItemRect(inner, &innerLabel, TRUE);
  notes.clear();
  p = at(innerLabel.left + 4, (innerLabel.top + innerLabel.bottom) / 2);
  off::ForgetLastClick();
  off::Click(p.x, p.y);
  EXPECT_EQ(tree.GetSelectedItem(), inner);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}));
  EXPECT_EQ(notes[1].action, (UINT)TVC_BYMOUSE);
  EXPECT_EQ(notes[1].newItem, inner);
  EXPECT_EQ(GetFocus(), h);

  // a double click reports NM_DBLCLK and toggles the item unless the parent answers non-zero
  off::ForgetLastClick();
  p = at(label.left + 4, midY);
  notes.clear();
  off::Click(p.x, p.y);
  off::Click(p.x, p.y);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK, NM_DBLCLK, TVN_ITEMEXPANDING,
                                        TVN_ITEMEXPANDED}));
  EXPECT_FALSE(tree.GetItemState(folder, TVIS_EXPANDED));
  refuse = NM_DBLCLK;
  answer = 1;
  off::ForgetLastClick();
  off::Click(p.x, p.y);
  off::Click(p.x, p.y);
  EXPECT_FALSE(tree.GetItemState(folder, TVIS_EXPANDED));

  // the parent rebuilds the tree while it handles a double click: nothing of the new tree toggles
  refuse = 0;
  onNote = [&](UINT code) {
    if (code != NM_DBLCLK) return;
    tree.DeleteAllItems();
    for (int i = 0; i < 3; ++i) tree.InsertItem("child", tree.InsertItem("again"));
  };
  off::ForgetLastClick();
  off::Click(p.x, p.y);
  off::Click(p.x, p.y);
  onNote = nullptr;
  for (HTREEITEM k = tree.GetRootItem(); k; k = tree.GetNextSiblingItem(k))
    EXPECT_FALSE(tree.GetItemState(k, TVIS_EXPANDED));
  tree.DeleteAllItems();
  folder = tree.InsertItem("Folder");
  tree.InsertItem("Inner", folder);
  other = tree.InsertItem("Other");
  tree.SelectItem(folder);

  // a right click reports NM_RCLICK and leaves the selection
  RECT otherLabel{};
  tree.GetItemRect(other, &otherLabel, TRUE);
  notes.clear();
  p = at(otherLabel.left + 4, (otherLabel.top + otherLabel.bottom) / 2);
  off::Click(p.x, p.y, off::Button::Right);
  EXPECT_EQ(Codes(), std::vector<UINT>{NM_RCLICK});
  EXPECT_EQ(tree.GetSelectedItem(), folder);
  tree.Detach();
}

TEST_F(CommonTest, TreeScrollsLongBranchesIntoView) {
  HWND h = MakeIn(WC_TREEVIEW, kExplorerStyle, 5, 5, 200, 140);
  CTreeCtrl tree;
  tree.Attach(h);
  HTREEITEM item = tree.InsertItem("Data item");
  std::vector<HTREEITEM> values;
  for (int k = 0; k < 500; ++k) values.push_back(tree.InsertItem(("Value [" + std::to_string(k) + "]").c_str(), item));
  EXPECT_EQ(tree.GetCount(), 501u);
  const int page = (int)tree.GetVisibleCount();
  EXPECT_GT(page, 3);
  EXPECT_TRUE(tree.EnsureVisible(values[499]));
  EXPECT_EQ(tree.GetFirstVisibleItem(), values[(size_t)(500 - page)]);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 500);
  EXPECT_EQ(si.nPos, 501 - page);
  EXPECT_EQ((int)si.nPage, page);

  SendMessage(h, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(tree.GetFirstVisibleItem(), item);
  SendMessage(h, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(tree.GetFirstVisibleItem(), values[(size_t)page - 1]);
  SendMessage(h, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(tree.GetFirstVisibleItem(), values[(size_t)page - 2]);
  // the wheel scrolls three rows a notch
  POINT p{50, 50};
  ClientToScreen(h, &p);
  SetFocus(h);
  off::Wheel(p.x, p.y, -120);
  EXPECT_EQ(tree.GetFirstVisibleItem(), values[(size_t)page + 1]);
  // selecting by keys keeps the caret in view
  tree.SelectItem(values[0]);
  SendMessage(h, WM_VSCROLL, SB_BOTTOM, 0);
  off::Press(VK_DOWN);
  EXPECT_EQ(tree.GetSelectedItem(), values[1]);
  EXPECT_EQ(tree.GetFirstVisibleItem(), values[1]);
  // deleting everything resets the bar
  tree.DeleteAllItems();
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 0);

  // a label wider than the tree: a horizontal bar scrolls the rows sideways
  HTREEITEM wide = tree.InsertItem("A label far too long to be seen whole in this narrow tree");
  RECT client, label{};
  GetClientRect(h, &client);
  ASSERT_TRUE(tree.GetItemRect(wide, &label, TRUE));
  EXPECT_GT(label.right, client.right);
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h, SB_HORZ, &si));
  EXPECT_EQ(si.nMax + 1, (int)label.right);
  EXPECT_EQ((int)si.nPage, (int)client.right);
  SendMessage(h, WM_HSCROLL, SB_RIGHT, 0);
  RECT moved{};
  tree.GetItemRect(wide, &moved, TRUE);
  EXPECT_EQ(moved.right, client.right);  // the end of the label at the right edge
  EXPECT_EQ(tree.HitTest(CPoint(client.right - 3, (moved.top + moved.bottom) / 2)), wide);
  tree.SetItemText(wide, "Short");  // no longer needed: the bar goes and the rows come back
  tree.GetItemRect(wide, &moved, TRUE);
  EXPECT_EQ(moved.left, label.left);
  tree.Detach();
}

TEST_F(CommonTest, TreesMatchTheReference) {
  HIMAGELIST il = Icons(4);
  HWND h = MakeIn(WC_TREEVIEW, kExplorerStyle | WS_BORDER, 5, 5, 140, 140);
  CTreeCtrl tree;
  tree.Attach(h);
  SendMessage(h, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)il);
  HTREEITEM root = tree.InsertItem("Chart", 1, 0);
  HTREEITEM folder = tree.InsertItem("Components", 3, 2, root);
  tree.InsertItem("Title", 3, 2, folder);
  HTREEITEM disp = tree.InsertItem("Display", 3, 2, folder);
  tree.InsertItem("Data list", 1, 0, root);
  tree.EnsureVisible(disp);
  SetFocus(h);
  tree.SelectItem(disp);
  HWND plain = MakeIn(WC_TREEVIEW, TVS_HASBUTTONS | TVS_SHOWSELALWAYS, 150, 5, 85, 140, 101);
  HTREEITEM p1 = (HTREEITEM) nullptr;
  {
    CTreeCtrl t2;
    t2.Attach(plain);
    p1 = t2.InsertItem("One");
    t2.InsertItem("Sub", p1);
    t2.InsertItem("Two");
    t2.SelectItem(p1);  // shown without the focus (TVS_SHOWSELALWAYS)
    t2.Detach();
  }
  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "trees"));
  tree.Detach();
  DestroyWindow(h);
  ImageList_Destroy(il);
}
