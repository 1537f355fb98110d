// Choice lists from arbitrary bytes: the first bytes choose a lookup, the
// rest is the list; item and lookup results must lie inside the list.
#include <grid/gxcombo.h>
#include <grid/gxradio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int n = (int)(int8_t)data[0];
  size_t textLen = data[1] % 8;
  if (2 + textLen > size) return 0;
  CString text((const char*)data + 2, (int)textLen);
  CString choices((const char*)data + 2 + textLen, (int)(size - 2 - textLen));
  CString item;
  if (GetChoiceListItem(item, choices, n) && item.GetLength() > choices.GetLength()) std::abort();
  for (BOOL exact : {FALSE, TRUE}) {
    item = "unchanged";
    int i = FindStringInChoiceList(item, text, choices, exact);
    if (i >= 0) {
      CString again;
      if (!GetChoiceListItem(again, choices, i) || again != item) std::abort();
    } else if (!item.IsEmpty() && !(text.IsEmpty() && item == "unchanged")) {
      std::abort();  // no match gives an empty item (an empty text leaves it)
    }
  }
  for (const CString& s : GXRadioItems(choices))
    if (s.IsEmpty() || s.Find('\n') >= 0 || s.Find('\r') >= 0) std::abort();
  (void)GXRadioIndex(text);
  return 0;
}
