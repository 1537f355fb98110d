// The styles table, properties, parameter object and their copies and archives.
#include <grid/gxformulasheet.h>
#include <grid/gxparam.h>

#include <platform/testing/property.h>

#include "../fuzz/archive_roundtrip.h"

#include <gtest/gtest.h>

#include <random>

#include <map>
#include <vector>

using quilex::GetLoadStringHook;
using quilex::LoadStringHook;
using quilex::SetLoadStringHook;

namespace {

using Bytes = std::vector<BYTE>;

// String resources as a program of the suite would ship them.
const std::map<UINT, const char*>& Strings() {
  static const std::map<UINT, const char*> s = {{GX_IDS_STYLE_STANDARD, "Standard"},
                                                {GX_IDS_STYLE_ROWHEADER, "Row Header"},
                                                {GX_IDS_STYLE_COLHEADER, "Column Header"},
                                                {GX_IDS_CTRL_HEADER, "Header"},
                                                {GX_IDS_COLOR_GRIDLINES, "Grid Lines"}};
  return s;
}
bool WithStrings(UINT id, CString& out) {
  auto it = Strings().find(id);
  if (it == Strings().end()) return false;
  out = it->second;
  return true;
}

class GridParam : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = GetLoadStringHook();
    SetLoadStringHook(nullptr);
    EnableGridParamCopyOperator();
    EnableGridDocSerialize();
  }
  void TearDown() override {
    SetLoadStringHook(previous_);
    GXRemoveDataImps();
    GXGlobalFlags() = GX_GLOBAL_FLAGS{};
  }
  LoadStringHook previous_ = nullptr;
};

template <class T>
Bytes StoreObject(const T* ob) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ar.WriteObject(ob);
  }
  Bytes b((size_t)f.GetLength());
  f.SeekToBegin();
  if (!b.empty()) f.Read(b.data(), (UINT)b.size());
  return b;
}

CObject* LoadObject(const Bytes& b) {
  CMemFile f(const_cast<BYTE*>(b.data()), (UINT)b.size());
  CArchive ar(&f, CArchive::load);
  return ar.ReadObject(nullptr);
}

TEST_F(GridParam, StandardStylesTakeTheFirstIdsAndTheirFallbackNames) {
  CGXStylesMap styles;
  styles.CreateStandardStyles();
  EXPECT_EQ(styles.m_wStyleStandard, 0);
  EXPECT_EQ(styles.m_wStyleColHeader, 1);
  EXPECT_EQ(styles.m_wStyleRowHeader, 2);
  UINT res = 0;
  EXPECT_STREQ(styles.GetStyleName(0, res), "UA52768");
  EXPECT_EQ(res, GX_IDS_STYLE_STANDARD);
  const CGXStyle* col = nullptr;
  ASSERT_TRUE(styles.LookupStyle(1, col));
  EXPECT_EQ(col->GetControl(), GX_IDS_CTRL_HEADER);
  EXPECT_TRUE(col->GetFont().GetBold());
  EXPECT_FALSE(col->Has(CGXStyle::incBorders));  // global flags off

  // a known name keeps its id; the registry keeps clones
  CGXStyle s;
  s.SetValue("one");
  WORD id = styles.RegisterStyle("Mine", s, FALSE);
  EXPECT_EQ(id, 3);
  s.SetValue("two");
  EXPECT_EQ(styles.RegisterStyle("Mine", s, FALSE), 3);
  const CGXStyle* got = nullptr;
  ASSERT_TRUE(styles.LookupStyle(3, got));
  s.SetValue("changed after");
  EXPECT_EQ(got->GetValue(), "two");
  EXPECT_EQ(styles.GetBaseStyleId("nobody"), 0);

  std::vector<CString> names;
  for (POSITION pos = styles.GetStartPosition(); pos;) {
    CString name;
    WORD wid;
    UINT rid;
    const CGXStyle* st;
    styles.GetNextStyle(pos, name, wid, rid, st);
    EXPECT_NE(st, nullptr);
    names.push_back(name);
  }
  EXPECT_EQ(names.size(), 4u);

  // missing string resources: the control and the attribute are refused, nothing stored
  for (int which = 0; which < 2; ++which) {
    bool threw = false;
    try {
      if (which == 0) styles.AddControl(4711);
      else styles.AddUserAttribute(4712);
    } catch (CResourceException* e) {
      e->Delete();
      threw = true;
    }
    EXPECT_TRUE(threw);
  }
  CString n;
  EXPECT_FALSE(styles.LookupControlName(4711, n));

  styles.RemoveAll();
  EXPECT_EQ(styles.RegisterStyle("again", s, FALSE), 0);
}

