// Grid properties.
#include <grid/gxprops.h>

#include <cmath>

// Keeps a grid's margins, named colours, user styles and the header and footer cells, and fills
// them with defaults on construction. Copying, archiving and profile storage are forwarded to
// implementations fetched from GXGetDataImps(), and header and footer work goes to one print
// implementation shared by the whole program. Where no implementation is installed, such a call
// does nothing or returns an empty result, so installation has to come first. Colours live in two
// parallel arrays addressed by the index AddColor returns, while user styles are owned through raw
// pointers in a map.
IMPLEMENT_SERIAL(CGXProperties, CObject, 0)

namespace {
CGXAbstractPropertiesPrintImp*& PrintImp() {
  // A function-local static is set up on first use, so SetPrintImp can be called even while other
  // static objects are being constructed. The pointer is returned by reference to let SetPrintImp
  // assign it, and it is not owned here.
  static CGXAbstractPropertiesPrintImp* p = nullptr;
  return p;
}
}  // namespace

CString GXResourceNameOr(UINT nId, LPCTSTR fmt) {
  CString s;
  // fmt must hold exactly one unsigned conversion: with "COLOR%u" and id 500, a missing or empty
  // string resource gives "COLOR500".
  if (!s.LoadString(nId) || s.IsEmpty()) s.Format(fmt, nId);
  return s;
}

int GXInchesToPixels(double inches) {
  int dpi = GXFontPixelsPerInchX();
  if (dpi <= 0) dpi = 96;
  // Adding 0.51 before truncating rounds to the nearest pixel: at 96 dpi, 0.4 inch is 38.4, then
  // 38.91, and gives 38.
  return (int)(dpi * inches + 0.51);
}

CGXProperties::CGXProperties() {
  static const UINT choiceIds[5] = {GX_IDS_CHOICE1, GX_IDS_CHOICE2, GX_IDS_CHOICE3, GX_IDS_CHOICE4, GX_IDS_CHOICE5};
  for (int i = 0; i < 5; ++i) m_sChoice[i].LoadString(choiceIds[i]);
  m_sSection = "Grid";
  // The order of these calls fixes the colour indexes, starting at 0 for the grid lines, because
  // AddColor appends new names.
  AddColorFromResource(GX_IDS_COLOR_GRIDLINES, GXSysColorRef(GX_COLOR_GRAYTEXT));
  AddColorFromResource(GX_IDS_COLOR_GRIDLINES2, GXSysColorRef(GX_COLOR_ACTIVECAPTION));
  AddColorFromResource(GX_IDS_COLOR_MARKER, RGB(255, 0, 0));
  AddColorFromResource(GX_IDS_COLOR_DRAGLINE, RGB(255, 0, 0));
  AddColorFromResource(GX_IDS_COLOR_BACKGROUND, GXSysColorRef(GX_COLOR_BTNFACE));
  m_nTopMargin = GXInchesToPixels(1.5);
  m_nLeftMargin = GXInchesToPixels(1.0);
  m_nBottomMargin = GXInchesToPixels(1.5);
  m_nRightMargin = GXInchesToPixels(1.0);
  m_nDistTop = GXInchesToPixels(0.4);
  m_nDistBottom = GXInchesToPixels(0.4);
  for (const char* t : {"$F", "$A", "$P", "$N", "$D", "$R"}) m_sTokenArray.Add(t);

  m_DataFooter.SetRowCount(10);
  m_DataFooter.SetColCount(3);
  CGXStyle s;
  s.SetValue("$D");
  m_DataFooter.StoreStyleRowCol(1, 1, &s, 0, 0);
  s.SetValue("$P/$N");
  m_DataFooter.StoreStyleRowCol(1, 3, &s, 0, 0);
  m_DataHeader.SetRowCount(10);
  m_DataHeader.SetColCount(3);
  CGXStyle h;
  h.SetValue("$R");
  h.SetFont(CGXFont().SetBold(TRUE).SetSize(16));
  m_DataHeader.StoreStyleRowCol(1, 2, &h, 0, 0);
}

// CObject cannot be copied, so the base is default-constructed and the members are left to the
// assignment.
CGXProperties::CGXProperties(const CGXProperties& other) : CObject() { *this = other; }

CGXProperties& CGXProperties::operator=(const CGXProperties& other) {
  if (auto* imp = GXGetDataImps().pParamCopyImp) imp->CopyProperties(*this, other);
  return *this;
}

CGXProperties::~CGXProperties() { RemoveAllColorsAndProperties(); }

void CGXProperties::Serialize(CArchive& ar) {
  if (auto* imp = GXGetDataImps().pDocSerializeImp) imp->SerializeProperties(this, ar);
}

void CGXProperties::WriteProfile() const {
  if (auto* imp = GXGetDataImps().pProfileImp) imp->WritePropertiesProfile(*this);
}

