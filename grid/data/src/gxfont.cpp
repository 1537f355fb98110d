// Fonts of cell styles, the face table and the shared font data.
#include <grid/gxcoll.h>
#include <grid/gxfont.h>
#include <grid/gxstyle.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps the font of a cell style as bit fields in two words, m_lo and m_hi, where a reserved value
// or a cleared flag marks an attribute as not set. Face names live in one shared table that hands
// out ids below kNoFace in order of first use, and a font stores just the id. Fonts with equal
// keys share one counted record with the finished LOGFONT, which GetFontData fills on demand. A
// setter releases that record before it changes a bit, because the record is found by a key made
// from those bits.
constexpr UINT kNoFace = 1023;

// Binary search, so the vector must be sorted by strcmp, as Enumerate leaves it. The pointer
// returned goes into the vector and would dangle if the vector grew.
GX_FACE_RECORD* FindFace(std::vector<GX_FACE_RECORD>& v, const std::string& n) {
  auto it = std::lower_bound(v.begin(), v.end(), n, [](const GX_FACE_RECORD& r, const std::string& key) {
    return std::strcmp(r.name, key.c_str()) < 0;
  });
  return (it != v.end() && n == it->name) ? &*it : nullptr;
}

CGXFontFaceTable& Faces() { return CGXFontFaceTable::GetFontFaceTable(); }

// Reads leading digits and ignores the rest: "12pt" gives 12, and a text without digits gives 0.
// Larger values stop at plus or minus 2147483647.
long Integer(const std::string& s) {
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  return long(std::clamp<long long>(v, -2147483647LL, 2147483647LL));
}

}  // namespace

CGXFontFaceTable& CGXFontFaceTable::GetFontFaceTable() {
  // Allocated once and never deleted, so fonts destroyed during program exit can still release
  // their records here.
  static CGXFontFaceTable* t = new CGXFontFaceTable;
  return *t;
}

CGXFontFaceTable::CGXFontFaceTable() : m_pData(std::make_unique<CGXMapFontData>()) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (ic) {
    // Must run before the first GetFaceId call, which would otherwise register "Arial" as a new
    // name instead of finding the display's record.
    Enumerate(ic);
    m_cyPixels = GetDeviceCaps(ic, LOGPIXELSY);
    m_cxPixels = GetDeviceCaps(ic, LOGPIXELSX);
  }
  // Ids are given in order of first use, "Arial" first so that it has id 0.
  GetFaceId("Arial", 0, 0);
  if (ic) DeleteDC(ic);
  m_pData->InitHashTable(1001);
}

// Looks among the display's faces, then among names registered earlier, and registers an unknown
// name. A null or empty name gives kNoFace, as does a name without an id once all 1023 ids (0 to
// 1022) are taken.
UINT CGXFontFaceTable::GetFaceId(LPCTSTR name, BYTE pitchAndFamily, BYTE charset) {
  if (!name || !*name) return kNoFace;
  std::string n(name);
  // The same cut as for the enumerated names; an uncut longer name would never match its record.
  if (n.size() > 66) n.resize(66);
  auto byName = [](const std::unique_ptr<GX_FACE_RECORD>& r, const std::string& key) {
    return std::strcmp(r->name, key.c_str()) < 0;
  };
  GX_FACE_RECORD* rec = FindFace(m_enumerated, n);
  if (!rec) {
    auto it = std::lower_bound(m_registered.begin(), m_registered.end(), n, byName);
    if (it != m_registered.end() && n == (*it)->name) rec = it->get();
  }
  if (!rec) {
    if (m_ids.size() >= kNoFace) return kNoFace;
    auto r = std::make_unique<GX_FACE_RECORD>();
    std::memcpy(r->name, n.c_str(), n.size());
    r->pitchAndFamily = pitchAndFamily;
    r->charset = charset;
    r->packed = kNoFace | (1u << 14);
    rec = r.get();
    // Insertion at the lower bound keeps the list sorted for the search above. The records are
    // held by pointer, so the addresses kept in m_ids survive the insertion.
    m_registered.insert(std::lower_bound(m_registered.begin(), m_registered.end(), n, byName), std::move(r));
  }
  // An enumerated face gets its id only when it is first asked for. The id is its index in m_ids:
  // with three names in use, the next one gets 3.
  if (rec->Id() == kNoFace && m_ids.size() < kNoFace) {
    rec->packed = WORD((rec->packed & ~kNoFace) | WORD(m_ids.size()));
    m_ids.push_back(rec);
  }
  return rec->Id();
}

