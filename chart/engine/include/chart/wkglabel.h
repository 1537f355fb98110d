// Labels and label blocks.
#pragma once

#include <chart/wkgcomponent.h>

class WKGraphLabel : public WKGraphComponent {
  DECLARE_SERIAL(WKGraphLabel)
 public:
  WKGraphLabel();
};
