// The chart library's one style record.  Every owner (chart, component, data
// item, group, default data style) carries one by value; the low nibble of
// the first word names the owner kind.
#pragma once

#include <platform/archive.h>
#include <platform/object.h>
#include <platform/types.h>

class WKGraphStyle : public CObject {
  DECLARE_SERIAL(WKGraphStyle)
 public:
  WKGraphStyle();
  WKGraphStyle(const WKGraphStyle& other);
  WKGraphStyle& operator=(const WKGraphStyle& other);
  ~WKGraphStyle() override = default;

  void Serialize(CArchive& ar) override;

  // Copies every field except the changed flag.
  void CopyFrom(const WKGraphStyle& other);

  void SetGraphType(unsigned value);
  void SetAxisType(unsigned value);
  void SetOpenFlag(int value);
  void SetLogScale(int on);
  void SetImageName(const char* name);

  // Owner kinds (low nibble of m_nObjectStyle).
  void SetOwnerKind(int kind);
  int GetOwnerKind() const { return (int)(m_nObjectStyle & 0xF); }
  unsigned GetGraphType() const { return (m_nDataStyle >> 16) & 0xFF; }
  unsigned GetAxisType() const { return (m_nDataStyle >> 24) & 0xFF; }

  int m_bChanged;
  // Drawing reads these four for every item: they lie together.
  unsigned m_nObjectStyle;
  unsigned m_nDataStyle;
  int m_nLineWidth;
  COLORREF m_crLine;
  COLORREF m_crLabelFill;
  unsigned m_nFlags;
  double m_dDepth;
  double m_dIsoDepth;
  double m_dItemSize;
  CString m_strName;
  unsigned m_nOptions;
  unsigned m_nComponentStyle;
  CString m_strPattern;
  COLORREF m_crFill;
  COLORREF m_crFill2;
  double m_dShadeAngle;
  CString m_strImage;
  double m_dViewAngle;
  double m_dReserved1;
  double m_dLabelAngle;
};
