// The component property sheet, its component, fill, border and shadow
// pages, and the field-by-field filling and writing back of components and
// data styles.
#include <chart/wkgdisplay.h>
#include <chart/wkgexception.h>
#include <chart/wkglabel.h>
#include <chart/wkglegend.h>
#include <chart/wkgpagesetup.h>
#include <chart/wkgproperties.h>
#include <platform/framework.h>

#include <cstdlib>

// Edits chart components and data styles through a property sheet whose pages are plain members of
// the sheet. Load copies a component into the page members and Store writes them back;
// LoadDataStyle and StoreDataStyle do the same for a single style. Many settings are packed as bit
// fields in a few style words, so storing masks out one field at a time and keeps the other bits.
// A value that no button or list entry can show must survive a round trip, and much of the code
// serves that. The matching load has to come before a store, as storing writes page members back
// whether or not the user touched them.
WKGCTypeAndPos::WKGCTypeAndPos() : CPropertyPage(IDD_WKG_PROP_COMPONENT) {}

void WKGCTypeAndPos::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, 21511, m_dLeft);
  DDX_Text(pDX, 21512, m_dTop);
  DDX_Text(pDX, 21519, m_dRight);
  DDX_Text(pDX, 21520, m_dBottom);
  DDX_Radio(pDX, IDC_WKG_PROP_RADIO, m_nMeasurement);
  DDX_Text(pDX, 21510, m_strType);
  DDX_Text(pDX, 21503, m_dZ);
  // The three angles are accepted from 0 to 360 degrees, both ends included.
  DDV_MinMaxDouble(pDX, m_dZ, 0, 360);
  DDX_Text(pDX, 21501, m_dX);
  DDV_MinMaxDouble(pDX, m_dX, 0, 360);
  DDX_Text(pDX, 21502, m_dY);
  DDV_MinMaxDouble(pDX, m_dY, 0, 360);
}

WKGCFillStyle::WKGCFillStyle() : CPropertyPage(IDD_WKG_PROP_FILL) {}

void WKGCFillStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WKG_PROP_COLOR2, m_swatchSecond);
  DDX_Control(pDX, IDC_WKG_PROP_COLOR1, m_swatchFirst);
  DDX_Radio(pDX, IDC_WKG_PROP_RADIO, m_nFillKind);
  DDX_Text(pDX, 21511, m_dAngle);
  DDX_Text(pDX, 21510, m_strImage);
}

BOOL WKGCFillStyle::OnInitDialog() {
  if (CWnd* w = GetDlgItem(21529)) w->ShowWindow(SW_HIDE);
  return CPropertyPage::OnInitDialog();
}

BOOL WKGCFillStyle::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // Two buttons open the colour chooser of their swatch, 21513 for the first colour and 21527 for
  // the second. Returning TRUE marks the click as handled; other commands go on to the base class.
  if ((id == 21513 || id == 21527) && HIWORD(wParam) == BN_CLICKED) {
    (id == 21513 ? m_swatchFirst : m_swatchSecond).ChooseColour(this);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

WKGCBorderStyle::WKGCBorderStyle() : CPropertyPage(IDD_WKG_PROP_BORDER) {}

void WKGCBorderStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_WKG_PROP_RADIO, m_nBorder);
}

WKGCShadowStyle::WKGCShadowStyle() : CPropertyPage(IDD_WKG_PROP_SHADOW) {}

void WKGCShadowStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_WKG_PROP_RADIO, m_nShadow);
}

// ---- the sheet ----------------------------------------------------------------------------------

WKGraphComponentProperties::WKGraphComponentProperties(CWnd* parent, int fontPage, int typeId)
    : CPropertySheet("", parent, 0) {
  // Registration has to come before the caption is loaded from the string resources.
  WKGEnsureChartUiResources();
  m_strCaption = WKGLoadString(IDS_WKG_PROPERTIES);
  // The sheet header keeps a pointer into m_strCaption, so a later change of that string needs
  // this assignment again.
  m_psh.pszCaption = m_strCaption;
  // These two type ids stand for data styles: they get the object and interior pages in place of
  // the four common component pages.
  const bool data = typeId == 53555 || typeId == 53556;
  if (!data) {
    AddPage(&m_typeAndPos);
    AddPage(&m_fill);
    AddPage(&m_border);
    AddPage(&m_shadow);
  }
  switch (typeId) {
    case WKG_TYPE_DISPLAY: AddPage(&m_display); break;
    case WKG_TYPE_LEGEND: AddPage(&m_legend); break;
    case WKG_TYPE_LABEL: AddPage(&m_label); break;
    case WKG_TYPE_LABELBLOCK: AddPage(&m_labelBlock); break;
    default:
      if (data) {
        AddPage(&m_objStyle);
        AddPage(&m_interior);
      }
  }
  // Added last, so the font page follows whatever pages the type brought in.
  if (fontPage) AddPage(&m_font);
}

