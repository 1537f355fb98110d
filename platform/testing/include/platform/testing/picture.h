// Reference pictures: a rendered picture (a Cairo image, a PNG file or a
// top-level window) compared with a PNG kept beside the tests.
//
// One rule for every comparison: a pixel differs when one of its colour
// channels (red, green, blue) is more than `channel` away from the
// reference's; the picture matches when the sizes agree and at most `pixels`
// pixels differ.
//
// When a picture does not match, the picture is written beside the reference
// as <name>.actual.png, and (same size) a difference picture <name>.diff.png:
// differing pixels red, the rest a faint grey of the reference.  Both go when
// the picture matches again.
//
// With QUILEX_UPDATE_REFS=1 in the environment every compared picture that
// does not match (or has no reference yet) becomes the new reference, and the
// comparison passes with a note.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace quilex::testing {

struct Tolerance {
  int channel = 8;  // largest difference of a channel that still counts as equal
  int pixels = 0;   // pixels that may differ
};

// `reference` is the path of the reference PNG (…/tests/ref/<name>.png).
::testing::AssertionResult MatchesReference(cairo_surface_t* picture, const std::string& reference,
                                            Tolerance tolerance = {});
::testing::AssertionResult PngMatchesReference(const std::string& png, const std::string& reference,
                                               Tolerance tolerance = {});

}  // namespace quilex::testing