TEST_F(GridParam, HeaderStylesGetBordersWhenTheGlobalFlagsAskForThem) {
  GXGlobalFlags() = {1, 2, 1};
  CGXStylesMap styles;
  styles.CreateStandardStyles();
  const CGXStyle *standard = nullptr, *row = nullptr;
  ASSERT_TRUE(styles.LookupStyle(0, standard) && styles.LookupStyle(2, row));
  EXPECT_FALSE(standard->Has(CGXStyle::incBorders));
  for (int side = 0; side < 4; ++side) {
    EXPECT_TRUE(row->GetIncludeBorder(side));
    EXPECT_EQ(row->GetBorder(side).GetStyle(), (UINT)PS_NULL);
  }
}

TEST_F(GridParam, PropertiesDefaultsAndTables) {
  CGXProperties p;
  if (GXFontPixelsPerInchX() == 96) {
    int t, l, b, r;
    p.GetMargins(t, l, b, r);
    EXPECT_EQ(std::vector<int>({t, l, b, r, p.m_nDistTop, p.m_nDistBottom}),
              std::vector<int>({144, 96, 144, 96, 38, 38}));
  }
  EXPECT_EQ(p.GetColorName(0), "COLOR52232");
  EXPECT_EQ(p.GetColor(2), RGB(255, 0, 0));
  EXPECT_EQ(p.GetColor(5), 0u);
  EXPECT_EQ(p.AddColor("COLOR52234", RGB(1, 2, 3)), 2);
  EXPECT_EQ(p.GetColor(2), RGB(255, 0, 0));
  p.m_bRowHeaders = FALSE;
  EXPECT_TRUE(p.GetRowHeaders());
  p.SetPrinting(TRUE);
  EXPECT_FALSE(p.GetRowHeaders());
  p.SetPrinting(FALSE);
  CGXStyle s;
  s.SetValue("x");
  p.SetUserProperty(7, s);
  EXPECT_EQ(p.GetUserProperties().at(7).name, "USERPROP7");
  EXPECT_EQ(p.GetUserProperty(7).GetValue(), "x");
  EXPECT_FALSE(p.GetUserProperty(8).Has(CGXStyle::incValue));
  CGXStyle footer;
  ASSERT_TRUE(p.GetDataFooter().GetStyleRowCol(1, 3, footer, 0, 0));
  EXPECT_EQ(footer.GetValue(), "$P/$N");

  SetLoadStringHook(WithStrings);
  CGXProperties named;
  EXPECT_EQ(named.GetColorName(0), "Grid Lines");
}

TEST_F(GridParam, ParameterObjectDefaultsAndSubObjectOwnership) {
  CGXGridParam param;
  EXPECT_EQ(param.GetData(), nullptr);
  EXPECT_EQ(param.GetStylesMap(), nullptr);
  EXPECT_EQ(param.m_RowHeights.GetCount(), 1);
  LONG h = 0;
  EXPECT_TRUE(param.m_RowHeights.Lookup(0, h) && h == 1400);
  EXPECT_TRUE(param.HasSelectionMode(2));
  param.m_wAllowSelection = 1;
  EXPECT_FALSE(param.HasSelectionMode(2));
  param.EmptyRedoList();

  param.SetData(new CGXData, TRUE);
  CGXData mine;
  param.SetData(&mine, FALSE);  // the owned one is deleted (ASan would see a leak otherwise)
  EXPECT_EQ(param.GetData(), &mine);
  param.SetData(nullptr, FALSE);

  CGXSortInfoArray keys;
  keys.SetSize(5);
  EXPECT_EQ(keys.GetSize(), 5);
  EXPECT_EQ(keys[4].nRC, 0);
  keys[4].bDescending = TRUE;
  keys.SetSize(40);
  EXPECT_TRUE(keys[4].bDescending);
  keys.SetSize(0);
  EXPECT_EQ(keys.GetCapacity(), 0);
}

