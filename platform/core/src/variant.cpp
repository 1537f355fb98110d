/*
 * Implements OLE Automation strings, arrays and variants on malloc and calloc, with COleVariant on
 * top. A VARIANT without VT_BYREF owns its string or array, so copying duplicates the block and
 * clearing frees it. Conversions run through AsText for a text result and mostly through AsDouble
 * for a numeric one, with a range check before the value is stored. VariantCopy and
 * VariantChangeTypeEx build their result in a local VARIANT and replace the destination last, so
 * an error return leaves the destination as it was. COleVariant turns failed results into
 * exceptions and passes values through a CArchive as a type word followed by the payload.
 */
#include <platform/archive.h>
#include <platform/cnumber.h>
#include <platform/locale.h>
#include <platform/mbstring.h>
#include <platform/variant.h>
#include <platform/mbstring.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// ---- BSTR -------------------------------------------------------------------------------------

namespace {
// Lies directly in front of the first character; the BSTR a caller holds points just past it, so
// the length is found by stepping back one header.
struct BstrHeader {
  // Bytes of text without the terminator. After SysAllocStringByteLen it need not be a multiple of
  // sizeof(OLECHAR).
  UINT nBytes;
  UINT pad;  // keeps the text aligned for wchar_t
};
}  // namespace

// A null pch gives cch zero characters, which SysAllocStringByteLen relies on. A cch of 0 still
// gives a non-null BSTR that holds just its terminator.
BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
  // The byte count must fit the UINT in the header; the 64 spare bytes leave room for the header
  // and the terminator as well.
  if (cch > (UINT_MAX - 64) / sizeof(OLECHAR)) return nullptr;
  size_t bytes = (size_t)cch * sizeof(OLECHAR);
  auto* h = static_cast<BstrHeader*>(malloc(sizeof(BstrHeader) + bytes + sizeof(OLECHAR)));
  if (!h) return nullptr;
  h->nBytes = (UINT)bytes;
  h->pad = 0;
  BSTR b = reinterpret_cast<BSTR>(h + 1);
  if (pch) memcpy(b, pch, bytes);
  else memset(b, 0, bytes);
  // The terminator follows the counted bytes and is not part of nBytes, so text with zeros inside
  // keeps its full length.
  b[cch] = 0;
  return b;
}

// Null stays null, while an empty string becomes an allocated BSTR of length 0. The text ends at
// its first zero character.
BSTR SysAllocString(const OLECHAR* psz) { return psz ? SysAllocStringLen(psz, (UINT)wcslen(psz)) : nullptr; }

// Holds len raw bytes, which need not be whole characters. With a 4-byte OLECHAR, a len of 5
// rounds up to 2 characters: 8 cleared bytes, of which 5 are then filled, and the terminator after
// them.
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
  UINT cch = (len + sizeof(OLECHAR) - 1) / sizeof(OLECHAR);
  BSTR b = SysAllocStringLen(nullptr, cch);
  if (!b) return nullptr;
  // Replaces the rounded length that SysAllocStringLen stored by the exact byte count, so that 5
  // bytes are reported as 5 and not 8.
  reinterpret_cast<BstrHeader*>(b)[-1].nBytes = len;
  if (psz) memcpy(b, psz, len);
  return b;
}

// Goes back over the header to the address malloc returned, so the pointer must come from one of
// the allocators above. Null is ignored.
void SysFreeString(BSTR bstr) {
  if (bstr) free(reinterpret_cast<BstrHeader*>(bstr) - 1);
}

UINT SysStringByteLen(BSTR bstr) { return bstr ? (reinterpret_cast<BstrHeader*>(bstr) - 1)->nBytes : 0; }
// Counts whole characters; a partial one at the end is dropped by the division.
UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

// The new string is made before the old one is freed, so psz may point into *pbstr, and a failed
// allocation leaves the old string in place. A null psz frees the old string, stores null and
// still reports TRUE.
int SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (!pbstr) return FALSE;
  BSTR n = SysAllocString(psz);
  if (psz && !n) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = n;
  return TRUE;
}

