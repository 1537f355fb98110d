// The styles table.
#include <grid/gximps.h>
#include <grid/gxstylesmap.h>

// Keeps named styles under numeric ids, with one index from name to id and another from resource
// id to id. Registering finds or assigns the id, enters it in the indexes and stores a clone of
// the style; lookups hand out pointers to styles the table still owns. Control names and user
// attributes have tables of their own, filled on first request. Copying, archiving and profile
// access are passed to the installed implementations and do nothing where none is installed. A
// per-thread scope makes one table the current one while it lasts.
IMPLEMENT_SERIAL(CGXStylesMap, CObject, 0)

namespace {
// Scopes nest as a stack on each thread: each remembers the table before it and restores it on
// destruction, so they must end in reverse order.
thread_local const CGXStylesMap* t_pArchiveStyles = nullptr;
}
GXArchiveStylesScope::GXArchiveStylesScope(const CGXStylesMap* pStyles) : m_pPrevious(t_pArchiveStyles) {
  t_pArchiveStyles = pStyles;
}
GXArchiveStylesScope::~GXArchiveStylesScope() { t_pArchiveStyles = m_pPrevious; }
const CGXStylesMap* GXArchiveStylesScope::Current() { return t_pArchiveStyles; }

GX_GLOBAL_FLAGS& GXGlobalFlags() {
  static GX_GLOBAL_FLAGS f;
  return f;
}

CGXStylesMap::CGXStylesMap(CRuntimeClass* pStyleClass)
    : m_sSection("Styles"), m_pStyleClass(pStyleClass ? pStyleClass : RUNTIME_CLASS(CGXStyle)) {}

// The members start out as in an empty table and the assignment fills them, so without an
// installed copy implementation the new table has the style class but no styles.
CGXStylesMap::CGXStylesMap(const CGXStylesMap& other)
    : CObject(), m_sSection("Styles"), m_pStyleClass(other.m_pStyleClass) {
  *this = other;
}

CGXStylesMap& CGXStylesMap::operator=(const CGXStylesMap& other) {
  if (auto* imp = GXGetDataImps().pParamCopyImp) imp->CopyStylesMap(*this, other);
  return *this;
}

CGXStylesMap::~CGXStylesMap() { RemoveAll(); }

void CGXStylesMap::Serialize(CArchive& ar) {
  if (auto* imp = GXGetDataImps().pDocSerializeImp) imp->SerializeStylesMap(this, ar);
}

void CGXStylesMap::WriteProfile() const {
  if (auto* imp = GXGetDataImps().pProfileImp) imp->WriteStylesMapProfile(*this);
}

BOOL CGXStylesMap::ReadProfile() {
  auto* imp = GXGetDataImps().pProfileImp;
  return imp ? imp->ReadStylesMapProfile(*this) : FALSE;
}

// The caller owns the result. If the class creates nothing, or an object that is not a CGXStyle,
// that object is deleted and a plain CGXStyle is returned, so the result is not null.
CGXStyle* CGXStylesMap::CreateStyle() const {
  CObject* ob = m_pStyleClass->CreateObject();
  auto* style = dynamic_cast<CGXStyle*>(ob);
  if (!style) {
    delete ob;
    style = new CGXStyle;
  }
  return style;
}

