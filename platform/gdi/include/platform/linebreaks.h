// Where wrapped lines of text may break: the one rule every control and
// drawing that wraps text by words follows (DrawText with DT_WORDBREAK, the
// edit, the rich edit, the grid's cells, the chart's titles and panels).
#pragma once

#include <cstddef>

namespace quilex {

// Whether a wrapped line may end, the next one starting at pos (0 < pos <
// count): after blanks (spaces and tabs), before what follows them; and
// beside a character of a script written without blanks between its words
// (Chinese, Japanese, Thai, Lao, Khmer, Burmese, their signs of full
// width) where that script's rules let a line break (Pango's: between
// ideographs but not before a closing mark or a small kana, between Thai
// words by its dictionary; where Pango has no dictionary of the script, as
// for Lao, Khmer and Burmese, before each syllable).  Never inside a
// character as the user sees it, nor beside a line break.  Every control
// that wraps text breaks its lines here (a word wider than the line aside).
// Each answer looks at the text near pos only (from a blank before it,
// or some characters back; a run of Thai a little further).
bool IsLineBreakPos(const char* text, size_t count, size_t pos);
// How far after pos the text can change that answer (bytes) at the most.
constexpr size_t kLineBreakReach = 512;
// The first such position after pos (count when there is none).
size_t NextLineBreak(const char* text, size_t count, size_t pos);
// The last such position in (from, pos] (`from` when there is none: a
// word wider than the line).  `*reach` (may be null) receives the byte
// after the last one the answer looked at: a wrapper that wraps again only
// what an edit can change knows by it which lines an edit changes.
size_t LineBreakAtOrBefore(const char* text, size_t count, size_t from, size_t pos, size_t* reach = nullptr);

}  // namespace quilex
