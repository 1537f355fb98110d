// User attributes and their table.
#include <platform/cnumber.h>
#include <grid/gxnumfmt.h>
#include <grid/gxuserattr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <string>

namespace {

// The pool of VARIANT holders shared by every OLE-variant attribute.
class VariantPool {
 public:
  // Deletes only the holders waiting in the free list; one that is still in use belongs to its
  // attribute until Give hands it back.
  ~VariantPool() {
    for (COleVariant* v : m_free) delete v;
  }
  // A reused holder may still carry its former value, so the caller must assign it before reading;
  // CGXOleVarUserAttribute::SetValue does so at once.
  COleVariant* Take() {
    if (!m_free.empty()) {
      COleVariant* v = m_free.front();
      m_free.pop_front();
      return v;
    }
    return new COleVariant;
  }
  void Give(COleVariant* v) { m_free.push_back(v); }

 private:
  std::list<COleVariant*> m_free;
};

VariantPool& Pool() {
  static VariantPool pool;
  return pool;
}

// A text is a number when the installed number parser reads it and "%.13g"
// writes the value back as the same text.
bool IsNumberText(const char* text, double& d) {
  CGXAbstractNumberFormattingImp* imp = GXGetNumberFormattingImp();
  if (!imp || !text) return false;
  double v = 0;
  // Without an installed parser nothing counts as a number, and d is written only on success. "12"
  // reads as 12 and prints as "12", so it is a number; "012" and "1.50" print as "12" and "1.5",
  // so they stay text and keep their spelling.
  if (!imp->ParseNumber(text, v, nullptr, nullptr)) return false;
  char buf[64];
  quilex::CSnprintf(buf, sizeof buf, "%.13g", v);
  if (std::strcmp(buf, text) != 0) return false;
  d = v;
  return true;
}

// Clamps before the cast, because converting a double outside the range of LONG is undefined in
// C++. 3e9 gives 2147483647, -2.9 gives -2, and NaN, the one value unequal to itself, gives 0.
LONG SaturatedLong(double d) {
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return LONG(-2147483647 - 1);
  return LONG(d);
}

}  // namespace

// ---------------------------------------------------------------------------
// CGXAbstractUserAttribute

IMPLEMENT_SERIAL(CGXAbstractUserAttribute, CObject, 0)

CString& CGXAbstractUserAttribute::SharedValue() {
  // One string serves every GetValue that returns it, so a returned reference holds its text only
  // until the next such call. Copy the text before asking another attribute.
  static CString s;
  return s;
}

// Archives the text form only. The id is not part of it: CGXUserAttributeMap::Serialize writes
// that after each object and sets it again on loading.
void CGXAbstractUserAttribute::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << GetValue();
  } else {
    CString s;
    ar >> s;
    SetValue(s);
  }
}

CGXAbstractUserAttribute& CGXAbstractUserAttribute::SetValue(LPCTSTR) { return *this; }

const CString& CGXAbstractUserAttribute::GetValue() const {
  SharedValue().Empty();
  return SharedValue();
}

DWORD CGXAbstractUserAttribute::GetDWordValue() const { return DWORD(std::atol(GetValue())); }
LONG CGXAbstractUserAttribute::GetLongValue() const { return LONG(std::atol(GetValue())); }
double CGXAbstractUserAttribute::GetDoubleValue() const { return quilex::CAtof(GetValue()); }

BOOL CGXAbstractUserAttribute::IsEqual(const CGXAbstractUserAttribute& other) const {
  if (m_nId != other.m_nId) return FALSE;
  CString mine = GetValue();  // a copy: the next GetValue overwrites the shared text
  return mine == other.GetValue();
}

// ---------------------------------------------------------------------------
// CGXUserAttribute

IMPLEMENT_SERIAL(CGXUserAttribute, CGXAbstractUserAttribute, 0)

CGXUserAttribute::~CGXUserAttribute() { FreeText(); }

