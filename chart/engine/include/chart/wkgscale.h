// Axis scales: label blocks whose labels are the tick texts of one axis
// (decimal, logarithmic, index, group and date values).
#pragma once

#include <chart/wkglabel.h>

class WKGDecimalScale : public WKGraphLabelBlock {
  DECLARE_SERIAL(WKGDecimalScale)
 public:
  WKGDecimalScale();
  void Serialize(CArchive& ar) override;
  void GenerateLabels() override;

  virtual void GetOriginOffset(POINT* out) {
    if (out) *out = POINT{0, 0};
  }
  virtual void GetLabelOffset(POINT* out);
  virtual void SetStartPoint(int x, int y) { m_ptStart = POINT{x, y}; }
  virtual void SetEndPoint(int x, int y) { m_ptEnd = POINT{x, y}; }
  virtual void SetStep(double step) {
    m_dStep = step;
    m_bChosenStep = false;
  }
  // A step the chart chose where the user set none: where its labels would
  // print over one another, the scale takes the least of 2, 4, 5, 10 and 20
  // times it where they do not (5 % gives 10, 20, 25, 50 or 100 %).
  void SetChosenStep(double step) {
    SetStep(step);
    m_bChosenStep = true;
  }
  virtual void SetMaximum(double v) { m_dMaximum = v; }
  virtual void SetMinimum(double v) { m_dMinimum = v; }
  virtual void SetFormat(const char* format) { m_strFormat = format ? format : ""; }
  virtual void SetLabelSide(int side) { m_bLabelSide = side; }
  virtual void SetAscending() { m_bAscending = 1; }
  virtual void SetDescending() { m_bAscending = 0; }
  virtual POINT GetStartPoint() { return m_ptStart; }
  virtual POINT GetEndPoint() { return m_ptEnd; }
  virtual double GetStep() { return m_dStep; }
  virtual double GetMaximum() { return m_dMaximum; }
  virtual double GetMinimum() { return m_dMinimum; }
  virtual CString& GetFormat() { return m_strFormat; }
  virtual int GetLabelSide() { return m_bLabelSide; }
  virtual void OrientLabels();
  virtual void FormatLabelText(CString& text);

  // The step the last generation used (for tests and tick spacing).
  double GetUsedStep() const { return m_dUsedStep; }

  int m_bAscending = 1;
  POINT m_ptStart{0, 0};
  POINT m_ptEnd{0, 0};
  double m_dMinimum = 0.0, m_dMaximum = 0.0, m_dStep = 0.0;
  CString m_strFormat;
  int m_bLabelSide = 0;

 protected:
  double AxisAngle() const;
  double AxisLength() const;
  // Selects the scale's font into the chart's context; returns the previous.
  HGDIOBJ SelectScaleFont(CDC* dc);
  // Label i, reused or added as a member without its own style.
  WKGraphLabel* LabelAt(int i);
  void DeleteLabelsFrom(int count);
  CString FormatValue(const CString& format, double v);
  // Room a label takes along the axis, for the step choice.
  double LabelExtentAlongAxis(CDC* dc, const CString& format);
  // The same for labels reading `top` (at the maximum) and `bottom`.
  double TextsExtentAlongAxis(CDC* dc, const CString& top, const CString& bottom);
  // How far from its anchor a label of either text reaches: the text's
  // width and height.
  double LabelReach(CDC* dc, const CString& a, const CString& b);
  // The stretch of the axis, in pixels along it from the start point, where
  // a label can be seen, its tick on the axis or its text (reaching `reach`
  // pixels from its anchor, the label offset beside the tick): within the
  // chart's drawing area or the context's clip box (the whole axis when
  // neither is known); false when none can be seen.  Labels are made only
  // there, so that an axis far longer than the drawing costs what it shows.
  bool VisibleStretch(CDC* dc, double reach, double& from, double& to);
  double m_dUsedStep = 0.0;
  bool m_bChosenStep = false;  // m_dStep is SetChosenStep's (never stored)
};

class WKGLogScale : public WKGDecimalScale {
  DECLARE_SERIAL(WKGLogScale)
 public:
  WKGLogScale();
  void GenerateLabels() override;
};

class WKGIndexScale : public WKGDecimalScale {
  DECLARE_SERIAL(WKGIndexScale)
 public:
  WKGIndexScale();
  void Serialize(CArchive& ar) override;
  void GenerateLabels() override;
  virtual int GetOnTicks() { return m_bOnTicks; }
  virtual void SetOnTicks(int on) { m_bOnTicks = on; }

  int m_bOnTicks = 0;

 protected:
  void GenerateCells(bool byGroup);
};

class WKGGroupScale : public WKGIndexScale {
  DECLARE_SERIAL(WKGGroupScale)
 public:
  WKGGroupScale();
  void GenerateLabels() override;
};

class WKGDateScale : public WKGDecimalScale {
  DECLARE_SERIAL(WKGDateScale)
 public:
  WKGDateScale();
  void GenerateLabels() override;
  virtual void SetMaximumDate(double date) { m_dMaximum = date; }
  virtual void SetMinimumDate(double date) { m_dMinimum = date; }
  virtual void SetStepSpan(double days) { m_dStep = days; }
};

// The exponent and thousands-separator rules of scale label texts.
void WKGShortenLabelText(CString& text, bool thousands);
// Whether a number format a user set holds exactly one floating conversion
// of a double (no length modifier but "l") and no other conversion, with a
// field width and precision of two digits at most (formats are spliced into
// texts with fixed arguments, and a label shows no more; anything else falls
// back to a default).
bool WKGIsSafeFloatFormat(const char* format);
