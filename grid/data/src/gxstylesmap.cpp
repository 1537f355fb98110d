// The styles table.
#include <grid/gxstylesmap.h>

IMPLEMENT_DYNAMIC(CGXStylesMap, CObject)

CGXStylesMap::CGXStylesMap(CRuntimeClass* pStyleClass)
    : m_pStyleClass(pStyleClass ? pStyleClass : RUNTIME_CLASS(CGXStyle)) {}

CGXStylesMap::~CGXStylesMap() { RemoveAll(); }

WORD CGXStylesMap::RegisterStyle(LPCTSTR pszName, const CGXStyle& style, BOOL bBuiltIn) {
  std::string name = pszName ? pszName : "";
  auto it = m_ids.find(name);
  WORD id = it != m_ids.end() ? it->second : m_nNextId++;
  m_ids[name] = id;
  SetStyle(id, style, pszName, 0, bBuiltIn);
  return id;
}

void CGXStylesMap::SetStyle(WORD nId, const CGXStyle& style, LPCTSTR pszName, UINT nResourceId, BOOL bBuiltIn) {
  auto it = m_styles.find(nId);
  if (it != m_styles.end()) {
    it->second.style.reset(style.Clone());
    return;
  }
  Record& r = m_styles[nId];
  r.id = nId;
  r.resourceId = nResourceId;
  r.name = pszName ? pszName : "";
  r.style.reset(style.Clone());
  r.builtIn = bBuiltIn;
}

BOOL CGXStylesMap::LookupStyle(WORD nId, const CGXStyle*& pStyle) const {
  auto it = m_styles.find(nId);
  if (it == m_styles.end()) return FALSE;
  pStyle = it->second.style.get();
  return TRUE;
}

WORD CGXStylesMap::GetBaseStyleId(LPCTSTR pszName) const {
  auto it = m_ids.find(pszName ? pszName : "");
  return it == m_ids.end() ? 0 : it->second;
}

WORD CGXStylesMap::GetBaseStyleIdFromResource(UINT nResourceId) const {
  for (const auto& [id, r] : m_styles)
    if (r.resourceId == nResourceId && nResourceId != 0) return id;
  return 0;
}

LPCTSTR CGXStylesMap::GetStyleName(WORD nId, UINT& nResourceId) const {
  auto it = m_styles.find(nId);
  if (it == m_styles.end()) {
    nResourceId = 0;
    return nullptr;
  }
  nResourceId = it->second.resourceId;
  return it->second.name;
}

void CGXStylesMap::RemoveAll() {
  m_styles.clear();
  m_ids.clear();
  m_nNextId = 0;
}

void CGXStyle::LoadBaseStyle(const CGXStylesMap& styles) {
  LoadBaseStyleWith([&](WORD id) -> const CGXStyle* {
    const CGXStyle* s = nullptr;
    return styles.LookupStyle(id, s) ? s : nullptr;
  });
}