// Load and Store both ask this before touching font fields, so Store does not write font members
// that Load left unfilled. A label that is a member without its own style has no font page; other
// types not listed have none either.
int WKGraphComponentProperties::HasFontPage(WKGraphComponent* c) {
  switch (c->GetTypeId()) {
    case WKG_TYPE_DISPLAY:
    case WKG_TYPE_TITLE:
    case WKG_TYPE_LEGEND:
    case WKG_TYPE_LABELBLOCK: return 1;
    case WKG_TYPE_LABEL:
      if (auto* l = dynamic_cast<WKGraphLabel*>(c)) return !l->m_bMember || l->m_bOwnStyle;
      return 0;
  }
  return 0;
}

namespace {
constexpr unsigned Bit(int n) { return 1u << n; }

// The option bits the display page shows as boxes: bit, and whether the box
// is checked when the bit is clear.
struct OptionBox {
  // A pointer to member lets one loop serve every box, in both Load and Store.
  int WKGCDisplayStyle::*member;
  int bit;
  bool inverted;
};
// Adding a row is enough to load and store another option bit. The inverted rows are options whose
// set bit means "off": with bit 13 set, m_bShowZero loads as 0.
const OptionBox kDisplayBoxes[] = {
    {&WKGCDisplayStyle::m_bShowZero, 13, true},  {&WKGCDisplayStyle::m_bXGrid, 16, true},
    {&WKGCDisplayStyle::m_bYGrid, 15, true},     {&WKGCDisplayStyle::m_bZGrid, 14, true},
    {&WKGCDisplayStyle::m_bXLabels, 23, true},   {&WKGCDisplayStyle::m_bYLabels, 24, true},
    {&WKGCDisplayStyle::m_bZLabels, 22, true},   {&WKGCDisplayStyle::m_bTicks, 12, true},
    {&WKGCDisplayStyle::m_bGridOnTop, 8, false},
};
}  // namespace