// Takes the length from the header instead of looking for a terminator. A null and an empty BSTR
// both become an empty CString.
CString BstrToCString(BSTR b) {
  if (!b) return CString();
  return CString(std::string_view(quilex::WideToUtf8(std::wstring_view(b, SysStringLen(b)))));
}

// An empty CString gives an allocated BSTR of length 0, so a null result means that the allocation
// failed.
BSTR CStringToBstr(const CString& s) {
  std::wstring w = quilex::Utf8ToWide(s.view());
  return SysAllocStringLen(w.data(), (UINT)w.size());
}

// ---- SAFEARRAY ----------------------------------------------------------------------------------

namespace {
// Element width in bytes, also the list of element types an array may have: SafeArrayCreate
// refuses a type for which this returns 0.
ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return 4;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_I8:
    case VT_UI8: return 8;
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;  // not supported in arrays here
  }
}
}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
  if (cDims != 1 || !rgsabound) return nullptr;  // one dimension is all the programs use
  ULONG es = ElementSize(vt);
  if (!es) return nullptr;
  // Keeps the size of the data within INT_MAX bytes. For VT_R8 the limit is 2147483647 / 8 =
  // 268435455 elements.
  if (rgsabound[0].cElements > (ULONG)(INT_MAX / es)) return nullptr;
  auto* psa = static_cast<SAFEARRAY*>(calloc(1, sizeof(SAFEARRAY)));
  if (!psa) return nullptr;
  psa->cDims = 1;
  psa->cbElements = es;
  psa->vt = vt;
  psa->rgsabound[0] = rgsabound[0];
  // An empty array still gets room for one element, so that null from calloc can be read as out of
  // memory.
  psa->pvData = calloc(rgsabound[0].cElements ? rgsabound[0].cElements : 1, es);
  if (!psa->pvData) {
    free(psa);
    return nullptr;
  }
  // Elements must be valid empty variants from the start, since SafeArrayDestroy clears each one
  // and VariantCopy clears its destination.
  if (vt == VT_VARIANT)
    for (ULONG i = 0; i < rgsabound[0].cElements; ++i) VariantInit(static_cast<VARIANT*>(psa->pvData) + i);
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  // The bound takes the count first and the lower bound second, the reverse of this function's
  // parameters.
  SAFEARRAYBOUND b{cElements, lLbound};
  return SafeArrayCreate(vt, 1, &b);
}

// A locked array is left whole, because a caller of SafeArrayAccessData may still hold its data
// pointer. Null counts as already destroyed.
HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  // Elements can own strings or arrays of their own, which have to go before the block that holds
  // them.
  if (psa->vt == VT_VARIANT)
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) VariantClear(static_cast<VARIANT*>(psa->pvData) + i);
  free(psa->pvData);
  free(psa);
  return S_OK;
}

// Hands out the data itself, not a copy, and adds a lock. Each successful call needs one
// SafeArrayUnaccessData before the array can be destroyed.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  ++psa->cLocks;
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // An unmatched call is refused, which keeps the lock count from wrapping below zero.
  if (!psa->cLocks) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* pl) {
  if (!psa || !pl) return E_INVALIDARG;
  if (nDim != 1) return DISP_E_BADINDEX;
  *pl = psa->rgsabound[0].lLbound;
  return S_OK;
}

// The upper bound is inclusive: lower bound 1 with 3 elements gives 3, and an empty array with
// lower bound 0 gives -1. A loop must therefore run to the bound itself.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* pl) {
  if (!psa || !pl) return E_INVALIDARG;
  if (nDim != 1) return DISP_E_BADINDEX;
  *pl = psa->rgsabound[0].lLbound + (LONG)psa->rgsabound[0].cElements - 1;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

