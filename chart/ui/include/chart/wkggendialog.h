// Run-time forms: the controls of a dialog template created inside another
// window, placed at one of its controls and shown or hidden together.
#pragma once

#include <platform/framework.h>

// One control of a form.
struct CGenControl {
  HWND hWnd = nullptr;
  CString className;
  CString title;
  int helpId = -1;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{0, 0, 0, 0};  // device units, relative to the parent
  int id = 0;
};

class CGenDialog : public CObject {
  DECLARE_DYNCREATE(CGenDialog)
 public:
  CGenDialog();
  CGenDialog(UINT templateId, int anchorId, CWnd* parent);
  ~CGenDialog() override;
  // Reads the template's controls into records (at the anchor control's
  // place); FALSE when the template cannot be found.
  virtual BOOL LoadTemplate();
  // Creates the controls in the parent with the parent's font; a control
  // that cannot be created is reported and left out.
  virtual BOOL CreateControls();
  // Creates the controls on first use, then shows or hides them; hidden
  // controls keep their texts for the next showing.
  BOOL Show(BOOL show);
  // The record of a control id, or none.
  CGenControl* Find(int id);

  UINT m_nTemplateId = 0;
  int m_nAnchorId = -1;
  int m_nOffsetX = 0, m_nOffsetY = 0;
  CWnd* m_pParent = nullptr;
  int m_bCreated = 0;
  int m_bExtended = 0;
  int m_nControlCount = 0;
  int m_bHasFont = 0;
  int m_nPointSize = 0, m_nWeight = 0, m_bItalic = 0;
  CString m_strFace;
  CPtrList m_controls{10};
};
