// VARIANT, BSTR, one-dimensional SAFEARRAYs and the conversions the grid
// uses (VarR8FromStr, VariantChangeType to and from text, numbers and dates).
//
// Text conversions use the platform's fixed user locale: '.' decimal point,
// ',' thousands separator.
#pragma once

#include <platform/datetime.h>

#include <cwchar>

typedef wchar_t OLECHAR;
typedef OLECHAR* BSTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* LPOLESTR;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef LONG SCODE;

// True is -1, all 16 bits set, and not the 1 of TRUE. Compare a boolVal with VARIANT_FALSE, since
// a comparison with TRUE fails.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

#ifndef S_OK
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif
#ifndef SUCCEEDED
// Looks at the sign only: E_FAIL, 0x80004005, is negative as an HRESULT, while S_FALSE is 1 and so
// counts as success.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000AL)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008L)
#define DISP_E_ARRAYISLOCKED ((HRESULT)0x8002000DL)
#define DISP_E_BADINDEX ((HRESULT)0x8002000BL)

// Based on VARTYPE so that the constants have the width of the vt fields they are stored in and
// compared with.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  // A flag joined to an element type: an array of doubles is VT_ARRAY | VT_R8, or 0x2005, and
  // masking that with VT_TYPEMASK gives back 5, VT_R8.
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0xFFF,
};

// VariantChangeType flags
#ifndef VARIANT_NOVALUEPROP
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#endif

// Currency is a 64-bit integer counting ten-thousandths, so 1.25 is held as 12500.
union CY {
  struct {
    ULONG Lo;
    LONG Hi;
  } s;
  LONGLONG int64;
};

// A count and a first index, not two ends: 5 elements from lower bound 1 have the indexes 1 to 5.
struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

// Has room for a single bound, in line with the one dimension supported here. The element type is
// kept beside the data, so code handed only the array can tell what it holds.
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  PVOID pvData;
  SAFEARRAYBOUND rgsabound[1];
  VARTYPE vt;  // element type
};
typedef SAFEARRAY* LPSAFEARRAY;

// Declared but not defined in this header, so a VARIANT can carry such a pointer but nothing here
// can call through it.
struct IUnknown;
struct IDispatch;

// vt says which union member is valid, so set both together; reading another member only
// reinterprets the bits. The four 16-bit fields take 8 bytes, which puts the union at offset 8.
struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    ULONGLONG ullVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    PVOID byref;
  };
};
typedef tagVARIANT VARIANT;
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;

// ---- BSTR (length-prefixed, terminated wide text) ----------------------------------------------
BSTR SysAllocString(const OLECHAR* psz);
// Takes the length from the caller, so the text may contain zero characters, where SysAllocString
// stops at the first one.
BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch);
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
// Counts bytes, where SysStringLen counts OLECHARs; the two differ by the factor sizeof(OLECHAR).
UINT SysStringByteLen(BSTR bstr);
int SysReAllocString(BSTR* pbstr, const OLECHAR* psz);

// ---- VARIANT -------------------------------------------------------------------------------------
void VariantInit(VARIANTARG* pvarg);
// Uses vt to decide what has to be released, so the variant must have been initialised first; a
// random vt could make it free a random pointer.
HRESULT VariantClear(VARIANTARG* pvarg);
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt);
void AfxVariantInit(LPVARIANT pVar);

// Reads a number: blanks around it, a sign, digits with ',' groups, a
// decimal point and an exponent.  DISP_E_TYPEMISMATCH for anything else,
// DISP_E_OVERFLOW beyond the range of a double.
HRESULT VarR8FromStr(const OLECHAR* strIn, LCID lcid, ULONG dwFlags, DOUBLE* pdblOut);
HRESULT VarDateFromStr(const OLECHAR* strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut);
HRESULT VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);

// ---- SAFEARRAY (one dimension) ---------------------------------------------------------------------
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
// Pair each successful call with SafeArrayUnaccessData, as the array stays locked in between.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
// The upper bound is itself a valid index, so the number of elements is upper - lower + 1.
// Dimensions count from 1.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);

// ---- COleVariant ----------------------------------------------------------------------------------------
class COleVariant : public tagVARIANT {
 public:
  // Gives vt a valid value at once, because the destructor will pass the object to VariantClear.
  COleVariant() { VariantInit(this); }
  COleVariant(const VARIANT& varSrc);
  // The cast selects the VARIANT constructor; without it this one would delegate to itself.
  COleVariant(const COleVariant& varSrc) : COleVariant(static_cast<const VARIANT&>(varSrc)) {}
  COleVariant(LPCTSTR lpszSrc);
  COleVariant(const CString& strSrc) : COleVariant((LPCTSTR)strSrc) {}
  COleVariant(BYTE nSrc);
  // vtSrc lets the same 16 bits be tagged as another type, such as VT_BOOL.
  COleVariant(short nSrc, VARTYPE vtSrc = VT_I2);
  COleVariant(LONG lSrc, VARTYPE vtSrc = VT_I4);
  COleVariant(float fltSrc);
  COleVariant(double dblSrc);
  COleVariant(const COleDateTime& dateSrc);
  ~COleVariant() { VariantClear(this); }

  void Clear() { VariantClear(this); }
  // Throws CInvalidArgException when the value cannot be converted.
  void ChangeType(VARTYPE vartype, LPVARIANT pSrc = nullptr);
  void Attach(VARIANT& varSrc);
  // Hands the contents over to the caller, who then has to release them with VariantClear.
  VARIANT Detach();

  // Needed although the VARIANT overload exists: the compiler's own copy assignment would copy the
  // BSTR pointer bit by bit, and two destructors would then clear the same text.
  COleVariant& operator=(const COleVariant& varSrc) { return *this = static_cast<const VARIANT&>(varSrc); }
  COleVariant& operator=(const VARIANT& varSrc);
  COleVariant& operator=(LPCTSTR lpszSrc);
  COleVariant& operator=(const CString& strSrc) { return *this = (LPCTSTR)strSrc; }
  COleVariant& operator=(BYTE nSrc);
  COleVariant& operator=(short nSrc);
  COleVariant& operator=(LONG lSrc);
  COleVariant& operator=(float fltSrc);
  COleVariant& operator=(double dblSrc);
  COleVariant& operator=(const COleDateTime& dateSrc);
  // symmetric: either side may be a plain VARIANT
  static bool VariantEqual(const VARIANT& a, const VARIANT& b);
  // Being defined inside the class, this is found only when at least one operand is a COleVariant.
  // For two plain VARIANTs call VariantEqual.
  friend bool operator==(const VARIANT& a, const VARIANT& b) { return VariantEqual(a, b); }
  friend bool operator!=(const VARIANT& a, const VARIANT& b) { return !VariantEqual(a, b); }
  // Gives the object itself, not a copy. A callee that overwrites it without clearing it first
  // loses any text it held.
  operator LPVARIANT() { return this; }
  operator const VARIANT*() const { return this; }
};

// A BSTR as UTF-8 text, and back.
CString BstrToCString(BSTR b);
// The caller owns the result and releases it with SysFreeString.
BSTR CStringToBstr(const CString& s);

CArchive& operator<<(CArchive& ar, const COleVariant& var);
CArchive& operator>>(CArchive& ar, COleVariant& var);
