// SECStdBtn: one button of a customizable toolbar (a glyph button or a
// separator). Buttons are plain objects owned by their toolbar: they keep a
// command id, state bits and a rectangle, size themselves from the toolbar,
// turn a press and release into a command and draw themselves.
#pragma once

#include <platform/framework.h>

class SECCustomToolBar;
class SECStdBtn;

// The record of a button class: makes a new button of the class.
struct SECButtonClass {
  SECStdBtn* (*m_pfnCreateButton)();
  const SECButtonClass* m_pBaseClass;
};

// One entry of a button class table (the table ends with an entry without a
// class): the class a command id's button is made of, the style it gets and
// the data handed to it (a text button: two values, a text, a third value).
struct SECBtnMapEntry {
  const SECButtonClass* m_pBtnClass;
  UINT m_nID;
  DWORD m_nStyle;
  ULONG_PTR m_data[4];
};

// What the buttons of a toolbar (or of all the toolbars of a manager) draw
// with: a mask, a glyph and a work DC, the halftone brush of checked buttons,
// and, for one paint pass, a colour work bitmap and a monochrome mask.
class SECBtnDrawContext {
 public:
  SECBtnDrawContext();
  ~SECBtnDrawContext();
  // Work bitmaps of the given size compatible with the target; FALSE (nothing
  // kept) when they cannot be made.
  BOOL Begin(CDC* pTarget, int cx, int cy);
  void End();
  // Puts the bitmap into the glyph DC (null leaves it without a glyph).
  void SelectGlyph(HBITMAP hBitmap);
  // The 8 x 8 halftone of button face and highlight (again after a system
  // colour change).
  void CreateDitherBrush();

  CDC m_dcMask, m_dcGlyph, m_dcWork;
  CBrush m_brDither;
  CBitmap m_bmWork, m_bmMask;
  HGDIOBJ m_hOldWork = nullptr, m_hOldMask = nullptr, m_hOldGlyph = nullptr;
  HBITMAP m_hGlyph = nullptr;
  BOOL m_bBegun = FALSE;
};

// Button state bits (low word: button styles; bits 16-23: states).
#define SEC_TBBS_SEPARATOR 0x00000001L
#define SEC_TBBS_CHECKBOX 0x00000002L
#define SEC_TBBS_GROUP 0x00000004L
#define SEC_TBBS_DROPDOWN 0x00000008L
#define SEC_TBBS_CHECKED 0x00010000L
#define SEC_TBBS_PRESSED 0x00020000L
#define SEC_TBBS_DISABLED 0x00040000L
#define SEC_TBBS_HIDDEN 0x00080000L
#define SEC_TBBS_INDETERMINATE 0x00100000L
#define SEC_TBBS_WRAPPED 0x00200000L
#define SEC_TBBS_CUSTOMSEL 0x01000000L
#define SEC_TBBS_HOT 0x02000000L
#define SEC_TBBS_NOCMDUIDISABLE 0x10000000L
#define SEC_TBBS_VCENTER 0x20000000L

// Toolbar notification codes sent by buttons.
#define SEC_TBN_DROPDOWN (-710)

class SECStdBtn {
 public:
  SECStdBtn();
  virtual ~SECStdBtn() = default;

