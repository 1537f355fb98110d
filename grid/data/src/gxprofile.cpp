// Fonts, styles, the styles table and the properties in the application's
// profile (the registry or an INI file, as the application keeps it).
#include <grid/gxparam.h>
#include <platform/profile.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Saves fonts, styles, style tables and grid properties as text entries in named sections, and
// loads them back. The public functions and the CGXStyle methods forward to the installed profile
// object, whose methods go through the small Read and Write helpers. Those helpers consult the one
// shared target returned here on every call: a non-empty registryKey selects the registry,
// otherwise the INI file named by profileName is used. The target must therefore be set before the
// first access and kept the same between writing and reading. Readers treat an empty entry as
// absent, and writers pass null to remove one.
GX_PROFILE_TARGET& GXProfileTarget() {
  static GX_PROFILE_TARGET t;
  return t;
}

using quilex::GetAppRegistryKey;
using quilex::GetSectionKey;
using quilex::ProfileGetString;
using quilex::ProfileWriteString;

namespace {

// Turns an empty key into null, which is how the helpers below recognise INI mode. The pointer
// belongs to the target's string and lasts until that string changes.
LPCTSTR RegKey() {
  const CString& k = GXProfileTarget().registryKey;
  return k.IsEmpty() ? nullptr : (LPCTSTR)k;
}
LPCTSTR ProfileName() { return GXProfileTarget().profileName; }
bool UsesRegistry() { return RegKey() != nullptr; }

// A null value removes the entry; a null key together with a null value removes the whole section.
void Write(LPCTSTR section, LPCTSTR key, LPCTSTR value) {
  ProfileWriteString(RegKey(), ProfileName(), section, key, value);
}
// A CString converts to a non-null pointer, so this overload stores even an empty text and does
// not delete.
void Write(LPCTSTR section, LPCTSTR key, const CString& value) { Write(section, key, (LPCTSTR)value); }
// A missing entry and an empty one both come back as an empty string.
CString Read(LPCTSTR section, LPCTSTR key) { return ProfileGetString(RegKey(), ProfileName(), section, key, ""); }

CString Unsigned(unsigned long v) {
  CString s;
  s.Format("%lu", v);
  return s;
}
CString Signed(long v) {
  CString s;
  s.Format("%ld", v);
  return s;
}

// Up to n integers: leading blanks skipped, each later one after a ',' and blanks.
int ParseList(const CString& text, long* out, int n) {
  const char* p = text;
  int got = 0;
  while (*p == ' ') ++p;
  while (got < n && *p) {
    char* end;
    long v = std::strtol(p, &end, 10);
    // Stops at the first item without a number: "1,,3" yields just 1. Text after a number is
    // skipped up to the comma, so "10, 20x,30" yields 10, 20 and 30.
    if (end == p) break;
    out[got++] = v;
    p = end;
    while (*p && *p != ',') ++p;
    if (*p != ',') break;
    ++p;
    while (*p == ' ') ++p;
  }
  return got;
}

// The key names of an INI section (the buffer grows until the list fits).
std::vector<std::string> IniKeys(LPCTSTR section) {
  std::vector<char> buf(1024);
  for (;;) {
    DWORD n = GetPrivateProfileString(section, nullptr, "", buf.data(), (DWORD)buf.size(), ProfileName());
    // With a null key Windows returns the names separated by zeros, and a truncated list reports
    // the size minus 2. A list of exactly that length is read once more with a larger buffer.
    if (n < buf.size() - 2) {
      std::vector<std::string> keys;
      // The list ends with an empty name, so a missing section gives no keys.
      for (const char* p = buf.data(); *p; p += strlen(p) + 1) keys.emplace_back(p);
      return keys;
    }
    buf.resize(buf.size() * 2);
  }
}

// The subkeys of a registry section; false when the application's key cannot be opened.
bool RegistrySubkeys(LPCTSTR section, std::vector<std::string>& keys) {
  // Opened just to tell a missing application key, which is a failure, from a missing section,
  // which succeeds with no keys added.
  HKEY app = GetAppRegistryKey(RegKey(), ProfileName(), false);
  if (!app) return false;
  RegCloseKey(app);
  HKEY sec = GetSectionKey(RegKey(), ProfileName(), section, false);
  if (!sec) return true;
  char name[1025];
  for (DWORD i = 0; RegEnumKey(sec, i, name, sizeof name) == ERROR_SUCCESS; ++i) keys.emplace_back(name);
  RegCloseKey(sec);
  return true;
}

// Line breaks and backslashes as two characters: a line feed "\n", a
// backslash "\\", a carriage return "\r" or, with `dropCR`, nothing.
CString Escaped(const CString& text, bool dropCR) {
  // Backslashes are doubled so that a backslash followed by "n" in the text is not taken for a
  // line feed when read back.
  CString out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') {
      if (!dropCR) out += "\\r";
    } else if (*p == '\n') {
      out += "\\n";
    } else if (*p == '\\') {
      out += "\\\\";
    } else {
      out += *p;
    }
  }
  return out;
}

