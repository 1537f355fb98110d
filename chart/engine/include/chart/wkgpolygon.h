// Polygons kept by name: symbols, line ends, named shapes and label outlines,
// held as floating-point points and compiled into device points.
#pragma once

#include <platform/collections.h>
#include <platform/geometry.h>

#include <vector>

class WKGCoordinate {
 public:
  WKGCoordinate() = default;
  WKGCoordinate(float x, float y) : m_x(x), m_y(y) {}
  virtual ~WKGCoordinate() = default;
  virtual void SetX(int v) { m_x = (float)v; }
  virtual void SetX(double v) { m_x = (float)v; }
  virtual void SetX(float v) { m_x = v; }
  virtual float GetX() { return m_x; }
  virtual void SetY(int v) { m_y = (float)v; }
  virtual void SetY(double v) { m_y = (float)v; }
  virtual void SetY(float v) { m_y = v; }
  virtual float GetY() { return m_y; }

  float m_x = 0.0f;
  float m_y = 0.0f;
};

class WKGCompiledPolygon : public CObject {
 public:
  WKGCompiledPolygon() = default;
  explicit WKGCompiledPolygon(int shape);
  ~WKGCompiledPolygon() override;

  virtual void EnsureCapacity();
  virtual void SetScaleY(double s) { m_dScaleY = s; }
  virtual double GetScaleY() { return m_dScaleY; }
  virtual void SetScaleX(double s) { m_dScaleX = s; }
  virtual double GetScaleX() { return m_dScaleX; }
  virtual void SetRotate(int on) { m_bRotate = on; }
  virtual int GetRotate() { return m_bRotate; }
  virtual void SetAngle(double a) { m_dAngle = a; }
  virtual double GetAngle() { return m_dAngle; }
  virtual void AddRegularPoints(int corners);
  virtual void SetRotation(double degrees, int unused = 0);
  virtual POINT* FitToRect(const RECT* r);
  virtual void PlaceAt(float x, float y);
  virtual CString* GetName() { return &m_strName; }
  virtual void SetName(const char* name) { m_strName = name ? name : ""; }
  virtual POINT* GetPoints();
  virtual void AddPoint(int x, int y) { AddPoint((float)x, (float)y); }
  virtual void AddPoint(float x, float y) { AddCoordinate(new WKGCoordinate(x, y)); }
  virtual void AddCoordinate(WKGCoordinate* c);
  virtual int GetPointCount() { return (int)m_coordinates.GetCount(); }

  // The compiled points (valid after a compilation).
  POINT* GetPointArray() { return m_pPoints.empty() ? nullptr : m_pPoints.data(); }
  int GetCapacity() const { return m_nCapacity; }

  double m_dScaleY = 1.0;
  double m_dScaleX = 1.0;
  int m_bRotate = 0;
  double m_dAngle = 0.0;
  CString m_strName;
  std::vector<POINT> m_pPoints;
  int m_nCapacity = 0;
  CPtrList m_coordinates;
  int m_bDirty = 1;
};

// The stock-shape number of a name ("BOX" 0 ... "DIAMOND" 6, others 7).
int WKGStockShapeNumber(const char* name);

// Parses polygon text (a count, then that many "x y" pairs) within the
// given length.  Returns false for a bad count, missing or bad numbers.
bool WKGParsePolygonText(const char* text, size_t length, WKGCompiledPolygon& out);

// The built-in texts of the symbol ("WIGETS") and line-end ("LINE_ENDS")
// resources; nullptr for an unknown name.
const char* WKGBuiltInPolygonText(const char* name, const char* resourceType);