// The copy keeps the element type, count and lower bound, but starts without locks. A null source
// is a success with a null result.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (!psa) return S_OK;
  SAFEARRAY* n = SafeArrayCreate(psa->vt, 1, psa->rgsabound);
  if (!n) return E_OUTOFMEMORY;
  // Variant elements are copied one by one, because a byte copy would leave two arrays owning the
  // same strings.
  if (psa->vt == VT_VARIANT) {
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i)
      VariantCopy(static_cast<VARIANT*>(n->pvData) + i, static_cast<VARIANT*>(psa->pvData) + i);
  } else {
    memcpy(n->pvData, psa->pvData, (size_t)psa->cbElements * psa->rgsabound[0].cElements);
  }
  *ppsaOut = n;
  return S_OK;
}

// ---- numbers from text -----------------------------------------------------------------------------

namespace {
// The one character of a locale's separator item (def when the locale has
// none or gives more than one character).
OLECHAR SeparatorOf(LCID lcid, LCTYPE item, OLECHAR def) {
  char text[16] = "";
  // The returned length includes the terminator, so 0 is a failed call and 1 an empty item.
  if (::GetLocaleInfo(lcid, item, text, sizeof text) <= 1) return def;
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  // Steps over the first character, which may take several bytes; anything but the terminator
  // behind it means a longer separator, and the default is used.
  if (u[_mbclen(u)] != 0) return def;
  return (OLECHAR)_mbsnextc(u);
}
}  // namespace

// Rewrites the text as a C-locale number and lets CStrtod convert it. Blanks around the number are
// allowed, anything else left over is a type mismatch, and *pdblOut is written on success alone.
HRESULT VarR8FromStr(const OLECHAR* strIn, LCID lcid, ULONG, DOUBLE* pdblOut) {
  if (!strIn || !pdblOut) return E_INVALIDARG;
  // the locale's notation: its decimal separator, its group separator
  // between digits before it ("1,234.5" in English, "1.234,5" in German);
  // a locale the layer does not know reads C notation
  OLECHAR point = SeparatorOf(lcid, LOCALE_SDECIMAL, L'.'), group = SeparatorOf(lcid, LOCALE_STHOUSAND, L',');
  // When one character would serve as both, it is read as the decimal separator.
  if (group == point) group = 0;
  // build a plain C-locale number, dropping group separators between digits
  std::string s;
  const OLECHAR* p = strIn;
  while (quilex::IsAsciiSpace((wint_t)*p)) ++p;
  if (*p == L'+' || *p == L'-') s += (char)*p++;
  bool digits = false, seenPoint = false;
  // With "." as group and "," as point, "1.234,5" is read as 1, a dropped ".", 234, a "." for the
  // comma, and 5, giving "1234.5". A group separator needs a digit on both sides and must precede
  // the point; group sizes are not checked, so "1.2.3" reads as 123.
  for (;; ++p) {
    if (*p >= L'0' && *p <= L'9') {
      s += (char)*p;
      digits = true;
    } else if (group && *p == group && digits && !seenPoint && p[1] >= L'0' && p[1] <= L'9') {
      continue;  // "1,234"
    } else if (*p == point && !seenPoint) {
      s += '.';
      seenPoint = true;
    } else {
      break;
    }
  }
  // A sign or a point alone is no number, but ".5" and "5." are.
  if (!digits) return DISP_E_TYPEMISMATCH;
  // The exponent is taken only if a digit follows, with or without a sign. For "1e+" p stays on
  // the "e", and the check for leftover text below rejects the string.
  if (*p == L'e' || *p == L'E') {
    std::string e = "e";
    const OLECHAR* q = p + 1;
    if (*q == L'+' || *q == L'-') e += (char)*q++;
    if (*q >= L'0' && *q <= L'9') {
      while (*q >= L'0' && *q <= L'9') e += (char)*q++;
      s += e;
      p = q;
    }
  }
  while (quilex::IsAsciiSpace((wint_t)*p)) ++p;
  if (*p) return DISP_E_TYPEMISMATCH;
  // CStrtod's range error shows up in errno, so an older value has to be cleared first.
  errno = 0;
  char* end = nullptr;
  double v = quilex::CStrtod(s.c_str(), &end);
  if (errno == ERANGE && std::isinf(v)) return DISP_E_OVERFLOW;
  if (errno == ERANGE) v = 0.0;  // underflow reads as zero
  *pdblOut = v;
  return S_OK;
}

