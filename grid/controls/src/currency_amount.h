// Reading an amount that comes into an amount cell from outside the
// editor: put in by the program or pasted onto the cell.  (Replace All
// changes the text the cell shows and reads it with the format's own
// reader.)
#pragma once
#include <grid/gxcurrency.h>

// The amount a text writes: in the user's notation (the locale's
// separators, the format's group separator too, an exponent), the format's
// currency symbol before or after it allowed, or exactly as the format
// itself shows an amount (fill characters, a sign or parentheses where its
// patterns put them), this first where the format's separators are not
// the user's.  False for any other text, so that a text is never
// taken for another amount: "12.5" is no 125 where the point groups
// thousands, nor 5 where it is no separator at all.
bool GXReadAmountText(const CGXBCurrencyFormat& f, const CString& text, double& magnitude, BOOL& negative);
