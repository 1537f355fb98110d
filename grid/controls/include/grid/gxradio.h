// Radio-button cells: the choice list's non-empty lines as buttons; the
// value is the decimal index of the chosen one (empty: none).
#pragma once

#include <grid/gxctrl.h>

#include <vector>

constexpr WORD GX_IDS_CTRL_RADIOBTN = 52515;
constexpr WORD GX_IDS_CTRL_RADIOBTN3D = 52524;
constexpr WORD GX_IDS_CTRL_RADIOBTN3DEX = 20136;
constexpr WORD GX_IDS_CTRL_RADIOBTNEX = 20137;
constexpr WORD GX_IDS_UA_RADIOBTN_ALIGN = 51057;      // "1": side by side
constexpr WORD GX_IDS_UA_RADIOBTN_TEXTALIGN = 52568;  // "1": text right of each button

// The non-empty lines of a choice list (CR, LF or CR LF separated).
std::vector<CString> GXRadioItems(const CString& choices);
// The chosen index of a value text: -1 for empty, non-numeric or negative
// texts; the whole int range is read (no 16-bit wrap).
int GXRadioIndex(const CString& value);

class CGXRadioButton : public CGXControl {
  DECLARE_DYNAMIC(CGXRadioButton)
 public:
  CGXRadioButton(CGXGridCore* pGrid, BOOL bDraw3d) : CGXControl(pGrid), m_bDraw3d(bDraw3d) {}
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  BOOL OnLButtonDown(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;

  // One button in an item rectangle: its 12 x 12 box 3 pixels in, centred
  // vertically.  The bitmap look copies the button's image out of the
  // images held by pBitmapDC (second row, the selected one second); the
  // plain look (or no images) draws circles.
  void DrawRadio(CDC* pDC, const CRect& item, BOOL bSelected, BOOL bBitmapLook, CDC* pBitmapDC);
  int DrawItemsVertical(CDC* pDC, const CRect& rect, int nValue, const std::vector<CString>& items, BOOL bTextRight);
  int DrawItemsHorizontal(CDC* pDC, const CRect& rect, int nValue, const std::vector<CString>& items, BOOL bTextRight);
  int HitTestVertical(CDC* pDC, const CRect& rect, const std::vector<CString>& items, CPoint pt);
  int HitTestHorizontal(CDC* pDC, const CRect& rect, const std::vector<CString>& items, CPoint pt, BOOL bTextRight);

  int m_nItems = 0;
  BOOL m_bDraw3d;
  // the bitmap look's button images (resource 20019), loaded on first use;
  // null when the resource is missing
  CBitmap* RadioBitmap();

 protected:
  // the style whose value the control shows and changes
  virtual CGXStyle EditStyle();
  virtual BOOL SideBySide(const CGXStyle&) { return FALSE; }
  virtual BOOL TextRight(const CGXStyle&) { return TRUE; }
  // a new index chosen by click or Space
  virtual void Choose(int nIndex);
  int Metrics(CDC* pDC, int* pSpacing);

 private:
  CBitmap m_bmRadio;
  BOOL m_bTriedBitmap = FALSE;
  CDC* m_pBitmapDC = nullptr;  // the memory DC holding the images while items are drawn
};

// The editing radio buttons: orientation and text side from user
// attributes; a new choice is pending until the cell is stored.
class CGXRadioButtonEx : public CGXRadioButton {
  DECLARE_DYNAMIC(CGXRadioButtonEx)
 public:
  using CGXRadioButton::CGXRadioButton;
  void Init(DWORD nRow, DWORD nCol) override;
  void SetActive(BOOL bActive) override;
  BOOL StoreEdit() override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  // a press anywhere in a covered block acts on the block's own cell
  BOOL ClickGoesToCoveringCell() override { return TRUE; }
  // the choice pending until Store (a text put back after a refused move)
  void SetCurrentText(const CString& str) override;
  static void AddUserAttributes(CGXStylesMap* pStylesMap);

 protected:
  CGXStyle EditStyle() override;
  BOOL SideBySide(const CGXStyle& s) override;
  BOOL TextRight(const CGXStyle& s) override;
  void Choose(int nIndex) override;
};
