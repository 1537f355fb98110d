// Cell styles.
#include <grid/gxcoll.h>
#include <grid/gxformula.h>
#include <grid/gximps.h>
#include <grid/gxstyle.h>
#include <grid/gxstylesmap.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

IMPLEMENT_SERIAL(CGXStyle, CObject, 0)

namespace {
constexpr DWORD kStoredMask = 0x03FFFFFFu;  // bits 0-25
}

CGXStyle::CGXStyle() { Init(); }

CGXStyle::CGXStyle(const CGXStyle& other) : CObject() {
  Init();
  *this = other;
}

CGXStyle::~CGXStyle() { Free(); }

void CGXStyle::Init() {
  m_nInclude = 0;
  m_nMaxLength = 0;
  m_interior.m_w[0] = 0;
  m_interior.m_w[1] = 0xFFFFFF;  // white background, the rest zero
  m_interior.m_w[2] = 0;
  m_nControlId = 0;
  m_nPacked = 0;
  m_nTextColor = 0;
  m_nFormat = 0;
  m_pBorders = nullptr;
  m_pFont = nullptr;
  m_pUserAttributes = nullptr;
  m_dwItemData = 0;
}

void CGXStyle::Free() {
  delete[] m_pBorders;
  m_pBorders = nullptr;
  delete m_pFont;
  m_pFont = nullptr;
  delete m_pUserAttributes;
  m_pUserAttributes = nullptr;
  m_strValue.Empty();
  m_strChoiceList.Empty();
  m_dwItemData = 0;
  m_nInclude = 0;
}

void CGXStyle::SerializeEx(CArchive& ar, const CGXStylesMap* pStyles) {
  GXStyleSerializer(ar).SerializeStyle(*this, ar, pStyles);
}

void GXInstallEngineStyleOps() {
  GX_STYLE_OPS ops;
  ops.clone = [](const CGXStyle* s) { return s ? s->Clone() : nullptr; };
  ops.destroy = [](CGXStyle* s) { delete s; };
  ops.write = [](CArchive& ar, const CGXStyle* s) { ar.WriteObject(s); };
  ops.read = [](CArchive& ar) -> CGXStyle* {
    return static_cast<CGXStyle*>(ar.ReadOwnedObject(RUNTIME_CLASS(CGXStyle)));
  };
  GXSetStyleOps(ops);
}

CGXStyle& CGXStyle::operator=(const CGXStyle& o) {
  if (&o == this) return *this;
  if (o.m_nInclude == 0) {
    Free();
    return *this;
  }
  m_nInclude = o.m_nInclude;
  m_interior = o.m_interior;
  m_nMaxLength = o.m_nMaxLength;
  m_nControlId = o.m_nControlId;
  m_dwItemData = o.m_dwItemData;
  m_nPacked = o.m_nPacked;
  m_nTextColor = o.m_nTextColor;
  m_nFormat = o.m_nFormat;
  if (o.Has(incValue)) m_strValue = o.m_strValue;
  if (o.Has(incChoiceList)) m_strChoiceList = o.m_strChoiceList;
  SetUserAttributes(o.m_pUserAttributes);
  if (o.Has(incBorders) && o.m_pBorders) {
    SetBorders(o.m_pBorders);
  } else {
    delete[] m_pBorders;
    m_pBorders = nullptr;
  }
  if (o.Has(incFont) && o.m_pFont) {
    if (m_pFont) *m_pFont = *o.m_pFont;
    else m_pFont = new CGXFont(*o.m_pFont);
  } else {
    delete m_pFont;
    m_pFont = nullptr;
  }
  m_nInclude = o.m_nInclude;
  return *this;
}

DWORD CGXStyle::GetIncludeBits() const {
  DWORD w = m_nInclude & kStoredMask & ~(incFloodCell | incFloatCell);
  if (m_nInclude & incFloodCell) w |= 1u << 22;
  if (m_nInclude & incFloatCell) w |= 1u << 21;
  return w;
}

