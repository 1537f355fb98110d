// Date-time custom format pictures from arbitrary bytes: the fields build,
// show a value, take typed characters and keys, and the value stays a valid
// date inside the control's range.
#include <grid/datetime_ctrl.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // the first line is the picture, the rest is typed
  std::string in((const char*)data, size);
  size_t nl = in.find('\n');
  std::string picture = in.substr(0, nl), typed = nl == std::string::npos ? "" : in.substr(nl + 1);
  if (picture.size() > 4096 || typed.size() > 256) return 0;
  CGXBDateTimeCtrl c;
  c.SetDateTimeValue(COleDateTime(2024, 2, 29, 13, 45, 30));
  c.SetCustomFormat(CString(picture.c_str(), (int)picture.size()));
  (void)c.GetDisplayText();
  c.SetCurrentGadget(c.FirstField());
  static const UINT keys[8] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_TAB, VK_ADD};
  for (char ch : typed) {
    unsigned char u = (unsigned char)ch;
    if (u < 8) c.OnKeyDownControl(keys[u]);
    else c.OnCharControl(u);
  }
  const COleDateTime& v = c.GetDateTimeValue();
  // (a valid value is a time of the years 100 to 9999: the times of 1 Jan 100
  // lie below its midnight's value, as every day's before 1900 do)
  if (v.GetStatus() != COleDateTime::valid || v.GetYear() < 100 || v.GetYear() > 9999) std::abort();
  (void)c.GetDisplayText();
  return 0;
}
