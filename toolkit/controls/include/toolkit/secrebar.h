// SECReBar: a rebar window whose bands hold the toolkit's toolbars; a
// stretching toolbar (CBRS_EX_UNIDIRECTIONAL) in one keeps its band's
// minimum size equal to its laid-out size.
#pragma once

#include <platform/rebar.h>

#include <toolkit/tbarcust.h>

class SECReBar : public CWnd {
  DECLARE_DYNAMIC(SECReBar)
 public:
 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle, const RECT& rect, UINT nID);
  // A band holding the window, cyMin high (0: the window's height) and at
  // least cxMin wide.
  BOOL AddBar(CWnd* pBar, int cyMin = 0, int cxMin = 0);
  int GetBandCount() const;
  // The band record (child and minimum sizes) of the band at the index.
  BOOL GetBandInfo(int nBand, REBARBANDINFO& info) const;
};
