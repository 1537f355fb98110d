// The desktop's fonts in tests of text in every script: whether the desktop
// has a font for a text, and whether a picture shows a text with glyphs or
// with the boxes of characters no font has.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quilex::testing {

// The family of a font of the desktop (as its own fontconfig configuration
// lists them) that has every character of `utf8`; empty when none has.
std::string DesktopFontFor(const std::string& utf8);

// `utf8` with every character beyond ASCII replaced by one character of the
// private use area that no font of the desktop has.  Drawn, each is a box as
// large as the box of any other character below U+10000 that no font has.
std::string AsMissingCharacters(const std::string& utf8);

// A picture's pixels (Cairo's 32-bit ones), row by row.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};
Pixels PixelsOf(cairo_surface_t* image);

// Whether `draw(text)` shows `text` with glyphs rather than boxes: the
// pixels in which its picture differs from that of an empty text must lie in
// another box than those of AsMissingCharacters(text), whose characters are
// all boxes (a box of any character is as large as the others, so a text of
// boxes would leave the same box).
::testing::AssertionResult DrawnWithGlyphs(const std::function<Pixels(const std::string&)>& draw,
                                           const std::string& text);

// Texts in scripts the built-in faces lack: a Japanese desktop's date and a
// Thai word.
struct ScriptSample {
  const char* what;
  std::string text;
};
const std::vector<ScriptSample>& ScriptSamples();

// Expects DrawnWithGlyphs(draw, text) of every sample the desktop has a font
// for; returns the message a test skips the others with ("" when the desktop
// has fonts for all).
std::string ExpectSamplesDrawnWithGlyphs(const std::function<Pixels(const std::string&)>& draw);

}  // namespace quilex::testing
