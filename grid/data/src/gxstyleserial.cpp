// The archive forms of styles, fonts, brushes and pens, the reader of the
// older styles' user attributes, and the subset comparison of styles: the
// application-wide implementations the style front ends go through.
#include <grid/gxcoll.h>
#include <grid/gximps.h>
#include <grid/gxstyle.h>
#include <grid/gxstylesmap.h>
#include <platform/mbstring.h>

#include "gxbasestyles.h"

#include <cstring>
#include <memory>

// ---------------------------------------------------------------------------
// Base styles named while a styles table is read

namespace {
// Each thread has its own innermost scope, so tables read on two threads do not collect each
// other's base style names.
thread_local GXLaterBaseStyles* t_pLaterBaseStyles = nullptr;
}
// Scopes form a stack through m_pPrevious, so they must end in reverse order of creation and on
// the thread that made them.
GXLaterBaseStyles::GXLaterBaseStyles() : m_pPrevious(t_pLaterBaseStyles) { t_pLaterBaseStyles = this; }
GXLaterBaseStyles::~GXLaterBaseStyles() { t_pLaterBaseStyles = m_pPrevious; }
GXLaterBaseStyles* GXLaterBaseStyles::Current() { return t_pLaterBaseStyles; }

// ---------------------------------------------------------------------------
// Installing

void EnableStyleSerialize() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  // A slot already filled is left alone, so a repeated call allocates nothing. Until the slot is
  // filled, GXStyleSerializer throws.
  if (!imps.pStyleSerializeImp)
    GXAdoptAppImp<CGXAbstractStyleSerializeImp>(imps.pStyleSerializeImp, new CGXStyleSerializeImp);
}

void EnableStyleCompareSubset() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  if (!imps.pStyleCompareSubsetImp)
    GXAdoptAppImp<CGXAbstractStyleCompareSubsetImp>(imps.pStyleCompareSubsetImp, new CGXStyleCompareSubsetImp);
}

void EnableSerializeTQ5Compatible() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  // SerializeStyle refuses style archives of schema 4 and below while this slot is null.
  if (!imps.pSerializeTQ5CompatibleImp)
    GXAdoptAppImp<CGXAbstractSerializeTQ5CompatibleImp>(imps.pSerializeTQ5CompatibleImp,
                                                        new CGXSerializeTQ5CompatibleImp);
}

CGXAbstractSerializeTQ5CompatibleImp* GXGetSerializeTQ5CompatibleImp() {
  return GXGetDataImps().pSerializeTQ5CompatibleImp;
}

void GXRemoveSerializeTQ5CompatibleImp() { GXDropAppImp(GXGetDataImps().pSerializeTQ5CompatibleImp); }

CGXAbstractStyleSerializeImp& GXStyleSerializer(CArchive& ar) {
  CGXAbstractStyleSerializeImp* imp = GXGetDataImps().pStyleSerializeImp;
  if (!imp) AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
  return *imp;
}

// ---------------------------------------------------------------------------
// Fonts, brushes and pens

