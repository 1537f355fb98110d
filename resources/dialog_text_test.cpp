// Every dialog of a program's resource script, opened offscreen: no text of a
// static, button, check box, radio button or group box is wider than the room
// its control gives it, and a text that wraps fits the control's height.  The
// program's "dialog_texts.h" (beside its script) lists its dialogs and the
// texts its code puts into them at run time.
#include <platform/backend.h>
#include <platform/offscreen.h>
#include <platform/resources.h>
#include <platform/testing/session.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/framework.h>
#include <platform/paint.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A text the program puts into a control at run time.
struct RuntimeText {
  int control = 0;
  const char* text = nullptr;
};
struct DialogTextsEntry {
  int dialog;
  RuntimeText runtime[8];
};

#include "dialog_texts.h"  // kDialogTexts: the program's dialogs

namespace {

std::string ClassOf(HWND h) {
  char buf[64] = {};
  GetClassName(h, buf, sizeof buf);
  return buf;
}

std::string TextOf(HWND h) {
  char buf[512] = {};
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

// The text's box when drawn as its control draws it, `width` pixels wide.
RECT Measure(HWND h, const std::string& text, int width, UINT fmt) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(h, WM_GETFONT, 0, 0));
  RECT r{0, 0, width, 0};
  DrawText(dc, text.c_str(), (int)text.size(), &r, fmt | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return r;
}

// What is wrong with the text of control h, or "".
std::string Misfit(HWND h) {
  const std::string cls = ClassOf(h), text = TextOf(h);
  if (text.empty()) return "";
  const LONG style = GetWindowLong(h, GWL_STYLE);
  RECT rc;
  GetClientRect(h, &rc);
  int room = rc.right, height = rc.bottom;
  bool wraps = false;
  UINT fmt = 0;
  if (cls == "Static") {
    const LONG type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
      return "";  // frames, rectangles, images
    wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    fmt = DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
  } else if (cls == "Button") {
    const LONG type = style & BS_TYPEMASK;
    if (type == BS_OWNERDRAW || (style & (BS_BITMAP | BS_ICON))) return "";
    if (type == BS_GROUPBOX) {
      room -= 12 + 8;  // the text sits on the frame from 10 pixels in
      height = rc.bottom;
    } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE)) {
      room -= 6;  // inside the raised frame
    } else {
      room -= 13 + 4;  // the check box or circle, then the text
    }
    wraps = (style & BS_MULTILINE) != 0 && type != BS_GROUPBOX;
  } else {
    return "";
  }
  const RECT line = Measure(h, text, room, fmt | DT_SINGLELINE);
  if (!wraps) {
    if (line.right > room) return "needs " + std::to_string(line.right) + " pixels, has " + std::to_string(room);
    if (line.bottom > height) return "needs " + std::to_string(line.bottom) + " rows, has " + std::to_string(height);
    return "";
  }
  const RECT block = Measure(h, text, room, fmt | DT_WORDBREAK);
  if (block.right > room) return "a word needs " + std::to_string(block.right) + " pixels, has " + std::to_string(room);
  if (block.bottom > height)
    return "wraps to " + std::to_string(block.bottom) + " rows, has " + std::to_string(height) + " (one line needs " +
           std::to_string(line.right) + " pixels, has " + std::to_string(room) + ")";
  return "";
}

class DialogTexts : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
  }
};

TEST_F(DialogTexts, EveryTextFitsItsControl) {
  std::vector<std::string> misfits;
  for (const DialogTextsEntry& d : kDialogTexts) {
    CDialog dialog;  // the template alone, without the program's code
    ASSERT_TRUE(dialog.Create(UINT(d.dialog))) << "dialog " << d.dialog;
    const HWND dlg = dialog.m_hWnd;
    quilex::offscreen::Pump();
    const std::string where = "dialog " + std::to_string(d.dialog) + ", control ";
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      const std::string why = Misfit(c);
      if (!why.empty()) misfits.push_back(where + std::to_string(GetDlgCtrlID(c)) + " \"" + TextOf(c) + "\": " + why);
    }
    // The texts the program sets at run time.
    for (const RuntimeText& t : d.runtime) {
      if (!t.text) break;
      HWND c = GetDlgItem(dlg, t.control);
      ASSERT_NE(c, nullptr) << where << t.control;
      SetWindowText(c, t.text);
      const std::string why = Misfit(c);
      if (!why.empty()) misfits.push_back(where + std::to_string(t.control) + " \"" + t.text + "\": " + why);
    }
    dialog.DestroyWindow();
  }
  for (const std::string& m : misfits) ADD_FAILURE() << m;
}

}  // namespace