// kNoFace always gives null here, since m_ids holds at most 1023 entries and its last index is
// 1022.
const GX_FACE_RECORD* CGXFontFaceTable::GetFaceRecord(UINT id) const { return id < m_ids.size() ? m_ids[id] : nullptr; }

BYTE CGXFontFaceTable::GetFaceCharset(UINT id) const {
  const GX_FACE_RECORD* r = GetFaceRecord(id);
  return r ? r->charset : 0;
}

const char* CGXFontFaceTable::GetScriptName(BYTE charset) const { return m_scripts[charset].c_str(); }

// The faces of the display: for each family a record of the plain name
// and one of "face (script)"; at most 256 blocks of 256 records.
void CGXFontFaceTable::Enumerate(HDC ic) {
  struct Collect {
    CGXFontFaceTable* table;
    std::string last;
  } c{this, {}};
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  auto proc = [](const LOGFONT* plf, const TEXTMETRIC*, DWORD type, LPARAM lParam) -> int {
    auto* c = reinterpret_cast<Collect*>(lParam);
    auto& recs = c->table->m_enumerated;
    // One call can add two records, so room for both is checked; returning 0 ends the enumeration.
    if (recs.size() + 2 > 256 * 256) return 0;
    const auto* elf = reinterpret_cast<const ENUMLOGFONTEX*>(plf);
    auto add = [&](const std::string& name, BYTE baseLength, bool plain) {
      GX_FACE_RECORD r;
      std::snprintf(r.name, sizeof r.name, "%s", name.c_str());
      r.baseNameLength = baseLength;
      r.pitchAndFamily = plf->lfPitchAndFamily;
      r.charset = plf->lfCharSet;
      // The low ten bits start as kNoFace, meaning no id yet. Above them come three bits of font
      // type, then bit 13 for an enumerated face and bit 14 for a plain name.
      r.packed = WORD(kNoFace | ((type & 7) << 10) | (1u << 13) | (plain ? 1u << 14 : 0));
      recs.push_back(r);
    };
    std::string face = plf->lfFaceName;
    // Windows reports a family once per character set, so the plain name is added only when the
    // face changes. Repeats that are not adjacent go in the later unique step.
    if (face != c->last) add(face, 0, true);
    c->last = face;
    c->table->m_scripts[plf->lfCharSet] = std::string(elf->elfScript).substr(0, 31);
    // The base length lets GetLogFontInto cut the script off again: "Arial (Greek)" keeps 5, which
    // gives "Arial".
    add(face + " (" + elf->elfScript + ")", BYTE(std::min<size_t>(face.size(), 255)), false);
    return 1;
  };
  EnumFontFamiliesEx(ic, &lf, proc, reinterpret_cast<LPARAM>(&c), 0);
  // Sorting serves both the removal of neighbouring duplicates below and the binary search in
  // FindFace.
  std::sort(m_enumerated.begin(), m_enumerated.end(),
            [](const GX_FACE_RECORD& a, const GX_FACE_RECORD& b) { return std::strcmp(a.name, b.name) < 0; });
  // names that compare equal after the 66-character cut keep one record
  m_enumerated.erase(
      std::unique(m_enumerated.begin(), m_enumerated.end(),
                  [](const GX_FACE_RECORD& a, const GX_FACE_RECORD& b) { return std::strcmp(a.name, b.name) == 0; }),
      m_enumerated.end());
}