// Fills the members of the common pages for every component, then those of the type's own page.
void WKGraphComponentProperties::Load(WKGraphComponent* c) {
  WKGraphRect* r = c->GetRect();
  m_typeAndPos.m_dLeft = r->m_dLeft;
  m_typeAndPos.m_dTop = r->m_dTop;
  m_typeAndPos.m_dRight = r->m_dRight;
  m_typeAndPos.m_dBottom = r->m_dBottom;
  const int m = r->GetMeasurement();
  // -1 leaves all buttons of a group unchecked, and Store then skips that field. The fill, border,
  // shadow, justification and location values below follow the same rule.
  m_typeAndPos.m_nMeasurement = m >= 0 && m <= 3 ? m : -1;
  m_typeAndPos.m_strType = WKGLoadString((UINT)c->GetTypeId());
  WKGraphStyle& st = c->m_style;
  m_typeAndPos.m_dX = st.m_dViewAngle;
  m_typeAndPos.m_dY = st.m_dReserved1;
  m_typeAndPos.m_dZ = st.m_dLabelAngle;
  const unsigned cs = st.m_nComponentStyle;
  // The low three hex digits are fill, shadow and border, from high to low: 0x321 gives fill 3,
  // shadow 2 and border 1.
  const int fill = (int)((cs >> 8) & 0xF), border = (int)(cs & 0xF), shadow = (int)((cs >> 4) & 0xF);
  m_fill.m_nFillKind = fill <= 5 ? fill : -1;
  m_fill.m_swatchFirst.m_crColor = st.m_crFill;
  m_fill.m_swatchSecond.m_crColor = st.m_crFill2;
  m_fill.m_dAngle = st.m_dShadeAngle;
  m_fill.m_strImage = st.m_strImage;
  m_border.m_nBorder = border <= 7 ? border : -1;
  m_shadow.m_nShadow = shadow <= 3 ? shadow : -1;

  auto* title = dynamic_cast<WKGraphTitle*>(c);
  if (title && HasFontPage(c)) {
    const int size = title->GetFontSize();
    m_font.m_strFace = title->GetFaceName();
    // The sign of the stored size carries its unit: -12 is shown as 12 with unit 1, and 12 as 12
    // with unit 0. Store puts the sign back.
    m_font.m_nSize = std::abs(size);
    m_font.m_nSizeUnit = size < 0 ? 1 : 0;
    m_font.m_swatchText.m_crColor = title->GetTextColor();
    // Bits 0 to 4 are bold, italic, underline, strike out and auto size; 0x13 checks bold, italic
    // and auto size.
    const unsigned fs = title->m_nFontStyle;
    m_font.m_bBold = fs & 1;
    m_font.m_bItalic = (fs >> 1) & 1;
    m_font.m_bUnderline = (fs >> 2) & 1;
    m_font.m_bStrikeOut = (fs >> 3) & 1;
    m_font.m_bAutoSize = (fs >> 4) & 1;
    m_font.m_nJustification =
        title->m_nJustification >= 0 && title->m_nJustification <= 2 ? title->m_nJustification : -1;
  }
  const WKGScope scope = c->GetScope();
  switch (c->GetTypeId()) {
    case WKG_TYPE_LABEL:
      if (auto* l = dynamic_cast<WKGraphLabel*>(c)) {
        m_label.m_nLocation = l->m_nAnchorKind <= 8 ? (int)l->m_nAnchorKind : -1;
        m_label.m_dOrientation = st.m_dLabelAngle;
        m_label.m_dTextX = l->m_dAnchorX;
        m_label.m_dTextY = l->m_dAnchorY;
      }
      break;
    case WKG_TYPE_LEGEND:
      m_legend.m_nLegendType = (int)(st.m_nFlags & 0xFF);
      // Masked but not shifted, so the page holds the value with its bits in place and Store can
      // merge it back without shifting. The graph type, axis type and label kind of a display work
      // the same way.
      m_legend.m_nKeyStyle = st.m_nObjectStyle & 0xF000;
      m_legend.m_nFirstGroup = scope.firstGroup;
      m_legend.m_nLastGroup = scope.lastGroup;
      m_legend.m_nFirstIndex = scope.firstIndex;
      m_legend.m_nLastIndex = scope.lastIndex;
      break;
    case WKG_TYPE_DISPLAY:
      m_display.m_nGraphType = st.m_nDataStyle & 0xFF0000;
      m_display.m_nAxisType = st.m_nDataStyle & 0xFF000000;
      m_display.m_nLabelKind = st.m_nObjectStyle & 0xF0;
      m_display.m_nFirstGroup = scope.firstGroup;
      m_display.m_nLastGroup = scope.lastGroup;
      m_display.m_nFirstIndex = scope.firstIndex;
      m_display.m_nLastIndex = scope.lastIndex;
      m_display.m_bLogScale = (st.m_nOptions & Bit(27)) ? 1 : 0;
      // A box is checked when its bit differs from the inverted flag: a clear bit 16 with inverted
      // true checks the X grid, and a set bit unchecks it.
      for (const OptionBox& b : kDisplayBoxes)
        m_display.*b.member = ((st.m_nOptions & Bit(b.bit)) != 0) != b.inverted ? 1 : 0;
      break;
  }
}