// Must run before a new value goes in, while m_nKind still tells whether m_value holds an owned
// pointer. Clearing both words also matters later: it pads short texts with zeros and leaves no
// stale bytes beside a four-byte value when Serialize writes all eight.
void CGXUserAttribute::FreeText() {
  if (m_nKind == vtText) std::free(m_value.heap);
  m_value.words[0] = m_value.words[1] = 0;
  m_nKind = vtEmpty;
}

std::string CGXUserAttribute::Text() const {
  if (m_nKind == vtText) return m_value.heap ? m_value.heap : "";
  // A short text of exactly 8 bytes has no terminator, so the length is bounded here instead of
  // relying on one.
  if (m_nKind == vtShortText) return std::string(m_value.text, strnlen(m_value.text, 8));
  return std::string();
}

// Picks the storage from the text itself: null or "" is empty, "12" becomes a double, "012" a
// short text kept in place, and "hello world", 11 bytes and no number, a heap copy. The number
// test comes before the length test, so "123456789012" is a double as well.
CGXAbstractUserAttribute& CGXUserAttribute::SetValue(LPCTSTR pszValue) {
  FreeText();
  const char* t = pszValue ? pszValue : "";
  size_t n = std::strlen(t);
  double d;
  if (n == 0) {
    m_nKind = vtEmpty;
  } else if (IsNumberText(t, d)) {
    m_nKind = vtDouble;
    m_value.d = d;
  } else if (n > 8) {
    m_nKind = vtText;
    m_value.heap = strdup(t);
  } else {
    m_nKind = vtShortText;
    // Copies no terminator; the bytes after a text shorter than 8 are already zero from FreeText.
    std::memcpy(m_value.text, t, n);
  }
  return *this;
}

CGXUserAttribute& CGXUserAttribute::SetDWordValue(DWORD v) {
  FreeText();
  m_nKind = vtDWord;
  m_value.dw = v;
  return *this;
}

CGXUserAttribute& CGXUserAttribute::SetLongValue(LONG v) {
  FreeText();
  m_nKind = vtLong;
  m_value.l = v;
  return *this;
}

CGXUserAttribute& CGXUserAttribute::SetDoubleValue(double v) {
  FreeText();
  m_nKind = vtDouble;
  m_value.d = v;
  return *this;
}

CGXUserAttribute& CGXUserAttribute::SetBinaryValue(const void* p8) {
  FreeText();
  m_nKind = vtBinary;
  std::memcpy(m_value.words, p8, 8);
  return *this;
}

// Builds the text on each call and leaves it in the shared string. A double is printed with the
// same "%.13g" that IsNumberText checks, so a number set as text reads back unchanged.
const CString& CGXUserAttribute::GetValue() const {
  char buf[64];
  switch (m_nKind) {
    case vtEmpty: SharedValue().Empty(); break;
    case vtDWord:
      std::snprintf(buf, sizeof buf, "%lu", (unsigned long)m_value.dw);
      SharedValue() = buf;
      break;
    case vtLong:
      std::snprintf(buf, sizeof buf, "%ld", (long)m_value.l);
      SharedValue() = buf;
      break;
    case vtShortText:
    case vtText: {
      std::string t = Text();
      SharedValue() = CString(t.c_str(), int(t.size()));
      break;
    }
    case vtDouble:
      quilex::CSnprintf(buf, sizeof buf, "%.13g", m_value.d);
      SharedValue() = buf;
      break;
    case vtBinary:
      // Each word takes eight hex digits, first word first: the words 1 and 0x2A give
      // "000000010000002a".
      std::snprintf(buf, sizeof buf, "%08x%08x", unsigned(m_value.words[0]), unsigned(m_value.words[1]));
      SharedValue() = buf;
      break;
    // Serialize takes the kind byte from the archive as it is, so a kind that matches no case
    // above ends up here.
    default: SharedValue() = "Value?"; break;
  }
  return SharedValue();
}

// A stored LONG is returned by its bits, so -1 reads as 4294967295. A double passes through the
// signed range first: -1.5 is cut to -1 and gives the same result. Empty and binary values count
// as 0.
DWORD CGXUserAttribute::GetDWordValue() const {
  switch (m_nKind) {
    case vtDWord:
    case vtLong: return m_value.dw;
    case vtShortText:
    case vtText: return DWORD(std::atol(Text().c_str()));
    case vtDouble: return DWORD(SaturatedLong(std::trunc(m_value.d)));
    default: return 0;
  }
}