HRESULT VarDateFromStr(const OLECHAR* strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut) {
  if (!strIn || !pdateOut) return E_INVALIDARG;
  COleDateTime d;
  CString text(strIn);
  // lcid and dwFlags decide how the text is read; on failure *pdateOut keeps its value.
  if (!d.ParseDateTime(text, dwFlags, lcid)) return DISP_E_TYPEMISMATCH;
  *pdateOut = d.m_dt;
  return S_OK;
}

HRESULT VarBstrFromR8(DOUBLE dblIn, LCID, ULONG, BSTR* pbstrOut) {
  if (!pbstrOut) return E_INVALIDARG;
  char b[64];
  // 15 significant digits hide binary rounding noise: the sum 0.1 + 0.2 is written as "0.3".
  quilex::CSnprintf(b, sizeof b, "%.15g", dblIn);
  *pbstrOut = CStringToBstr(b);
  return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}

// ---- VARIANT ----------------------------------------------------------------------------------------------

void VariantInit(VARIANTARG* v) {
  if (!v) return;
  // Clears the whole union, so pointer members read as null. The old value is not freed; that is
  // VariantClear's work, and it must not run on memory that was never initialised.
  memset(static_cast<void*>(v), 0, sizeof(VARIANT));
  v->vt = VT_EMPTY;
}

void AfxVariantInit(LPVARIANT v) { VariantInit(v); }

// Frees what the variant owns and leaves it VT_EMPTY. With VT_BYREF the data belongs to someone
// else, so nothing is freed and the reference is just dropped.
HRESULT VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  if (!(v->vt & VT_BYREF)) {
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    else if (v->vt & VT_ARRAY) SafeArrayDestroy(v->parray);
    else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH)
      return DISP_E_BADVARTYPE;  // no object servers on this platform
  }
  VariantInit(v);
  return S_OK;
}

// Makes a deep copy: strings and arrays are duplicated, while a VT_BYREF value keeps pointing at
// the same data.
HRESULT VariantCopy(VARIANTARG* dst, const VARIANTARG* src) {
  if (!dst || !src) return E_INVALIDARG;
  if (dst == src) return S_OK;
  VARIANT tmp;
  VariantInit(&tmp);
  tmp = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt == VT_BSTR) {
      // Copying by byte length keeps zeros inside the text and lengths that are not whole
      // characters. A null string stays null.
      tmp.bstrVal = src->bstrVal
                        ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal), SysStringByteLen(src->bstrVal))
                        : nullptr;
      if (src->bstrVal && !tmp.bstrVal) return E_OUTOFMEMORY;
    } else if (src->vt & VT_ARRAY) {
      HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
      if (FAILED(hr)) return hr;
    } else if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
      return DISP_E_BADVARTYPE;
    }
  }
  // The destination's old value is released only here, after the last step that can fail.
  VariantClear(dst);
  *dst = tmp;
  return S_OK;
}