CGXStyle& CGXStyle::SetIncludeBits(DWORD external) {
  if (external == 0) {
    m_nInclude = 0;
    return *this;
  }
  DWORD w = external & kStoredMask & ~((1u << 21) | (1u << 22));
  if (external & (1u << 22)) w |= incFloodCell;
  if (external & (1u << 21)) w |= incFloatCell;
  m_nInclude = (m_nInclude & ~kStoredMask) | w;
  return *this;
}

CGXStyle& CGXStyle::SetHorizontalAlignment(UINT flags) {
  DWORD v = flags == 1 ? 1 : (flags == 2 ? 2 : 0);
  return SetPacked(3, 14, v, incHorzAlign);
}

UINT CGXStyle::GetHorizontalAlignment() const {
  DWORD v = (m_nPacked >> 14) & 3;
  return v == 1 ? 1 : (v == 2 ? 2 : 0);
}

CGXStyle& CGXStyle::SetVerticalAlignment(UINT flags) {
  DWORD v = flags == 4 ? 1 : (flags == 8 ? 2 : 0);
  return SetPacked(3, 16, v, incVertAlign);
}

UINT CGXStyle::GetVerticalAlignment() const {
  DWORD v = (m_nPacked >> 16) & 3;
  return v == 1 ? 4 : (v == 2 ? 8 : 0);
}

CGXStyle& CGXStyle::SetTextColor(COLORREF c) {
  DWORD kind, value;
  GXPackColor(c, kind, value);
  m_nTextColor = (m_nTextColor & 0xFF000000u) | (value & 0xFFFFFF);
  m_nPacked = (m_nPacked & ~(3u << 18)) | (kind << 18);
  return SetIncludeBit(incTextColor, TRUE);
}

COLORREF CGXStyle::GetTextColor() const { return GXUnpackColor((m_nPacked >> 18) & 3, m_nTextColor & 0xFFFFFF); }
COLORREF CGXStyle::GetTextColorValue() const {
  return GXUnpackColorValue((m_nPacked >> 18) & 3, m_nTextColor & 0xFFFFFF);
}

