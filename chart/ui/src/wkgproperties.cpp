// The component property sheet and its pages.
#include <chart/wkgexception.h>
#include <chart/wkgpagesetup.h>
#include <chart/wkgproperties.h>
#include <platform/commdlg.h>
#include <platform/framework.h>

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
  DDV_MinMaxDouble(pDX, m_dZ, 0, 360);
  DDX_Text(pDX, 21501, m_dX);
  DDV_MinMaxDouble(pDX, m_dX, 0, 360);
  DDX_Text(pDX, 21502, m_dY);
  DDV_MinMaxDouble(pDX, m_dY, 0, 360);
}

WKGCFillStyle::WKGCFillStyle() : CPropertyPage(IDD_WKG_PROP_FILL) {}

void WKGCFillStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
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
  if ((id == IDC_WKG_PROP_COLOR1 || id == IDC_WKG_PROP_COLOR2) && HIWORD(wParam) == BN_CLICKED) {
    COLORREF& c = id == IDC_WKG_PROP_COLOR1 ? m_crFirst : m_crSecond;
    CColorDialog dlg(c, 0, this);
    if (dlg.DoModal() == IDOK) c = dlg.GetColor();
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

WKGraphComponentProperties::WKGraphComponentProperties(CWnd* parent, int, int typeId) : CPropertySheet("", parent, 0) {
  WKGEnsureChartUiResources();
  m_strCaption = WKGLoadString(IDS_WKG_PROPERTIES);
  m_psh.pszCaption = m_strCaption;
  if (typeId != 53555 && typeId != 53556) {
    AddPage(&m_typeAndPos);
    AddPage(&m_fill);
    AddPage(&m_border);
    AddPage(&m_shadow);
  }
}

void WKGraphComponentProperties::Load(WKGraphComponent* c) {
  WKGraphRect* r = c->GetRect();
  m_typeAndPos.m_dLeft = r->m_dLeft;
  m_typeAndPos.m_dTop = r->m_dTop;
  m_typeAndPos.m_dRight = r->m_dRight;
  m_typeAndPos.m_dBottom = r->m_dBottom;
  const int m = r->GetMeasurement();
  m_typeAndPos.m_nMeasurement = m >= 0 && m <= 3 ? m : -1;
  m_typeAndPos.m_strType = WKGLoadString((UINT)c->GetTypeId());
  m_typeAndPos.m_dX = c->m_style.m_dViewAngle;
  m_typeAndPos.m_dY = c->m_style.m_dReserved1;
  m_typeAndPos.m_dZ = c->m_style.m_dLabelAngle;
  const unsigned cs = c->m_style.m_nComponentStyle;
  const int fill = (int)((cs >> 8) & 0xF), border = (int)(cs & 0xF), shadow = (int)((cs >> 4) & 0xF);
  m_fill.m_nFillKind = fill <= 5 ? fill : -1;
  m_fill.m_crFirst = c->m_style.m_crFill;
  m_fill.m_crSecond = c->m_style.m_crFill2;
  m_fill.m_dAngle = c->m_style.m_dShadeAngle;
  m_fill.m_strImage = c->m_style.m_strImage;
  m_border.m_nBorder = border <= 7 ? border : -1;
  m_shadow.m_nShadow = shadow <= 3 ? shadow : -1;
}

void WKGraphComponentProperties::Store(WKGraphComponent* c) {
  WKGraphRect* r = c->GetRect();
  r->SetRect(m_typeAndPos.m_dLeft, m_typeAndPos.m_dTop, m_typeAndPos.m_dRight, m_typeAndPos.m_dBottom);
  if (m_typeAndPos.m_nMeasurement >= 0) r->SetMeasurement(m_typeAndPos.m_nMeasurement);
  c->m_style.m_dViewAngle = m_typeAndPos.m_dX;
  c->m_style.m_dReserved1 = m_typeAndPos.m_dY;
  c->m_style.m_dLabelAngle = m_typeAndPos.m_dZ;
  unsigned& cs = c->m_style.m_nComponentStyle;
  // A kind no button shows (nothing checked) keeps what was stored.
  if (m_fill.m_nFillKind >= 0) cs = (cs & ~0xF00u) | (((unsigned)m_fill.m_nFillKind & 0xF) << 8);
  c->m_style.m_crFill = m_fill.m_crFirst;
  c->m_style.m_crFill2 = m_fill.m_crSecond;
  c->m_style.m_dShadeAngle = m_fill.m_dAngle;
  if (m_fill.m_strImage != c->m_style.m_strImage) c->SetImageName(m_fill.m_strImage);
  if (m_border.m_nBorder >= 0) cs = (cs & ~0xFu) | ((unsigned)m_border.m_nBorder & 0xF);
  if (m_shadow.m_nShadow >= 0) cs = (cs & ~0xF0u) | (((unsigned)m_shadow.m_nShadow << 4) & 0xF0);
}
