// The common second base of Sorvane's views, the base of the parameter
// panels, and the display names the views show for units and responses.
#pragma once

#include <platform/framework.h>
#include <platform/dialog.h>
#include <platform/views.h>

#include <string>

namespace quilex::sorvane {
class UnitDef;
class ResponseDef;
}  // namespace quilex::sorvane

class CSorvaneDoc;

class CZylView {
 public:
  virtual ~CZylView() = default;
  // The frame's rectangles as an MDI child and as a docked frame (empty
  // until the frame was first toggled).
  CRect m_rectMDIChild;
  CRect m_rectDocked;
};

class CPopupParamView : public CFormView, public CZylView {
  DECLARE_DYNAMIC(CPopupParamView)
 protected:
  explicit CPopupParamView(UINT nIDTemplate = 0);

 public:
  ~CPopupParamView() override;
  void OnInitialUpdate() override;
  CSorvaneDoc* GetSorvaneDoc() const;
  // Sets the frame's caption (the data-source panel's own caption).
  virtual void SetCaption() {}
  // The dialog template's size (DIALOGEX cx, cy) in pixels.
  CSize TemplateSizePixels() const;

  bool m_bInitialized = false;
  UINT m_nTemplateId;
  CString m_strUnused;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

// "sig%03d%c" for a unit without a name (stored back into the unit).
std::string UnitDisplayName(quilex::sorvane::UnitDef& unit);
std::string ResponseDisplayName(quilex::sorvane::ResponseDef& response);
// Moves a view's frame to (0, 0) with the given size, keeping it shown.
void SizeParentFrame(CView* view, int cx, int cy, bool atOrigin);