void CGXStyleSerializeImp::SerializeFont(CGXFont& font, CArchive& ar) {
  if (ar.IsStoring()) {
    // Bits 1, 2 and 4 say whether italic, underline and strikeout are set at all; 8, 16 and 32
    // hold their values. Italic explicitly off is stored as 1 without 8; when 1 is missing, the
    // reader ignores 8.
    DWORD flags = 0;
    if (font.GetIncludeItalic()) flags |= 1;
    if (font.GetIncludeUnderline()) flags |= 2;
    if (font.GetIncludeStrikeOut()) flags |= 4;
    if (font.GetItalic()) flags |= 8;
    if (font.GetUnderline()) flags |= 16;
    if (font.GetStrikeOut()) flags |= 32;
    if (font.GetIncludeWeight()) flags |= 64;
    if (font.GetIncludeSize()) flags |= 128;
    if (font.GetIncludeOrientation()) flags |= 256;
    // A face id without a record is stored as if no face name were set: bit 512 stays clear and
    // the face fields are left out, which keeps flags and data in step.
    const GX_FACE_RECORD* face = font.GetIncludeFaceName() ? GetFontFaceName(font.GetFaceId()) : nullptr;
    if (face) flags |= 512;
    ar << WORD(2) << flags;
    if (flags & 64) ar << WORD(font.GetWeight());
    // For 8 points: 32 quarter points * 10 / 4 = 80, and the reader's 80 / 10.0 gives 8.0 again.
    if (flags & 128) ar << WORD(font.QuarterPoints() * 10 / 4);  // tenths of a point
    if (flags & 256) ar << WORD(font.GetOrientation());
    if (face) ar << CString(face->name) << BYTE(face->pitchAndFamily) << BYTE(face->charset);
    return;
  }
  WORD schema;
  ar >> schema;
  // Schema 2 is the flag layout written above; 0 and 1 go on to the older fixed layout below. The
  // test comes before SetDefault, so an unknown schema leaves the font as it was.
  if (schema > 2) AfxThrowArchiveException(CArchiveException::badSchema);
  font.SetDefault();
  if (schema == 2) {
    DWORD flags;
    ar >> flags;
    if (flags & 1) font.SetItalic((flags & 8) != 0);
    if (flags & 2) font.SetUnderline((flags & 16) != 0);
    if (flags & 4) font.SetStrikeOut((flags & 32) != 0);
    WORD w;
    if (flags & 64) {
      ar >> w;
      font.SetWeight(w);
    }
    if (flags & 128) {
      ar >> w;
      font.SetSize(w / 10.0);
    }
    if (flags & 256) {
      ar >> w;
      font.SetOrientation(w);
    }
    if (flags & 512) {
      CString name;
      BYTE pf, cs;
      ar >> name >> pf >> cs;
      // Face ids come from the face table, so the archive carries name, pitch and family, and
      // character set instead, and the id is looked up again on reading.
      font.SetFaceId(CGXFontFaceTable::GetFontFaceTable().GetFaceId(name, pf, cs));
    }
    return;
  }
  DWORD height, weight, mask;
  BYTE italic, underline, strike;
  CString name;
  ar >> height >> weight >> italic >> underline >> strike >> name >> mask;
  LOGFONT lf{};
  lf.lfHeight = LONG(height);
  lf.lfWeight = LONG(weight);
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike;
  lstrcpyn(lf.lfFaceName, name, LF_FACESIZE);
  font.SetLogFont(lf);
  // SetLogFont takes over a whole font, so what the mask leaves out is withdrawn afterwards. A
  // mask of 3 keeps weight and italic and withdraws underline, strikeout, size and face name.
  if (!(mask & 1)) font.SetIncludeWeight(FALSE);
  if (!(mask & 2)) font.SetIncludeItalic(FALSE);
  if (!(mask & 4)) font.SetIncludeUnderline(FALSE);
  if (!(mask & 8)) font.SetIncludeStrikeOut(FALSE);
  if (!(mask & 16)) font.SetIncludeSize(FALSE);
  if (mask & 32) font.SetFaceName(name);
  else font.SetIncludeFaceName(FALSE);
  // The orientation is in the archive only when bit 64 is set; reading it regardless would swallow
  // the start of the next item.
  if (mask & 64) {
    DWORD o;
    ar >> o;
    font.SetOrientation(LONG(o));
  } else {
    font.SetOrientation(0);
  }
}

void CGXStyleSerializeImp::SerializeBrush(CGXBrush& brush, CArchive& ar) {
  if (ar.IsStoring()) {
    ar << DWORD(brush.GetStyle()) << DWORD(brush.GetColorValue()) << DWORD(brush.GetHatch())
       << DWORD(brush.GetPattern()) << DWORD(brush.GetBkColorValue());
    return;
  }
  DWORD style, fg, hatch, pattern, bg;
  ar >> style >> fg >> hatch >> pattern >> bg;
  // The fields go into a fresh brush that is assigned at the end, so an archive exception leaves
  // the caller's brush untouched. Style and hatch are cut to two and three bits: a stored style of
  // 5 becomes 1.
  CGXBrush b;
  b.SetStyle(style & 3);
  b.SetColor(fg);
  b.SetBkColor(bg);
  b.SetHatch(hatch & 7);
  if ((style & 3) == 3) {
    if (pattern < DWORD(GX_PATTERN_COUNT)) b.SetPattern(pattern);
    else b.SetStyle(1);  // an unknown pattern draws nothing
  }
  brush = b;
}