// The reverse: "\n" gives `lineFeed`, "\\" a backslash and, with `withCR`,
// "\r" a carriage return; any other backslash stays.
CString Unescaped(const CString& text, const char* lineFeed, bool withCR) {
  CString out;
  for (const char* p = text; *p; ++p) {
    // Works left to right, one pair at a time: two backslashes followed by "n" give one backslash
    // and the letter, not a line feed. A backslash at the end of the text has no partner and is
    // kept.
    if (p[0] == '\\' && (p[1] == 'n' || p[1] == '\\' || (withCR && p[1] == 'r'))) {
      if (p[1] == 'n') out += lineFeed;
      else out += p[1] == 'r' ? '\r' : '\\';
      // Skips the second character of the pair, so it cannot start another one.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// The choice list: carriage returns dropped, each line read back with CR LF.
CString EscapeChoices(const CString& list) { return Escaped(list, true); }
CString UnescapeChoices(const CString& text) { return Unescaped(text, "\r\n", false); }

// Free text (a value, a user attribute or property) as the profile holds
// it: the text itself under its key (a null text deletes it).  An INI
// file's lines hold no line break, so there a text with a carriage return
// or a line feed goes under "<key>.Lines" instead, with each carriage
// return, line feed and backslash written as "\r", "\n" and "\\", and the
// plain key goes; any other text deletes "<key>.Lines".  Every text reads
// back whole, and profiles written before read as they did.
CString LinesKey(LPCTSTR key) { return CString(key) + ".Lines"; }
void WriteText(LPCTSTR section, LPCTSTR key, LPCTSTR text) {
  const bool lines = text && !UsesRegistry() && CString(text).FindOneOf("\r\n") >= 0;
  // ReadText looks at the ".Lines" entry first, so one left over from an earlier text would hide
  // the plain value.
  Write(section, key, lines ? nullptr : text);
  if (lines) Write(section, LinesKey(key), Escaped(text, false));
  else if (!UsesRegistry() && !Read(section, LinesKey(key)).IsEmpty()) Write(section, LinesKey(key), nullptr);
}
CString ReadText(LPCTSTR section, LPCTSTR key) {
  if (!UsesRegistry()) {
    const CString lines = Read(section, LinesKey(key));
    // Carriage returns were escaped separately here, unlike in choice lists, so a line feed is
    // restored alone.
    if (!lines.IsEmpty()) return Unescaped(lines, "\n", true);
  }
  return Read(section, key);
}

// Indexed by the side number that the border getters and setters take. The words are also the
// stored key names, so changing them would orphan existing entries.
const char* const kSides[4] = {"Top", "Left", "Bottom", "Right"};

}  // namespace

// Has no state of its own; where it reads and writes is decided by GXProfileTarget at each access.
class CGXGridProfileImp : public CGXAbstractGridProfileImp {
 public:
  void WriteStylesMapProfile(const CGXStylesMap& styles) override;
  void WriteFontProfile(const CGXFont& font, LPCTSTR section, LPCTSTR key) override;
  void WriteStyleProfile(const CGXStyle& style, LPCTSTR section, const CGXStylesMap* pStyles) override;
  void WritePropertiesProfile(const CGXProperties& props) override;
  BOOL ReadStylesMapProfile(CGXStylesMap& styles) override;
  BOOL ReadFontProfile(CGXFont& font, LPCTSTR section, LPCTSTR key) override;
  BOOL ReadStyleProfile(CGXStyle& style, LPCTSTR section, const CGXStylesMap* pStyles) override;
  BOOL ReadPropertiesProfile(CGXProperties& props) override;
};

CGXAbstractGridProfileImp* GXNewProfileImp() { return new CGXGridProfileImp; }

// Without an installed profile object, writing does nothing and the matching read returns FALSE.
void WriteFontProfile(const CGXFont& font, LPCTSTR section, LPCTSTR key) {
  if (auto* imp = GXGetDataImps().pProfileImp) imp->WriteFontProfile(font, section, key);
}
BOOL ReadFontProfile(CGXFont& font, LPCTSTR section, LPCTSTR key) {
  auto* imp = GXGetDataImps().pProfileImp;
  return imp ? imp->ReadFontProfile(font, section, key) : FALSE;
}
void CGXStyle::WriteProfile(LPCTSTR section, const CGXStylesMap* pStyles) const {
  if (auto* imp = GXGetDataImps().pProfileImp) imp->WriteStyleProfile(*this, section, pStyles);
}
BOOL CGXStyle::ReadProfile(LPCTSTR section, const CGXStylesMap* pStyles) {
  auto* imp = GXGetDataImps().pProfileImp;
  return imp ? imp->ReadStyleProfile(*this, section, pStyles) : FALSE;
}

// A missing section or key is ignored, so a null key does not reach Write.
void CGXGridProfileImp::WriteFontProfile(const CGXFont& font, LPCTSTR section, LPCTSTR key) {
  if (!section || !key) return;
  Write(section, key, font.GetDescription());
}

// Returns FALSE and leaves the font unchanged when no description is stored, which lets
// ReadStyleProfile skip the font attribute.
BOOL CGXGridProfileImp::ReadFontProfile(CGXFont& font, LPCTSTR section, LPCTSTR key) {
  if (!section || !key) return FALSE;
  CString text = Read(section, key);
  if (text.IsEmpty()) return FALSE;
  font.SetDescription(text);
  return TRUE;
}

// Attributes the style does not include are removed from the section rather than skipped, so a
// rewritten style does not pick up its earlier settings on the next read.
void CGXGridProfileImp::WriteStyleProfile(const CGXStyle& st, LPCTSTR section, const CGXStylesMap* pStyles) {
  // The value is built by the caller even when the bit is clear, so the getters run for attributes
  // the style does not include.
  auto put = [&](LPCTSTR key, DWORD bit, const CString& value) {
    Write(section, key, st.Has(bit) ? (LPCTSTR)value : nullptr);
  };
  put("HorizontalAlignment", CGXStyle::incHorzAlign, Unsigned(st.GetHorizontalAlignment()));
  put("VerticalAlignment", CGXStyle::incVertAlign, Unsigned(st.GetVerticalAlignment()));
  put("ReadOnly", CGXStyle::incReadOnly, Unsigned(st.GetReadOnly() ? 1 : 0));
  put("FloatCell", CGXStyle::incFloatCell, Unsigned(st.GetFloatCell() ? 1 : 0));
  put("FloodCell", CGXStyle::incFloodCell, Unsigned(st.GetFloodCell() ? 1 : 0));
  put("MergeCell", CGXStyle::incMergeCell, Unsigned(st.GetMergeCell()));
  put("Draw3dFrame", CGXStyle::incDraw3dFrame, Unsigned(st.GetDraw3dFrame()));
  put("ControlId", CGXStyle::incControl, Unsigned(st.GetControl()));
  put("MaxLength", CGXStyle::incMaxLength, Unsigned(st.GetMaxLength()));
  put("VerticalScrollbar", CGXStyle::incVertScroll, Unsigned(st.GetVerticalScrollbar() ? 1 : 0));
  {
    // The base style is stored by name and turned back into an id on reading, so the entry does
    // not depend on how ids are assigned. Without a styles map the name stays null and the entry
    // is removed.
    LPCTSTR name = nullptr;
    if (pStyles && st.Has(CGXStyle::incBaseStyle)) {
      UINT resourceId = 0;
      name = pStyles->GetStyleName(st.GetBaseStyle(), resourceId);
    }
    Write(section, "BaseStyle", name);
  }
  {
    // Three decimals separated by blanks, for example "255 128 0" for red 255, green 128 and blue
    // 0.
    COLORREF c = st.GetTextColor();
    CString v;
    v.Format("%d %d %d", GetRValue(c), GetGValue(c), GetBValue(c));
    put("TextColor", CGXStyle::incTextColor, v);
  }
  put("WrapText", CGXStyle::incWrapText, Unsigned(st.GetWrapText() ? 1 : 0));
  put("AutoSize", CGXStyle::incAutoSize, Unsigned(st.GetAutoSize() ? 1 : 0));
  put("AllowEnter", CGXStyle::incAllowEnter, Unsigned(st.GetAllowEnter() ? 1 : 0));
  put("Enabled", CGXStyle::incEnabled, Unsigned(st.GetEnabled() ? 1 : 0));
  put("TriState", CGXStyle::incTriState, Unsigned(st.GetTriState() ? 1 : 0));
  // Goes through WriteText because a value may contain line breaks, which an INI line cannot hold.
  WriteText(section, "Value", st.Has(CGXStyle::incValue) ? (LPCTSTR)st.GetValue() : nullptr);
  put("Interior", CGXStyle::incInterior, st.GetInterior().GetDescription());
  put("Format", CGXStyle::incFormat, Unsigned(st.GetFormat()));
  put("Places", CGXStyle::incPlaces, Unsigned(st.GetPlaces()));
  put("ChoicesList", CGXStyle::incChoiceList, EscapeChoices(st.GetChoiceList()));
  if (st.Has(CGXStyle::incFont)) WriteFontProfile(st.GetFont(), section, "Font");
  else Write(section, "Font", nullptr);
  // The flag records that borders are included even if no side is set. The reader ignores the four
  // side entries unless the flag is "1".
  bool borders = st.Has(CGXStyle::incBorders);
  Write(section, "Borders", borders ? "1" : nullptr);
  for (int side = 0; side < 4; ++side) {
    bool set = borders && st.GetIncludeBorder(side);
    Write(section, kSides[side], set ? (LPCTSTR)st.GetBorder(side).GetDescription() : nullptr);
  }
  // Attribute 12 goes under "UA12", the key that ReadStyleProfile builds from the registered
  // attribute ids.
  if (const CGXUserAttributeMap* map = st.GetUserAttributeMap()) {
    for (INT_PTR i = 0; i < map->GetSize(); ++i) {
      CString key;
      key.Format("UA%lu", (unsigned long)map->GetAt(i)->m_nId);
      WriteText(section, key, map->GetAt(i)->GetValue());
    }
  }
}

// Returns TRUE even if the section holds nothing; the style then simply has no attributes set from
// it.
BOOL CGXGridProfileImp::ReadStyleProfile(CGXStyle& st, LPCTSTR section, const CGXStylesMap* pStyles) {
  // Clears the style first, because attributes without an entry are not touched below.
  st.Free();
  // Leaves v alone and returns false when the entry is absent. Text that is not a number counts as
  // 0.
  auto num = [&](LPCTSTR key, long& v) {
    CString s = Read(section, key);
    if (s.IsEmpty()) return false;
    v = std::atol(s);
    return true;
  };
  long v;
  if (num("HorizontalAlignment", v)) st.SetHorizontalAlignment((UINT)v);
  if (num("VerticalAlignment", v)) st.SetVerticalAlignment((UINT)v);
  if (num("ReadOnly", v)) st.SetReadOnly(v != 0);
  if (num("FloatCell", v)) st.SetFloatCell(v != 0);
  if (num("FloodCell", v)) st.SetFloodCell(v != 0);
  if (num("MergeCell", v)) st.SetMergeCell((UINT)v);
  // Keeps the low two bits, so a stored 7 is read as 3.
  if (num("Draw3dFrame", v)) st.SetDraw3dFrame((UINT)v & 3);
  if (num("ControlId", v)) st.SetControlId((WORD)v);
  if (num("MaxLength", v)) st.SetMaxLength((WORD)v);
  if (num("VerticalScrollbar", v)) st.SetVerticalScrollbar(v != 0);
  if (pStyles) {
    CString base = Read(section, "BaseStyle");
    if (!base.IsEmpty()) {
      // A leading "#" marks a resource number: "#101" looks up resource 101. Either lookup needs
      // the base style to be registered already, which the first pass of ReadStylesMapProfile
      // ensures.
      WORD id = base[0] == '#' ? pStyles->GetBaseStyleIdFromResource((UINT)std::atol((LPCTSTR)base + 1))
                               : pStyles->GetBaseStyleId(base);
      st.SetBaseStyle(id);
    }
  }
  {
    CString s = Read(section, "TextColor");
    const char* p = s;
    int rgb[3], got = 0;
    // Needs three numbers; with fewer the loop stops early and the text colour is left unset.
    while (got < 3) {
      while (*p == ' ') ++p;
      char* end;
      long c = std::strtol(p, &end, 10);
      if (end == p) break;
      rgb[got++] = (int)c;
      p = end;
    }
    // Each part is cut to one byte, so 256 is read as 0.
    if (got == 3) st.SetTextColor(RGB(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF));
  }
  if (num("WrapText", v)) st.SetWrapText(v != 0);
  if (num("AutoSize", v)) st.SetAutoSize(v != 0);
  if (num("AllowEnter", v)) st.SetAllowEnter(v != 0);
  if (num("Enabled", v)) st.SetEnabled(v != 0);
  if (num("TriState", v)) st.SetTriState(v != 0);
  {
    CString s = ReadText(section, "Value");
    if (!s.IsEmpty()) st.SetValue(s);
    s = Read(section, "Interior");
    if (!s.IsEmpty()) st.SetInterior(CGXBrush().SetDescription(s));
  }
  // Keeps the low five bits, so a stored 33 is read as 1.
  if (num("Format", v)) st.SetFormat((UINT)v & 31);
  if (num("Places", v)) st.SetPlaces((UINT)v);
  {
    CString s = Read(section, "ChoicesList");
    if (!s.IsEmpty()) st.SetChoiceList(UnescapeChoices(s));
  }
  {
    CGXFont font;
    if (ReadFontProfile(font, section, "Font")) st.SetFont(font, 0);
  }
  if (Read(section, "Borders") == "1") {
    for (int side = 0; side < 4; ++side) {
      CString s = Read(section, kSides[side]);
      if (!s.IsEmpty()) st.SetBorder(side, CGXPen().SetDescription(s));
    }
  }
  if (pStyles) {
    // Looks up the attributes registered in the styles map, so entries under other ids are
    // ignored.
    for (const auto& [id, ua] : pStyles->m_userAttributes) {
      CString key;
      key.Format("UA%u", (UINT)id);
      CString s = ReadText(section, key);
      if (!s.IsEmpty()) st.SetUserAttribute(id, s);
    }
  }
  return TRUE;
}

void CGXGridProfileImp::WriteStylesMapProfile(const CGXStylesMap& styles) {
  const CString& s = styles.m_sSection;
  if (UsesRegistry()) {
    // The names are collected before the first deletion, because deleting subkeys while
    // enumerating them by index would skip some.
    std::vector<std::string> old;
    RegistrySubkeys(s, old);
    if (HKEY sec = GetSectionKey(RegKey(), ProfileName(), s, false)) {
      for (const std::string& k : old) RegDeleteKey(sec, k.c_str());
      RegCloseKey(sec);
    }
  } else {
    // the sections of the styles listed before go with the list
    for (const std::string& k : IniKeys(s)) Write(s + "." + k.c_str(), nullptr, nullptr);
    // Has to come after the loop above, which needs this section's keys to find the sections of
    // the individual styles.
    Write(s, nullptr, nullptr);
  }
  for (POSITION pos = styles.GetStartPosition(); pos;) {
    CString name;
    WORD id;
    UINT resourceId;
    const CGXStyle* style;
    styles.GetNextStyle(pos, name, id, resourceId, style);
    // An entry without a style object is not written and so is missing from the stored list.
    if (!style) continue;
    CString key = name;
    // A style from a resource is listed by number, such as "#101", which the reader recognises by
    // its first character.
    if (resourceId) key.Format("#%u", resourceId);
    // In the registry the subkeys themselves form the list of styles. An INI file has no nested
    // sections, so a style gets a marker entry in the main section and a section of its own named
    // after both.
    if (UsesRegistry()) {
      WriteStyleProfile(*style, s + "\\" + key, &styles);
    } else {
      Write(s, key, "1");
      WriteStyleProfile(*style, s + "." + key, &styles);
    }
  }
}

// Returns FALSE when no style is listed, before anything is registered. It finds the names the way
// WriteStylesMapProfile stored them: subkeys in the registry, keys of the main section in an INI
// file.
BOOL CGXGridProfileImp::ReadStylesMapProfile(CGXStylesMap& styles) {
  const CString s = styles.m_sSection;
  std::vector<std::string> keys;
  if (UsesRegistry()) {
    if (!RegistrySubkeys(s, keys)) return FALSE;
  } else {
    keys = IniKeys(s);
  }
  if (keys.empty()) return FALSE;
  // Every style is registered before any is read, so that a base style named
  // by a style listed before it is found; the ids come out in key order all
  // the same.
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& k : keys) {
      // The first pass registers the names with newly created styles; the second reads the
      // contents and registers them again. If A is based on B and listed first, B already has an
      // id when A is read.
      std::unique_ptr<CGXStyle> style(styles.CreateStyle());
      CString key(k.c_str());
      if (pass == 1) ReadStyleProfile(*style, UsesRegistry() ? s + "\\" + key : s + "." + key, &styles);
      if (key[0] == '#') styles.RegisterStyleFromResource((UINT)std::atol((LPCTSTR)key + 1), *style, FALSE);
      else styles.RegisterStyle(key, *style, FALSE);
    }
  }
  // Refreshes the standard ids before m_wStyleStandard is used for the lookup below.
  styles.UpdateStandardStyleIds();
  auto it = styles.m_styles.find(styles.m_wStyleStandard);
  if (it != styles.m_styles.end()) {
    std::unique_ptr<CGXStyle> def(styles.CreateStyle());
    def->SetDefault();
    it->second.style->ChangeStyle(*def, 1);
  }
  return TRUE;
}