namespace {

// The numeric value of a variant, or false when it has none. VT_EMPTY counts as 0, whereas
// VT_NULL, a null string and arrays fail.
bool AsDouble(const VARIANT& v, double& d) {
  switch (v.vt) {
    case VT_EMPTY: d = 0; return true;
    case VT_I1: d = v.cVal; return true;
    case VT_UI1: d = v.bVal; return true;
    case VT_I2: d = v.iVal; return true;
    case VT_UI2: d = v.uiVal; return true;
    case VT_I4: d = v.lVal; return true;
    case VT_UI4: d = v.ulVal; return true;
    case VT_INT: d = v.intVal; return true;
    case VT_UINT: d = v.uintVal; return true;
    case VT_I8: d = (double)v.llVal; return true;
    case VT_UI8: d = (double)v.ullVal; return true;
    case VT_R4: d = v.fltVal; return true;
    case VT_R8: d = v.dblVal; return true;
    case VT_DATE: d = v.date; return true;
    // True is -1, as in VARIANT_TRUE, so a true value changed to VT_I4 gives -1 and one changed to
    // VT_UI1 is out of range.
    case VT_BOOL: d = v.boolVal ? -1 : 0; return true;
    // Currency is an integer count of ten-thousandths: 12345 stands for 1.2345.
    case VT_CY: d = (double)v.cyVal.int64 / 10000.0; return true;
    case VT_BSTR: {
      if (!v.bstrVal) return false;
      if (SUCCEEDED(VarR8FromStr(v.bstrVal, LOCALE_INVARIANT, 0, &d))) return true;
      return false;
    }
    default: return false;
  }
}

// The text form of a variant; ok becomes false for kinds that have neither a text nor a numeric
// value. VT_EMPTY gives an empty string with ok true.
CString AsText(const VARIANT& v, bool& ok) {
  ok = true;
  char b[64];
  switch (v.vt) {
    case VT_EMPTY: return CString();
    case VT_BSTR: return BstrToCString(v.bstrVal);
    case VT_BOOL: return v.boolVal ? "True" : "False";
    case VT_DATE: return COleDateTime(v.date).Format();
    // A float carries about 7 significant digits; more would show 0.1f as 0.100000001.
    case VT_R4: quilex::CSnprintf(b, sizeof b, "%.7g", (double)v.fltVal); return b;
    case VT_R8: quilex::CSnprintf(b, sizeof b, "%.15g", v.dblVal); return b;
    default: {
      double d;
      if (!AsDouble(v, d)) {
        ok = false;
        return CString();
      }
      // 64-bit integers are printed from the union itself, because a double is exact just up to
      // 2^53. The smaller integers that reach "%.0f" fit a double exactly.
      if (v.vt == VT_UI8) snprintf(b, sizeof b, "%llu", (unsigned long long)v.ullVal);
      else if (v.vt == VT_I8) snprintf(b, sizeof b, "%lld", (long long)v.llVal);
      else if (v.vt == VT_CY) quilex::CSnprintf(b, sizeof b, "%.4f", d);
      else quilex::CSnprintf(b, sizeof b, "%.0f", d);
      return b;
    }
  }
}

template <class T>
bool InRange(double d, T& out) {
  // Ties go to the even neighbour under the default rounding mode: 2.5 becomes 2 and 3.5 becomes
  // 4.
  double r = std::nearbyint(d);  // the platform rounds half to even
  // Written as a negated test so that NaN, which fails both comparisons, is refused too. The check
  // follows the rounding: for a BYTE, 255.4 passes as 255 and 255.5 rounds to 256 and fails.
  if (!(r >= (double)std::numeric_limits<T>::min() && r <= (double)std::numeric_limits<T>::max())) return false;
  out = (T)r;
  return true;
}

}  // namespace

