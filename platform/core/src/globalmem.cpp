/*
 * Keeps Windows-style global memory blocks on the C heap and builds a memory file on them. One
 * table, guarded by one mutex, maps a handle to its Block; calls that take a handle look it up
 * there, so an unknown one gives a failure value instead of being dereferenced. CSharedFile
 * replaces the allocation calls of CMemFile, so that its buffer is the data of such a block. It
 * holds a lock on the block while using it and gives that lock up in Detach.
 */
#include <platform/globalmem.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

struct Block {
  BYTE* data;
  // The size asked for, which may be 0 although one byte is then allocated.
  SIZE_T size;
  UINT flags;
  UINT locks;
};

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<const void*, Block*>& Handles() {
  static std::unordered_map<const void*, Block*> h;
  return h;
}

Block* Find(HGLOBAL h) {
  auto it = Handles().find(h);
  return it == Handles().end() ? nullptr : it->second;
}

// A movable block is known by the address of its Block, which stays the same when the data moves.
// The handle of a fixed block is the data pointer itself, so callers can use it without locking.
HGLOBAL HandleOf(Block* b) { return (b->flags & GMEM_MOVEABLE) ? (HGLOBAL)b : (HGLOBAL)b->data; }

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  BYTE* data =
      static_cast<BYTE*>((uFlags & GMEM_ZEROINIT) ? calloc(dwBytes ? dwBytes : 1, 1) : malloc(dwBytes ? dwBytes : 1));
  if (!data) return nullptr;
  Block* b = new Block{data, dwBytes, uFlags, 0};
  std::lock_guard<std::mutex> lock(Mutex());
  HGLOBAL h = HandleOf(b);
  Handles()[h] = b;
  return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  std::lock_guard<std::mutex> lock(Mutex());
  Block* b = Find(hMem);
  if (!b) return nullptr;
  if (uFlags & GMEM_MODIFY) {
    return hMem;  // attribute changes only: nothing to do here
  }
  if (!(b->flags & GMEM_MOVEABLE) && !(uFlags & GMEM_MOVEABLE) && dwBytes > b->size) return nullptr;
  if ((b->flags & GMEM_MOVEABLE) && b->locks && dwBytes > b->size) return nullptr;  // a locked block stays put
  BYTE* data = static_cast<BYTE*>(realloc(b->data, dwBytes ? dwBytes : 1));
  if (!data) return nullptr;
  if (dwBytes > b->size && (uFlags & GMEM_ZEROINIT)) memset(data + b->size, 0, dwBytes - b->size);
  // The handle of a fixed block changes when realloc moves its data, so the entry is taken out and
  // stored again under the handle that is now right.
  Handles().erase(hMem);
  b->data = data;
  b->size = dwBytes;
  HGLOBAL h = HandleOf(b);
  Handles()[h] = b;
  return h;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(Mutex());
  Block* b = Find(hMem);
  if (!b) return nullptr;
  if ((b->flags & GMEM_MOVEABLE) && b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->data;
}

// TRUE means that locks remain. The call that releases the last lock returns FALSE, as does one
// for an unknown or unlocked handle.
BOOL GlobalUnlock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(Mutex());
  Block* b = Find(hMem);
  if (!b || !b->locks) return FALSE;
  return --b->locks > 0;
}

// Returns null on success and the handle itself if it is unknown. A block is freed even while it
// is locked.
HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  std::lock_guard<std::mutex> lock(Mutex());
  Block* b = Find(hMem);
  if (!b) return hMem;
  Handles().erase(hMem);
  free(b->data);
  delete b;
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(Mutex());
  Block* b = Find(hMem);
  return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(Mutex());
  Block* b = Find(hMem);
  return b ? ((b->flags & ~GMEM_LOCKCOUNT) | b->locks) : 0x8000;  // GMEM_INVALID_HANDLE
}

HGLOBAL GlobalHandle(LPCVOID pMem) {
  std::lock_guard<std::mutex> lock(Mutex());
  for (auto& [h, b] : Handles())
    if (b->data == pMem) return const_cast<void*>(h);
  return nullptr;
}

// ---- CSharedFile ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes) : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags) {}

CSharedFile::~CSharedFile() { Close(); }

BYTE* CSharedFile::Alloc(SIZE_T nBytes) {
  HGLOBAL h = GlobalAlloc(m_nAllocFlags, nBytes);
  if (!h) return nullptr;
  m_hGlobalMemory = h;
  return static_cast<BYTE*>(GlobalLock(h));
}

BYTE* CSharedFile::Realloc(BYTE*, SIZE_T nBytes) {
  if (!m_hGlobalMemory) return nullptr;
  // A locked movable block may not grow, so the file's own lock is given up for the call. If the
  // call fails, the lock is taken again and the old block stays usable.
  GlobalUnlock(m_hGlobalMemory);
  HGLOBAL h = GlobalReAlloc(m_hGlobalMemory, nBytes, GMEM_MOVEABLE);
  if (!h) {
    GlobalLock(m_hGlobalMemory);
    return nullptr;
  }
  m_hGlobalMemory = h;
  return static_cast<BYTE*>(GlobalLock(h));
}

void CSharedFile::Free(BYTE*) {
  if (!m_hGlobalMemory) return;
  GlobalUnlock(m_hGlobalMemory);
  GlobalFree(m_hGlobalMemory);
  m_hGlobalMemory = nullptr;
}

// The caller now owns the block and must free it; the file's lock is already released.
HGLOBAL CSharedFile::Detach() {
  HGLOBAL h = m_hGlobalMemory;
  if (h) GlobalUnlock(h);
  m_hGlobalMemory = nullptr;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return h;
}

// Works on the caller's block directly and treats all of it as file content. The file keeps its
// lock until Close.
void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow) {
  Close();
  BYTE* p = static_cast<BYTE*>(GlobalLock(hGlobalMemory));
  if (!p) AfxThrowInvalidArgException();
  m_hGlobalMemory = hGlobalMemory;
  m_lpBuffer = p;
  m_nBufferSize = m_nFileSize = GlobalSize(hGlobalMemory);
  m_nPosition = 0;
  if (!bAllowGrow) m_nGrowBytes = 0;
  m_bAutoDelete = FALSE;  // the caller keeps the block
}

void CSharedFile::Close() {
  if (m_hGlobalMemory) {
    // An owned block is freed; one from SetHandle is only unlocked and forgotten.
    if (m_bAutoDelete) {
      Free(m_lpBuffer);
    } else {
      GlobalUnlock(m_hGlobalMemory);
      m_hGlobalMemory = nullptr;
    }
  }
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
}
