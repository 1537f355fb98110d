// Synchronisation classes of the class library: CCriticalSection (recursive)
// and CEvent, on the handles of <platform/sync.h>.
#pragma once

#include <platform/sync.h>

class CSyncObject {
 public:
  explicit CSyncObject(LPCTSTR pstrName) {}
  virtual ~CSyncObject() {
    if (m_hObject) ::CloseHandle(m_hObject);
  }
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;
  operator HANDLE() const { return m_hObject; }
  virtual BOOL Lock(DWORD dwTimeout = INFINITE) {
    return m_hObject && ::WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0;
  }
  virtual BOOL Unlock() = 0;
  HANDLE m_hObject = nullptr;
};

class CCriticalSection : public CSyncObject {
 public:
  CCriticalSection() : CSyncObject(nullptr) { ::InitializeCriticalSection(&m_sect); }
  ~CCriticalSection() override { ::DeleteCriticalSection(&m_sect); }
  operator CRITICAL_SECTION*() { return &m_sect; }
  BOOL Lock() {
    ::EnterCriticalSection(&m_sect);
    return TRUE;
  }
  // A critical section has no time-out: any value waits until it is free.
  BOOL Lock(DWORD) override { return Lock(); }
  BOOL Unlock() override {
    ::LeaveCriticalSection(&m_sect);
    return TRUE;
  }
  CRITICAL_SECTION m_sect;
};

class CEvent : public CSyncObject {
 public:
  // A named event is shared by the processes of the session.
  explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR lpszName = nullptr,
                  LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr)
      : CSyncObject(lpszName) {
    m_hObject = ::CreateEvent(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
  }
  BOOL SetEvent() { return ::SetEvent(m_hObject); }
  BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
  BOOL Unlock() override { return TRUE; }
};
