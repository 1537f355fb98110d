// SECWndPlugIn (handles a host window's messages with its own message map),
// SECMemDC (an off-screen DC that copies itself onto its target when it
// goes) and SECIcon (an icon handle with its size).
#pragma once

#include <platform/core.h>
#include <platform/gdi.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/user.h>

namespace velmora::foundation {

class SECWndPlugIn : public CWnd {
  DECLARE_DYNAMIC(SECWndPlugIn)
 public:
  SECWndPlugIn();
  ~SECWndPlugIn() override;

  virtual void SetResult(LRESULT lResult);
  virtual BOOL PlugInTo(CWnd* pWnd);
  virtual void UnPlug();
  virtual BOOL IsPluggedIn() const { return m_bPluggedIn; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int m_bExitMessage;  // a handler asks the host to return the plug-in's result at once
  int m_bDefaultProc;  // a handler lets DefWindowProc reach the window's default procedure
  int m_bUseResultOverride;
  LRESULT m_lResultOverride;
  int m_bPluggedIn;
};

class SECMemDC : public CDC {
 public:
  // Throws CResourceException when there is no target or no memory.
  SECMemDC(CDC* pDC, int left, int top, int right, int bottom);
  SECMemDC(CDC* pDC, const CRect& rect) : SECMemDC(pDC, rect.left, rect.top, rect.right, rect.bottom) {}
  ~SECMemDC() override;

  CDC* m_pDC;
  CBitmap m_bitmap;
  CBitmap* m_pOldBitmap;
  int m_left, m_top, m_right, m_bottom;
  CPoint m_ptViewportOrg, m_ptWindowOrg;
  CSize m_sizeViewportExt, m_sizeWindowExt;
  CPoint m_ptDeviceCorner;  // the rectangle's top-left corner on the target's device

 private:
  void ApplyMapping(CDC* pDC);
};

}  // namespace velmora::foundation

class SECIcon : public CObject {
  DECLARE_DYNAMIC(SECIcon)
 public:
  SECIcon();
  ~SECIcon() override;

  virtual BOOL LoadIcon(UINT nIDResource, int cx, int cy);
  virtual BOOL LoadIcon(LPCTSTR lpszResourceName, int cx, int cy);
  virtual BOOL Draw(CDC* pDC, int x, int y, int cx, int cy, CBrush* pBkBrush = nullptr);
  virtual BOOL Draw(CDC* pDC, int x, int y, CBrush* pBkBrush = nullptr);

  void SetIcon(HICON hIcon);
  HICON GetIcon() const { return m_hIcon; }
  int GetWidth() const { return m_cx; }
  int GetHeight() const { return m_cy; }

  HICON m_hIcon;
  int m_cx;
  int m_cy;
};
