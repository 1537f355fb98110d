// Cell styles: every attribute present or absent by an include bit, merged
// attribute by attribute by ChangeStyle.
#pragma once

#include <grid/gxbrush.h>
#include <grid/gxfont.h>
#include <grid/gxuserattr.h>

#include <functional>

class CGXStylesMap;

// The styles table that styles archived as objects use for the names of
// their base styles: set while a parameter object writes or reads its
// sub-objects (per thread; scopes nest).
class GXArchiveStylesScope {
 public:
  explicit GXArchiveStylesScope(const CGXStylesMap* pStyles);
  ~GXArchiveStylesScope();
  GXArchiveStylesScope(const GXArchiveStylesScope&) = delete;
  GXArchiveStylesScope& operator=(const GXArchiveStylesScope&) = delete;
  static const CGXStylesMap* Current();

 private:
  const CGXStylesMap* m_pPrevious;
};

class CGXStyle : public CObject {
  DECLARE_SERIAL(CGXStyle)
 public:
  // include bits as stored (GetIncludeBits swaps 21 and 22)
  enum : DWORD {
    incHorzAlign = 1u << 0,
    incVertAlign = 1u << 1,
    incReadOnly = 1u << 2,
    incControl = 1u << 3,
    incInterior = 1u << 4,
    incTextColor = 1u << 5,
    incWrapText = 1u << 6,
    incAllowEnter = 1u << 7,
    incBorders = 1u << 8,
    incFont = 1u << 9,
    incValue = 1u << 10,
    incChoiceList = 1u << 11,
    incVertScroll = 1u << 12,
    incMaxLength = 1u << 13,
    incBaseStyle = 1u << 14,
    incEnabled = 1u << 15,
    incTriState = 1u << 16,
    incDraw3dFrame = 1u << 17,
    incUserAttr = 1u << 18,
    incAutoSize = 1u << 19,
    incItemData = 1u << 20,
    incFloodCell = 1u << 21,
    incFloatCell = 1u << 22,
    incMergeCell = 1u << 23,
    incFormat = 1u << 24,
    incPlaces = 1u << 25
  };
  enum { valueText = 0, valueNumber = 1, valueExpression = 2, valueError = 3 };

  CGXStyle();
  CGXStyle(const CGXStyle& other);
  ~CGXStyle() override;
  virtual CGXStyle& operator=(const CGXStyle& other);
  void Serialize(CArchive& ar) override { SerializeEx(ar, GXArchiveStylesScope::Current()); }
  // Archive form, schema 6 (schemas 0 to 6 are read; 4 and below only with
  // EnableSerializeTQ5Compatible); base styles are written by resource id or
  // name through the styles table when one is given.
  // Through the installed style archive forms (EnableStyleSerialize); without
  // them the archive is refused (CArchiveException).
  virtual void SerializeEx(CArchive& ar, const CGXStylesMap* pStyles);
  virtual CGXStyle* Clone() const { return new CGXStyle(*this); }
  // profile: through the installed profile implementation
  virtual void WriteProfile(LPCTSTR pszSection, const CGXStylesMap* pStyles) const;
  virtual BOOL ReadProfile(LPCTSTR pszSection, const CGXStylesMap* pStyles);
  virtual CGXStyle& SetDefault();
  // Whether every attribute the other style includes is here with an equal
  // value: through the installed comparison (EnableStyleCompareSubset);
  // FALSE without it.
  virtual BOOL IsSubSet(const CGXStyle& other) const;
  virtual void LoadBaseStyle(const CGXStylesMap& styles);
  virtual CGXStyle& ChangeStyle(const CGXStyle& other, int mode);
  virtual void Free();
  void Init();
  // LoadBaseStyle over any lookup of base styles by id.
  void LoadBaseStyleWith(const std::function<const CGXStyle*(WORD)>& lookup);

