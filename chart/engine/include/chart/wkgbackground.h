// The plain component that fills a rectangle behind the others.
#pragma once

#include <chart/wkgcomponent.h>

class WKGraphBackground : public WKGraphComponent {
  DECLARE_SERIAL(WKGraphBackground)
 public:
  WKGraphBackground() { m_nTypeId = WKG_TYPE_BACKGROUND; }
  void WriteTemplateKeyword(WKGTemplateWriter* out) override;
};