void CGXStyleSerializeImp::SerializePen(CGXPen& pen, CArchive& ar) {
  if (ar.IsStoring()) {
    // The third field is 0 for style 7 and 1 for the others. On reading, a 0 there forces style 7
    // whatever the style field says.
    ar << DWORD(pen.GetStyle()) << WORD(pen.GetWidth()) << WORD(pen.GetStyle() == 7 ? 0 : 1)
       << DWORD(pen.GetColorValue());
    return;
  }
  DWORD style, color;
  WORD width, set;
  ar >> style >> width >> set >> color;
  CGXPen p;
  p.SetColor(color);
  p.SetStyle(style & 7);
  // Puts the width into bits 3 to 18 and keeps the other bits; a width of 2 becomes 2 << 3 = 16.
  // Without the mask, the old width's bits would mix with the new ones.
  p.m_w[0] = (p.m_w[0] & ~(0xFFFFu << 3)) | (DWORD(width) << 3);
  if (!set) p.SetStyle(7);
  pen = p;
}

// ---------------------------------------------------------------------------
// Styles

void CGXStyleSerializeImp::SerializeStyle(CGXStyle& s, CArchive& ar, const CGXStylesMap* pStyles) {
  if (ar.IsStoring()) {
    // The archive stores the include bits in the form GetIncludeBits gives, while inc holds the
    // form the constants test. The fields follow without tags, so the reader below must keep this
    // exact order and these widths, and a change of layout needs a new schema number.
    const DWORD inc = s.m_nInclude;
    ar << WORD(6) << DWORD(s.GetIncludeBits());
    if (inc & CGXStyle::incHorzAlign) ar << DWORD(s.GetHorizontalAlignment());
    if (inc & CGXStyle::incVertAlign) ar << DWORD(s.GetVerticalAlignment());
    if (inc & CGXStyle::incReadOnly) ar << BYTE(s.GetReadOnly());
    if (inc & CGXStyle::incControl) ar << DWORD(s.m_nControlId);
    if (inc & CGXStyle::incInterior) SerializeBrush(s.m_interior, ar);
    if (inc & CGXStyle::incTextColor) {
      // The kind is bits 18 and 19 of m_nPacked. For kind 3 only the low 24 bits of the colour are
      // stored, so 0x02123456 goes out as 0x00123456.
      DWORD kind = (s.m_nPacked >> 18) & 3;
      ar << DWORD(kind == 3 ? (s.GetTextColor() & 0xFFFFFF) : s.GetTextColorValue());
    }
    if (inc & CGXStyle::incWrapText) ar << BYTE(s.GetWrapText());
    if (inc & CGXStyle::incAllowEnter) ar << BYTE(s.GetAllowEnter());
    if (inc & CGXStyle::incFont) ar.WriteObject(s.m_pFont);
    if (inc & CGXStyle::incValue) ar << s.m_strValue;
    if (inc & CGXStyle::incChoiceList) ar << s.m_strChoiceList;
    if (inc & CGXStyle::incVertScroll) ar << BYTE(s.GetVerticalScrollbar());
    if (inc & CGXStyle::incMaxLength) ar << WORD(s.m_nMaxLength);
    if (inc & CGXStyle::incEnabled) ar << BYTE(s.GetEnabled());
    if (inc & CGXStyle::incTriState) ar << BYTE(s.GetTriState());
    if (inc & CGXStyle::incDraw3dFrame) ar << BYTE(s.GetDraw3dFrame());
    if (inc & CGXStyle::incAutoSize) ar << BYTE(s.GetAutoSize());
    if (inc & CGXStyle::incBorders) {
      ar << WORD(1);
      for (int i = 0; i < 4; ++i) {
        if (s.GetIncludeBorder(i)) ar << WORD(1) << s.m_pBorders[i].GetDescription();
        else ar << WORD(0);
      }
    }
    if (inc & CGXStyle::incBaseStyle) {
      UINT resourceId = 0;
      // Style ids are given out per table, so the base style is stored by resource id or, where
      // that is 0, by name. Without a table, or with an id the table lacks, a 0 and an empty name
      // are written.
      LPCTSTR name = pStyles ? pStyles->GetStyleName(s.GetBaseStyle(), resourceId) : nullptr;
      ar << DWORD(resourceId);
      if (resourceId == 0) ar << CString(name ? name : "");
    }
    // Written whatever the include bits say, with null for no attributes, because the reader takes
    // one object here from each archive of schema 5 or 6.
    ar.WriteObject(s.Has(CGXStyle::incUserAttr) ? s.m_pUserAttributes : nullptr);
    if (inc & CGXStyle::incFloatCell) ar << BYTE(s.GetFloatCell());
    if (inc & CGXStyle::incFloodCell) ar << BYTE(s.GetFloodCell());
    if (inc & CGXStyle::incMergeCell) ar << BYTE(s.GetMergeCell());
    if (inc & CGXStyle::incItemData) ar << DWORD(s.m_dwItemData);
    if (inc & CGXStyle::incFormat) ar << BYTE(s.GetFormat());
    if (inc & CGXStyle::incPlaces) ar << BYTE(s.GetPlaces());
    // One include bit governs two places: the value's text was written far above, its type comes
    // here at the end.
    if (inc & CGXStyle::incValue) ar << BYTE(s.GetValueType());
    return;
  }
  WORD schema;
  ar >> schema;
  if (schema > 6) AfxThrowArchiveException(CArchiveException::badSchema);
  // Schemas 4 and below keep user attributes in an older collection, read
  // only where that reader is installed.
  CGXAbstractSerializeTQ5CompatibleImp* older = GXGetSerializeTQ5CompatibleImp();
  // Both schema tests stand before Free, so a refused archive leaves the style as it was. An
  // exception after this point leaves it partly filled.
  if (schema <= 4 && !older) AfxThrowArchiveException(CArchiveException::badSchema);
  s.Free();
  s.Init();
  DWORD external;
  ar >> external;
  s.SetIncludeBits(external);
  // The stored bits are converted, kept in inc, and then cleared in the style. A bit whose field
  // is not read, such as incItemData in a schema 2 archive, thus stays off instead of claiming a
  // value that was not loaded.
  const DWORD inc = s.m_nInclude;
  s.m_nInclude = 0;  // every field read sets its own bit again
  DWORD d;
  BYTE b;
  WORD w;
  if (inc & CGXStyle::incHorzAlign) {
    ar >> d;
    s.SetHorizontalAlignment(d);
  }
  if (inc & CGXStyle::incVertAlign) {
    ar >> d;
    s.SetVerticalAlignment(d);
  }
  if (inc & CGXStyle::incReadOnly) {
    ar >> b;
    s.SetReadOnly(b != 0);
  }
  if (inc & CGXStyle::incControl) {
    ar >> d;
    s.SetControlId(WORD(d));
  }
  if (inc & CGXStyle::incInterior) {
    CGXBrush brush;
    SerializeBrush(brush, ar);
    s.SetInterior(brush);
  }
  if (inc & CGXStyle::incTextColor) {
    ar >> d;
    s.SetTextColor(d);
  }
  if (inc & CGXStyle::incWrapText) {
    ar >> b;
    s.SetWrapText(b != 0);
  }
  if (inc & CGXStyle::incAllowEnter) {
    ar >> b;
    s.SetAllowEnter(b != 0);
  }
  if (inc & CGXStyle::incFont) {
    // The smart pointer holds the font until the style takes it over; a null object leaves incFont
    // off.
    std::unique_ptr<CObject> o(ar.ReadOwnedObject(RUNTIME_CLASS(CGXFont)));
    if (o) {
      s.m_pFont = static_cast<CGXFont*>(o.release());
      s.m_nInclude |= CGXStyle::incFont;
    }
  }
  if (inc & CGXStyle::incValue) {
    CString v;
    ar >> v;
    s.SetValue(v);
  }
  if (inc & CGXStyle::incChoiceList) {
    CString v;
    ar >> v;
    s.SetChoiceListText(v);
  }
  if (inc & CGXStyle::incVertScroll) {
    ar >> b;
    s.SetVerticalScrollbar(b != 0);
  }
  if (inc & CGXStyle::incMaxLength) {
    ar >> w;
    s.SetMaxLength(w);
  }
  if (inc & CGXStyle::incEnabled) {
    ar >> b;
    s.SetEnabled(b != 0);
  }
  if (inc & CGXStyle::incTriState) {
    ar >> b;
    s.SetTriState(b != 0);
  }
  if (inc & CGXStyle::incDraw3dFrame) {
    ar >> b;
    s.SetDraw3dFrame(b);
  }
  if (inc & CGXStyle::incAutoSize) {
    ar >> b;
    s.SetAutoSize(b != 0);
  }
  if (inc & CGXStyle::incBorders) {
    ar >> w;
    // A leading 0 means that no side data follows; otherwise there are four presence words, each
    // followed by a pen text only when it is not 0.
    if (w) {
      for (int i = 0; i < 4; ++i) {
        WORD present;
        ar >> present;
        if (!present) continue;
        CString text;
        ar >> text;
        CGXPen pen;
        pen.SetDescription(text);
        s.SetBorder(i, pen);
      }
    }
  }
  if (inc & CGXStyle::incBaseStyle) {
    ar >> d;
    CString name;
    if (d == 0) ar >> name;
    // Starts from the id the style has after Init. It stays that way when there is no table to
    // look in or the stored name is empty.
    WORD id = s.GetBaseStyle();
    bool resolved = false;
    if (GXLaterBaseStyles* later = pStyles ? GXLaterBaseStyles::Current() : nullptr) {
      // a style of the table being read: named once the table is whole
      later->names.push_back({&s, d, name, later->nRecord});
    } else if (d != 0) {
      if (pStyles) {
        id = GXBaseStyleIdKept(pStyles->GetBaseStyleIdFromResource(d));
        resolved = true;
      }
    } else if (pStyles && !name.IsEmpty()) {
      id = GXBaseStyleIdKept(pStyles->GetBaseStyleId(name));
      resolved = true;
    }
    if (resolved) s.SetBaseStyle(id);
    else s.m_nInclude |= CGXStyle::incBaseStyle;  // kept with the id unchanged
  }
  // An object stands at this point in every accepted schema: the older id-to-text collection up to
  // 4, the attribute table from 5 on.
  if (schema <= 4) {
    older->ReadTQ5UserAttributes(s, ar);
  } else {
    std::unique_ptr<CObject> o(ar.ReadOwnedObject(RUNTIME_CLASS(CGXUserAttributeMap)));
    auto* map = static_cast<CGXUserAttributeMap*>(o.get());
    // An empty table counts as none: the smart pointer frees it and incUserAttr stays clear.
    if (map && !map->IsEmpty()) {
      s.m_pUserAttributes = map;
      o.release();
      s.m_nInclude |= CGXStyle::incUserAttr;
    }
  }
  if (schema < 2) return;  // no float, flood and merge fields yet
  if (inc & CGXStyle::incFloatCell) {
    ar >> b;
    s.SetFloatCell(b != 0);
  }
  if (inc & CGXStyle::incFloodCell) {
    ar >> b;
    s.SetFloodCell(b != 0);
  }
  if (inc & CGXStyle::incMergeCell) {
    ar >> b;
    s.SetMergeCell(b);
  }
  if (schema < 3) return;  // no item data yet
  if (inc & CGXStyle::incItemData) {
    ar >> d;
    s.SetItemData(d);
  }
  if (schema < 4) return;  // no number format and value type yet
  // Schemas 4 and 5 store format and places as a pair under incFormat, while schema 6 gives places
  // its own bit. With only incFormat set, schema 6 has one byte here and the older ones two, so
  // the wrong branch would misread the value type.
  if (schema == 6) {
    if (inc & CGXStyle::incFormat) {
      ar >> b;
      s.SetFormat(b);
    }
    if (inc & CGXStyle::incPlaces) {
      ar >> b;
      s.SetPlaces(b);
    }
    if (inc & CGXStyle::incValue) {
      ar >> b;
      s.SetValueType(b);
    }
  } else {  // schemas 4 and 5
    if (inc & CGXStyle::incFormat) {
      ar >> b;
      s.SetFormat(b);
      ar >> b;
      s.SetPlaces(b);
    }
    if (inc & CGXStyle::incValue) {
      ar >> b;
      s.SetValueType(b);
    }
  }
}