// The reverse of Load, working on the component itself. It must be given a component of the type
// that was loaded, since it picks the page to read by the component's own type.
void WKGraphComponentProperties::Store(WKGraphComponent* c) {
  WKGraphRect* r = c->GetRect();
  r->SetRect(m_typeAndPos.m_dLeft, m_typeAndPos.m_dTop, m_typeAndPos.m_dRight, m_typeAndPos.m_dBottom);
  if (m_typeAndPos.m_nMeasurement >= 0) r->SetMeasurement(m_typeAndPos.m_nMeasurement);
  WKGraphStyle& st = c->m_style;
  st.m_dViewAngle = m_typeAndPos.m_dX;
  st.m_dReserved1 = m_typeAndPos.m_dY;
  st.m_dLabelAngle = m_typeAndPos.m_dZ;
  // A reference, so the three masked updates below change the component's style directly.
  unsigned& cs = st.m_nComponentStyle;
  // A kind no button shows (nothing checked) keeps what was stored.
  if (m_fill.m_nFillKind >= 0) cs = (cs & ~0xF00u) | (((unsigned)m_fill.m_nFillKind & 0xF) << 8);
  st.m_crFill = m_fill.m_swatchFirst.m_crColor;
  st.m_crFill2 = m_fill.m_swatchSecond.m_crColor;
  st.m_dShadeAngle = m_fill.m_dAngle;
  // The image name is set again only if the text differs from the stored one.
  if (m_fill.m_strImage != st.m_strImage) c->SetImageName(m_fill.m_strImage);
  if (m_border.m_nBorder >= 0) cs = (cs & ~0xFu) | ((unsigned)m_border.m_nBorder & 0xF);
  if (m_shadow.m_nShadow >= 0) cs = (cs & ~0xF0u) | (((unsigned)m_shadow.m_nShadow << 4) & 0xF0);

  auto* title = dynamic_cast<WKGraphTitle*>(c);
  if (title && HasFontPage(c)) {
    title->SetFaceName(m_font.m_strFace);
    title->m_nFontSize = m_font.m_nSizeUnit == 1 ? -m_font.m_nSize : m_font.m_nSize;
    title->SetTextColor(m_font.m_swatchText.m_crColor);
    const unsigned shown = (m_font.m_bBold ? 1u : 0u) | (m_font.m_bItalic ? 2u : 0u) | (m_font.m_bUnderline ? 4u : 0u) |
                           (m_font.m_bStrikeOut ? 8u : 0u) | (m_font.m_bAutoSize ? 0x10u : 0u);
    // Bits the page does not show (emboss, engrave, no wrap) are kept.
    title->m_nFontStyle = (title->m_nFontStyle & ~0x1Fu) | shown;
    if (m_font.m_nJustification >= 0) title->m_nJustification = m_font.m_nJustification;
    // Size and style bits were written straight into the members above, so the font is marked as
    // changed once all of them are in place.
    title->SetFontDirty(1);
  }
  switch (c->GetTypeId()) {
    case WKG_TYPE_LABEL:
      if (auto* l = dynamic_cast<WKGraphLabel*>(c)) {
        if (m_label.m_nLocation >= 0) l->m_nAnchorKind = (unsigned)m_label.m_nLocation;
        // For a label this replaces the angle written from the component page further up.
        st.m_dLabelAngle = m_label.m_dOrientation;
        l->SetAnchorX(m_label.m_dTextX);
        l->SetAnchorY(m_label.m_dTextY);
      }
      break;
    case WKG_TYPE_LEGEND:
      st.m_nFlags = (st.m_nFlags & ~0xFFu) | ((unsigned)m_legend.m_nLegendType & 0xFF);
      st.m_nObjectStyle = (st.m_nObjectStyle & ~0xF000u) | (m_legend.m_nKeyStyle & 0xF000);
      // The index pair is passed before the group pair.
      c->SetScope(m_legend.m_nFirstIndex, m_legend.m_nLastIndex, m_legend.m_nFirstGroup, m_legend.m_nLastGroup);
      break;
    case WKG_TYPE_DISPLAY: {
      st.SetGraphType(m_display.m_nGraphType);
      st.SetAxisType(m_display.m_nAxisType);
      st.m_nObjectStyle = (st.m_nObjectStyle & ~0xF0u) | (m_display.m_nLabelKind & 0xF0);
      c->SetScope(m_display.m_nFirstIndex, m_display.m_nLastIndex, m_display.m_nFirstGroup, m_display.m_nLastGroup);
      st.SetLogScale(m_display.m_bLogScale);
      for (const OptionBox& b : kDisplayBoxes) {
        // The same comparison as in Load solved for the bit: a checked inverted box clears its
        // bit, an unchecked one sets it.
        const bool set = (m_display.*b.member != 0) != b.inverted;
        st.m_nOptions = set ? (st.m_nOptions | Bit(b.bit)) : (st.m_nOptions & ~Bit(b.bit));
      }
      // Done last, when type, axis, scope and options already have their new values.
      if (auto* d = dynamic_cast<WKGDisplayBase*>(c)) d->ResetAxes();
      break;
    }
  }
}

// ---- data styles --------------------------------------------------------------------------------

namespace {
// Combo index to stored code; a code no entry maps back to shows as index 0.
const unsigned kObjectCodes[] = {0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 10, 11};
// Index 3 has no code of its own and gives 0, so code 3 cannot be chosen from the list. Codes must
// fit the four bits they are stored in.
const unsigned kFrameCodes[] = {0, 1, 2, 0, 4};
const unsigned kInteriorCodes[] = {0, 1, 2, 3, 4, 5, 6, 0, 8};

// The first match wins, so a repeated 0 further along a table is never the index returned.
template <size_t N>
int IndexOf(const unsigned (&codes)[N], unsigned code) {
  for (size_t i = 0; i < N; ++i)
    if (codes[i] == code) return (int)i;
  return 0;
}

// The code of a choice; a choice left where the stored code showed keeps
// that code (also one the list cannot show).
template <size_t N>
unsigned CodeOf(const unsigned (&codes)[N], int choice, unsigned stored) {
  // With kFrameCodes, a stored 3 shows as index 0. If the choice is still 0, the 3 is kept rather
  // than turned into 0; choosing index 2 gives 2.
  if (choice == IndexOf(codes, stored)) return stored;
  // A choice outside the table, such as -1 for no selection, also keeps the stored code.
  return choice >= 0 && (size_t)choice < N ? codes[choice] : stored;
}
}  // namespace