// A parameter object with something in every part of its archive.
std::unique_ptr<CGXGridParam> FilledParam() {
  auto param = std::make_unique<CGXGridParam>();
  auto* styles = new CGXStylesMap;
  styles->CreateStandardStyles();
  CGXStyle emph;
  emph.SetFont(CGXFont().SetItalic(TRUE)).SetTextColor(RGB(0, 0, 200));
  WORD emphId = styles->RegisterStyle("Emphasis", emph, FALSE);
  param->SetStylesMap(styles, TRUE);
  auto* data = new CGXData;
  data->SetRowCount(20);
  data->SetColCount(5);
  CGXStyle cell;
  cell.SetValue("hello").SetBaseStyle(emphId);
  data->StoreStyleRowCol(3, 2, &cell, 0, 0);
  param->SetData(data, TRUE);
  auto* props = new CGXProperties;
  props->m_bDisplayVertLines = FALSE;
  props->m_nZoom = 150;
  props->AddDefaultUserProperties();
  props->m_awRowBreaks.Add(12);
  param->SetProperties(props, TRUE);
  auto* pd = new CGXPrintDevice;
  const BYTE names[] = {1, 2, 3, 4}, mode[] = {9, 8};
  pd->SetDeviceInfo(names, sizeof names, mode, sizeof mode);
  param->SetPrintDevice(pd, TRUE);
  param->m_SelRects.AddRange(CGXCellRange(1, 1, 3, 3));
  param->m_CoveredCellsList.AddRange(CGXCellRange(5, 1, 6, 2));
  param->m_RowHeights[17] = 333;
  param->m_ColWidths[4] = 4444;
  param->m_abHiddenRows.SetSize(3);
  param->m_abHiddenRows[2] = 0x10;
  param->m_sSheetName = "Sheet 1";
  param->m_bReadOnly = TRUE;
  param->m_nFrozenRows = 2;
  param->m_FreezeCols = {3, 4, 5};
  param->m_nMaxUndo = 99;
  param->m_bDirectCut = TRUE;
  param->m_nLastSortedCol = 7;
  param->SetActivateCellFlags(GX_ACTIVATE_ON_TEXT | GX_ACTIVATE_ON_DBLCLK);
  param->m_wMergeCellsMode = 2;
  return param;
}

TEST_F(GridParam, ArchiveRestoresEveryPartAndRoundTripsByteIdentical) {
  SetLoadStringHook(WithStrings);
  auto param = FilledParam();
  Bytes first = StoreObject(param.get());
  std::unique_ptr<CObject> ob(LoadObject(first));
  auto* back = dynamic_cast<CGXGridParam*>(ob.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(StoreObject(back), first);

  EXPECT_EQ(back->m_sSheetName, "Sheet 1");
  EXPECT_TRUE(back->m_bReadOnly);
  EXPECT_EQ(back->m_nMaxUndo, 99u);
  EXPECT_EQ(back->m_FreezeCols.nCameFrom, 5u);
  EXPECT_EQ(back->m_nLastSortedCol, 7);
  EXPECT_EQ(back->GetActivateCellFlags(), GX_ACTIVATE_ON_TEXT | GX_ACTIVATE_ON_DBLCLK) << "every bit of the word";
  EXPECT_EQ(back->m_wMergeCellsMode, 2);
  LONG v = 0;
  EXPECT_TRUE(back->m_RowHeights.Lookup(17, v) && v == 333);
  ASSERT_EQ(back->m_abHiddenRows.GetSize(), 3);
  EXPECT_EQ(back->m_abHiddenRows[2], 0x10);
  ASSERT_EQ(back->m_SelRects.GetCount(), 1);
  EXPECT_TRUE(back->GetPrintDevice()->CompareDeviceInfo((const BYTE*)"\1\2\3\4", 4, (const BYTE*)"\x09\x08", 2));
  ASSERT_NE(back->GetProperties(), nullptr);
  EXPECT_FALSE(back->GetProperties()->m_bDisplayVertLines);
  EXPECT_EQ(back->GetProperties()->m_nZoom, 150);
  EXPECT_EQ(back->GetProperties()->GetUserProperty(GX_IDS_UP_DEFAULT).GetControl(), GX_IDS_CTRL_CBS_DROPDOWNLIST);
  // the cell's base style is found by name in the read styles table
  CGXStyle cell;
  ASSERT_TRUE(back->GetData()->GetStyleRowCol(3, 2, cell, 0, 0));
  EXPECT_EQ(cell.GetValue(), "hello");
  EXPECT_EQ(cell.GetBaseStyle(), back->GetStylesMap()->GetBaseStyleId("Emphasis"));
  EXPECT_EQ(back->GetStylesMap()->m_wStyleRowHeader, 2);
}

TEST_F(GridParam, TruncatedOrBadSchemaArchivesThrowWithoutLeaks) {
  auto param = FilledParam();
  Bytes all = StoreObject(param.get());
  for (size_t cut = 0; cut < all.size(); cut += 7) {
    Bytes part(all.begin(), all.begin() + (ptrdiff_t)cut);
    bool threw = false;
    try {
      delete LoadObject(part);
    } catch (CException* e) {
      e->Delete();
      threw = true;
    }
    EXPECT_TRUE(threw) << cut;
  }
  // a parameter-object schema above 11: find the first layout word after the class record
  CGXGridParam empty;
  Bytes b = StoreObject(&empty);
  size_t at = b.size();
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 11 && b[i + 1] == 0) {
      at = i;
      break;
    }
  ASSERT_LT(at, b.size());
  b[at] = 12;
  try {
    delete LoadObject(b);
    ADD_FAILURE() << "schema 12 was read";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
    e->Delete();
  }
}

