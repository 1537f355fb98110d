/*
 * Gives objects a type at run time through class records that are kept in a registry and linked to
 * their base classes. Registrars add records and FromName searches them under one mutex; creating
 * by name joins that search to the record's factory function. CDumpContext gathers text in m_text
 * and hands objects over to their own Dump.
 */
#include <platform/classinit.h>
#include <platform/cnumber.h>
#include <platform/object.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Built on first use, so registrars running during static initialization find the mutex and the
// list ready in whatever order they run.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::vector<const CRuntimeClass*>& Registry() {
  static std::vector<const CRuntimeClass*> v;
  return v;
}
}  // namespace

// Schema 0xFFFF marks a class as not serializable, and the null base ends the walk in
// IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};
static const quilex::ClassRegistrar quilex_registrar_CObject(&CObject::classCObject);

// Only the pointer is stored, so the record must outlive its use through the registry. Registering
// the same record twice adds it once.
quilex::ClassRegistrar::ClassRegistrar(const CRuntimeClass* pClass) {
  if (!pClass) return;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (const CRuntimeClass* p : Registry())
    if (p == pClass) return;
  Registry().push_back(pClass);
}

void AfxClassInit(CRuntimeClass* pNewClass) { quilex::ClassRegistrar r(pNewClass); }

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

void CObject::Serialize(CArchive&) {}

void CObject::Dump(CDumpContext& dc) const {
  dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << (const void*)this << "\n";
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// A class counts as derived from itself; a null argument gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
    if (p == pBaseClass) return TRUE;
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (!lpszClassName) return nullptr;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (const CRuntimeClass* p : Registry())
    if (strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  const CRuntimeClass* p = FromName(lpszClassName);
  // FromName has released the mutex by now, so the factory may look up classes itself without
  // deadlock.
  return p ? p->CreateObject() : nullptr;
}

CDumpContext afxDump;

CDumpContext& CDumpContext::operator<<(LPCTSTR psz) {
  if (psz) m_text += psz;
  return *this;
}
CDumpContext& CDumpContext::operator<<(long long n) {
  m_text += std::to_string(n);
  return *this;
}
CDumpContext& CDumpContext::operator<<(double d) {
  char b[64];
  // %g keeps six significant digits: 1234567.0 becomes 1.23457e+06.
  quilex::CSnprintf(b, sizeof b, "%g", d);
  m_text += b;
  return *this;
}
CDumpContext& CDumpContext::operator<<(const void* p) {
  char b[32];
  snprintf(b, sizeof b, "%p", p);
  m_text += b;
  return *this;
}
CDumpContext& CDumpContext::operator<<(const CObject* p) {
  if (!p) return *this << "(null)";
  p->Dump(*this);
  return *this;
}
