// SECListBoxEditor: turns a dialog's list box into an editable list with a
// header strip (caption and New, Delete, Move Up, Move Down buttons), lines
// edited in place, an empty last line to add to, keyboard commands and
// reordering by dragging. A derived editor answers the changes through the
// override points; the dialog hears of them through WM_COMMAND.
#pragma once

#include <platform/barctrls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <toolkit/secres.h>

#include <string>

// Option bits of Initialize.
#define LBE_BROWSE 0x001
#define LBE_AUTOEDIT 0x002
#define LBE_BUTTONS 0x004
#define LBE_TOOLTIPS 0x008
#define LBE_SHORTCUTS 0x010
#define LBE_DRAGNDROP 0x020
#define LBE_NOTRAILINGBLANK 0x040
#define LBE_NEWBUTTON 0x100
#define LBE_DELBUTTON 0x200
#define LBE_UPBUTTON 0x400
#define LBE_DOWNBUTTON 0x800
#define LBE_DEFAULT 0xF7E

// Notification codes (WM_COMMAND to the dialog) besides LBN_SELCHANGE.
#define LBE_NOTIFY_DELETED 10
#define LBE_NOTIFY_MOVED 11

#define LBE_IDC_EDIT 100
#define LBE_IDC_BROWSE 101

class SECListBoxEditor;

class SECListBoxEditorHelper : public CListBox {
 public:
  explicit SECListBoxEditorHelper(SECListBoxEditor* pEditor) : m_pEditor(pEditor) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  SECListBoxEditor* m_pEditor;
  BOOL m_bLostFocus = FALSE;

 protected:
  void OnClick(UINT nFlags, CPoint point);
};

class SECListBoxEdit : public CEdit {
 public:
  SECListBoxEdit(SECListBoxEditorHelper* pList, int nLine, BOOL bNewLine, UINT nBrowseID, BOOL bAutoAdvance,
                 int nAdvanceCount);
  BOOL Start(LPCTSTR lpszInitial);
  // Writes the text into the line (keeping its item data) and selects it.
  void Commit();
  // Tells the list the edit is over (the editor destroys it).
  void End();
  void PostNcDestroy() override;

  SECListBoxEditorHelper* m_pList;
  int m_nLine;
  BOOL m_bNewLine;
  int m_nOldSel;
  UINT m_nBrowseID;
  BOOL m_bAutoAdvance;
  int m_nAdvanceCount;

 protected:
  afx_msg UINT OnGetDlgCode() { return DLGC_WANTALLKEYS; }
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()
};

// The hidden window that holds the mouse while a line of the list is
// dragged to a new place: it draws the drop line, scrolls the list while the
// pointer rests beyond it, and moves the line when the drag counts.
class SECListBoxDragWnd : public CWnd {
 public:
  // bExcludeLast: the list's last line (the empty one to add to) never moves
  // and nothing drops below it.
  SECListBoxDragWnd(CListBox* pList, BOOL bExcludeLast);
  ~SECListBoxDragWnd() override;
  // Drags line nSource pressed at the point (list client coordinates) until
  // the left button goes up. The line's new index when it moved, else -1.
  // Esc, the right button, the loss of the capture and WM_QUIT (given back
  // to the thread) cancel.
  int Track(int nSource, CPoint point);

  BOOL m_bDragging = FALSE;
  int m_nEdges = 0;  // where the pointer is beyond the list: 1 left, 2 above, 4 right, 8 below
  BOOL m_bMovedEnough = FALSE;
  BOOL m_bExcludeLast;
  DWORD m_dwLastScroll = 0;
  int m_nFirstDelay = 300;
  int m_nDelay = 300;
  int m_nMinDelay = 50;
  int m_nDelayStep = 50;
  DWORD m_dwStart = 0, m_dwEnd = 0;
  int m_nMinDragTime = 250;
  HCURSOR m_hDragCursor = nullptr;
  HCURSOR m_hOldCursor = nullptr;
  int m_nDropLineY = -1;
  int m_nSource = -1;
  int m_nTarget = -2;
  CPoint m_ptStart;
  BOOL m_bCancelled = FALSE;
  CListBox* m_pList;

 protected:
  void OnPointer(CPoint point);  // list client coordinates
  void AutoScroll();
  void DrawDropLine(int y);
  int MovableCount() const;
  int MoveLine();
};

// The tracker of a pressed header button: a hidden window holds the mouse
// while the button shows pressed with the pointer on it and normal off it.
class SECFakeButton : public CWnd {
 public:
  // The button at rectScreen with its two pictures: TRUE when the left
  // button goes up on it. The loss of the capture, Esc, the right button
  // and WM_QUIT cancel (FALSE).
  BOOL Track(const CRect& rectScreen, CBitmap* pNormal, CBitmap* pPressed);