// User attributes of style archives of schema 4 and below: an id-to-text
// collection (or null) that becomes the style's attribute table.
void CGXSerializeTQ5CompatibleImp::ReadTQ5UserAttributes(CGXStyle& style, CArchive& ar) {
  std::unique_ptr<CObject> o(ar.ReadOwnedObject(RUNTIME_CLASS(CGXCollMapDWordToString)));
  if (!o) return;
  auto* texts = static_cast<CGXCollMapDWordToString*>(o.get());
  // The table is built aside, so a key that is too large throws before the style's attributes are
  // changed.
  auto map = std::make_unique<CGXUserAttributeMap>();
  for (POSITION pos = texts->GetStartPosition(); pos;) {
    DWORD id;
    CString text;
    texts->GetNextAssoc(pos, id, text);
    // attribute ids are 16-bit: a larger key is not an attribute of ours
    if (id > 0xFFFF) AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    // The range test keeps this cast exact: 0x10001 would otherwise be cut to 1 and land on
    // attribute 1.
    map->SetAttribute(WORD(id), new CGXUserAttribute(text));  // kept sorted by id
  }
  style.SetUserAttributes(map.get());
}

// ---------------------------------------------------------------------------
// Comparison

BOOL CGXStyleCompareSubsetImp::IsSubSet(const CGXStyle& s, const CGXStyle& o) {
  // The result is TRUE when s has what o sets, with matching values; what only s sets does not
  // matter. An o that sets nothing is therefore matched by any s.
  auto need = [&](DWORD bit) { return o.Has(bit); };
  auto same = [&](DWORD bit, bool equal) { return !need(bit) || (s.Has(bit) && equal); };
  auto packed = [&](DWORD mask, int shift) {
    // Compares only the masked bits of the two packed words: packed(3, 14) looks at bits 14 and
    // 15, packed(7, 11) at bits 11 to 13. Mask and shift must follow the layout of m_nPacked.
    return ((s.m_nPacked >> shift) & mask) == ((o.m_nPacked >> shift) & mask);
  };
  if (!same(CGXStyle::incHorzAlign, packed(3, 14))) return FALSE;
  if (!same(CGXStyle::incVertAlign, packed(3, 16))) return FALSE;
  if (!same(CGXStyle::incReadOnly, packed(1, 2))) return FALSE;
  if (!same(CGXStyle::incFloatCell, packed(1, 10))) return FALSE;
  if (!same(CGXStyle::incFloodCell, packed(1, 9))) return FALSE;
  if (!same(CGXStyle::incMergeCell, packed(7, 11))) return FALSE;
  if (!same(CGXStyle::incDraw3dFrame, packed(3, 0))) return FALSE;
  if (!same(CGXStyle::incMaxLength, s.m_nMaxLength == o.m_nMaxLength)) return FALSE;
  if (!same(CGXStyle::incVertScroll, packed(1, 3))) return FALSE;
  if (!same(CGXStyle::incTextColor, s.GetTextColorValue() == o.GetTextColorValue())) return FALSE;
  if (!same(CGXStyle::incWrapText, packed(1, 4))) return FALSE;
  if (!same(CGXStyle::incAutoSize, packed(1, 8))) return FALSE;
  if (!same(CGXStyle::incAllowEnter, packed(1, 5))) return FALSE;
  if (!same(CGXStyle::incEnabled, packed(1, 6))) return FALSE;
  if (!same(CGXStyle::incTriState, packed(1, 7))) return FALSE;
  if (!same(CGXStyle::incControl, s.m_nControlId == o.m_nControlId)) return FALSE;
  if (!same(CGXStyle::incInterior, s.m_interior == o.m_interior)) return FALSE;
  if (need(CGXStyle::incBorders)) {
    if (!s.Has(CGXStyle::incBorders)) return FALSE;
    for (int i = 0; i < 4; ++i) {
      // Only the sides that o includes are compared, so s may have further borders.
      CGXPen theirs = o.GetBorder(i);
      if (theirs.GetInclude() && !(s.GetBorder(i).GetInclude() && s.GetBorder(i) == theirs)) return FALSE;
    }
  }
  if (need(CGXStyle::incFont) && !(s.Has(CGXStyle::incFont) && s.GetFont().IsSubSet(o.GetFont()))) return FALSE;
  if (!same(CGXStyle::incValue, s.m_strValue == o.m_strValue)) return FALSE;
  if (!same(CGXStyle::incFormat, s.GetFormat() == o.GetFormat())) return FALSE;
  if (!same(CGXStyle::incPlaces, s.GetPlaces() == o.GetPlaces())) return FALSE;
  if (!same(CGXStyle::incBaseStyle, s.GetBaseStyle() == o.GetBaseStyle())) return FALSE;
  if (!same(CGXStyle::incChoiceList, s.m_strChoiceList == o.m_strChoiceList)) return FALSE;
  if (!same(CGXStyle::incItemData, s.m_dwItemData == o.m_dwItemData)) return FALSE;
  if (o.m_pUserAttributes && !o.m_pUserAttributes->IsEmpty()) {
    // The size test also keeps GetAt(i) within the table of s in the loop below.
    if (!s.m_pUserAttributes || s.m_pUserAttributes->GetSize() < o.m_pUserAttributes->GetSize()) return FALSE;
    for (INT_PTR i = 0; i < o.m_pUserAttributes->GetSize(); ++i)
      if (!s.m_pUserAttributes->GetAt(i)->IsEqual(*o.m_pUserAttributes->GetAt(i))) return FALSE;
  }
  return TRUE;
}