UINT GetFontFaceId(LPCTSTR name) { return Faces().GetFaceId(name); }
const GX_FACE_RECORD* GetFontFaceName(UINT id) { return Faces().GetFaceRecord(id); }
int GXFontPixelsPerInchY() { return Faces().GetPixelsPerInchY(); }
int GXFontPixelsPerInchX() { return Faces().GetPixelsPerInchX(); }
size_t GXFontDataCount() { return (size_t)Faces().GetFontDataMap().GetCount(); }

IMPLEMENT_SERIAL(CGXFont, CObject, 0)

CGXFont::CGXFont() : m_lo(0x3FE000F0u), m_hi(kNoFace) {}

// A copy of a font that holds a record must count its own reference, or the two destructors would
// release one reference twice. If the record is not found, the flag is cleared instead.
CGXFont::CGXFont(const CGXFont& other) : CObject(), m_lo(other.m_lo), m_hi(other.m_hi) {
  if (m_lo & 1) {
    CGXFontData* d = nullptr;
    if (Faces().GetFontDataMap().Lookup(GetKey(), d)) ++d->m_nRefs;
    else m_lo &= ~1u;
  }
}

CGXFont::CGXFont(LPCTSTR pszDescription) : CGXFont() { SetDescription(pszDescription); }

CGXFont::~CGXFont() { ReleaseFontData(); }

CGXFont& CGXFont::operator=(const CGXFont& other) {
  // Covers self-assignment too; an equal font keeps whatever reference it already has.
  if (GetKey() == other.GetKey()) return *this;
  ReleaseFontData();
  // Bit 0 is left out because it stands for a reference this font has not taken yet; GetFontData
  // sets it when it counts one.
  m_lo = other.m_lo & ~1u;
  m_hi = other.m_hi;
  if (other.m_lo & 1) GetFontData();  // take a reference as the source holds one
  return *this;
}

void CGXFont::Serialize(CArchive& ar) { GXStyleSerializer(ar).SerializeFont(*this, ar); }

void CGXFont::ReleaseFontData() {
  if (m_lo & 1) ReleaseFontDataOfKey(GetKey());
}

// Bit 0 of m_lo says that this font holds one reference, so a second call does nothing. The last
// release removes the record from the map.
void CGXFont::ReleaseFontDataOfKey(ULONGLONG key) {
  if (!(m_lo & 1)) return;
  CGXFontData* d = nullptr;
  if (Faces().GetFontDataMap().Lookup(key, d) && --d->m_nRefs <= 0) Faces().GetFontDataMap().RemoveKey(key);
  m_lo &= ~1u;
}

// A font counts itself once, however often it asks. The key must come out the same with bit 0 set
// or clear, since the record is looked up again after the flag changes.
CGXFontData* CGXFont::GetFontData() {
  CGXFontData* rec = Faces().GetFontDataMap().GetOrCreate(GetKey());
  if (!(m_lo & 1)) {
    ++rec->m_nRefs;
    m_lo |= 1;
  }
  // The first font to ask fills the LOGFONT; others with the same key find it ready.
  if (!(rec->m_dwFlags & 1)) {
    GetLogFontInto(rec->m_lf);
    rec->m_dwFlags |= 1;
  }
  return rec;
}

// The zoom is a percentage and the result is cut toward zero: a height of -11 at 150 becomes -16.
void CGXFont::GetLogFontZoomed(LOGFONT& lf, int zoom) {
  lf = GetLogFont();
  lf.lfHeight = LONG(zoom * lf.lfHeight / 100);
}

CGXFont& CGXFont::SetDefault() {
  ReleaseFontData();
  // Every attribute unset: 511 in the orientation field at bit 21, 15 in the weight field at bit
  // 4, size 0 and the include flags clear.
  m_lo = 0x3FE000F0u;
  m_hi = kNoFace;
  return *this;
}

// Stores hundreds, so 700 becomes 7 and 450 becomes 4. The code 15 is reserved for no weight.
CGXFont& CGXFont::SetWeight(LONG weight) {
  ReleaseFontData();
  SetBits(15, 4, DWORD(weight / 100));
  return *this;
}

