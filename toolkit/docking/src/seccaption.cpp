// The frames' custom caption: a gradient caption painted over the system's,
// the title split at its first "-" into an italic application part and a
// plain document part.  One routine for the MDI and the SDI frame.
#include <toolkit/secmdi.h>

#include <toolkit/secaux.h>

#include <platform/resources.h>

#include <algorithm>

namespace {

// The caption font of the drawing layer: Tahoma bold, 8 points.
LOGFONT CaptionLogFont() {
  // Fields not set below stay zero, which leaves width, escapement and quality to the font
  // mapper's defaults.
  LOGFONT lf{};
  // A negative height asks for character height instead of cell height; 8 points at 96 dpi is 8 *
  // 96 / 72 = 10.67, rounded to 11.
  lf.lfHeight = -11;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpyn(lf.lfFaceName, "Tahoma", LF_FACESIZE);
  return lf;
}

}  // namespace

namespace sec_docking {

void CreateCaptionFont(CFont& font, BOOL bItalic) {
  LOGFONT lf = CaptionLogFont();
  // lfItalic is a single byte, so the BOOL is reduced to 0 or 1 first; a plain cast would turn 256
  // into 0.
  lf.lfItalic = (BYTE)(bItalic ? TRUE : FALSE);
  font.CreateFontIndirect(&lf);
}

// Only from Windows 4 on and without visual styles.
BOOL CanPaintCustomCaption() { return secData.bWin4 && !UxIsThemed(); }

// SWP_FRAMECHANGED makes Windows work out the non-client area again without moving, sizing or
// activating the frame. With no window yet there is nothing to refresh, so the caption option can
// be set before creation.
void CaptionFrameChanged(CWnd* pFrame) {
  if (pFrame->m_hWnd)
    pFrame->SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The caption bar less the system's buttons, in window coordinates.
CRect CustomCaptionRect(const CWnd* pFrame) {
  CRect w;
  pFrame->GetWindowRect(&w);
  const DWORD style = pFrame->GetStyle();
  const int bx = (style & WS_THICKFRAME) ? ::GetSystemMetrics(SM_CXFRAME) : ::GetSystemMetrics(SM_CXDLGFRAME);
  const int by = (style & WS_THICKFRAME) ? ::GetSystemMetrics(SM_CYFRAME) : ::GetSystemMetrics(SM_CYDLGFRAME);
  // Relative to the window's own corner, as a window DC expects, hence the width and not w.right.
  // With 4-pixel borders, a caption metric of 23 and a window 400 wide this is (4, 4, 396, 26).
  CRect cap(bx, by, w.Width() - bx, by + ::GetSystemMetrics(SM_CYCAPTION) - 1);
  int buttons = (style & WS_SYSMENU) ? 1 : 0;
  // Windows shows the minimize and maximize boxes as a pair even if one style is set, so either
  // style takes two places. Three buttons of 18 pixels remove 3 * 18 + 4 = 58 from the right.
  if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) buttons += 2;
  cap.right -= buttons * ::GetSystemMetrics(SM_CXSIZE) + (buttons ? 4 : 0);
  return cap;
}

// FALSE means that the memory DC or its bitmap could not be made, and the caller then gives the
// custom caption up. A caption with no area counts as painted, so a very narrow window does not
// switch the option off.
BOOL PaintCustomCaption(CWnd* pFrame, CFont& appFont, CFont& docFont, int nAlign, BOOL bActive) {
  const CRect cap = CustomCaptionRect(pFrame);
  if (cap.Width() <= 0 || cap.Height() <= 0) return TRUE;
  CWindowDC wdc(pFrame);
  CDC mem;
  CBitmap bmp;
  // The bitmap is made compatible with the window DC; a new memory DC holds a monochrome bitmap,
  // and one compatible with it would have no colours.
  if (!mem.CreateCompatibleDC(&wdc) || !bmp.CreateCompatibleBitmap(&wdc, cap.Width(), cap.Height())) return FALSE;
  CBitmap* oldBmp = mem.SelectObject(&bmp);
  const CRect r(0, 0, cap.Width(), cap.Height());
  const BOOL active = bActive;
  const COLORREF from = ::GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const COLORREF to = ::GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  // left to right in at most 120 bands
  const int bands = std::max(1, std::min(120, r.Width()));
  for (int i = 0; i < bands; ++i) {
    // Both edges come from the full width, so neighbouring bands meet without gaps and the last
    // one ends at the right edge. For 250 pixels and 120 bands, band 0 is 0 to 2 and band 119 is
    // 247 to 250.
    const int x0 = r.Width() * i / bands, x1 = r.Width() * (i + 1) / bands;
    // The channel differences are signed ints, so a channel may also fall: from 200 to 80, band 60
    // of 120 gets 200 - 60 = 140.
    const COLORREF c = RGB(GetRValue(from) + (GetRValue(to) - GetRValue(from)) * i / bands,
                           GetGValue(from) + (GetGValue(to) - GetGValue(from)) * i / bands,
                           GetBValue(from) + (GetBValue(to) - GetBValue(from)) * i / bands);
    mem.FillSolidRect(x0, 0, x1 - x0, r.Height(), c);
  }
  int x = 2;
  // the small icon (the class icon when the caption buttons are large)
  HICON icon = HICON(pFrame->SendMessage(WM_GETICON, ICON_SMALL, 0));
  if (!icon || ::GetSystemMetrics(SM_CXSIZE) >= 30) icon = HICON(::GetClassLongPtr(pFrame->m_hWnd, GCL_HICON));
  if (icon) {
    const int s = ::GetSystemMetrics(SM_CXSMICON);
    ::DrawIconEx(mem.m_hDC, x, (r.Height() - s) / 2, icon, s, s, 0, nullptr, DI_NORMAL);
    x += s + 2;
  }
  CString title;
  pFrame->GetWindowText(title);
  // The dash stays with the document part: "App - Doc" gives "App " and "- Doc". Without a dash
  // the whole title is the application part.
  const int dash = title.Find('-');
  CString app = dash >= 0 ? title.Left(dash) : title;
  CString doc = dash >= 0 ? title.Mid(dash) : CString();
  // Opaque text would cover the gradient behind the letters with the background colour.
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(::GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  CFont* oldFont = mem.SelectObject(&appFont);
  const int appWidth = mem.GetTextExtent(app).cx;
  CRect text(x, 0, r.right - 2, r.Height());
  // the document part only while the application part and "W..." still fit beside it
  CFont* measure = mem.SelectObject(&docFont);
  const int room = mem.GetTextExtent("W...").cx;
  mem.SelectObject(measure);
  // With an application part of 100 pixels and 30 for "W...", the document part needs 136 pixels
  // of text room and is dropped at 135.
  if (text.Width() < appWidth + 6 + room) doc.Empty();
  // The lambda puts appFont back after measuring, because the first DrawText below relies on it
  // being selected.
  const int docWidth = doc.IsEmpty() ? 0 : [&] {
    mem.SelectObject(&docFont);
    const int w = mem.GetTextExtent(doc).cx;
    mem.SelectObject(&appFont);
    return w;
  }();
  // Capped at the available width, so the shifts below cannot be negative. With 300 pixels of room
  // and 200 of text, nAlign 1 moves the text 50 to the right, another nonzero value moves it 100,
  // and 0 leaves it.
  const int total = std::min(text.Width(), appWidth + docWidth);
  if (nAlign == 1) text.left += (text.Width() - total) / 2;
  else if (nAlign != 0) text.left = text.right - total;
  CRect first = text;
  first.right = std::min(text.right, text.left + appWidth);
  mem.DrawText(app, &first, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (!doc.IsEmpty()) {
    mem.SelectObject(&docFont);
    CRect second = text;
    second.left = first.right;
    mem.DrawText(doc, &second, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // The caller's fonts must be out of the DC before the caller destroys them. The bitmap is taken
  // out below for the same reason: it is destroyed before mem, being declared after it.
  mem.SelectObject(oldFont);
  wdc.BitBlt(cap.left, cap.top, cap.Width(), cap.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(oldBmp);
  return TRUE;
}

}  // namespace sec_docking

// ---- the frames ------------------------------------------------------------------------------
// SECMDIFrameWnd and SECFrameWnd keep the same caption options.
namespace {

// A template because it needs the same member names in both frame classes. A refused request
// changes neither member; switching off is not subject to the check.
template <class Frame>
BOOL EnableCaption(Frame* pFrame, BOOL bEnable, int nAlignment) {
  if (bEnable && !sec_docking::CanPaintCustomCaption()) return FALSE;
  pFrame->m_bCustomCaption = bEnable;
  pFrame->m_nCaptionAlign = nAlignment;
  sec_docking::CaptionFrameChanged(pFrame);
  return TRUE;
}

// Both fonts live for this one paint; PaintCustomCaption has deselected them by the time they are
// destroyed here.
template <class Frame>
void PaintCaptionOf(Frame* pFrame) {
  if (!pFrame->m_bCustomCaption || !pFrame->m_hWnd) return;
  CFont appFont, docFont;
  pFrame->CreateCaptionAppFont(appFont);
  pFrame->CreateCaptionDocFont(docFont);
  // no bitmap: the system's caption again
  if (!sec_docking::PaintCustomCaption(pFrame, appFont, docFont, pFrame->m_nCaptionAlign, pFrame->m_bCaptionActive))
    pFrame->m_bCustomCaption = FALSE;
}

}  // namespace

void SECMDIFrameWnd::CreateCaptionAppFont(CFont& font) { sec_docking::CreateCaptionFont(font, TRUE); }
void SECMDIFrameWnd::CreateCaptionDocFont(CFont& font) { sec_docking::CreateCaptionFont(font, FALSE); }
BOOL SECMDIFrameWnd::EnableCustomCaption(BOOL bEnable, int nAlignment) {
  return EnableCaption(this, bEnable, nAlignment);
}
CRect SECMDIFrameWnd::CustomCaptionRect() const { return sec_docking::CustomCaptionRect(this); }
void SECMDIFrameWnd::PaintCaption() { PaintCaptionOf(this); }

void SECFrameWnd::CreateCaptionAppFont(CFont& font) { sec_docking::CreateCaptionFont(font, TRUE); }
void SECFrameWnd::CreateCaptionDocFont(CFont& font) { sec_docking::CreateCaptionFont(font, FALSE); }
BOOL SECFrameWnd::EnableCustomCaption(BOOL bEnable, int nAlignment) { return EnableCaption(this, bEnable, nAlignment); }
CRect SECFrameWnd::CustomCaptionRect() const { return sec_docking::CustomCaptionRect(this); }
void SECFrameWnd::PaintCaption() { PaintCaptionOf(this); }
