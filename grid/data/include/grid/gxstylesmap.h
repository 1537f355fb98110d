// The styles table: named base styles by id (the part that styles and the
// style composition use; controls, user attributes, resources and the
// persistence of the table are still to come).
#pragma once

#include <grid/gxstyle.h>

#include <map>
#include <memory>
#include <string>

class CGXStylesMap : public CObject {
  DECLARE_DYNAMIC(CGXStylesMap)
 public:
  explicit CGXStylesMap(CRuntimeClass* pStyleClass = nullptr);
  ~CGXStylesMap() override;
  CGXStylesMap(const CGXStylesMap&) = delete;
  CGXStylesMap& operator=(const CGXStylesMap&) = delete;

  WORD RegisterStyle(LPCTSTR pszName, const CGXStyle& style, BOOL bBuiltIn);
  void SetStyle(WORD nId, const CGXStyle& style, LPCTSTR pszName, UINT nResourceId, BOOL bBuiltIn);
  BOOL LookupStyle(WORD nId, const CGXStyle*& pStyle) const;
  WORD GetBaseStyleId(LPCTSTR pszName) const;
  WORD GetBaseStyleIdFromResource(UINT nResourceId) const;
  LPCTSTR GetStyleName(WORD nId, UINT& nResourceId) const;
  void RemoveAll();

 private:
  struct Record {
    WORD id = 0;
    UINT resourceId = 0;
    CString name;
    std::unique_ptr<CGXStyle> style;
    BOOL builtIn = FALSE;
  };
  CRuntimeClass* m_pStyleClass;
  std::map<WORD, Record> m_styles;
  std::map<std::string, WORD> m_ids;
  WORD m_nNextId = 0;
};