BOOL CGXProperties::ReadProfile() {
  auto* imp = GXGetDataImps().pProfileImp;
  return imp ? imp->ReadPropertiesProfile(*this) : FALSE;
}

int CGXProperties::AddToken(LPCTSTR text) { return (int)m_sTokenArray.Add(text ? text : ""); }

int CGXProperties::AddColor(LPCTSTR name, COLORREF color) {
  // A known name returns its existing index and keeps its old colour; the new value is ignored. A
  // null name skips the search and is appended as an empty name.
  if (name)
    for (INT_PTR i = 0; i < m_ColorNames.GetSize(); ++i)
      if (m_ColorNames[i] == name) return (int)i;
  m_ColorNames.Add(name ? name : "");
  // Both arrays must grow together, since the index of the value is also the index of its name.
  return (int)m_ColorValues.Add(color);
}

int CGXProperties::AddColorFromResource(UINT nResourceId, COLORREF color) {
  return AddColor(GXResourceNameOr(nResourceId, "COLOR%u"), color);
}

COLORREF CGXProperties::GetColor(int index) const {
  // An index out of range yields 0, which is black and so can't be told from a stored black.
  return index >= 0 && index < m_ColorValues.GetSize() ? (COLORREF)m_ColorValues[index] : 0;
}

void CGXProperties::SetUserProperty(WORD nId, const CGXStyle& style) {
  auto it = m_UserProperties.find(nId);
  if (it != m_UserProperties.end()) {
    // Clone before deleting: style may be the very object stored here, for instance one obtained
    // from GetUserProperty.
    CGXStyle* fresh = style.Clone();
    delete it->second.pStyle;
    it->second.pStyle = fresh;
    return;
  }
  UserProperty p;
  p.name = GXResourceNameOr(nId, "USERPROP%u");
  p.pStyle = style.Clone();
  m_UserProperties.emplace(nId, p);
}

const CGXStyle& CGXProperties::GetUserProperty(WORD nId) const {
  auto it = m_UserProperties.find(nId);
  // The reference points into this object and goes stale once SetUserProperty replaces that style
  // or the properties are removed.
  return it == m_UserProperties.end() ? m_styleEmpty : *it->second.pStyle;
}

void CGXProperties::AddDefaultUserProperties() {
  CGXStyle s;
  s.SetControlId(GX_IDS_CTRL_CBS_DROPDOWNLIST);
  CString list;
  for (int i = 0; i < 5; ++i) {
    // The separator goes between entries only, so the list has no empty entry at its start or end.
    if (i) list += "\n";
    list += m_sChoice[i];
  }
  s.SetChoiceList(list);
  s.SetValue(m_sChoice[0]);
  SetUserProperty(GX_IDS_UP_DEFAULT, s);
}

void CGXProperties::RemoveAllColorsAndProperties() {
  m_ColorNames.RemoveAll();
  m_ColorValues.RemoveAll();
  // The map holds plain pointers, so the styles must be deleted before clear() drops the last
  // record of them.
  for (auto& [id, p] : m_UserProperties) delete p.pStyle;
  m_UserProperties.clear();
}

void CGXProperties::SetPrintImp(CGXAbstractPropertiesPrintImp* pImp) { PrintImp() = pImp; }

void CGXProperties::PrintHeaderFooter(CDC* pDC, CPrintInfo* pInfo, CDocument* pDoc, CGXGridParam* pParam) {
  if (auto* imp = PrintImp()) imp->PrintHeaderFooter(this, pDC, pInfo, pDoc, pParam);
}
int CGXProperties::CalcHeaderFooterHeight(CDC* pDC, CGXData& data, CGXStylesMap* pStyles) {
  auto* imp = PrintImp();
  return imp ? imp->CalcHeaderFooterHeight(this, pDC, data, pStyles) : 0;
}
void CGXProperties::DrawHeaderFooter(CDC* pDC, CPrintInfo* pInfo, const RECT& rect, CGXData& data,
                                     CGXStylesMap* pStyles) {
  if (auto* imp = PrintImp()) imp->DrawHeaderFooter(this, pDC, pInfo, rect, data, pStyles);
}
CString CGXProperties::SubstTokens(const CString& text) {
  auto* imp = PrintImp();
  // Without a print implementation the result is empty, not the unchanged text.
  return imp ? imp->SubstTokens(this, text) : CString();
}
CString CGXProperties::GetTokenValue(int nToken, CString& args) {
  auto* imp = PrintImp();
  return imp ? imp->GetTokenValue(this, nToken, args) : CString();
}
CString CGXProperties::GetTokenArgs(CString& rest) {
  auto* imp = PrintImp();
  return imp ? imp->GetTokenArgs(this, rest) : CString();
}
