#include <chart/wkglabel.h>

IMPLEMENT_SERIAL(WKGraphLabel, WKGraphComponent, VERSIONABLE_SCHEMA | 1)

WKGraphLabel::WKGraphLabel() { m_nTypeId = WKG_TYPE_LABEL; }