// Within m_nDataStyle the frame is in bits 0 to 3, the interior in bits 4 to 7 and the object in
// bits 8 to 15: 0x0A21 means object code 10, interior 2 and frame 1. The list flag is only passed
// to the page and is not written back by StoreDataStyle.
void WKGraphComponentProperties::LoadDataStyle(const WKGraphStyle& s, int inList) {
  m_interior.m_nStyleChoice = IndexOf(kInteriorCodes, (s.m_nDataStyle >> 4) & 0xF);
  m_interior.m_swatchFirst.m_crColor = s.m_crFill;
  m_interior.m_swatchSecond.m_crColor = s.m_crFill2;
  m_interior.m_dAngle = s.m_dShadeAngle;
  m_interior.m_strImage = s.m_strImage;
  m_interior.m_strName = s.m_strName;
  m_interior.m_bStretch = (s.m_nComponentStyle >> 31) & 1;
  m_objStyle.m_bInList = inList ? 1 : 0;
  m_objStyle.m_nObjectChoice = IndexOf(kObjectCodes, (s.m_nDataStyle >> 8) & 0xFF);
  m_objStyle.m_nFrameChoice = IndexOf(kFrameCodes, s.m_nDataStyle & 0xF);
  m_objStyle.m_swatchFrame.m_crColor = s.m_crLine;
  m_objStyle.m_nFrameWidth = s.m_nLineWidth;
  m_objStyle.m_dWidth = s.m_dItemSize;
  // The names are shifted by one here: the page's height is the style's m_dDepth, and the page's
  // depth is m_dIsoDepth. StoreDataStyle uses the same pairing.
  m_objStyle.m_dHeight = s.m_dDepth;
  m_objStyle.m_dDepth = s.m_dIsoDepth;
  m_objStyle.m_bMaxDimensions = (s.m_nOptions >> 30) & 1;
}

void WKGraphComponentProperties::StoreDataStyle(WKGraphStyle& s) {
  // Each of the three codes is worked out from the bits still stored before its own field is
  // replaced. The fields do not overlap, so one update does not disturb the next, and the upper 16
  // bits stay as they were.
  const unsigned interior = CodeOf(kInteriorCodes, m_interior.m_nStyleChoice, (s.m_nDataStyle >> 4) & 0xF);
  s.m_nDataStyle = (s.m_nDataStyle & ~0xF0u) | (interior << 4);
  s.m_crFill = m_interior.m_swatchFirst.m_crColor;
  s.m_crFill2 = m_interior.m_swatchSecond.m_crColor;
  s.m_dShadeAngle = m_interior.m_dAngle;
  s.SetImageName(m_interior.m_strImage);
  s.m_strName = m_interior.m_strName;
  // Only bit 31 changes here; the fill, shadow and border kinds in the low bits of the same word
  // are kept.
  s.m_nComponentStyle = (s.m_nComponentStyle & 0x7FFFFFFFu) | (m_interior.m_bStretch ? 0x80000000u : 0);
  const unsigned object = CodeOf(kObjectCodes, m_objStyle.m_nObjectChoice, (s.m_nDataStyle >> 8) & 0xFF);
  s.m_nDataStyle = (s.m_nDataStyle & ~0xFF00u) | (object << 8);
  const unsigned frame = CodeOf(kFrameCodes, m_objStyle.m_nFrameChoice, s.m_nDataStyle & 0xF);
  s.m_nDataStyle = (s.m_nDataStyle & ~0xFu) | frame;
  s.m_nLineWidth = m_objStyle.m_nFrameWidth;
  s.m_crLine = m_objStyle.m_swatchFrame.m_crColor;
  s.m_dItemSize = m_objStyle.m_dWidth;
  s.m_dDepth = m_objStyle.m_dHeight;
  s.m_dIsoDepth = m_objStyle.m_dDepth;
  s.m_nOptions = (s.m_nOptions & ~Bit(30)) | (m_objStyle.m_bMaxDimensions ? Bit(30) : 0);
}
