// The Jorn application object.
#pragma once

#include <platform/framework.h>

class CJornApp : public CWinApp {
 public:
  CJornApp();
  BOOL InitInstance() override;

  afx_msg void OnAppAbout();
  DECLARE_MESSAGE_MAP()
};