LONG CGXUserAttribute::GetLongValue() const {
  switch (m_nKind) {
    case vtDWord:
    case vtLong: return m_value.l;
    case vtShortText:
    case vtText: return LONG(std::atol(Text().c_str()));
    case vtDouble: return SaturatedLong(m_value.d);
    default: return 0;
  }
}

// The kind decides how the same 32 bits are read: all ones are 4294967295 as vtDWord but -1 as
// vtLong.
double CGXUserAttribute::GetDoubleValue() const {
  switch (m_nKind) {
    case vtDWord: return double(m_value.dw);
    case vtLong: return double(m_value.l);
    case vtShortText:
    case vtText: return quilex::CAtof(Text().c_str());
    case vtDouble: return m_value.d;
    default: return 0;
  }
}

CGXAbstractUserAttribute* CGXUserAttribute::Clone() const {
  auto* c = new CGXUserAttribute;
  c->m_nId = m_nId;
  c->m_nKind = m_nKind;
  c->m_value = m_value;
  // The assignment above copied only the pointer. The clone needs its own block, as each
  // destructor frees the one it holds.
  if (m_nKind == vtText) c->m_value.heap = strdup(m_value.heap ? m_value.heap : "");
  return c;
}

// Compares id, kind and value, without converting between kinds: a 5 set by SetLongValue differs
// from the 5 that SetValue("5") stores as a double.
BOOL CGXUserAttribute::IsEqual(const CGXAbstractUserAttribute& other) const {
  if (!other.IsKindOf(RUNTIME_CLASS(CGXUserAttribute))) return FALSE;
  const auto* o = static_cast<const CGXUserAttribute*>(&other);
  if (m_nId != o->m_nId || m_nKind != o->m_nKind) return FALSE;
  switch (m_nKind) {
    case vtEmpty: return TRUE;
    case vtDWord:
    case vtLong: return m_value.dw == o->m_value.dw;
    case vtShortText:
    case vtText: return Text() == o->Text();
    case vtDouble: return m_value.d == o->m_value.d;
    case vtBinary: return m_value.words[0] == o->m_value.words[0] && m_value.words[1] == o->m_value.words[1];
    default: return FALSE;
  }
}

// The form is one kind byte, then a string for both text kinds or the eight raw bytes of the value
// for the others. Text must take the string branch, since the raw bytes of a vtText value are a
// pointer that means nothing on loading.
void CGXUserAttribute::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << BYTE(m_nKind);
    if (m_nKind == vtShortText || m_nKind == vtText) {
      std::string t = Text();
      ar << CString(t.c_str(), int(t.size()));
    } else {
      ar.Write(&m_value.words, 8);
    }
    return;
  }
  // Done before the first read, so the attribute is validly empty if the archive throws part way.
  FreeText();
  BYTE kind;
  ar >> kind;
  if (kind == vtShortText || kind == vtText) {
    CString s;
    ar >> s;
    std::string t(s.GetString(), size_t(s.GetLength()));
    // Cuts the text at its first zero byte, where strdup would stop as well, so that the length
    // tested next is the length stored.
    t.resize(strnlen(t.c_str(), t.size()));
    // The length, not the archived kind, chooses the storage: a text archived as vtText with 8
    // bytes or fewer is loaded as vtShortText.
    if (t.size() > 8) {
      m_nKind = vtText;
      m_value.heap = strdup(t.c_str());
    } else {
      m_nKind = vtShortText;
      std::memcpy(m_value.text, t.data(), t.size());
    }
  } else {
    // Read into a local first; the kind and the words change only once all eight bytes have
    // arrived.
    DWORD words[2];
    ar.EnsureRead(words, 8);
    m_nKind = kind;
    m_value.words[0] = words[0];
    m_value.words[1] = words[1];
  }
}

// ---------------------------------------------------------------------------
// CGXEllipseUserAttribute

IMPLEMENT_SERIAL(CGXEllipseUserAttribute, CGXAbstractUserAttribute, 0)

