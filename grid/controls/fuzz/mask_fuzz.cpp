// Masks, prompts and typed or pasted text from arbitrary bytes: the first
// bytes split the input into a mask, a prompt and a text, and choose the
// operations; every answer must stay inside the positions and the data
// must stay consistent.
#include <grid/gxmaskdata.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t maskLen = data[0] % 64, promptLen = data[1] % 3;
  int op = data[2], pos = (int)(int8_t)data[3];
  data += 4;
  size -= 4;
  if (maskLen + promptLen > size) return 0;
  CString mask((const char*)data, (int)maskLen);
  CString prompt((const char*)data + maskLen, (int)promptLen);
  CString text((const char*)data + maskLen + promptLen, (int)(size - maskLen - promptLen));
  CGXMaskData m;
  m.SetPrompt(prompt, FALSE);
  m.SetMask(mask);
  if (op & 0x80) m.SetMaxLength(op & 0x3F);
  int r = (op & 1) ? m.PutText(text, pos, (op & 2) != 0) : m.PutInput(text, pos, (op & 2) != 0);
  const int n = m.GetCount();
  if (r < -1) std::abort();
  if (!m.IsEmptyMask() && r > n) std::abort();
  CString shown, input;
  m.GetText(shown);
  m.GetInputText(input);
  if (input.GetLength() > shown.GetLength() + n) std::abort();
  int next = m.NextInputPos(pos);
  if (next != pos && next != -1 && (next < 0 || (!m.IsEmptyMask() && (next >= n || m.IsLiteral(next))))) std::abort();
  int prev = m.PrevInputPos(pos);
  if (prev >= 0 && (prev >= pos || m.IsLiteral(prev))) std::abort();
  int end = m.GetEndPos(pos < 0 ? 0 : pos);
  if (end < 0 || end > (n > pos ? n : pos)) std::abort();
  int at;
  m.InsertAt(pos, "7", &at);
  m.DeleteRange(n, pos);
  m.DeleteRange(pos, 0);
  m.IsValid();
  for (int i = -1; i <= n + 1; ++i) (void)m.TextPosToIndex(m.IndexToTextPos(i));
  // what is typed after a character joins it only where the two make one:
  // every position still holds one character
  m.AttachMarks(pos, text.Right(text.GetLength() < 8 ? text.GetLength() : 8));
  for (int i = 0; i < m.GetCount(); ++i) {
    CString one;
    m.GetText(one, i, i + 1);
    if (CGXMaskData::CharsIn(one) > 1) std::abort();
  }
  // free text after its edits has the characters of its text read afresh
  if (m.IsEmptyMask()) {
    m.AttachMarks(pos, "\xCC\x81");
    const int count = m.GetCount(), stop = count > 0 ? (pos % (count + 1) + count + 1) % (count + 1) : 0;
    if (m.ReplaceFreeRange(stop / 2, stop, text) < -1) std::abort();
    CString all;
    m.GetText(all);
    if (m.GetCount() != CGXMaskData::CharsIn(all)) std::abort();
    for (int i = 0; i <= m.GetCount(); ++i)
      if (m.IndexToTextPos(i) != CGXMaskData::ByteOf(all, i)) std::abort();
  }
  return 0;
}