void CGXGridProfileImp::WritePropertiesProfile(const CGXProperties& p) {
  LPCTSTR s = p.m_sSection;
  // The colour names serve as keys. A name without a matching value is written as 0.
  for (INT_PTR i = 0; i < p.m_ColorNames.GetSize(); ++i)
    Write(s, p.m_ColorNames[i], Unsigned(i < p.m_ColorValues.GetSize() ? p.m_ColorValues[i] : 0));
  Write(s, "MarkColumnHeader", Signed(p.m_bMarkColHeader));
  Write(s, "MarkRowHeader", Signed(p.m_bMarkRowHeader));
  Write(s, "3dHeader", Signed(p.m_b3dButtons));
  Write(s, "HorizontalLines", Signed(p.m_bDisplayHorzLines));
  Write(s, "VerticalLines", Signed(p.m_bDisplayVertLines));
  for (const auto& [id, up] : p.m_UserProperties) {
    // A property without a value is skipped, leaving its stored entry as it is.
    if (!up.pStyle->Has(CGXStyle::incValue)) continue;
    CString key;
    key.Format("UP%u", (UINT)id);
    WriteText(s, key, up.pStyle->GetValue());
  }
  Write(s, "Page Order", Signed(p.m_nPageOrder));
  Write(s, "Print Vertical Lines", Signed(p.m_bPrintVertLines));
  Write(s, "Print Horizontal Lines", Signed(p.m_bPrintHorzLines));
  Write(s, "Print Only Black&White", Signed(p.m_bBlackWhite));
  Write(s, "Print Row Headers", Signed(p.m_bRowHeaders));
  Write(s, "Print Column Headers", Signed(p.m_bColHeaders));
  Write(s, "Center Vertical", Signed(p.m_bCenterVertical));
  Write(s, "Center Horizontal", Signed(p.m_bCenterHorizontal));
  Write(s, "Print Frame", Signed(p.m_bPrintFrame));
  CString v;
  // The order top, left, bottom, right has to match the margins array in ReadPropertiesProfile,
  // because the numbers carry no names.
  v.Format("%ld,%ld,%ld,%ld", (long)p.m_nTopMargin, (long)p.m_nLeftMargin, (long)p.m_nBottomMargin,
           (long)p.m_nRightMargin);
  Write(s, "Margins", v);
  Write(s, "Start Page Numbering", Signed(p.m_nFirstPage));
  v.Format("%ld,%ld", (long)p.m_nDistTop, (long)p.m_nDistBottom);
  Write(s, "Distances", v);
}