// Stores quarter points without sign: 10.5 becomes 42. The field ends at 1023, or 255.75 points,
// and 0 means no size, which is also what NaN or a size below a quarter point gives.
CGXFont& CGXFont::SetSize(double points) {
  ReleaseFontData();
  double q = std::fabs(std::trunc(points * 4));
  DWORD quarters = std::isnan(q) ? 0 : (q >= 1023 ? 1023 : DWORD(q));
  SetBits(1023, 8, quarters);
  return *this;
}

// Sets the value and its include flag, so FALSE means expressly not italic, which differs from not
// set.
CGXFont& CGXFont::SetItalic(BOOL b) {
  ReleaseFontData();
  SetBits(1, 18, b != 0);
  SetBits(1, 1, 1);
  return *this;
}

CGXFont& CGXFont::SetUnderline(BOOL b) {
  ReleaseFontData();
  SetBits(1, 19, b != 0);
  SetBits(1, 2, 1);
  return *this;
}

CGXFont& CGXFont::SetStrikeOut(BOOL b) {
  ReleaseFontData();
  SetBits(1, 20, b != 0);
  SetBits(1, 3, 1);
  return *this;
}

CGXFont& CGXFont::SetIncludeItalic(BOOL b) {
  ReleaseFontData();
  SetBits(1, 1, b != 0);
  return *this;
}
CGXFont& CGXFont::SetIncludeUnderline(BOOL b) {
  ReleaseFontData();
  SetBits(1, 2, b != 0);
  return *this;
}
CGXFont& CGXFont::SetIncludeStrikeOut(BOOL b) {
  ReleaseFontData();
  SetBits(1, 3, b != 0);
  return *this;
}
// TRUE changes nothing: inclusion is part of the weight field itself, so only SetWeight can supply
// a value. Size, orientation and face name work the same way.
CGXFont& CGXFont::SetIncludeWeight(BOOL b) {
  if (!b) {
    ReleaseFontData();
    SetBits(15, 4, 15);
  }
  return *this;
}
CGXFont& CGXFont::SetIncludeSize(BOOL b) {
  if (!b) {
    ReleaseFontData();
    SetBits(1023, 8, 0);
  }
  return *this;
}
CGXFont& CGXFont::SetIncludeOrientation(BOOL b) {
  if (!b) {
    ReleaseFontData();
    SetBits(511, 21, 511);
  }
  return *this;
}
CGXFont& CGXFont::SetIncludeFaceName(BOOL b) {
  if (!b) SetFaceId(kNoFace);
  return *this;
}

CGXFont& CGXFont::SetOrientation(LONG tenths) {
  ReleaseFontData();
  long long t = tenths;
  // Negative angles wrap into one turn: -900 becomes 2700, stored as 270 degrees.
  if (t < 0) t = ((t % 3600) + 3600) % 3600;
  SetBits(511, 21, DWORD(t / 10));
  return *this;
}

CGXFont& CGXFont::SetFaceId(UINT id) {
  ReleaseFontData();
  m_hi = (m_hi & ~1023u) | (id & 1023);
  return *this;
}

CGXFont& CGXFont::SetFaceName(LPCTSTR name) { return SetFaceId(GetFontFaceId(name)); }

CString CGXFont::GetFaceName() const {
  const GX_FACE_RECORD* r = GetFontFaceName(GetFaceId());
  return CString(r ? r->name : "");
}