  DWORD GetIncludeBits() const;
  CGXStyle& SetIncludeBits(DWORD external);
  DWORD GetStoredIncludeBits() const { return m_nInclude; }
  BOOL Has(DWORD bit) const { return (m_nInclude & bit) != 0; }
  CGXStyle& SetIncludeBit(DWORD bit, BOOL b) {
    if (b) m_nInclude |= bit;
    else m_nInclude &= ~bit;
    return *this;
  }
  // one attribute's include bit alone, set or cleared (the value's and the
  // borders' are below)
  CGXStyle& SetIncludeHorizontalAlignment(BOOL b) { return SetIncludeBit(incHorzAlign, b); }
  CGXStyle& SetIncludeVerticalAlignment(BOOL b) { return SetIncludeBit(incVertAlign, b); }
  CGXStyle& SetIncludeReadOnly(BOOL b) { return SetIncludeBit(incReadOnly, b); }
  CGXStyle& SetIncludeControlId(BOOL b) { return SetIncludeBit(incControl, b); }
  CGXStyle& SetIncludeInterior(BOOL b) { return SetIncludeBit(incInterior, b); }
  CGXStyle& SetIncludeTextColor(BOOL b) { return SetIncludeBit(incTextColor, b); }
  CGXStyle& SetIncludeWrapText(BOOL b) { return SetIncludeBit(incWrapText, b); }
  CGXStyle& SetIncludeAllowEnter(BOOL b) { return SetIncludeBit(incAllowEnter, b); }
  CGXStyle& SetIncludeFont(BOOL b) { return SetIncludeBit(incFont, b); }
  CGXStyle& SetIncludeChoiceList(BOOL b) { return SetIncludeBit(incChoiceList, b); }
  CGXStyle& SetIncludeVerticalScrollbar(BOOL b) { return SetIncludeBit(incVertScroll, b); }
  CGXStyle& SetIncludeMaxLength(BOOL b) { return SetIncludeBit(incMaxLength, b); }
  CGXStyle& SetIncludeBaseStyle(BOOL b) { return SetIncludeBit(incBaseStyle, b); }
  CGXStyle& SetIncludeEnabled(BOOL b) { return SetIncludeBit(incEnabled, b); }
  CGXStyle& SetIncludeTriState(BOOL b) { return SetIncludeBit(incTriState, b); }
  CGXStyle& SetIncludeDraw3dFrame(BOOL b) { return SetIncludeBit(incDraw3dFrame, b); }
  CGXStyle& SetIncludeUserAttributes(BOOL b) { return SetIncludeBit(incUserAttr, b); }
  CGXStyle& SetIncludeAutoSize(BOOL b) { return SetIncludeBit(incAutoSize, b); }
  CGXStyle& SetIncludeItemData(BOOL b) { return SetIncludeBit(incItemData, b); }
  CGXStyle& SetIncludeFloodCell(BOOL b) { return SetIncludeBit(incFloodCell, b); }
  CGXStyle& SetIncludeFloatCell(BOOL b) { return SetIncludeBit(incFloatCell, b); }
  CGXStyle& SetIncludeMergeCell(BOOL b) { return SetIncludeBit(incMergeCell, b); }
  CGXStyle& SetIncludeFormat(BOOL b) { return SetIncludeBit(incFormat, b); }
  CGXStyle& SetIncludePlaces(BOOL b) { return SetIncludeBit(incPlaces, b); }