// The result is built in r, so dst and src may be the same variant. The locale and flags arguments
// are ignored.
HRESULT VariantChangeTypeEx(VARIANTARG* dst, const VARIANTARG* src, LCID, USHORT, VARTYPE vt) {
  if (!dst || !src) return E_INVALIDARG;
  if (src->vt == vt) return VariantCopy(dst, src);
  VARIANT r;
  VariantInit(&r);
  r.vt = vt;
  if (vt == VT_BSTR) {
    bool ok;
    CString s = AsText(*src, ok);
    if (!ok) return DISP_E_TYPEMISMATCH;
    r.bstrVal = CStringToBstr(s);
  } else if (vt == VT_DATE && src->vt == VT_BSTR) {
    // Date text is read by the user's locale, unlike number text below. A null string is parsed as
    // an empty one.
    HRESULT hr = VarDateFromStr(src->bstrVal ? src->bstrVal : L"", LOCALE_USER_DEFAULT, 0, &r.date);
    if (FAILED(hr)) return hr;
  } else if (vt == VT_EMPTY) {
    // nothing
  } else {
    double d;
    if (src->vt == VT_BSTR && src->bstrVal) {
      // a variant's number text is C notation ("%.15g"), read back alike
      HRESULT hr = VarR8FromStr(src->bstrVal, LOCALE_INVARIANT, 0, &d);
      if (FAILED(hr)) return hr;
    } else if (!AsDouble(*src, d)) {
      return DISP_E_TYPEMISMATCH;
    }
    bool ok = true;
    switch (vt) {
      case VT_R8: r.dblVal = d; break;
      case VT_R4:
        if (std::fabs(d) > 3.402823466e38) return DISP_E_OVERFLOW;
        r.fltVal = (float)d;
        break;
      case VT_DATE:
        r.date = d;
        // A number is accepted as a date only if COleDateTime finds it valid.
        if (COleDateTime(d).GetStatus() != COleDateTime::valid) return DISP_E_OVERFLOW;
        break;
      case VT_BOOL: r.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
      case VT_I1: ok = InRange(d, r.cVal); break;
      case VT_UI1: ok = InRange(d, r.bVal); break;
      case VT_I2: ok = InRange(d, r.iVal); break;
      case VT_UI2: ok = InRange(d, r.uiVal); break;
      case VT_I4: ok = InRange(d, r.lVal); break;
      case VT_UI4: ok = InRange(d, r.ulVal); break;
      case VT_INT: ok = InRange(d, r.intVal); break;
      case VT_UINT: ok = InRange(d, r.uintVal); break;
      case VT_I8: ok = InRange(d, r.llVal); break;
      case VT_UI8: ok = InRange(d, r.ullVal); break;
      case VT_CY: {
        LONGLONG c;
        // Scales before rounding, which keeps four decimals: 1.23456 becomes 12345.6 and is stored
        // as 12346, that is 1.2346.
        ok = InRange(d * 10000.0, c);
        r.cyVal.int64 = c;
        break;
      }
      default: return DISP_E_BADVARTYPE;
    }
    if (!ok) return DISP_E_OVERFLOW;
  }
  VariantClear(dst);
  *dst = r;
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dst, const VARIANTARG* src, USHORT wFlags, VARTYPE vt) {
  return VariantChangeTypeEx(dst, src, LOCALE_USER_DEFAULT, wFlags, vt);
}

// ---- COleVariant ------------------------------------------------------------------------------------------

