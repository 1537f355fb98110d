// Input in a fixed pattern: a mask says, position by position, which
// characters may be typed (# digit, & any, ? letter, A letter or digit,
// L letter stored in lower case, U in upper case) and which literal
// characters stand between them (\ makes the next mask character a
// literal).  Empty input positions show the prompt character.  An empty
// mask is free text up to the maximum length; its positions are whole
// characters.  A character is what the user sees as one (quilex::
// WholeCharLength): a letter with its accents or vowel and tone marks, an
// emoji sequence, a flag; a letter position takes a letter with its marks,
// a digit position a digit alone, and marks with no character before them
// take no position.
#pragma once

#include <platform/collections.h>
#include <platform/cstring.h>
#include <platform/object.h>

#include <vector>

class CGXMaskData : public CObject {
  DECLARE_DYNCREATE(CGXMaskData)
 public:
  CGXMaskData();
  ~CGXMaskData() override = default;

  virtual void ResetMask();
  virtual void SetMask(LPCTSTR pszMask);
  // The input characters of [from, to) (to -1: the end), a prompt given as
  // a blank, trailing white space removed with bTrim.
  virtual void GetInputText(CString& str, int from = 0, int to = -1, BOOL bTrim = TRUE) const;
  // Places characters into input positions from pos (-1: cleared first,
  // from 0), skipping literals; the position after the last one placed,
  // -1 for a bad position.  m_nPlaced tells how many characters were placed.
  virtual int PutInput(LPCTSTR pszText, int pos, BOOL bInsert);
  virtual void GetText(CString& str, int from = 0, int to = -1) const;
  // Matches a formatted text, literals included, from pos; the positions
  // passed, -1 when a character does not fit its position.
  virtual int PutText(LPCTSTR pszText, int pos, BOOL bInsert);
  virtual BOOL IsValidChar(int pos, CString& ch) const;
  virtual int NextInputPos(int pos) const;
  virtual int PrevInputPos(int pos) const;
  virtual int GetEndPos(int pos) const;
  virtual BOOL InsertAt(int pos, const CString& ch, int* pNext);
  virtual void DeleteRange(int end, int start);
  // What is typed after the character at input position pos and makes one
  // character with it as the user sees it (combining marks, a joiner and
  // what it joins, a skin tone, a flag's second half, Hangul jamo) joins
  // it; FALSE when it does not, or the position holds no character that
  // takes it.
  BOOL AttachMarks(int pos, const CString& marks);
  // Free text: the characters [start, end) replaced by text in one step,
  // within the maximum (the characters on either side never meet as they
  // would once the range alone was gone: two halves of a flag, jamo of a
  // syllable); the position after the text, -1 (nothing changed) when it
  // does not fit or the mask is no free text.
  int ReplaceFreeRange(int start, int end, const CString& text);
  virtual BOOL IsValid() const;
  virtual BOOL IsEmptyMask() const { return m_astrMask.GetSize() == 0; }
  virtual int GetCount() const;
  virtual int IndexToTextPos(int index) const;
  virtual int TextPosToIndex(int textPos) const;
  virtual void ClearInput();
  virtual int GetMaxLength() const { return m_nMaxLength; }
  virtual void SetMaxLength(int n) { m_nMaxLength = n < 0 ? 0 : n; }
  virtual BOOL IsMaskChar(const CString& ch) const;
  virtual BOOL IsLiteral(int pos) const;
  BOOL SetPrompt(const CString& prompt, BOOL bUpdateDisplay = TRUE);
  const CString& GetPrompt() const { return m_strPrompt; }

  int m_nPlaced = 0;

  // How many characters a text holds, and the byte where character n
  // starts (the text's length for n beyond it).
  static int CharsIn(LPCTSTR psz);
  static int ByteOf(LPCTSTR psz, int n);

 protected:
  CStringArray m_astrMask;
  CByteArray m_abLiteral;
  CStringArray m_astrDisplay;         // positions of a mask
  CString m_strFree;                  // the text of free-text mode
  std::vector<int> m_anFreeStart{0};  // where its characters start, and its length last
  CString m_strPrompt = "_";
  int m_nMaxLength = 2147483647;

  // The free text's bytes [from, to) replaced by with: how many bytes it
  // put in.
  int ReplaceFree(int from, int to, const CString& with);
  void EmptyFree();
  int FreeCount() const { return (int)m_anFreeStart.size() - 1; }
  int FreeByte(int index) const;
  int Size() const { return (int)m_astrMask.GetSize(); }
  BOOL Free() const { return m_astrMask.GetSize() == 0; }
};