const CString& CGXEllipseUserAttribute::GetValue() const {
  SharedValue().Empty();
  return SharedValue();
}

CGXAbstractUserAttribute* CGXEllipseUserAttribute::Clone() const {
  auto* c = new CGXEllipseUserAttribute;
  c->m_nId = m_nId;
  c->m_nValue = m_nValue;
  return c;
}

BOOL CGXEllipseUserAttribute::IsEqual(const CGXAbstractUserAttribute& other) const {
  return m_nValue == other.GetLongValue();
}

// Stores the number itself as 16 bits. The inherited form would write GetValue, which is empty for
// this class, and lose it.
void CGXEllipseUserAttribute::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << WORD(m_nValue);
  } else {
    WORD w;
    ar >> w;
    m_nValue = w;
  }
}

// ---------------------------------------------------------------------------
// CGXOleVarUserAttribute

IMPLEMENT_SERIAL(CGXOleVarUserAttribute, CGXAbstractUserAttribute, 0)

CGXOleVarUserAttribute::~CGXOleVarUserAttribute() {
  // The holder goes back to the pool instead of being deleted, ready for the next attribute that
  // needs one.
  if (m_pHolder) Pool().Give(m_pHolder);
}

// Takes a holder from the pool only for the first value; later values reuse it after Clear has
// released what the old one held.
CGXOleVarUserAttribute& CGXOleVarUserAttribute::SetValue(const VARIANT& v) {
  if (m_pHolder) m_pHolder->Clear();
  else m_pHolder = Pool().Take();
  *m_pHolder = v;
  return *this;
}

BOOL CGXOleVarUserAttribute::IsEmpty() const { return !m_pHolder || m_pHolder->vt == VT_EMPTY; }

// The clone gets a holder of its own through SetValue, so no two attributes return the same one to
// the pool. Without a holder the clone stays empty.
CGXAbstractUserAttribute* CGXOleVarUserAttribute::Clone() const {
  auto* c = new CGXOleVarUserAttribute;
  c->m_nId = m_nId;
  if (m_pHolder) c->SetValue(*m_pHolder);
  return c;
}

// ---------------------------------------------------------------------------
// CGXUserAttributeMap

IMPLEMENT_SERIAL(CGXUserAttributeMap, CObArray, 0)

BOOL (*CGXUserAttributeMap::s_pfnWriteProfileString)(LPCTSTR, LPCTSTR, LPCTSTR) = nullptr;

CGXUserAttributeMap::~CGXUserAttributeMap() { DeleteAll(); }

// The table owns its attributes. RemoveAll drops only the pointers, so the objects have to be
// deleted first.
void CGXUserAttributeMap::DeleteAll() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetAt(i);
  RemoveAll();
}

