// The display and print settings that the views of a grid share: grid lines
// and headers on screen and on paper, margins, the colour table, user
// properties and the page header and footer.
#pragma once

#include <grid/gxdata.h>
#include <grid/gximps.h>

#include <map>

// String resources the properties take their texts from.
enum : UINT {
  GX_IDS_CHOICE1 = 51006,
  GX_IDS_CHOICE2 = 51007,
  GX_IDS_CHOICE3 = 51008,
  GX_IDS_CHOICE4 = 51009,
  GX_IDS_CHOICE5 = 20059,
  GX_IDS_UP_DEFAULT = 51005,  // the default user property (a drop-down list)
  GX_IDS_COLOR_GRIDLINES = 52232,
  GX_IDS_COLOR_GRIDLINES2 = 52233,
  GX_IDS_COLOR_MARKER = 52234,
  GX_IDS_COLOR_BACKGROUND = 52235,
  GX_IDS_COLOR_DRAGLINE = 52236,
};
constexpr WORD GX_IDS_CTRL_CBS_DROPDOWNLIST = 52529;

class CDocument;
struct CPrintInfo;

// The print side of the properties (header and footer, tokens), supplied by
// the print implementation of a grid that uses them.
class CGXAbstractPropertiesPrintImp {
 public:
  virtual ~CGXAbstractPropertiesPrintImp() = default;
  virtual void PrintHeaderFooter(CGXProperties* pProps, CDC* pDC, CPrintInfo* pInfo, CDocument* pDoc,
                                 CGXGridParam* pParam) = 0;
  virtual int CalcHeaderFooterHeight(CGXProperties* pProps, CDC* pDC, CGXData& data, CGXStylesMap* pStyles) = 0;
  virtual void DrawHeaderFooter(CGXProperties* pProps, CDC* pDC, CPrintInfo* pInfo, const RECT& rect, CGXData& data,
                                CGXStylesMap* pStyles) = 0;
  virtual CString SubstTokens(CGXProperties* pProps, const CString& text) = 0;
  virtual CString GetTokenValue(CGXProperties* pProps, int nToken, CString& args) = 0;
  virtual CString GetTokenArgs(CGXProperties* pProps, CString& rest) = 0;
};

class CGXProperties : public CObject {
  DECLARE_SERIAL(CGXProperties)
 public:
  CGXProperties();
  CGXProperties(const CGXProperties& other);
  CGXProperties& operator=(const CGXProperties& other);
  ~CGXProperties() override;

  void Serialize(CArchive& ar) override;
  virtual void AddDefaultUserProperties();
  virtual void WriteProfile() const;
  virtual BOOL ReadProfile();
  virtual CString SubstTokens(const CString& text);
  virtual CString GetTokenValue(int nToken, CString& args);

  // screen or print, by whether a print job runs
  BOOL GetHorzLines() const { return m_bPrinting ? m_bPrintHorzLines : m_bDisplayHorzLines; }
  BOOL GetVertLines() const { return m_bPrinting ? m_bPrintVertLines : m_bDisplayVertLines; }
  BOOL GetBlackWhite() const { return m_bPrinting && m_bBlackWhite; }
  BOOL GetRowHeaders() const { return !m_bPrinting || m_bRowHeaders; }
  BOOL GetColHeaders() const { return !m_bPrinting || m_bColHeaders; }
  void GetMargins(int& top, int& left, int& bottom, int& right) const {
    top = m_nTopMargin;
    left = m_nLeftMargin;
    bottom = m_nBottomMargin;
    right = m_nRightMargin;
  }
  void SetMargins(int top, int left, int bottom, int right) {
    m_nTopMargin = top;
    m_nLeftMargin = left;
    m_nBottomMargin = bottom;
    m_nRightMargin = right;
  }
  void SetPrinting(BOOL b) { m_bPrinting = b; }
  BOOL IsPrinting() const { return m_bPrinting; }

