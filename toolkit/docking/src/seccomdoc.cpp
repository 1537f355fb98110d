// SECComDoc: numbered commands, the controller and attached documents.
#include <toolkit/seccomdoc.h>

#include <platform/globalmem.h>

#include <cstdio>
#include <cstring>

IMPLEMENT_DYNCREATE(SECComDoc, CDocument)

namespace {
// Six characters with the trailing space; IsPseudoPath compares 6 and OnOpenDocument skips 6, so a
// new prefix means changing those numbers too.
constexpr const char* kPrefix = "SEC++ ";
}

SECComDoc::SECComDoc() : m_bBusy(0), m_pController(nullptr) {}

// Both directions of the link are cut, so neither the controller nor an attached document keeps a
// pointer to this object. The list does not own its documents; RemoveAll drops the pointers.
SECComDoc::~SECComDoc() {
  if (m_pController) m_pController->DetachDoc(this);
  for (POSITION pos = m_listDocs.GetHeadPosition(); pos;)
    static_cast<SECComDoc*>(m_listDocs.GetNext(pos))->ReleaseController(this);
  m_listDocs.RemoveAll();
}

// Takes over the global memory handle in a and frees it, so the sender must not use it afterwards.
LRESULT SECComDoc::OnDataCommand(LPARAM a, LPARAM) {
  if (a) ::GlobalFree(reinterpret_cast<HGLOBAL>(a));
  return 0;
}

LRESULT SECComDoc::SendToController(LPARAM a, LPARAM b) {
  if (!m_pController) return 0;
  // While the controller works, a command of type 0x7FFF or below sent back to this document gets
  // 1 from Dispatch instead of being handled again.
  m_bBusy = 1;
  const LRESULT r = m_pController->Dispatch(3, a, b);
  m_bBusy = 0;
  return r;
}

SECComDoc* SECComDoc::GetNextDoc(POSITION& pos) const { return static_cast<SECComDoc*>(m_listDocs.GetNext(pos)); }
SECComDoc* SECComDoc::GetPrevDoc(POSITION& pos) const { return static_cast<SECComDoc*>(m_listDocs.GetPrev(pos)); }

LRESULT SECComDoc::Dispatch(int nType, LPARAM a, LPARAM b) {
  // Tested before the busy flag, so user commands get through even during SendToController.
  if (nType > 0x7FFF) return OnUserCommand(nType, a, b);
  if (m_bBusy) return 1;
  switch (nType) {
    case 0: return 1;
    case 1: return OnActivateCommand();
    case 2: return OnDataCommand(a, b);
    case 3: return OnNotifyCommand(a, b);
    default: return 0;
  }
}

LRESULT SECComDoc::NewAndDispatch(int nType, LPARAM a, LPARAM b) {
  OnNewDocument();
  return Dispatch(nType, a, b);
}

void SECComDoc::DetachDoc(SECComDoc* pDoc) {
  if (POSITION pos = m_listDocs.Find(pDoc)) m_listDocs.RemoveAt(pos);
}

void SECComDoc::ReleaseController(SECComDoc* pController) {
  if (m_pController == pController) m_pController = nullptr;
}

LRESULT SECComDoc::Broadcast(LPARAM a, LPARAM b) {
  LRESULT r = 0;
  for (POSITION pos = m_listDocs.GetHeadPosition(); pos;) {
    auto* doc = static_cast<CObject*>(m_listDocs.GetNext(pos));
    // Answers are combined bit by bit: 0 and 1 give 1, and a busy document adds 1.
    if (doc && doc->IsKindOf(RUNTIME_CLASS(SECComDoc))) r |= static_cast<SECComDoc*>(doc)->Dispatch(3, a, b);
  }
  return r;
}

BOOL SECComDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL SECComDoc::IsPseudoPath(LPCTSTR p) { return p && std::strlen(p) > 5 && std::strncmp(p, kPrefix, 6) == 0; }

BOOL SECComDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  if (!IsPseudoPath(lpszPathName)) return CDocument::OnOpenDocument(lpszPathName);
  OnNewDocument();
  int value = 0, used = 0;
  // The %n is not counted by sscanf, so a result of 1 means the number was read. "SEC++ 1"
  // activates; "SEC++ 2" just leaves a new document, and both succeed.
  if (std::sscanf(lpszPathName + 6, "%d %n", &value, &used) == 1 && value == 1) OnActivateCommand();
  return TRUE;
}

// A pseudo path is not handed to the base class, so it is neither stored as the path nor added to
// the recent files here; the document just gets a title.
void SECComDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
  if (!IsPseudoPath(lpszPathName)) {
    CDocument::SetPathName(lpszPathName, bAddToMRU);
    return;
  }
  CString title;
  if (CDocTemplate* t = GetDocTemplate()) t->GetDocString(title, CDocTemplate::docName);
  if (title.IsEmpty()) title = "Untitled";
  SetTitle(title);
}