TEST_F(GridParam, PropertiesOfSchemaThreeKeepPrintColumnHeaders) {
  CGXProperties p;
  p.m_bColHeaders = FALSE;
  Bytes b = StoreObject(&p);
  // schema 3: no trailing print-column-headers field; the layout word follows the class record
  size_t at = b.size();
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 4 && b[i + 1] == 0) {
      at = i;
      break;
    }
  ASSERT_LT(at, b.size());
  b[at] = 3;
  b.resize(b.size() - 4);
  std::unique_ptr<CObject> ob(LoadObject(b));
  auto* back = dynamic_cast<CGXProperties*>(ob.get());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->m_bColHeaders);  // the constructor's value stays
}

TEST_F(GridParam, StylesTableNamesResourceStylesFromCurrentStrings) {
  CGXStylesMap styles;
  styles.CreateStandardStyles();
  Bytes b = StoreObject(&styles);
  std::unique_ptr<CObject> ob(LoadObject(b));
  auto* back = dynamic_cast<CGXStylesMap*>(ob.get());
  ASSERT_NE(back, nullptr);
  UINT res = 0;
  EXPECT_STREQ(back->GetStyleName(0, res), "STYLE52768");
  SetLoadStringHook(WithStrings);
  ob.reset(LoadObject(b));
  back = dynamic_cast<CGXStylesMap*>(ob.get());
  EXPECT_STREQ(back->GetStyleName(2, res), "Row Header");
  EXPECT_EQ(back->GetBaseStyleIdFromResource(GX_IDS_STYLE_COLHEADER), 1);
}

// A styles table as a damaged file may hold it, record by record in the
// order given: ids, resource ids and names may repeat, and a style's base
// style is named by a resource id or by a name that may belong to a style
// stored after it, to several styles or to none.
struct RawStyle {
  WORD id;
  DWORD resourceId;
  const char* name;
  DWORD baseResource;    // the base style by its resource id, else
  const char* baseName;  // by its name (null: no base style)
};

Bytes RawStylesTable(const std::vector<RawStyle>& records, WORD nextId) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ar << (WORD)2 << CString("Styles") << (WORD)0 << (WORD)0 << (WORD)records.size();
    for (const RawStyle& r : records) {
      ar << r.id << r.resourceId << CString(r.name) << (BYTE)0;
      CGXStylesMap names;  // names the base style the way the record asks
      CGXStyle style;
      style.SetValue(r.name);
      if (r.baseResource) style.SetBaseStyle(names.RegisterStyleFromResource(r.baseResource, CGXStyle(), FALSE));
      else if (r.baseName) style.SetBaseStyle(names.RegisterStyle(r.baseName, CGXStyle(), FALSE));
      style.SerializeEx(ar, &names);
    }
    ar << nextId << (WORD)0;
  }
  Bytes b((size_t)f.GetLength());
  f.SeekToBegin();
  f.Read(b.data(), (UINT)b.size());
  return b;
}