BOOL CGXGridProfileImp::ReadPropertiesProfile(CGXProperties& p) {
  LPCTSTR s = p.m_sSection;
  if (UsesRegistry()) {
    // The section is opened merely to check that it exists; the values are read through the usual
    // helpers afterwards.
    HKEY sec = GetSectionKey(RegKey(), ProfileName(), s, false);
    if (!sec) return FALSE;
    RegCloseKey(sec);
  } else if (IniKeys(s).empty()) {
    return FALSE;
  }
  // An absent entry leaves the member as it is, so values set before the call serve as defaults.
  auto num = [&](LPCTSTR key, int& member) {
    CString t = Read(s, key);
    if (!t.IsEmpty()) member = (int)std::atol(t);
  };
  for (INT_PTR i = 0; i < p.m_ColorNames.GetSize() && i < p.m_ColorValues.GetSize(); ++i) {
    CString t = Read(s, p.m_ColorNames[i]);
    // Colours are written unsigned and can exceed the range of a 32-bit long, so atol would not do
    // here.
    if (!t.IsEmpty()) p.m_ColorValues[i] = (DWORD)std::strtoul(t, nullptr, 10);
  }
  num("MarkColumnHeader", p.m_bMarkColHeader);
  num("MarkRowHeader", p.m_bMarkRowHeader);
  num("3dHeader", p.m_b3dButtons);
  num("HorizontalLines", p.m_bDisplayHorzLines);
  num("VerticalLines", p.m_bDisplayVertLines);
  // Reads the properties already present in the map; stored entries for other ids are ignored.
  for (auto& [id, up] : p.m_UserProperties) {
    CString key;
    key.Format("UP%d", (int)id);
    CString t = ReadText(s, key);
    if (!t.IsEmpty()) up.pStyle->SetValue(t);
  }
  num("Page Order", p.m_nPageOrder);
  num("Print Vertical Lines", p.m_bPrintVertLines);
  num("Print Horizontal Lines", p.m_bPrintHorzLines);
  num("Print Only Black&White", p.m_bBlackWhite);
  num("Print Row Headers", p.m_bRowHeaders);
  num("Print Column Headers", p.m_bColHeaders);
  num("Center Vertical", p.m_bCenterVertical);
  num("Center Horizontal", p.m_bCenterHorizontal);
  num("Print Frame", p.m_bPrintFrame);
  num("Start Page Numbering", p.m_nFirstPage);
  long m[4];
  int n = ParseList(Read(s, "Margins"), m, 4);
  int* margins[4] = {&p.m_nTopMargin, &p.m_nLeftMargin, &p.m_nBottomMargin, &p.m_nRightMargin};
  // A short list sets the leading margins and keeps the rest: "10,20" changes top and left. An
  // absent entry gives n = 0 and changes none.
  for (int i = 0; i < n; ++i) *margins[i] = (int)m[i];
  n = ParseList(Read(s, "Distances"), m, 2);
  // Tested one by one, so a single stored number sets the top distance and keeps the bottom one.
  if (n > 0) p.m_nDistTop = (int)m[0];
  if (n > 1) p.m_nDistBottom = (int)m[1];
  return TRUE;
}