  BOOL m_bInside = FALSE;
  BOOL m_bDone = FALSE;
  CBitmap* m_pPressed = nullptr;
  CBitmap* m_pNormal = nullptr;
  CRect m_rect;

 protected:
  // Draws the button on the display.
  void Draw(BOOL bPressed);
};

class SECListBoxEditor : public CWnd {
  DECLARE_DYNAMIC(SECListBoxEditor)
 public:
  SECListBoxEditor();
  ~SECListBoxEditor() override;

  virtual BOOL Initialize(UINT nListID, CWnd* pParent, int nStyle = LBE_DEFAULT) {
    return Initialize(pParent, nListID, nStyle);
  }
  virtual BOOL Initialize(CWnd* pParent, UINT nListID, int nStyle = LBE_DEFAULT);
  virtual void SetAutoAdvance(BOOL bOn) { m_bAutoAdvance = bOn; }
  virtual void EndEdit();
  virtual void NotifySelChange();
  virtual void OnEditEnded();
  virtual void OnItemTextChanged(int nIndex, CString strOld, CString strNew);
  virtual void OnItemAdded(int nIndex, CString strText);
  virtual void OnItemMoved(int nOldIndex, int nNewIndex, CString strText);
  virtual BOOL CanDeleteItem(int /*nIndex*/, CString /*strText*/) { return TRUE; }
  virtual void OnNewItem();
  virtual void DeleteSelected();
  virtual void MoveDown();
  virtual void MoveUp();
  virtual void StartEditByKey(UINT nChar);
  virtual int CalcHeaderHeight();
  virtual void LayoutHeaderButtons();
  virtual void UpdateToolTips();
  virtual void RecalcLayout();
  virtual void SetButtons(int nStyle);
  virtual void EditItem(int nIndex, BOOL bNewLine, LPCTSTR lpszInitial);
  virtual BOOL SwapWithPrevious(int nIndex);
  virtual BOOL DeleteItem(int nIndex);
  virtual void SetAdvanceCount(int nCount) { m_nAdvanceCount = nCount; }
  virtual void OnBrowse() {}

  CListBox* GetListBox() const { return m_pList; }
  BOOL IsEditing() const { return m_pEdit != nullptr; }
  SECListBoxEdit* GetEdit() const { return m_pEdit; }
  int GetLastIndex() const { return m_nLastIndex; }
  int GetMovedToIndex() const { return m_nMovedTo; }
  CRect GetButtonRect(int n) const { return m_rectButtons[n]; }
  int GetStyleBits() const { return m_nStyle; }
  // Drags line nLine from the point (list client coordinates) until the
  // button goes up; TRUE when it moved. Esc, the right button, the loss of
  // the capture and WM_QUIT cancel.
  BOOL DragLine(int nLine, CPoint point);
  // Whether line n is the automatic empty last line.
  BOOL IsBlankLastLine(int n) const;
  void SendNotify(UINT nCode);
  // Moves the current line one place up (-1) or down (+1).
  void MoveLine(int nDir);

  CButton m_browse;
  CToolTipCtrl m_tips;
  SECListBoxEdit* m_pEdit = nullptr;
  SECListBoxEditorHelper* m_pList = nullptr;
  CRect m_rectButtons[4];
  BOOL m_bButton[4] = {TRUE, TRUE, TRUE, TRUE};
  int m_nStyle = 0;
  BOOL m_bInitialized = FALSE;
  int m_nHeaderHeight = 0;
  BOOL m_bAdding = FALSE;
  CString m_strOldText;
  std::string m_strTyped;  // the first bytes of a character typed to start an edit
  BOOL m_bEditCancelled = FALSE;
  int m_nLastIndex = -1, m_nMovedTo = -1;
  BOOL m_bAutoAdvance = FALSE;
  int m_nAdvanceCount = 1;
  CBitmap m_bitmaps[4];

 protected:
  // Runs a header button pressed at the point; TRUE when released on it.
  BOOL TrackButton(int n, CPoint point);
  // Draws header button n at (x, y), raised or pressed.
  void DrawButton(CDC* pDC, int n, BOOL bPressed, int x, int y);
  void DrawButton(CDC* pDC, int n, BOOL bPressed) {
    DrawButton(pDC, n, bPressed, m_rectButtons[n].left, m_rectButtons[n].top);
  }
  void RunButton(int n);
  void EnsureBlankLastLine();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg LRESULT OnNcHitTest(CPoint) { return HTCLIENT; }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  DECLARE_MESSAGE_MAP()
};
