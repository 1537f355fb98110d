// The currency edit: a single-line window for money amounts.  It holds a
// magnitude and a sign, always shows them formatted by its number format,
// and lets the user edit the amount digit by digit with its own caret,
// selection, undo, clipboard and context menu; its drop-down button (F2,
// F4, Alt+Down) opens the pop-up calculator.
#pragma once

#include <grid/gxcurfmt.h>
#include <grid/gxdropedit.h>

class CGXBPopupCalculator;

// The editing commands of the context menu (the framework's numbers).
#ifndef ID_EDIT_CLEAR
#define ID_EDIT_CLEAR 0xE120
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_EDIT_UNDO 0xE12B
#endif

class CGXBCurrencyEdit : public CGXBDropEdit {
 public:
  using Format = CGXBCurrencyFormat;

  CGXBCurrencyEdit();
  ~CGXBCurrencyEdit() override;

  // Registers the window class "CGXBCurrencyEdit" (once); FALSE on failure.
  static BOOL RegisterClass();
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

  void SetValue(double dValue, BOOL bRedraw = TRUE);
  void SetValue(double dMagnitude, BOOL bNegative, BOOL bRedraw);
  void GetValue(double& dValue) const { dValue = m_bNegative ? -m_dValue : m_dValue; }
  BOOL IsNegative() const { return m_bNegative; }
  void SetFormat(const Format& format);
  void GetFormat(Format& format) const { format.Copy(*m_pFormat); }
  const Format& GetFormatRef() const { return *m_pFormat; }
  // Stores a text without parsing it.
  void SetWindowTextDirect(LPCTSTR psz);
  void SetAlignment(int nAlign);
  int GetAlignment() const;
  BOOL IsReadOnly() const;
  void SetReadOnly(BOOL bReadOnly = TRUE);
  BOOL IsOverwrite() const { return m_bOverwrite; }
  BOOL CanUndo() const { return m_bCanUndo; }

  // caret and selection (character indexes into the window text)
  int GetCaretPos() const { return m_nCaret; }
  void GetSelection(int& nStart, int& nEnd) const {
    nStart = m_nSelStart;
    nEnd = m_nSelEnd;
  }
  BOOL HasSelection() const { return m_nSelStart != -1 && m_nSelStart != m_nSelEnd; }
  BOOL SetSelection(int a, int b);
  void MoveCaret(int pos, BOOL bUpdateSel);

  virtual BOOL ShowCalculator();
  virtual void PreparePasteText(CString& text);
  virtual CMenu* CreateContextMenu();
  virtual void DestroyContextMenu(CMenu* pMenu);
  virtual void BackspaceChar();
  virtual void DeleteChar();
  virtual void InsertText(LPCTSTR psz);
  virtual void PaintBackground(CDC* pDC);
  virtual void SaveUndoState(LPCTSTR pszText, int nCaret);
  virtual void ShowEditCaret(int pos);
  virtual void HideEditCaret();
  virtual void DrawDecimalLine(CDC* pDC, int x);
  virtual void ToggleSign();
  virtual void ToggleOverwrite() { m_bOverwrite = !m_bOverwrite; }

  void OnClickedBtn() override { ShowCalculator(); }

  // editing commands (also reached by their messages and the context menu)
  void Undo();
  void Copy();
  void Cut();
  void Paste();
  void Clear();

  // The window text (empty without a window).
  CString GetText() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnSetText(LPCTSTR psz);
  void OnChar(UINT ch);
  void OnKeyDown(UINT vk);
  void Paint(CDC* pDC);
  CRect GetTextRect(CDC* pDC, const CString& text, int* pLeft) const;
  int TextLeft() const;
  int CharFromPoint(int x) const;
  void AdjustCaretToNumber();
  BOOL IsNumberSelected(BOOL& bBeyond) const;
  // Stores a text through WM_SETTEXT with drawing off; the text it became.
  CString StoreText(const CString& text);
  void Changed(const CString& oldText, int oldCaret);
  void NotifyParent(UINT code);
  int SelMin() const;
  int SelMax() const;

  BOOL m_bNegative = FALSE;
  BOOL m_bCanUndo = FALSE;
  BOOL m_bParseOnSetText = TRUE;
  BOOL m_bMouseSelecting = FALSE;
  BOOL m_bOverwrite = FALSE;
  struct UndoRecord {
    CString text;
    int caret = -1;
    int selStart = -1;
    int selEnd = 0;
  } m_undo;
  double m_dValue = 0;
  Format* m_pFormat = nullptr;
  HFONT m_hFont = nullptr;
  int m_nCaret = 0;
  int m_nSelStart = -1;
  int m_nSelEnd = 0;
  int m_nRightMargin = 0;
  int m_nLeftMargin = 0;
  // Where a decimal separator was typed into an amount without decimals:
  // the digits typed there after it are no part of the whole amount (12.5
  // is never 125) and are refused while text and caret stay so.
  CString m_strPointText;
  int m_nPointCaret = -1;
};