namespace {
// A stored value's buffer holds at least this many characters: a count of
// up to seven digits fits in the smallest block the allocator hands out.
constexpr int kMinValueRoom = 7;

// Puts the n characters at pch into the value's own buffer (grown when too
// small, or copied first while another string shares it).  A style that is
// given value after value, and a stored cell refilled again and again, so
// keep one buffer.  pch must not point into that buffer.
void AssignValueText(CString& to, LPCTSTR pch, int n) {
  if (n == 0) {
    to.Empty();
    return;
  }
  if (to.GetAllocLength() < n) to.Preallocate(std::max(n, kMinValueRoom));
  // the length and the terminating zero are set; nothing holds the buffer
  char* buf = to.GetBufferSetLength(n);
  if (n > 16) std::memcpy(buf, pch, size_t(n));
  else
    for (int i = 0; i < n; ++i) buf[i] = pch[i];  // a short value: quicker than a call
}

// Whether the n characters at a and b are equal (values are short: a loop
// is quicker than a call).
bool SameChars(LPCTSTR a, LPCTSTR b, int n) {
  if (n > 16) return std::memcmp(a, b, size_t(n)) == 0;
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool PointsInto(const CString& s, LPCTSTR p) { return p >= s.GetString() && p <= s.GetString() + s.GetLength(); }
}  // namespace

CGXStyle& CGXStyle::SetValue(LPCTSTR psz) {
  // a text of the string's own or a resource id (below 0x10000) goes the
  // general way
  if (psz && uintptr_t(psz) >= 0x10000 && !PointsInto(m_strValue, psz)) {
    // A short text just written byte by byte (a number formatted for the
    // cell) is measured byte by byte: a wide read of those fresh bytes would
    // wait for them to reach the cache.
    size_t n = 0;
    while (n < 16 && psz[n]) ++n;
    if (n == 16) n += std::strlen(psz + 16);
    if (n > size_t(INT_MAX) - 64) AfxThrowMemoryException();
    AssignValueText(m_strValue, psz, int(n));
  } else {
    m_strValue = psz ? psz : "";
  }
  SetValueType(valueText);
  return SetIncludeBit(incValue, TRUE);
}

CGXStyle& CGXStyle::SetValueNumber(unsigned long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lu", n);
  SetValue(buf);
  return SetValueType(valueNumber);
}

CGXStyle& CGXStyle::SetIncludeValue(BOOL b) {
  if (!b) m_strValue.Empty();
  return SetIncludeBit(incValue, b);
}

void CGXStyle::EnsureBorders() {
  if (!m_pBorders) m_pBorders = new CGXPen[4];
}

bool CGXStyle::AnyBorderSet() const {
  if (!m_pBorders) return false;
  for (int i = 0; i < 4; ++i)
    if (m_pBorders[i].GetInclude()) return true;
  return false;
}

CGXStyle& CGXStyle::SetBorders(const CGXPen* four) {
  if (!four) {
    delete[] m_pBorders;
    m_pBorders = nullptr;
    return SetIncludeBit(incBorders, FALSE);
  }
  if (four != m_pBorders) {
    EnsureBorders();
    for (int i = 0; i < 4; ++i) m_pBorders[i] = four[i];
  }
  return SetIncludeBit(incBorders, TRUE);
}

CGXStyle& CGXStyle::SetBorder(int side, const CGXPen& pen) {
  EnsureBorders();
  if (side < 0) {
    for (int i = 0; i < 4; ++i) m_pBorders[i] = pen;
  } else if (side < 4) {
    m_pBorders[side] = pen;
  }
  return SetIncludeBit(incBorders, TRUE);
}

CGXStyle& CGXStyle::SetIncludeBorder(int side, BOOL b) {
  EnsureBorders();
  if (side < 0) {
    for (int i = 0; i < 4; ++i) m_pBorders[i].SetInclude(b);
    return SetIncludeBit(incBorders, b);
  }
  if (side < 4) m_pBorders[side].SetInclude(b);
  return SetIncludeBit(incBorders, AnyBorderSet());
}

BOOL CGXStyle::GetIncludeBorder(int side) const {
  if (!Has(incBorders) || !m_pBorders || side < 0 || side > 3) return FALSE;
  return m_pBorders[side].GetStyle() != 7;
}

CGXPen CGXStyle::GetBorder(int side) const {
  if (!m_pBorders || side < 0 || side > 3) return CGXPen();
  return m_pBorders[side];
}

CGXStyle& CGXStyle::SetFont(const CGXFont& font, int mode) {
  if (mode == 3) {
    if (Has(incFont) && m_pFont) m_pFont->ChangeFont(font, 3);
    return *this;
  }
  if (m_pFont) m_pFont->ChangeFont(font, mode);
  else m_pFont = new CGXFont(font);
  return SetIncludeBit(incFont, TRUE);
}

const CGXFont& CGXStyle::GetFont() const {
  static const CGXFont* empty = new CGXFont;
  return m_pFont ? *m_pFont : *empty;
}

CGXStyle& CGXStyle::SetUserAttributes(const CGXUserAttributeMap* map) {
  if (map == m_pUserAttributes && map) return SetIncludeBit(incUserAttr, !map->IsEmpty());
  if (!map || map->IsEmpty()) {
    delete m_pUserAttributes;
    m_pUserAttributes = nullptr;
    return SetIncludeBit(incUserAttr, FALSE);
  }
  if (!m_pUserAttributes) m_pUserAttributes = new CGXUserAttributeMap;
  m_pUserAttributes->ChangeMap(*map, 2);
  return SetIncludeBit(incUserAttr, TRUE);
}

CGXStyle& CGXStyle::SetUserAttributePtr(WORD id, CGXAbstractUserAttribute* p) {
  if (!p) return *this;
  if (!m_pUserAttributes) m_pUserAttributes = new CGXUserAttributeMap;
  m_pUserAttributes->SetAttribute(id, p);
  return SetIncludeBit(incUserAttr, TRUE);
}

CGXStyle& CGXStyle::SetUserAttribute(WORD id, LPCTSTR value) {
  return SetUserAttributePtr(id, new CGXUserAttribute(value));
}

BOOL CGXStyle::GetIncludeUserAttribute(WORD id) const {
  return m_pUserAttributes && m_pUserAttributes->FindAttribute(id) >= 0;
}

const CGXAbstractUserAttribute& CGXStyle::GetUserAttribute(WORD id) const {
  static const CGXUserAttribute* empty = new CGXUserAttribute;
  const CGXAbstractUserAttribute* a = m_pUserAttributes ? m_pUserAttributes->GetAttribute(id) : nullptr;
  return a ? *a : *empty;
}

namespace {
bool g_bValueMergeShortcut = true;

// Takes the characters of from into to's own buffer rather than sharing
// from's buffer: a cell refilled again and again keeps one buffer, and so
// does the style the caller refills it with (a shared buffer would be
// copied at the caller's next value).
void CopyValueText(CString& to, const CString& from) {
  const int n = from.GetLength();
  // the same text (one buffer, or a count that did not change)
  if (n == to.GetLength() && SameChars(to.GetString(), from.GetString(), n)) return;
  AssignValueText(to, from.GetString(), n);
}
}  // namespace

void GXSetValueMergeShortcut(BOOL bOn) { g_bValueMergeShortcut = bOn != FALSE; }

CGXStyle& CGXStyle::ChangeStyle(const CGXStyle& o, int mode) {
  if (&o == this) return *this;
  if (mode < 0 || mode > 3) mode = 1;
  if (mode == 3 && m_nInclude == 0) return *this;  // nothing to remove from an empty style
  if (mode == 2 || m_nInclude == 0) return *this = o;
  if (o.m_nInclude == incValue && mode != 3 && g_bValueMergeShortcut &&
      (!o.m_pUserAttributes || o.m_pUserAttributes->IsEmpty())) {
    // a value alone (a table refilled cell by cell): only the value changes
    if (mode == 0 || !Has(incValue)) {
      CopyValueText(m_strValue, o.m_strValue);
      // written only when they change: a style that keeps its bits stays
      // clean in the cache and is not written back to memory
      const DWORD packed = (m_nPacked & ~(7u << 20)) | (o.m_nPacked & (7u << 20));
      if (packed != m_nPacked) m_nPacked = packed;
      if (!Has(incValue)) m_nInclude |= incValue;
    }
    return *this;
  }
  if (mode == 3) {
    DWORD inc = o.m_nInclude;
    if (inc & incBorders) {
      if (Has(incBorders) && o.m_pBorders) {
        for (int i = 0; i < 4; ++i)
          if (o.m_pBorders[i].GetInclude()) SetIncludeBorder(i, FALSE);
      } else {
        m_nInclude &= ~incBorders;
      }
      inc &= ~incBorders;
    }
    if (inc & incFont) {
      if (Has(incFont) && m_pFont && o.m_pFont) m_pFont->ChangeFont(*o.m_pFont, 3);
      else m_nInclude &= ~incFont;
      inc &= ~incFont;
    }
    if (inc & incValue) {
      SetIncludeValue(FALSE);
      inc &= ~incValue;
    }
    if (inc & incUserAttr) {
      if (m_pUserAttributes && o.m_pUserAttributes && !o.m_pUserAttributes->IsEmpty())
        m_pUserAttributes->ChangeMap(*o.m_pUserAttributes, 3);
      else m_nInclude &= ~incUserAttr;
      inc &= ~incUserAttr;
    }
    m_nInclude &= ~inc;
    return *this;
  }
  if (o.m_nInclude == 0) return *this;
  const bool all = mode == 0;
  auto take = [&](DWORD bit) { return o.Has(bit) && (all || !Has(bit)); };
  auto copyPacked = [&](DWORD mask, int shift, DWORD bit) {
    m_nPacked = (m_nPacked & ~(mask << shift)) | (o.m_nPacked & (mask << shift));
    m_nInclude |= bit;
  };
  if (take(incHorzAlign)) copyPacked(3, 14, incHorzAlign);
  if (take(incVertAlign)) copyPacked(3, 16, incVertAlign);
  if (take(incReadOnly)) copyPacked(1, 2, incReadOnly);
  if (take(incFloatCell)) copyPacked(1, 10, incFloatCell);
  if (take(incFloodCell)) copyPacked(1, 9, incFloodCell);
  if (take(incMergeCell)) copyPacked(7, 11, incMergeCell);
  if (take(incDraw3dFrame)) copyPacked(3, 0, incDraw3dFrame);
  if (take(incMaxLength)) SetMaxLength(o.m_nMaxLength);
  if (take(incVertScroll)) copyPacked(1, 3, incVertScroll);
  if (take(incTextColor)) SetTextColor(o.GetTextColorValue());
  if (take(incWrapText)) copyPacked(1, 4, incWrapText);
  if (take(incAutoSize)) copyPacked(1, 8, incAutoSize);
  if (take(incAllowEnter)) copyPacked(1, 5, incAllowEnter);
  if (take(incEnabled)) copyPacked(1, 6, incEnabled);
  if (take(incTriState)) copyPacked(1, 7, incTriState);
  if (take(incControl)) SetControlId(o.m_nControlId);
  if (take(incInterior)) SetInterior(o.m_interior);
  if (o.Has(incBorders) && o.m_pBorders) {
    EnsureBorders();
    for (int i = 0; i < 4; ++i)
      if (o.m_pBorders[i].GetInclude() && (all || !(Has(incBorders) && m_pBorders[i].GetInclude())))
        m_pBorders[i] = o.m_pBorders[i];
    m_nInclude |= incBorders;
  }
  if (o.Has(incFont) && o.m_pFont) {
    if (Has(incFont) && m_pFont) {
      m_pFont->ChangeFont(*o.m_pFont, mode);
    } else {
      delete m_pFont;
      m_pFont = new CGXFont(*o.m_pFont);
      m_nInclude |= incFont;
    }
  }
  if (take(incValue)) {
    m_strValue = o.m_strValue;
    copyPacked(7, 20, incValue);
  }
  if (take(incFormat)) SetFormat(o.GetFormat());
  if (take(incPlaces)) SetPlaces(o.GetPlaces());
  if (take(incBaseStyle)) SetBaseStyle(o.GetBaseStyle());
  if (take(incChoiceList)) SetChoiceListText(o.m_strChoiceList);
  if (o.m_pUserAttributes && !o.m_pUserAttributes->IsEmpty()) {
    if (!m_pUserAttributes) m_pUserAttributes = new CGXUserAttributeMap;
    m_pUserAttributes->ChangeMap(*o.m_pUserAttributes, mode);
    m_nInclude |= incUserAttr;
  }
  if (take(incItemData)) SetItemData(o.m_dwItemData);
  return *this;
}

void CGXStyle::LoadBaseStyleWith(const std::function<const CGXStyle*(WORD)>& lookup) {
  std::set<const CGXStyle*> seen{this};
  const CGXStyle* at = this;
  while (at->Has(incBaseStyle)) {
    const CGXStyle* base = lookup(at->GetBaseStyle());
    if (!base || !seen.insert(base).second) break;  // a chain that comes back ends the walk
    ChangeStyle(*base, 1);
    at = base;
  }
}

CGXStyle& CGXStyle::SetDefault() {
  Free();
  SetHorizontalAlignment(0);
  SetVerticalAlignment(0);
  SetReadOnly(FALSE);
  SetControlId(GX_IDS_CTRL_EDIT);
  SetInterior(CGXBrush(0, COLORREF((254u - 5u) << 24), 0));  // COLOR_WINDOW
  SetDraw3dFrame(0);
  SetVerticalScrollbar(FALSE);
  SetMaxLength(0);
  SetTextColor(COLORREF((254u - 8u) << 24));  // COLOR_WINDOWTEXT
  SetWrapText(TRUE);
  SetEnabled(TRUE);
  SetAllowEnter(FALSE);
  SetTriState(FALSE);
  SetAutoSize(FALSE);
  CGXFont font;
  font.SetDefaultGuiFont();
  SetFont(font);
  SetValue("");
  SetChoiceListText("");
  SetMergeCell(0);
  SetFloatCell(TRUE);
  SetFloodCell(TRUE);
  SetFormat(0);
  SetPlaces(13);
  SetItemData(0);
  return *this;
}

BOOL CGXStyle::IsSubSet(const CGXStyle& o) const {
  CGXAbstractStyleCompareSubsetImp* imp = GXGetDataImps().pStyleCompareSubsetImp;
  return imp ? imp->IsSubSet(*this, o) : FALSE;
}
