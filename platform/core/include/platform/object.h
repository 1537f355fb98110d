// CObject and run-time class records: IsKindOf, dynamic creation by class
// record or by class name, serialisation schema.
#pragma once

#include <platform/cstring.h>

// Gives each class that uses the macros one static record holding its name, size, schema, factory
// and a link to its base's record. The DECLARE_ macros add the record and a GetRuntimeClass
// override to a class, and the matching IMPLEMENT_ macros define them and register the record by
// name. An object reaches its record through the virtual GetRuntimeClass, on which type tests and
// checked casts rest. A class without the macros inherits the override and so answers with its
// nearest base's record.
class CObject;
class CArchive;
class CDumpContext;

#define VERSIONABLE_SCHEMA (0x80000000u)

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
  // Needs a factory as well as a schema: IMPLEMENT_DYNCREATE supplies a factory but schema 0xFFFF,
  // so the answer is FALSE, while IMPLEMENT_SERIAL with schema 1 gives TRUE.
  BOOL IsSerializable() const { return m_wSchema != 0xFFFF && m_pfnCreateObject != nullptr; }

  // Lookup among every class record linked into the program.
  static const CRuntimeClass* FromName(LPCSTR lpszClassName);
  static CObject* CreateObject(LPCSTR lpszClassName);

  void Store(CArchive& ar) const;
  static const CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

namespace quilex {
// Adds a class record to the by-name registry (done by the IMPLEMENT_ macros).
struct ClassRegistrar {
  explicit ClassRegistrar(const CRuntimeClass* pClass);
};
}  // namespace quilex

// Pastes the name, so RUNTIME_CLASS(CFoo) is &CFoo::classCFoo; a name qualified with its namespace
// does not paste. The const_cast only fits the pointer types in use: the record itself is const
// and must not be written.
#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

// Leaves the access at public, so members declared after it need their own access label.
#define DECLARE_DYNAMIC(class_name)             \
 public:                                        \
  static const CRuntimeClass class##class_name; \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
  DECLARE_DYNCREATE(class_name)    \
  friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// The record is built from constants and addresses alone, so it is ready before any constructor of
// a static object runs, and a derived record may point to a base record in another source file.
// The registrar does run as such a constructor, so a lookup by name from another file's static
// initialiser may come too early.
#define QUILEX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                                 \
  const CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class class_name), (UINT)(wSchema), \
                                                       pfnNew, RUNTIME_CLASS(base_class_name)};                     \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }                          \
  static const quilex::ClassRegistrar quilex_registrar_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  QUILEX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The class needs a default constructor and must not be abstract; whoever calls the factory owns
// the new object.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)         \
  CObject* class_name::CreateObject() { return new class_name; } \
  QUILEX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                  \
  CObject* class_name::CreateObject() { return new class_name; }                                \
  QUILEX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
  [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& pOb) {                       \
    pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                   \
    return ar;                                                                                  \
  }

// Evaluates object up to three times, so pass an expression without side effects; a null pointer
// gives nullptr.
#define DYNAMIC_DOWNCAST(class_name, object) \
  (((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name))) ? static_cast<class_name*>(object) : nullptr)
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  BOOL IsSerializable() const;
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const {}
  virtual void Dump(CDumpContext& dc) const;

  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// Diagnostic dump output; collects text (tests read it) and nothing more.
class CDumpContext {
 public:
  CDumpContext& operator<<(LPCTSTR psz);
  CDumpContext& operator<<(const CString& s) { return *this << (LPCTSTR)s; }
  CDumpContext& operator<<(long long n);
  CDumpContext& operator<<(int n) { return *this << (long long)n; }
  CDumpContext& operator<<(unsigned n) { return *this << (long long)n; }
  CDumpContext& operator<<(double d);
  CDumpContext& operator<<(const void* p);
  // A pointer to a class derived from CObject prefers this overload to the const void* one,
  // provided the class is fully defined at the call.
  CDumpContext& operator<<(const CObject* p);
  CDumpContext& operator<<(const CObject& o) { return *this << &o; }
  int GetDepth() const { return m_nDepth; }
  void SetDepth(int n) { m_nDepth = n; }
  void Flush() {}
  std::string m_text;

 private:
  int m_nDepth = 0;
};
extern CDumpContext afxDump;

// Diagnostic allocation and pointer checks of the other platform: plain new,
// and a pointer is valid when it is not null.
#ifndef DEBUG_NEW
#define DEBUG_NEW new
#endif
inline BOOL AfxIsValidAddress(const void* p, UINT_PTR /*nBytes*/ = 1, BOOL /*bReadWrite*/ = TRUE) {
  return p != nullptr;
}
inline BOOL AfxIsValidString(LPCSTR psz, int /*nLength*/ = -1) { return psz != nullptr; }
