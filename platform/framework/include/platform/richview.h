// The rich-edit view and document: a view that is a rich edit control, and a
// document whose file is the control's text as rich text (RTF).  Embedded
// objects are not supported: the container item exists so that programs can
// name it, and no object is ever created in it.
#pragma once

#include <platform/framework.h>
#include <platform/richedit.h>

#include <vector>

#ifndef ID_EDIT_CLEAR
#define ID_EDIT_CLEAR 0xE120
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_EDIT_UNDO 0xE12B
#endif

class CDialog;
class CRichEditDoc;
class CRichEditView;
struct REOBJECT;

// An object embedded in a rich-edit document.  Serialisable; it carries no
// object of its own.
class CRichEditCntrItem : public CObject {
  DECLARE_SERIAL(CRichEditCntrItem)
 public:
  explicit CRichEditCntrItem(REOBJECT* preo = nullptr, CRichEditDoc* pContainer = nullptr);
  ~CRichEditCntrItem() override = default;
  CRichEditDoc* GetDocument() const { return m_pDocument; }
  void Serialize(CArchive& ar) override;

 protected:
  CRichEditDoc* m_pDocument;
};

class CRichEditDoc : public CDocument {
  DECLARE_DYNAMIC(CRichEditDoc)
 public:
  CRichEditDoc();
  ~CRichEditDoc() override = default;

  // The item for an embedded object (programs override it to make their own).
  virtual CRichEditCntrItem* CreateClientItem(REOBJECT* preo = nullptr) const = 0;
  CRichEditView* GetView() const;

  // Loading reads the file as rich text, or as plain text when it is not
  // rich text; storing writes rich text (m_bRTF) or plain text.
  void Serialize(CArchive& ar) override;
  void DeleteContents() override;
  BOOL OnNewDocument() override;

  BOOL m_bRTF;
};

class CRichEditView : public CView {
  DECLARE_DYNCREATE(CRichEditView)
 public:
  CRichEditView();
  ~CRichEditView() override;

  CRichEditCtrl& GetRichEditCtrl() const;
  CRichEditDoc* GetDocument() const;

  void SetDefaultCharFormat(CHARFORMAT& cf);
  CHARFORMAT& GetDefaultCharFormat();
  void SetCharFormat(CHARFORMAT cf);
  void SetParaFormat(PARAFORMAT& pf);

  // Printing: the characters [nIndexStart, nIndexStop) into pDC, page by
  // page inside m_rectMargin of m_sizePaper (twips); answers the first
  // character of the next page.
  long PrintPage(CDC* pDC, long nIndexStart, long nIndexStop);
  long PrintInsideRect(CDC* pDC, RECT& rectLayout, long nIndexStart, long nIndexStop, BOOL bOutput);
  // Moves a dialog that covers the caret off it (below the caret's line,
  // or above it when there is no room below).
  void AdjustDialogPosition(CDialog* pDlg);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* pDC) override { (void)pDC; }
  void OnInitialUpdate() override;

  // The framework's print loop: the pages are found one after the other as
  // they are printed; the job ends after the page that holds the last text.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  enum WordWrapType { WrapNone = 0, WrapToWindow = 1, WrapToTargetDevice = 2 };
  int m_nWordWrap;
  SIZE m_sizePaper;   // twips
  RECT m_rectMargin;  // twips

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnEditChange();
  afx_msg void OnEditUndo();
  afx_msg void OnEditCut();
  afx_msg void OnEditCopy();
  afx_msg void OnEditPaste();
  afx_msg void OnEditClear();
  afx_msg void OnEditSelectAll();
  afx_msg void OnUpdateNeedSel(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);

  // The first character of each page found so far (printing).
  std::vector<long> m_aPageStart;
  BOOL PaginateTo(CDC* pDC, CPrintInfo* pInfo);
  long TextLength() const;

  mutable CRichEditCtrl m_wndRich;  // a wrapper of this window's handle (not in the handle map)
  CHARFORMAT m_charformat;

  DECLARE_MESSAGE_MAP()
};