void CGXStylesMap::CreateStandardStyles() {
  // One working style serves for all three registrations. This works because SetStyle stores a
  // clone, so Free and refilling do not touch what is already registered.
  std::unique_ptr<CGXStyle> style(CreateStyle());
  style->SetDefault();
  style->SetFont(CGXFont().SetDefaultGuiFont().SetSize(8), 0);
  m_wStyleStandard = RegisterStyleFromResource(GX_IDS_STYLE_STANDARD, *style, TRUE);

  // Works on the current content of the working style, so it has to run after each Free. It sets
  // four PS_NULL borders only when both flags are on.
  auto borderRule = [&] {
    if (GXGlobalFlags().flag1 && GXGlobalFlags().flag3) {
      CGXPen pen;
      pen.SetStyle(PS_NULL).SetWidth(1).SetColor(RGB(0, 0, 0));
      for (int side = 0; side < 4; ++side) style->SetBorder(side, pen);
    }
  };

  style->Free();
  borderRule();
  style->SetFont(CGXFont().SetBold(TRUE), 0);
  style->SetInterior(CGXBrush(BS_SOLID, GXSysColorRef(GX_COLOR_BTNFACE), 0));
  style->SetHorizontalAlignment(DT_CENTER);
  style->SetVerticalAlignment(DT_VCENTER);
  style->SetControlId(GX_IDS_CTRL_HEADER);
  m_wStyleColHeader = RegisterStyleFromResource(GX_IDS_STYLE_COLHEADER, *style, TRUE);

  style->Free();
  borderRule();
  style->SetControlId(GX_IDS_CTRL_HEADER);
  style->SetInterior(CGXBrush(BS_SOLID, GXSysColorRef(GX_COLOR_BTNFACE), 0));
  m_wStyleRowHeader = RegisterStyleFromResource(GX_IDS_STYLE_ROWHEADER, *style, TRUE);
}

// Only the name index changes. If a name moves from id 3 to id 7, record 3 can still be found by
// its id.
void CGXStylesMap::EnterName(const CString& name, WORD id) {
  // a name belongs to one id: entering it again moves it
  m_ids[std::string((LPCTSTR)name)] = id;
}

WORD CGXStylesMap::RegisterStyle(LPCTSTR pszName, const CGXStyle& style, BOOL bBuiltIn) {
  std::string name = pszName ? pszName : "";
  auto it = m_ids.find(name);
  // A known name keeps its id, so styles that refer to it as their base stay valid; a new name
  // takes the next number. A null name counts as the empty one.
  WORD id = it != m_ids.end() ? it->second : m_nNextId++;
  m_ids[name] = id;
  SetStyle(id, style, pszName, 0, bBuiltIn);
  return id;
}

WORD CGXStylesMap::RegisterStyleFromResource(UINT nResourceId, const CGXStyle& style, BOOL bBuiltIn) {
  CString name;
  // A missing or empty string resource gives a made-up name: resource 700 becomes "UA700".
  if (!name.LoadString(nResourceId) || name.IsEmpty()) name.Format("UA%u", nResourceId);
  auto it = m_idsByResource.find(nResourceId);
  WORD id = it != m_idsByResource.end() ? it->second : m_nNextId++;
  m_idsByResource[nResourceId] = id;
  EnterName(name, id);
  SetStyle(id, style, name, nResourceId, bBuiltIn);
  return id;
}

void CGXStylesMap::SetStyle(WORD nId, const CGXStyle& style, LPCTSTR pszName, UINT nResourceId, BOOL bBuiltIn) {
  // Cloning comes first, so if it throws the table is unchanged.
  std::unique_ptr<CGXStyle> clone(style.Clone());
  auto it = m_styles.find(nId);
  if (it != m_styles.end()) {
    // An existing record keeps its name, resource id and built-in flag. The old style is destroyed
    // here, so pointers from an earlier LookupStyle become invalid.
    it->second.style = std::move(clone);
    return;
  }
  Record& r = m_styles[nId];
  r.id = nId;
  r.resourceId = nResourceId;
  r.name = pszName ? pszName : "";
  r.style = std::move(clone);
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
  // An unknown name gives 0, which is also the first id handed out after RemoveAll; the result
  // alone does not tell the two apart.
  return it == m_ids.end() ? 0 : it->second;
}

WORD CGXStylesMap::GetBaseStyleIdFromResource(UINT nResourceId) const {
  auto it = m_idsByResource.find(nResourceId);
  return it == m_idsByResource.end() ? 0 : it->second;
}