// Binary search, valid only while the table is sorted by id, so whoever calls Add must call Sort
// before the next search. With ids 2, 5, 9 a search for 9 looks at index 1, goes right and returns
// 2; a missing id gives -1.
int CGXUserAttributeMap::FindAttribute(WORD nId) const {
  INT_PTR lo = 0, hi = GetSize() - 1;
  while (lo <= hi) {
    INT_PTR mid = (lo + hi) / 2;
    WORD id = GetAt(mid)->m_nId;
    if (id == nId) return int(mid);
    if (id < nId) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

CGXAbstractUserAttribute* CGXUserAttributeMap::GetAttribute(WORD nId) const {
  int i = FindAttribute(nId);
  return i < 0 ? nullptr : GetAt(i);
}

void CGXUserAttributeMap::Sort() {
  std::stable_sort(GetData(), GetData() + GetSize(), [](CObject* a, CObject* b) {
    return static_cast<CGXAbstractUserAttribute*>(a)->m_nId < static_cast<CGXAbstractUserAttribute*>(b)->m_nId;
  });
}

// Takes ownership of p and gives it the id. An attribute already stored under that id is deleted
// and replaced in its slot, which keeps the order; a new id is appended and sorted in. A null p
// changes nothing.
void CGXUserAttributeMap::SetAttribute(WORD nId, CGXAbstractUserAttribute* p) {
  if (!p) return;
  p->m_nId = nId;
  int i = FindAttribute(nId);
  if (i >= 0) {
    // Setting the object that is already in the slot must not delete it.
    if (GetAt(i) != p) delete GetAt(i);
    SetAt(i, p);
    return;
  }
  Add(p);
  Sort();
}

void CGXUserAttributeMap::SetAttributeCopy(WORD nId, const CGXAbstractUserAttribute& a) {
  SetAttribute(nId, a.Clone());
}

// Returns the index the attribute had, or -1 if the id was not there.
int CGXUserAttributeMap::RemoveAttribute(WORD nId) {
  int i = FindAttribute(nId);
  if (i < 0) return -1;
  delete GetAt(i);
  RemoveAt(i);
  return i;
}

// Mode 3 removes the ids found in other, 2 replaces the whole table, 0 overwrites and adds, and
// other values add only missing ids. With ids 1, 5 here and 5, 7 in other, mode 3 leaves 1, mode 2
// leaves 5, 7, and the rest leave 1, 5, 7, where 5 comes from other in mode 0 and stays as it was
// in mode 1.
void CGXUserAttributeMap::ChangeMap(const CGXUserAttributeMap& other, int mode) {
  // Combined with itself, the table would be emptied by mode 2 before it is read, and would shrink
  // under the loop in mode 3.
  if (&other == this) return;
  if (mode == 3) {
    for (INT_PTR i = 0; i < other.GetSize(); ++i) RemoveAttribute(other.GetAt(i)->m_nId);
    return;
  }
  if (mode == 2) {
    DeleteAll();
    mode = 0;
  }
  // New attributes wait here until the loop ends: appending them at once would break the order
  // FindAttribute relies on. It also means a single Sort for all of them.
  std::vector<CGXAbstractUserAttribute*> added;
  for (INT_PTR i = 0; i < other.GetSize(); ++i) {
    const CGXAbstractUserAttribute* a = other.GetAt(i);
    int here = FindAttribute(a->m_nId);
    if (mode != 0 && here >= 0) continue;
    CGXAbstractUserAttribute* c = a->Clone();
    if (!c) continue;
    c->m_nId = a->m_nId;
    if (here >= 0) {
      delete GetAt(here);
      SetAt(here, c);
    } else {
      added.push_back(c);
    }
  }
  for (CGXAbstractUserAttribute* c : added) Add(c);
  if (!added.empty()) Sort();
}

void CGXUserAttributeMap::WriteProfile(LPCTSTR pszSection) const {
  if (!s_pfnWriteProfileString) return;
  for (INT_PTR i = 0; i < GetSize(); ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "UA%lu", (unsigned long)GetAt(i)->m_nId);
    // A copy, because the reference from GetValue would change if the installed function asked any
    // attribute for its text.
    CString value = GetAt(i)->GetValue();
    s_pfnWriteProfileString(pszSection, key, value);
  }
}

// Writes the count, then each object followed by its id, because the attributes' own archive forms
// leave the id out.
void CGXUserAttributeMap::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The count is 16 bits: a larger table cannot be written truthfully.
    if (GetSize() > 0xFFFF) AfxThrowArchiveException(CArchiveException::genericException);
    ar << WORD(GetSize());
    for (INT_PTR i = 0; i < GetSize(); ++i) {
      ar.WriteObject(GetAt(i));
      ar << WORD(GetAt(i)->m_nId);
    }
    return;
  }
  DeleteAll();
  WORD n;
  ar >> n;
  for (WORD i = 0; i < n; ++i) {
    // Owns the object until its id has been read, so it is freed if that read throws.
    std::unique_ptr<CObject> o(ar.ReadOwnedObject(RUNTIME_CLASS(CGXAbstractUserAttribute)));
    WORD id;
    // Read even when the object is null, to keep the archive in step for the next entry.
    ar >> id;
    if (!o) continue;
    auto* a = static_cast<CGXAbstractUserAttribute*>(o.release());
    // kept sorted; a later duplicate replaces the earlier one
    SetAttribute(id, a);
  }
}
