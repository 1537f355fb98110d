// SECComDoc: a document driven by numbered commands from a controller,
// forwarding to it and broadcasting to attached documents; a pseudo path
// beginning "SEC++ " opens it without a file.
#pragma once

#include <platform/framework.h>

class SECComDoc : public CDocument {
  DECLARE_DYNCREATE(SECComDoc)
 public:
  SECComDoc();
  ~SECComDoc() override;

  virtual LRESULT OnNotifyCommand(LPARAM a, LPARAM b) { return 0; }
  virtual LRESULT OnUserCommand(int nType, LPARAM a, LPARAM b) { return 0; }
  virtual LRESULT OnActivateCommand() { return 0; }
  virtual LRESULT OnDataCommand(LPARAM a, LPARAM b);
  virtual LRESULT SendToController(LPARAM a, LPARAM b);
  virtual SECComDoc* GetNextDoc(POSITION& pos) const;
  virtual SECComDoc* GetPrevDoc(POSITION& pos) const;
  virtual POSITION GetFirstDocPosition() const { return m_listDocs.GetHeadPosition(); }
  virtual int GetDocCount() const { return int(m_listDocs.GetCount()); }
  virtual LRESULT Dispatch(int nType, LPARAM a, LPARAM b);
  virtual LRESULT NewAndDispatch(int nType, LPARAM a, LPARAM b);
  virtual void DetachDoc(SECComDoc* pDoc);
  virtual void ReleaseController(SECComDoc* pController);
  virtual void AttachDoc(SECComDoc* pDoc) { m_listDocs.AddTail(pDoc); }
  virtual void SetController(SECComDoc* pController) { m_pController = pController; }
  virtual LRESULT Broadcast(LPARAM a, LPARAM b);
  // The name the chart views use: passes a notification to the controller.
  int NotifyPartner(int code, void* record) { return (int)SendToController((LPARAM)code, (LPARAM)record); }

  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;

  static BOOL IsPseudoPath(LPCTSTR lpszPathName);

  int m_bBusy;
  CPtrList m_listDocs;
  SECComDoc* m_pController;
};