  // alignment (DrawText flags)
  CGXStyle& SetHorizontalAlignment(UINT flags);
  UINT GetHorizontalAlignment() const;
  CGXStyle& SetVerticalAlignment(UINT flags);
  UINT GetVerticalAlignment() const;
  // flags of the packed values
  CGXStyle& SetReadOnly(BOOL b) { return SetFlag(2, incReadOnly, b); }
  BOOL GetReadOnly() const { return Flag(2); }
  CGXStyle& SetVerticalScrollbar(BOOL b) { return SetFlag(3, incVertScroll, b); }
  BOOL GetVerticalScrollbar() const { return Flag(3); }
  CGXStyle& SetWrapText(BOOL b) { return SetFlag(4, incWrapText, b); }
  BOOL GetWrapText() const { return Flag(4); }
  CGXStyle& SetAllowEnter(BOOL b) { return SetFlag(5, incAllowEnter, b); }
  BOOL GetAllowEnter() const { return Flag(5); }
  CGXStyle& SetEnabled(BOOL b) { return SetFlag(6, incEnabled, b); }
  BOOL GetEnabled() const { return Flag(6); }
  CGXStyle& SetTriState(BOOL b) { return SetFlag(7, incTriState, b); }
  BOOL GetTriState() const { return Flag(7); }
  CGXStyle& SetAutoSize(BOOL b) { return SetFlag(8, incAutoSize, b); }
  BOOL GetAutoSize() const { return Flag(8); }
  CGXStyle& SetFloodCell(BOOL b) { return SetFlag(9, incFloodCell, b); }
  BOOL GetFloodCell() const { return Flag(9); }
  CGXStyle& SetFloatCell(BOOL b) { return SetFlag(10, incFloatCell, b); }
  BOOL GetFloatCell() const { return Flag(10); }
  CGXStyle& SetMergeCell(UINT mode) { return SetPacked(7, 11, mode, incMergeCell); }
  UINT GetMergeCell() const { return (m_nPacked >> 11) & 7; }
  CGXStyle& SetDraw3dFrame(UINT kind) { return SetPacked(3, 0, kind, incDraw3dFrame); }
  UINT GetDraw3dFrame() const { return m_nPacked & 3; }
  CGXStyle& SetValueType(UINT type) {
    m_nPacked = (m_nPacked & ~(7u << 20)) | ((type & 7) << 20);
    return *this;
  }
  UINT GetValueType() const { return (m_nPacked >> 20) & 7; }
  // small values
  CGXStyle& SetControlId(WORD id) {
    m_nControlId = id;
    return SetIncludeBit(incControl, TRUE);
  }
  WORD GetControl() const { return m_nControlId; }
  CGXStyle& SetMaxLength(WORD n) {
    m_nMaxLength = n;
    return SetIncludeBit(incMaxLength, TRUE);
  }
  WORD GetMaxLength() const { return m_nMaxLength; }
  CGXStyle& SetFormat(UINT code) {
    m_nFormat = (m_nFormat & ~31u) | (code & 31);
    return SetIncludeBit(incFormat, TRUE);
  }
  UINT GetFormat() const { return m_nFormat & 31; }
  CGXStyle& SetPlaces(UINT n) {
    m_nFormat = (m_nFormat & ~(15u << 5)) | ((n & 15) << 5);
    return SetIncludeBit(incPlaces, TRUE);
  }
  UINT GetPlaces() const { return (m_nFormat >> 5) & 15; }
  CGXStyle& SetBaseStyle(WORD id) {
    m_nTextColor = (m_nTextColor & 0xFFFFFF) | (DWORD(id & 0xFF) << 24);
    return SetIncludeBit(incBaseStyle, TRUE);
  }
  WORD GetBaseStyle() const { return WORD(m_nTextColor >> 24); }
  CGXStyle& SetItemData(DWORD v) {
    m_dwItemData = v;
    return SetIncludeBit(incItemData, TRUE);
  }
  DWORD GetItemData() const { return m_dwItemData; }
  // colours
  CGXStyle& SetInterior(const CGXBrush& b) {
    m_interior = b;
    return SetIncludeBit(incInterior, TRUE);
  }
  CGXStyle& SetInteriorColor(COLORREF c) { return SetInterior(CGXBrush(0, c, 0)); }
  const CGXBrush& GetInterior() const { return m_interior; }
  CGXStyle& SetTextColor(COLORREF c);
  COLORREF GetTextColor() const;
  COLORREF GetTextColorValue() const;
  // texts
  // a style class of a program may check or convert every value it is given
  virtual CGXStyle& SetValue(LPCTSTR psz);
  CGXStyle& SetValue(const CString& s) { return SetValue((LPCTSTR)s); }
  CGXStyle& SetValueNumber(unsigned long n);
  CGXStyle& SetIncludeValue(BOOL b);
  const CString& GetValue() const { return m_strValue; }
  CGXStyle& SetChoiceList(const CString& s) { return SetChoiceListText(s); }
  CGXStyle& SetChoiceListText(LPCTSTR psz) {
    m_strChoiceList = psz ? psz : "";
    return SetIncludeBit(incChoiceList, TRUE);
  }
  // shares the list's buffer (composing a style per drawn cell copies no list)
  CGXStyle& SetChoiceListText(const CString& s) {
    m_strChoiceList = s;
    return SetIncludeBit(incChoiceList, TRUE);
  }
  const CString& GetChoiceList() const { return m_strChoiceList; }
  // borders: side 0 top, 1 left, 2 bottom, 3 right; -1 all
  CGXStyle& SetBorders(const CGXPen* four);
  CGXStyle& SetBorder(int side, const CGXPen& pen);
  CGXStyle& SetIncludeBorder(int side, BOOL b);
  BOOL GetIncludeBorder(int side) const;
  CGXPen GetBorder(int side) const;
  // font
  CGXStyle& SetFont(const CGXFont& font, int mode = 0);
  const CGXFont& GetFont() const;
  // user attributes
  CGXStyle& SetUserAttributes(const CGXUserAttributeMap* map);
  CGXStyle& SetUserAttributePtr(WORD id, CGXAbstractUserAttribute* p);
  CGXStyle& SetUserAttribute(WORD id, LPCTSTR value);
  BOOL GetIncludeUserAttribute(WORD id) const;
  const CGXAbstractUserAttribute& GetUserAttribute(WORD id) const;
  // the value text of user attribute nId, empty when the style has none
  void GetUserAttributeText(WORD nId, CString& s) const { s = GetUserAttribute(nId).GetValue(); }
  const CGXUserAttributeMap* GetUserAttributeMap() const { return m_pUserAttributes; }

