/*
 * Keeps the look of a chart component as packed style words plus colours, sizes, angles and names.
 * The setters replace a masked group of bits and leave the rest of the word alone, so unrelated
 * settings can share one word. Some of them also raise m_bChanged, which is neither copied nor
 * archived. Copying and archiving each list the fields by hand, so a new field has to be added to
 * both.
 */
#include <chart/wkgstyle.h>

#include <cmath>

IMPLEMENT_SERIAL(WKGraphStyle, CObject, VERSIONABLE_SCHEMA | 1)

WKGraphStyle::WKGraphStyle()
    : m_bChanged(0),
      m_nObjectStyle(0x1010),
      m_nDataStyle(0x112),
      m_nLineWidth(1),
      m_crLine(0),
      m_crLabelFill(0x808000),
      m_nFlags(1),
      m_dDepth(10000000.0),
      m_dIsoDepth(10000000.0),
      m_dItemSize(10000000.0),
      m_nOptions(0),
      m_nComponentStyle(0x100),
      m_crFill(0xFFFFFF),
      m_crFill2(0),
      m_dShadeAngle(0.0),
      m_dViewAngle(30.0),
      m_dReserved1(0.0),
      m_dLabelAngle(0.0) {}

// Runs the default constructor first because CopyFrom leaves m_bChanged untouched; a new copy
// therefore starts with it at 0.
WKGraphStyle::WKGraphStyle(const WKGraphStyle& other) : WKGraphStyle() { CopyFrom(other); }

WKGraphStyle& WKGraphStyle::operator=(const WKGraphStyle& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

// An assigned object keeps its own m_bChanged, whatever the source's flag says.
void WKGraphStyle::CopyFrom(const WKGraphStyle& o) {
  m_nObjectStyle = o.m_nObjectStyle;
  m_crLabelFill = o.m_crLabelFill;
  m_nFlags = o.m_nFlags;
  m_dDepth = o.m_dDepth;
  m_dIsoDepth = o.m_dIsoDepth;
  m_dItemSize = o.m_dItemSize;
  m_strName = o.m_strName;
  m_nDataStyle = o.m_nDataStyle;
  m_nOptions = o.m_nOptions;
  m_nComponentStyle = o.m_nComponentStyle;
  m_crLine = o.m_crLine;
  m_strPattern = o.m_strPattern;
  m_nLineWidth = o.m_nLineWidth;
  m_crFill = o.m_crFill;
  m_crFill2 = o.m_crFill2;
  m_dShadeAngle = o.m_dShadeAngle;
  m_strImage = o.m_strImage;
  m_dViewAngle = o.m_dViewAngle;
  m_dReserved1 = o.m_dReserved1;
  m_dLabelAngle = o.m_dLabelAngle;
}

// Only the low four bits are replaced: kind 3 turns the default 0x1010 into 0x1013, and a kind
// above 15 is cut to its low four bits.
void WKGraphStyle::SetOwnerKind(int kind) { m_nObjectStyle = (m_nObjectStyle & ~0xFu) | (unsigned)(kind & 0xF); }

// The value must already sit in bits 16 to 23: 0x50000 turns 0x112 into 0x50112, while a plain 5
// would clear the field.
void WKGraphStyle::SetGraphType(unsigned value) {
  m_nDataStyle = (m_nDataStyle & ~0x00FF0000u) | (value & 0x00FF0000u);
  m_bChanged = 1;
}

void WKGraphStyle::SetAxisType(unsigned value) {
  m_nDataStyle = (m_nDataStyle & ~0xFF000000u) | (value & 0xFF000000u);
  m_bChanged = 1;
}

// The stored bit is inverted: it is set when value is 0.
void WKGraphStyle::SetOpenFlag(int value) {
  if (value == 0) m_nFlags |= 0x40000000u;
  else m_nFlags &= ~0x40000000u;
}

void WKGraphStyle::SetLogScale(int on) {
  int present = (m_nOptions & 0x08000000u) ? 1 : 0;
  // Compares truth values, so passing 2 when the bit is already set counts as no change.
  if ((on != 0) != (present != 0)) m_bChanged = 1;
  if (on) m_nOptions |= 0x08000000u;
  else m_nOptions &= ~0x08000000u;
}

void WKGraphStyle::SetImageName(const char* name) {
  CString text(name ? name : "");
  // Must run before the assignment below, while m_strImage still holds the old name; setting the
  // same name again keeps the bit.
  if (text != m_strImage) m_nFlags &= ~0x01000000u;
  m_strImage = text;
}

// Values carry no tags, so both branches must keep the same order and types.
void WKGraphStyle::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nDataStyle << m_nOptions << m_nFlags << m_nComponentStyle << (DWORD)m_crFill << (DWORD)m_crFill2
       << (DWORD)m_crLine;
    ar << m_dShadeAngle << m_dIsoDepth << m_dDepth << m_dItemSize;
    ar << m_nLineWidth << m_strImage << m_strName;
    ar << m_nObjectStyle << (DWORD)m_crLabelFill;
    ar << m_dViewAngle << m_dReserved1 << m_dLabelAngle;
  } else {
    DWORD fill, fill2, line, label;
    ar >> m_nDataStyle >> m_nOptions >> m_nFlags >> m_nComponentStyle >> fill >> fill2 >> line;
    ar >> m_dShadeAngle >> m_dIsoDepth >> m_dDepth >> m_dItemSize;
    ar >> m_nLineWidth >> m_strImage >> m_strName;
    ar >> m_nObjectStyle >> label;
    // The angles are reduced after reading, keeping their sign: 725 becomes 5 and -370 becomes
    // -10.
    ar >> m_dViewAngle >> m_dReserved1 >> m_dLabelAngle;
    // a damaged archive's angles and sizes: none that is no number, angles
    // within a turn
    for (double* angle : {&m_dShadeAngle, &m_dViewAngle, &m_dLabelAngle})
      *angle = std::isfinite(*angle) ? std::fmod(*angle, 360.0) : 0.0;
    for (double* size : {&m_dIsoDepth, &m_dDepth, &m_dItemSize, &m_dReserved1})
      if (!std::isfinite(*size)) *size = 0.0;
    m_crFill = fill;
    m_crFill2 = fill2;
    m_crLine = line;
    m_crLabelFill = label;
  }
}
