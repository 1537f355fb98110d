// The styles table: named base styles by id (ids given in order and never
// reused while the table lives), the display names of the cell controls and
// the user attributes with their names and default styles.
#pragma once

#include <grid/gxstyle.h>

#include <map>
#include <memory>
#include <string>

// String resources of the three standard styles.
enum : UINT { GX_IDS_STYLE_STANDARD = 52768, GX_IDS_STYLE_ROWHEADER = 52769, GX_IDS_STYLE_COLHEADER = 52770 };
constexpr WORD GX_IDS_CTRL_HEADER = 52520;  // the header control

class CGXStylesMap : public CObject {
  DECLARE_SERIAL(CGXStylesMap)
 public:
  explicit CGXStylesMap(CRuntimeClass* pStyleClass = nullptr);
  CGXStylesMap(const CGXStylesMap& other);
  CGXStylesMap& operator=(const CGXStylesMap& other);
  ~CGXStylesMap() override;

  // archive and profile: through the installed implementations
  void Serialize(CArchive& ar) override;
  virtual void WriteProfile() const;
  virtual BOOL ReadProfile();

  void CreateStandardStyles();
  WORD RegisterStyle(LPCTSTR pszName, const CGXStyle& style, BOOL bBuiltIn);
  WORD RegisterStyleFromResource(UINT nResourceId, const CGXStyle& style, BOOL bBuiltIn);
  void SetStyle(WORD nId, const CGXStyle& style, LPCTSTR pszName, UINT nResourceId, BOOL bBuiltIn);
  BOOL LookupStyle(WORD nId, const CGXStyle*& pStyle) const;
  WORD GetBaseStyleId(LPCTSTR pszName) const;
  WORD GetBaseStyleIdFromResource(UINT nResourceId) const;
  LPCTSTR GetStyleName(WORD nId, UINT& nResourceId) const;
  POSITION GetStartPosition() const;
  void GetNextStyle(POSITION& pos, CString& name, WORD& nId, UINT& nResourceId, const CGXStyle*& pStyle) const;
  void AddControl(WORD nControlId);
  BOOL LookupControlName(WORD nControlId, CString& name) const;
  void AddUserAttribute(WORD nId, const CGXStyle* pStyle = nullptr);
  BOOL LookupUserAttribute(WORD nId, CString& name, const CGXStyle*& pDefault) const;
  void RemoveAll();
  // The ids of the standard styles looked up again by their resources.
  void UpdateStandardStyleIds();

  CRuntimeClass* GetStyleClass() const { return m_pStyleClass; }
  CGXStyle* CreateStyle() const;
  WORD m_wStyleStandard = 0;
  WORD m_wStyleColHeader = 0;
  WORD m_wStyleRowHeader = 0;
  CString m_sSection;

 private:
  friend class CGXGridDocSerializeImp;
  friend class CGXGridParamCopyOperatorImp;
  friend class CGXGridProfileImp;
  struct Record {
    WORD id = 0;
    UINT resourceId = 0;
    CString name;
    std::unique_ptr<CGXStyle> style;
    BOOL builtIn = FALSE;
  };
  struct UserAttribute {
    WORD id = 0;
    CString name;
    std::unique_ptr<CGXStyle> style;
  };
  void EnterName(const CString& name, WORD id);
  CRuntimeClass* m_pStyleClass;
  std::map<WORD, Record> m_styles;
  std::map<UINT, WORD> m_idsByResource;
  std::map<std::string, WORD> m_ids;
  WORD m_nNextId = 0;
  std::map<WORD, CString> m_controls;
  std::map<WORD, UserAttribute> m_userAttributes;
};

// Global flags of the grid library that the standard styles follow: with
// flags 1 and 3 both set, the header styles get a border on every side.
struct GX_GLOBAL_FLAGS {
  int flag1 = 0, flag2 = 0, flag3 = 0;
};
GX_GLOBAL_FLAGS& GXGlobalFlags();