COleVariant::COleVariant(const VARIANT& varSrc) {
  VariantInit(this);
  if (FAILED(VariantCopy(this, &varSrc))) AfxThrowMemoryException();
}
COleVariant::COleVariant(LPCTSTR lpszSrc) {
  // operator= starts by clearing the old value, so the members must have been initialised or it
  // could free a stray pointer.
  VariantInit(this);
  *this = lpszSrc;
}
COleVariant::COleVariant(BYTE nSrc) {
  VariantInit(this);
  vt = VT_UI1;
  bVal = nSrc;
}
// The type argument matters only when it is VT_BOOL, where any nonzero value becomes VARIANT_TRUE;
// otherwise the value is stored as VT_I2.
COleVariant::COleVariant(short nSrc, VARTYPE vtSrc) {
  VariantInit(this);
  if (vtSrc == VT_BOOL) {
    vt = VT_BOOL;
    boolVal = nSrc ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    vt = VT_I2;
    iVal = nSrc;
  }
}
// VT_BOOL and VT_ERROR are honoured; every other type argument gives VT_I4.
COleVariant::COleVariant(LONG lSrc, VARTYPE vtSrc) {
  VariantInit(this);
  if (vtSrc == VT_BOOL) {
    vt = VT_BOOL;
    boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (vtSrc == VT_ERROR) {
    vt = VT_ERROR;
    scode = lSrc;
  } else {
    vt = VT_I4;
    lVal = lSrc;
  }
}
COleVariant::COleVariant(float fltSrc) {
  VariantInit(this);
  vt = VT_R4;
  fltVal = fltSrc;
}
COleVariant::COleVariant(double dblSrc) {
  VariantInit(this);
  vt = VT_R8;
  dblVal = dblSrc;
}
COleVariant::COleVariant(const COleDateTime& dateSrc) {
  VariantInit(this);
  vt = VT_DATE;
  date = dateSrc.m_dt;
}

// Without a source the variant converts itself. The result goes into r first, so a conversion that
// throws leaves this variant unchanged.
void COleVariant::ChangeType(VARTYPE vartype, LPVARIANT pSrc) {
  if (!pSrc) pSrc = this;
  if (pSrc == this && vt == vartype) return;
  VARIANT r;
  VariantInit(&r);
  if (FAILED(VariantChangeType(&r, pSrc, 0, vartype))) AfxThrowInvalidArgException();
  VariantClear(this);
  *static_cast<VARIANT*>(this) = r;
}

// Takes over the payload without copying it. Marking varSrc empty afterwards leaves one owner, so
// the string or array is not freed twice.
void COleVariant::Attach(VARIANT& varSrc) {
  VariantClear(this);
  *static_cast<VARIANT*>(this) = varSrc;
  varSrc.vt = VT_EMPTY;
}

// The reverse of Attach: the caller now owns the payload and must release it with VariantClear.
VARIANT COleVariant::Detach() {
  VARIANT r = *this;
  vt = VT_EMPTY;
  return r;
}

COleVariant& COleVariant::operator=(const VARIANT& varSrc) {
  if (FAILED(VariantCopy(this, &varSrc))) AfxThrowMemoryException();
  return *this;
}
COleVariant& COleVariant::operator=(LPCTSTR lpszSrc) {
  VariantClear(this);
  vt = VT_BSTR;
  // A null pointer is stored as an empty string, not as a null BSTR.
  bstrVal = CStringToBstr(CString(lpszSrc ? lpszSrc : ""));
  if (!bstrVal) AfxThrowMemoryException();
  return *this;
}
COleVariant& COleVariant::operator=(BYTE nSrc) {
  VariantClear(this);
  vt = VT_UI1;
  bVal = nSrc;
  return *this;
}
COleVariant& COleVariant::operator=(short nSrc) {
  VariantClear(this);
  vt = VT_I2;
  iVal = nSrc;
  return *this;
}
COleVariant& COleVariant::operator=(LONG lSrc) {
  VariantClear(this);
  vt = VT_I4;
  lVal = lSrc;
  return *this;
}
COleVariant& COleVariant::operator=(float fltSrc) {
  VariantClear(this);
  vt = VT_R4;
  fltVal = fltSrc;
  return *this;
}
COleVariant& COleVariant::operator=(double dblSrc) {
  VariantClear(this);
  vt = VT_R8;
  dblVal = dblSrc;
  return *this;
}
COleVariant& COleVariant::operator=(const COleDateTime& dateSrc) {
  VariantClear(this);
  vt = VT_DATE;
  date = dateSrc.m_dt;
  return *this;
}

// Types must match exactly; nothing is converted, so a VT_I2 of 1 differs from a VT_I4 of 1.
bool COleVariant::VariantEqual(const VARIANT& a, const VARIANT& var) {
  if (a.vt != var.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR:
      // Compares bytes by stored length, so a null and an empty string are equal, and memcmp is
      // skipped when there is nothing to compare.
      return SysStringByteLen(a.bstrVal) == SysStringByteLen(var.bstrVal) &&
             (SysStringByteLen(a.bstrVal) == 0 || memcmp(a.bstrVal, var.bstrVal, SysStringByteLen(a.bstrVal)) == 0);
    case VT_R4: return a.fltVal == var.fltVal;
    case VT_R8: return a.dblVal == var.dblVal;
    case VT_DATE: return a.date == var.date;
    case VT_BOOL: return a.boolVal == var.boolVal;
    case VT_I1:
    case VT_UI1: return a.bVal == var.bVal;
    case VT_I2:
    case VT_UI2: return a.iVal == var.iVal;
    case VT_I8:
    case VT_UI8:
    case VT_CY: return a.llVal == var.llVal;
    default:
      if (a.vt & VT_ARRAY) {
        if (!a.parray || !var.parray) return a.parray == var.parray;
        return a.parray->cbElements == var.parray->cbElements &&
               a.parray->rgsabound[0].cElements == var.parray->rgsabound[0].cElements &&
               memcmp(a.parray->pvData, var.parray->pvData,
                      (size_t)a.parray->cbElements * a.parray->rgsabound[0].cElements) == 0;
      }
      // The remaining kinds, such as the 32-bit integers and VT_ERROR, are compared through the
      // shared 32-bit member.
      return a.lVal == var.lVal;
  }
}

// Stored form: WORD vt, then the value (text as CString, byte arrays as a
// count and bytes).  Other array and object kinds cannot be stored.
CArchive& operator<<(CArchive& ar, const COleVariant& v) {
  ar << (WORD)v.vt;
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: break;
    // A null string is written like an empty one and comes back as an allocated empty string.
    case VT_BSTR: ar << BstrToCString(v.bstrVal); break;
    case VT_I1:
    case VT_UI1: ar << v.bVal; break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: ar << (WORD)v.uiVal; break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    // The float's bits go out through the union as a DWORD with no numeric conversion; the 8-byte
    // kinds below do the same with ullVal.
    case VT_R4: ar << (DWORD)v.ulVal; break;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_I8:
    case VT_UI8: ar << (ULONGLONG)v.ullVal; break;
    case VT_ARRAY | VT_UI1: {
      ULONG n = v.parray ? v.parray->rgsabound[0].cElements : 0;
      ar.WriteCount(n);
      if (n) ar.Write(v.parray->pvData, n);
      break;
    }
    default:
      throw new CArchiveException(CArchiveException::genericException, ar.m_strFileName,
                                  "(a value of a kind that cannot be stored)");
  }
  return ar;
}