Bytes StoreTable(CGXStylesMap& t) { return gxfuzz::Store(t); }
bool LoadTable(CGXStylesMap& t, const Bytes& b) { return gxfuzz::Load(t, b.data(), b.size()); }

WORD BaseOf(const CGXStylesMap& t, WORD id) {
  const CGXStyle* s = nullptr;
  return t.LookupStyle(id, s) && s->Has(CGXStyle::incBaseStyle) ? s->GetBaseStyle() : WORD(0xFFFF);
}

// A style based on one registered after it keeps its base style through
// the file: the base styles a table's styles name are looked up once the
// whole table is read.
TEST_F(GridParam, StylesTableKeepsABaseStyleStoredAfterTheStyleBasedOnIt) {
  CGXStylesMap t;
  t.CreateStandardStyles();
  const WORD early = t.RegisterStyle("Early", CGXStyle(), FALSE);
  const WORD late = t.RegisterStyle("Late", CGXStyle().SetInteriorColor(RGB(1, 2, 3)), FALSE);
  t.RegisterStyle("Early", CGXStyle().SetBaseStyle(late), FALSE);
  t.RegisterStyle("Late", CGXStyle().SetBaseStyle(t.GetBaseStyleIdFromResource(GX_IDS_STYLE_STANDARD)), FALSE);
  ASSERT_LT(early, late);
  CGXStylesMap back;
  ASSERT_TRUE(LoadTable(back, StoreTable(t)));
  EXPECT_EQ(BaseOf(back, early), late);
  EXPECT_EQ(BaseOf(back, late), back.GetBaseStyleIdFromResource(GX_IDS_STYLE_STANDARD));
}

// Whatever a damaged styles table holds (ids repeated or beyond what a base
// style id keeps, names and resource ids shared by several styles, base
// styles stored later or missing, in any order), what it reads is written
// with the same bytes at every save after the first (fixed seeds; a seed
// names its case).
TEST_F(GridParam, ADamagedStylesTableStaysTheSameAtEverySave) {
  const WORD ids[] = {0, 1, 2, 5, 255, 256, 32767, 65535};
  const DWORD resources[] = {0, 0, 0, 32, GX_IDS_STYLE_STANDARD, GX_IDS_STYLE_ROWHEADER};
  const char* names[] = {"A", "B", "STYLE32", "Standard", ""};
  const DWORD baseResources[] = {0, 0, 32, 77, GX_IDS_STYLE_STANDARD};
  const char* baseNames[] = {nullptr, "A", "B", "STYLE32", "C"};
  for (unsigned seed : quilex::testing::PropertySeeds(300)) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    auto pick = [&](size_t n) { return size_t(rng() % n); };
    std::vector<RawStyle> records(1 + pick(6));
    for (RawStyle& r : records)
      r = RawStyle{ids[pick(std::size(ids))], resources[pick(std::size(resources))], names[pick(std::size(names))],
                   baseResources[pick(std::size(baseResources))], baseNames[pick(std::size(baseNames))]};
    const WORD nextId = ids[pick(std::size(ids))];
    CGXStylesMap first, second, third;
    if (!LoadTable(first, RawStylesTable(records, nextId))) continue;  // refused
    const Bytes once = StoreTable(first);
    ASSERT_TRUE(LoadTable(second, once)) << "what was read is written so that it reads";
    const Bytes twice = StoreTable(second);
    ASSERT_TRUE(LoadTable(third, twice));
    EXPECT_EQ(StoreTable(third), twice);
    // every base style a style names is a style of the table
    for (const auto* t : {&second, &third}) {
      for (WORD id : ids) {
        const WORD base = BaseOf(*t, id);
        const CGXStyle* s = nullptr;
        if (base != 0xFFFF && base != 0) EXPECT_TRUE(t->LookupStyle(base, s)) << id << " based on " << base;
      }
    }
  }
}

