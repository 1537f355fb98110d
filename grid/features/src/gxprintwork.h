// What printing has worked through, for checks of what a print costs.
#pragma once

// How many bytes of text this thread has had its print tokens replaced in
// so far: the difference over a print tells how much of its headers' and
// footers' texts it worked through.
unsigned long long GXPrintTokenBytesReplaced();

// How many times this thread has laid out a header's or footer's cell into
// lines at a width (its tokens replaced) so far.
unsigned long long GXPrintCellLayouts();