  int AddToken(LPCTSTR text);
  int AddColor(LPCTSTR name, COLORREF color);
  int AddColorFromResource(UINT nResourceId, COLORREF color);
  COLORREF GetColor(int index) const;
  INT_PTR GetColorCount() const { return m_ColorNames.GetSize(); }
  const CString& GetColorName(int index) const { return m_ColorNames[index]; }
  void SetColor(int index, COLORREF color) {
    if (index >= 0 && index < m_ColorValues.GetSize()) m_ColorValues[index] = color;
  }

  void SetUserProperty(WORD nId, const CGXStyle& style);
  const CGXStyle& GetUserProperty(WORD nId) const;
  // id -> (name, style)
  struct UserProperty {
    CString name;
    CGXStyle* pStyle = nullptr;
  };
  const std::map<WORD, UserProperty>& GetUserProperties() const { return m_UserProperties; }
  void RemoveAllColorsAndProperties();

  // header and footer: through the print implementation of a grid using
  // these properties; nothing without one
  // pDoc (may be null) gives the "$F" token, pParam the "$R" token and the
  // styles table; data is the header or the footer store
  void PrintHeaderFooter(CDC* pDC, CPrintInfo* pInfo, CDocument* pDoc, CGXGridParam* pParam);
  int CalcHeaderFooterHeight(CDC* pDC, CGXData& data, CGXStylesMap* pStyles);
  void DrawHeaderFooter(CDC* pDC, CPrintInfo* pInfo, const RECT& rect, CGXData& data, CGXStylesMap* pStyles);
  CString GetTokenArgs(CString& rest);
  // The grid engine installs the print side here.
  static void SetPrintImp(CGXAbstractPropertiesPrintImp* pImp);

  CGXData& GetDataHeader() { return m_DataHeader; }
  CGXData& GetDataFooter() { return m_DataFooter; }
  const CGXData& GetDataHeader() const { return m_DataHeader; }
  const CGXData& GetDataFooter() const { return m_DataFooter; }

  // choice texts of the default user property
  CString m_sChoice[5];
  CGXStyle m_styleEmpty;
  CStringArray m_sTokenArray;
  BOOL m_b3dButtons = TRUE;
  BOOL m_bDisplayVertLines = TRUE;
  BOOL m_bDisplayHorzLines = TRUE;
  BOOL m_bMarkRowHeader = TRUE;
  BOOL m_bMarkColHeader = TRUE;
  BOOL m_bPrinting = FALSE;
  CString m_sSection;
  int m_nZoom = 100;
  CStringArray m_ColorNames;
  CDWordArray m_ColorValues;
  int m_nBottomMargin = 0;
  int m_nLeftMargin = 0;
  int m_nTopMargin = 0;
  int m_nRightMargin = 0;
  BOOL m_bCenterHorizontal = TRUE;
  BOOL m_bCenterVertical = FALSE;
  BOOL m_bColHeaders = TRUE;
  BOOL m_bPrintHorzLines = TRUE;
  BOOL m_bRowHeaders = TRUE;
  BOOL m_bPrintVertLines = TRUE;
  int m_nPageOrder = 0;
  BOOL m_bBlackWhite = TRUE;
  BOOL m_bPrintFrame = TRUE;
  int m_nDistTop = 0;
  int m_nDistBottom = 0;
  int m_nFirstPage = -1;
  CGXData m_DataFooter;
  CGXData m_DataHeader;
  WORD m_wArchive1 = 0;  // carried by the archive form only
  WORD m_wArchive2 = 0;
  CDWordArray m_awColBreaks;
  CDWordArray m_awRowBreaks;

 private:
  friend class CGXGridParamCopyOperatorImp;
  friend class CGXGridDocSerializeImp;
  friend class CGXGridProfileImp;
  std::map<WORD, UserProperty> m_UserProperties;
};

// The name of a string resource, or fmt with the id when it is missing.
CString GXResourceNameOr(UINT nId, LPCTSTR fmt);
// Pixels of n inches on the display, as the properties keep lengths.
int GXInchesToPixels(double inches);