void CGXFont::GetLogFontInto(LOGFONT& lf) const {
  std::memset(&lf, 0, sizeof lf);
  if (GetIncludeItalic()) lf.lfItalic = BYTE(GetItalic());
  if (GetIncludeUnderline()) lf.lfUnderline = BYTE(GetUnderline());
  if (GetIncludeStrikeOut()) lf.lfStrikeOut = BYTE(GetStrikeOut());
  // A quarter point is 1/288 inch. 10 points are 40 quarters, which at 96 pixels per inch gives
  // 13.33, rounded to -13; the minus sign asks for character height rather than cell height.
  if (GetIncludeSize()) lf.lfHeight = -MulDiv(int(QuarterPoints()), Faces().GetPixelsPerInchY(), 288);
  if (GetIncludeWeight()) lf.lfWeight = LONG(WeightCode()) * 100;
  if (GetIncludeOrientation()) lf.lfEscapement = lf.lfOrientation = LONG(Degrees()) * 10;
  if (GetIncludeFaceName()) {
    if (const GX_FACE_RECORD* r = GetFontFaceName(GetFaceId())) {
      size_t n = r->baseNameLength ? r->baseNameLength : std::strlen(r->name);
      // Leaves the last byte of the zeroed field as terminator.
      n = std::min<size_t>(n, LF_FACESIZE - 1);
      std::memcpy(lf.lfFaceName, r->name, n);
      // Reads lfOrientation, so the orientation must be filled in before the face.
      lf.lfPitchAndFamily = BYTE(r->pitchAndFamily | (lf.lfOrientation > 0 ? 4 : 0));
      lf.lfCharSet = r->charset;
    }
  }
}

CGXFont& CGXFont::SetLogFont(const LOGFONT& lf) {
  ReleaseFontData();
  // One byte longer than the source, so a face name that fills its whole field is still
  // terminated.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  std::string name = face;
  // Builds the "face (script)" name under which Enumerate stored this character set; 0 and 1, ANSI
  // and default, use the plain name.
  if (lf.lfCharSet != 0 && lf.lfCharSet != 1) name = name + " (" + Faces().GetScriptName(lf.lfCharSet) + ")";
  SetFaceId(GetFontFaceId(name.c_str()));
  if (lf.lfHeight != 0) {
    long long h = std::llabs((long long)lf.lfHeight);
    // The inverse of GetLogFontInto, but rounding is not undone: 10 points went out as -13, and 13
    // comes back as 39 quarters, or 9.75 points.
    int q = MulDiv(int(std::min<long long>(h, 0x7FFFFFFF)), 288, Faces().GetPixelsPerInchY());
    SetBits(1023, 8, DWORD(std::min(1023, std::abs(q))));
  } else {
    SetBits(1023, 8, 0);
  }
  SetBits(15, 4, DWORD(lf.lfWeight / 100));
  SetOrientation(lf.lfOrientation);
  SetStrikeOut(lf.lfStrikeOut);
  SetUnderline(lf.lfUnderline);
  SetItalic(lf.lfItalic);
  return *this;
}

CGXFont& CGXFont::SetDefaultGuiFont() {
  LOGFONT lf{};
  lf.lfPitchAndFamily = 34;
  std::strcpy(lf.lfFaceName, "Arial");
  // No double-byte character support on this platform: the stock GUI font
  // never replaces it.
  lf.lfHeight = -11;
  lf.lfWeight = 400;
  lf.lfItalic = lf.lfUnderline = 0;
  return SetLogFont(lf);
}

// Mode 2 copies the other font, 3 unsets here what the other includes, and 0 takes over all that
// the other includes. Any other mode only fills gaps: a 10 point font without weight, given 12
// point bold, stays at 10 and becomes bold.
CGXFont& CGXFont::ChangeFont(const CGXFont& other, int mode) {
  if (mode == 2) return *this = other;
  ReleaseFontData();
  if (mode == 3) {
    if (other.GetIncludeWeight()) SetBits(15, 4, 15);
    if (other.GetIncludeSize()) SetBits(1023, 8, 0);
    if (other.GetIncludeOrientation()) SetBits(511, 21, 511);
    if (other.GetIncludeFaceName()) m_hi = (m_hi & ~1023u) | kNoFace;
    if (other.GetIncludeItalic()) SetBits(1, 1, 0);
    if (other.GetIncludeUnderline()) SetBits(1, 2, 0);
    if (other.GetIncludeStrikeOut()) SetBits(1, 3, 0);
    return *this;
  }
  bool all = mode == 0;
  if (other.GetIncludeWeight() && (all || !GetIncludeWeight())) SetBits(15, 4, other.WeightCode());
  if (other.GetIncludeItalic() && (all || !GetIncludeItalic())) SetItalic(other.GetItalic());
  if (other.GetIncludeUnderline() && (all || !GetIncludeUnderline())) SetUnderline(other.GetUnderline());
  if (other.GetIncludeStrikeOut() && (all || !GetIncludeStrikeOut())) SetStrikeOut(other.GetStrikeOut());
  if (other.GetIncludeSize() && (all || !GetIncludeSize())) SetBits(1023, 8, other.QuarterPoints());
  if (other.GetIncludeOrientation() && (all || !GetIncludeOrientation())) SetBits(511, 21, other.Degrees());
  if (other.GetIncludeFaceName() && (all || !GetIncludeFaceName())) m_hi = (m_hi & ~1023u) | other.GetFaceId();
  return *this;
}