TEST_F(GridParam, CopiesAreDeepAndFreeWhatTheyMade) {
  auto source = FilledParam();
  CGXGridParam copy;
  copy = *source;
  ASSERT_NE(copy.GetStylesMap(), source->GetStylesMap());
  EXPECT_EQ(copy.GetStylesMap()->GetBaseStyleId("Emphasis"), 3);
  source->GetProperties()->m_nZoom = 10;
  EXPECT_EQ(copy.GetProperties()->m_nZoom, 150);
  EXPECT_EQ(copy.m_sSheetName, "Sheet 1");
  CGXStyle cell;
  ASSERT_TRUE(copy.GetData()->GetStyleRowCol(3, 2, cell, 0, 0));
  EXPECT_EQ(cell.GetValue(), "hello");

  // the source does not own its data store (the document does): the copy
  // still gets its own, and frees it (ASan would report the leak)
  CGXFormulaSheet sheet;
  sheet.SetRowCount(3);
  sheet.SetColCount(3);
  CGXGridParam borrowed;
  borrowed.SetData(&sheet, FALSE);
  {
    CGXGridParam copy2;
    copy2 = borrowed;
    EXPECT_TRUE(copy2.GetData()->IsKindOf(RUNTIME_CLASS(CGXFormulaSheet)));
    EXPECT_NE(copy2.GetData(), &sheet);
    EXPECT_FALSE(copy2.m_bOwnData);
  }
  borrowed.SetData(nullptr, FALSE);
}

TEST_F(GridParam, BrowseParametersReadAnOlderSchemaWithoutTheStoredObject) {
  CGXBrowseParam bp;
  bp.m_bArchived = TRUE;
  bp.m_pStored = new CGXRangeList;
  Bytes b = StoreObject(&bp);
  std::unique_ptr<CObject> ob(LoadObject(b));
  auto* back = dynamic_cast<CGXBrowseParam*>(ob.get());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->m_bArchived);
  ASSERT_NE(back->m_pStored, nullptr);

  // browse schema 1 ends with the flag: no stored object
  CGXBrowseParam plain;
  plain.m_bArchived = TRUE;
  Bytes old = StoreObject(&plain);
  ASSERT_GE(old.size(), 5u);
  Bytes tail(old.end() - 5, old.end());
  ASSERT_EQ(tail, Bytes({2, 0, 1, 0, 0}));
  old.resize(old.size() - 5);
  old.insert(old.end(), {1, 0, 1});
  ob.reset(LoadObject(old));
  back = dynamic_cast<CGXBrowseParam*>(ob.get());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->m_bArchived);
  EXPECT_EQ(back->m_pStored, nullptr);
}

}  // namespace

// The device's blocks as new byte arrays with their sizes: the contents of
// given blocks (null and 0 for a null block, also over arrays taken before)
// and, through GetDeviceInfo, of the device's own.
TEST_F(GridParam, PrintDeviceBlocksCopyTheirContents) {
  auto bytes = [](const std::unique_ptr<BYTE[]>& p, DWORD n) {
    return p ? std::vector<BYTE>(p.get(), p.get() + n) : std::vector<BYTE>();
  };
  CGXPrintDevice device;
  std::unique_ptr<BYTE[]> pNames, pMode;
  DWORD nNames = 5, nMode = 5;
  device.GetDeviceInfo(pNames, nNames, pMode, nMode);
  EXPECT_TRUE(!pNames && !nNames && !pMode && !nMode) << "no blocks";
  const BYTE names[] = {1, 2, 3}, mode[] = {7};
  device.SetDeviceInfo(names, sizeof names, mode, sizeof mode);
  device.GetDeviceInfo(pNames, nNames, pMode, nMode);
  EXPECT_EQ(nNames, 3u);
  EXPECT_EQ(bytes(pNames, nNames), std::vector<BYTE>({1, 2, 3}));
  EXPECT_EQ(nMode, 1u);
  EXPECT_EQ(bytes(pMode, nMode), std::vector<BYTE>({7}));
  HGLOBAL hNames = nullptr, hMode = nullptr;
  device.CreateDeviceHandleCopies(hNames, hMode);
  CGXPrintDevice::CopyDeviceBlocks(hNames, nullptr, pNames, nNames, pMode, nMode);
  EXPECT_EQ(bytes(pNames, nNames), std::vector<BYTE>({1, 2, 3}));
  EXPECT_TRUE(!pMode && !nMode);
  EXPECT_TRUE(device.CompareDeviceHandles(hNames, hMode));
  GlobalFree(hNames);
  GlobalFree(hMode);
}