  virtual void SetVertical(BOOL bVertical) { m_bVertical = bVertical; }
  virtual void SetStyle(DWORD nStyle) { m_nStyle = nStyle; }
  virtual DWORD GetStyle() const { return m_nStyle; }
  virtual BOOL HasStyle(DWORD bits) const { return (m_nStyle & bits) == bits; }
  virtual void SetPos(int x, int y) {
    m_x = x;
    m_y = y;
  }
  virtual void Invalidate(BOOL bErase = FALSE) const;
  virtual void Init(SECCustomToolBar* pOwner, const UINT* pData);
  virtual BOOL CanDrag() const { return TRUE; }
  virtual void Draw(CDC& dc, SECBtnDrawContext& ctx);
  virtual BOOL Press(int x, int y);
  virtual void TrackPress(int x, int y);
  virtual void CancelPress();
  // The command the release gives: 0 outside the button.
  virtual UINT Release(int x, int y);
  virtual void OnBarStyleChange(DWORD) {}
  virtual INT_PTR OnToolHitTest(int x, int y, TOOLINFO* pTI) const;
  // Kind 1 only: the bits of dwClear are cleared, those of dwSet set.
  virtual void ModifyState(int nKind, DWORD dwSet, DWORD dwClear);
  virtual void RecalcSize();
  // Extra bytes saved with the button in the toolbar's contents (none for
  // the toolkit's own buttons).
  virtual void GetSaveData(int& nLength, const BYTE*& pData) const {
    nLength = 0;
    pData = nullptr;
  }
  virtual void SetSaveData(int /*nLength*/, const BYTE* /*pData*/) {}
  // The data of the button's class table entry (nothing for a glyph button).
  virtual void SetMapData(const ULONG_PTR* /*pData*/) {}
  virtual const SECButtonClass* GetButtonClass() const { return &classSECStdBtn; }
  static const SECButtonClass classSECStdBtn;
  virtual void SendNotify(int nCode, int a, int b);
  // Draws into the context's work bitmap at (x, y, cx, cy); nImageWidth -1
  // is the owner's glyph width.
  virtual void DrawFace(SECBtnDrawContext& ctx, BOOL bNoState, int x, int y, int cx, int cy, int nImageWidth = -1);
  virtual void DrawDisabledGlyph(SECBtnDrawContext& ctx, int x, int y, int cx, int cy);
  virtual void DrawCheckedPattern(SECBtnDrawContext& ctx, int x, int y, int cx, int cy);
  virtual void DrawIndeterminate(SECBtnDrawContext& ctx, int x, int y, int cx, int cy);
  virtual void DrawSelectionFrame(SECBtnDrawContext& ctx);
  // Puts the command's glyph into the context; FALSE when it has none.
  virtual BOOL SelectGlyph(SECBtnDrawContext& ctx);
  virtual BOOL DrawSeparator(CDC& dc);
  virtual void DrawButton(SECBtnDrawContext& ctx);
  virtual void BlitGlyph(int x, int y, int cx, int cy, SECBtnDrawContext& ctx, int xSrc, int ySrc);
  // With an active theme and an owner with extended styles 0x100 and
  // 0x1000, the themed bar's background shows through the work bitmap's
  // button-face pixels (ShowBackgroundThrough); otherwise nothing.
  virtual void MakeBackgroundTransparent(CDC& dc, SECBtnDrawContext& ctx);
  virtual void DrawSelection(SECBtnDrawContext& ctx);
  virtual void BlitToTarget(CDC& dc, SECBtnDrawContext& ctx);
  // Replaces the work bitmap's button-face pixels by what the target shows
  // at the button's place.
  void ShowBackgroundThrough(CDC& dc, SECBtnDrawContext& ctx);

  // The glyph's place in the work bitmap and the mask of its background
  // (face and highlight pixels white) over the button's inside.
  CPoint GlyphPos(int cx, int cy) const;
  void MakeMask(SECBtnDrawContext& ctx, int x, int y, int cx, int cy);

  CRect GetRect() const { return CRect(m_x, m_y, m_x + m_cx, m_y + m_cy); }
  BOOL IsSeparator() const { return (m_nStyle & SEC_TBBS_SEPARATOR) != 0; }

  UINT m_nID = 0;
  int m_nImage = 0;
  DWORD m_nStyle = 0;
  int m_x = -1, m_y = -1;
  int m_cx = 23, m_cy = 22;
  int m_nType = 0;  // 0 glyph button or separator, 3 text button
  SECCustomToolBar* m_pOwner = nullptr;
  BOOL m_bVertical = FALSE;
  BOOL m_bHasGlyph = FALSE;  // the last SelectGlyph found one
};