// The returned text belongs to the record and is valid only as long as the record is.
LPCTSTR CGXStylesMap::GetStyleName(WORD nId, UINT& nResourceId) const {
  auto it = m_styles.find(nId);
  if (it == m_styles.end()) {
    nResourceId = 0;
    return nullptr;
  }
  nResourceId = it->second.resourceId;
  return it->second.name;
}

// A walk position is the map entry of the next name.
POSITION CGXStylesMap::GetStartPosition() const { return m_ids.empty() ? nullptr : (POSITION) & *m_ids.begin(); }

void CGXStylesMap::GetNextStyle(POSITION& pos, CString& name, WORD& nId, UINT& nResourceId,
                                const CGXStyle*& pStyle) const {
  if (!pos) AfxThrowInvalidArgException();
  // The position points into the name index, so the entry must still exist: removing it during a
  // walk leaves the position dangling.
  const auto* entry = reinterpret_cast<const std::pair<const std::string, WORD>*>(pos);
  auto it = m_ids.find(entry->first);
  if (it == m_ids.end()) AfxThrowInvalidArgException();
  name = it->first.c_str();
  nId = it->second;
  nResourceId = 0;
  pStyle = nullptr;
  auto rec = m_styles.find(nId);
  if (rec != m_styles.end()) {
    nResourceId = rec->second.resourceId;
    pStyle = rec->second.style.get();
  }
  ++it;
  pos = it == m_ids.end() ? nullptr : (POSITION) & *it;
}

void CGXStylesMap::AddControl(WORD nControlId) {
  // An id already present keeps its name. A missing string resource throws before anything is
  // entered.
  if (m_controls.count(nControlId)) return;
  CString name;
  if (!name.LoadString(nControlId)) AfxThrowResourceException();
  m_controls[nControlId] = name;
}

BOOL CGXStylesMap::LookupControlName(WORD nControlId, CString& name) const {
  auto it = m_controls.find(nControlId);
  if (it == m_controls.end()) return FALSE;
  name = it->second;
  return TRUE;
}

void CGXStylesMap::AddUserAttribute(WORD nId, const CGXStyle* pStyle) {
  if (m_userAttributes.count(nId)) return;
  CString name;
  if (!name.LoadString(nId)) AfxThrowResourceException();
  UserAttribute ua;
  ua.id = nId;
  ua.name = name;
  // The default style is made with the table's style class and then filled from pStyle; with null
  // it stays as created.
  ua.style.reset(CreateStyle());
  if (pStyle) *ua.style = *pStyle;
  m_userAttributes.emplace(nId, std::move(ua));
}

BOOL CGXStylesMap::LookupUserAttribute(WORD nId, CString& name, const CGXStyle*& pDefault) const {
  auto it = m_userAttributes.find(nId);
  if (it == m_userAttributes.end()) return FALSE;
  name = it->second.name;
  pDefault = it->second.style.get();
  return TRUE;
}

void CGXStylesMap::RemoveAll() {
  m_styles.clear();
  m_ids.clear();
  m_idsByResource.clear();
  // Numbering restarts, so ids held from before may come to mean other styles. The three standard
  // ids keep their old values until UpdateStandardStyleIds or CreateStandardStyles sets them.
  m_nNextId = 0;
  m_controls.clear();
  m_userAttributes.clear();
}

void CGXStylesMap::UpdateStandardStyleIds() {
  m_wStyleStandard = GetBaseStyleIdFromResource(GX_IDS_STYLE_STANDARD);
  m_wStyleColHeader = GetBaseStyleIdFromResource(GX_IDS_STYLE_COLHEADER);
  m_wStyleRowHeader = GetBaseStyleIdFromResource(GX_IDS_STYLE_ROWHEADER);
}

void CGXStyle::LoadBaseStyle(const CGXStylesMap& styles) {
  // The lookup is passed in as a function that turns an unknown id into null.
  LoadBaseStyleWith([&](WORD id) -> const CGXStyle* {
    const CGXStyle* s = nullptr;
    return styles.LookupStyle(id, s) ? s : nullptr;
  });
}