// TRUE when each attribute that the other font includes has the same value here, so a font with
// nothing set matches any font.
BOOL CGXFont::IsSubSet(const CGXFont& o) const {
  if (o.GetIncludeWeight() && (!GetIncludeWeight() || WeightCode() != o.WeightCode())) return FALSE;
  if (o.GetIncludeItalic() && (!GetIncludeItalic() || GetItalic() != o.GetItalic())) return FALSE;
  if (o.GetIncludeUnderline() && (!GetIncludeUnderline() || GetUnderline() != o.GetUnderline())) return FALSE;
  if (o.GetIncludeStrikeOut() && (!GetIncludeStrikeOut() || GetStrikeOut() != o.GetStrikeOut())) return FALSE;
  // Needs no include test on this side: an unset size is 0, which cannot equal an included one.
  // The markers 511 and 1023 do the same below.
  if (o.GetIncludeSize() && QuarterPoints() != o.QuarterPoints()) return FALSE;
  if (o.GetIncludeOrientation() && Degrees() != o.Degrees()) return FALSE;
  if (o.GetIncludeFaceName() && GetFaceId() != o.GetFaceId()) return FALSE;
  return TRUE;
}

CString CGXFont::GetDescription() const {
  std::string s;
  if (GetIncludeFaceName()) s += std::string(GetFaceName().GetString());
  s += ",";
  // Whole points only: 42 quarters are written as 10.
  if (GetIncludeSize()) s += std::to_string(int(QuarterPoints() * 0.25));
  s += ",";
  if (GetIncludeWeight()) s += std::to_string(WeightCode() * 100);
  s += ",";
  if (GetIncludeItalic()) s += GetItalic() ? "1" : "0";
  s += ",";
  if (GetIncludeUnderline()) s += GetUnderline() ? "1" : "0";
  s += ",";
  if (GetIncludeStrikeOut()) s += GetStrikeOut() ? "1" : "0";
  s += ",";
  if (GetIncludeOrientation()) s += std::to_string(Degrees() * 10);
  return CString(s.c_str());
}

// Reads the seven fields that GetDescription writes, such as "Arial,10,700,1,,,". Null leaves the
// font as it is; otherwise it is reset first, so fields left out end up unset.
CGXFont& CGXFont::SetDescription(LPCTSTR psz) {
  if (!psz) return *this;
  SetDefault();
  std::string text(psz);
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::string face = fields[0].substr(0, 127);
  if (!face.empty()) SetFaceName(face.c_str());
  for (size_t i = 1; i <= 5 && i < fields.size(); ++i) {
    bool atEnd = i == fields.size() - 1;
    // An empty field is skipped unless it ends the text, where it counts as 0: "Arial,10," sets
    // weight 0. A text from GetDescription has a seventh field, so its empty ones here stay unset.
    if (fields[i].empty() && !atEnd) continue;  // starts with another comma
    long v = fields[i].empty() ? 0 : Integer(fields[i]);
    switch (i) {
      case 1: SetSize(double(v)); break;
      case 2: SetWeight(v); break;
      case 3: SetItalic(v); break;
      case 4: SetUnderline(v); break;
      case 5: SetStrikeOut(v); break;
    }
  }
  if (fields.size() > 6 && !fields[6].empty()) SetOrientation(Integer(fields[6]));
  return *this;
}