// Reads into a local variant and hands it to v at the end, so a throw halfway leaves v's old
// value. The cases must take the same widths as operator<<.
CArchive& operator>>(CArchive& ar, COleVariant& v) {
  WORD t;
  ar >> t;
  COleVariant r;
  r.vt = t;
  switch (t) {
    case VT_EMPTY:
    case VT_NULL: break;
    case VT_BSTR: {
      CString s;
      ar >> s;
      r.bstrVal = CStringToBstr(s);
      break;
    }
    case VT_I1:
    case VT_UI1: ar >> r.bVal; break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: {
      WORD w;
      ar >> w;
      r.uiVal = w;
      break;
    }
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_R4: {
      DWORD d;
      ar >> d;
      r.ulVal = d;
      break;
    }
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_I8:
    case VT_UI8: {
      ULONGLONG q;
      ar >> q;
      r.ullVal = q;
      break;
    }
    case VT_ARRAY | VT_UI1: {
      // The array type is set only once psa exists; until then r stays empty in case reading the
      // count throws.
      r.vt = VT_EMPTY;
      DWORD_PTR n = ar.ReadCount();
      SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, (ULONG)n);
      if (!psa) AfxThrowMemoryException();
      r.vt = VT_ARRAY | VT_UI1;
      // r takes the array before its bytes are read, so that a short archive does not leave it in
      // a bare pointer.
      r.parray = psa;
      if (n) ar.EnsureRead(psa->pvData, (UINT)n);
      break;
    }
    default:
      // An unknown type word must not stay in r, where a later clear would act on it as if it
      // described the payload.
      r.vt = VT_EMPTY;
      throw new CArchiveException(CArchiveException::genericException, ar.m_strFileName,
                                  "(a value of an unknown kind)");
  }
  v.Attach(r);
  return ar;
}