 private:
  friend class CGXStyleSerializeImp;
  friend class CGXStyleCompareSubsetImp;
  BOOL Flag(int bit) const { return (m_nPacked >> bit) & 1; }
  CGXStyle& SetFlag(int bit, DWORD inc, BOOL b) {
    m_nPacked = (m_nPacked & ~(1u << bit)) | (DWORD(b != 0) << bit);
    return SetIncludeBit(inc, TRUE);
  }
  CGXStyle& SetPacked(DWORD mask, int shift, DWORD v, DWORD inc) {
    m_nPacked = (m_nPacked & ~(mask << shift)) | ((v & mask) << shift);
    return SetIncludeBit(inc, TRUE);
  }
  void EnsureBorders();
  bool AnyBorderSet() const;

  // What a value stored alone touches (a table refilled cell by cell) comes
  // first, in the object's first cache line.
  DWORD m_nInclude = 0;
  DWORD m_nPacked = 0;
  CString m_strValue;
  WORD m_nMaxLength = 0;
  WORD m_nControlId = 0;
  CGXBrush m_interior;
  DWORD m_nTextColor = 0;  // 24-bit colour value, base-style id in the top byte
  DWORD m_nFormat = 0;     // bits 0-4 format, 5-8 places
  CGXPen* m_pBorders = nullptr;
  CGXFont* m_pFont = nullptr;
  CString m_strChoiceList;
  CGXUserAttributeMap* m_pUserAttributes = nullptr;
  DWORD m_dwItemData = 0;
};

constexpr WORD GX_IDS_CTRL_EDIT = 52512;  // the edit control

// Lets engine sheets carry CGXStyle objects (clone, delete, archive).
void GXInstallEngineStyleOps();

// The archive forms of a style and its font, brush and pen (installed once
// for the application by EnableStyleSerialize).
class CGXAbstractStyleSerializeImp {
 public:
  virtual ~CGXAbstractStyleSerializeImp() = default;
  virtual void SerializeFont(CGXFont& font, CArchive& ar) = 0;
  virtual void SerializeBrush(CGXBrush& brush, CArchive& ar) = 0;
  virtual void SerializePen(CGXPen& pen, CArchive& ar) = 0;
  virtual void SerializeStyle(CGXStyle& style, CArchive& ar, const CGXStylesMap* pStyles) = 0;
};

class CGXStyleSerializeImp : public CGXAbstractStyleSerializeImp {
 public:
  // Font: schema 2 (0 to 2 are read).
  void SerializeFont(CGXFont& font, CArchive& ar) override;
  void SerializeBrush(CGXBrush& brush, CArchive& ar) override;
  void SerializePen(CGXPen& pen, CArchive& ar) override;
  // Style: schema 6 (0 to 6 are read; 4 and below only with
  // EnableSerializeTQ5Compatible).  Without a styles table passed, the
  // table of the archive's scope names the base styles.
  void SerializeStyle(CGXStyle& style, CArchive& ar, const CGXStylesMap* pStyles) override;
};

// The installed archive forms; throws CArchiveException (generic) when none
// is installed, so that nothing is written or read in a wrong form.
CGXAbstractStyleSerializeImp& GXStyleSerializer(CArchive& ar);

// Subset comparison of two styles (installed by EnableStyleCompareSubset).
class CGXAbstractStyleCompareSubsetImp {
 public:
  virtual ~CGXAbstractStyleCompareSubsetImp() = default;
  virtual BOOL IsSubSet(const CGXStyle& style, const CGXStyle& other) = 0;
};

class CGXStyleCompareSubsetImp : public CGXAbstractStyleCompareSubsetImp {
 public:
  BOOL IsSubSet(const CGXStyle& style, const CGXStyle& other) override;
};

// Reads the user attributes of style archives of schema 4 and below (an
// id-to-text collection, or null).  Installed once for the application by
// EnableSerializeTQ5Compatible; without it such archives are refused.
class CGXAbstractSerializeTQ5CompatibleImp {
 public:
  virtual ~CGXAbstractSerializeTQ5CompatibleImp() = default;
  virtual void ReadTQ5UserAttributes(CGXStyle& style, CArchive& ar) = 0;
};

class CGXSerializeTQ5CompatibleImp : public CGXAbstractSerializeTQ5CompatibleImp {
 public:
  void ReadTQ5UserAttributes(CGXStyle& style, CArchive& ar) override;
};

// Each creates its implementation once (owned by the library).
void EnableStyleSerialize();
void EnableStyleCompareSubset();

// Merging a style that holds a value alone (modes 0 and 1) changes only the
// value, without a walk over every attribute: a table refilled cell by cell
// merges one such style per cell.  The result is the same either way; tests
// turn the short way off to compare.
void GXSetValueMergeShortcut(BOOL bOn);
void EnableSerializeTQ5Compatible();
CGXAbstractSerializeTQ5CompatibleImp* GXGetSerializeTQ5CompatibleImp();
void GXRemoveSerializeTQ5CompatibleImp();  // tests
