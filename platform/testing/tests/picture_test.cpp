// Reference pictures: the one tolerance rule, the pictures a failure leaves
// beside the reference, and the switch that rewrites references.
#include <platform/testing/picture.h>
#include <platform/testing/session.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using quilex::testing::MatchesReference;
using quilex::testing::Tolerance;

// A w x h picture of one colour; `marks` pixels of the first row get `mark`.
cairo_surface_t* Picture(int w, int h, uint32_t colour, int marks = 0, uint32_t mark = 0) {
  // Each RGB24 pixel is a 32-bit word with the top byte unused, so a colour such as 0x808080 is
  // stored as it stands. The caller destroys the surface.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  // Cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards,
  // or it may use stale contents.
  cairo_surface_flush(s);
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by the stride in bytes, which can be more than four times the width.
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < w; ++x) row[x] = (y == 0 && x < marks) ? mark : colour;
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Gives each test a fresh folder with an 8 x 6 grey reference in it.
class PictureTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // A value from outside would turn every comparison into a rewrite, and the tests that expect a
    // failure could not see one.
    unsetenv("QUILEX_UPDATE_REFS");
    ref_ = temp_dir() + "/ref/grey.png";
    fs::create_directories(temp_dir() + "/ref");
    cairo_surface_t* r = Picture(8, 6, 0x808080);
    cairo_surface_write_to_png(r, ref_.c_str());
    cairo_surface_destroy(r);
  }
  void TearDown() override {
    // Clears the switch even when a test stopped at an assertion while it was set.
    unsetenv("QUILEX_UPDATE_REFS");
    SessionTest::TearDown();
  }
  // ".diff.png" gives the path of grey.diff.png in the reference's folder.
  std::string Beside(const char* suffix) const { return temp_dir() + "/ref/grey" + suffix; }
  std::string ref_;
};

TEST_F(PictureTest, OneRuleForChannelsAndPixels) {
  struct Case {
    const char* what;
    int w, h, marks;
    uint32_t mark;
    Tolerance tolerance;
    bool matches;
  };
  // 0x88 is 8 above 0x80 and 0x89 is 9, so with the default tolerance three pixels that are 8 away
  // pass and a single one 9 away fails. {8, 2} lets two red pixels through but not three. The last
  // tolerance would allow any 48 pixels, so only the size can fail there.
  const Case cases[] = {
      {"the same picture", 8, 6, 0, 0, {}, true},
      {"a channel 8 away is equal", 8, 6, 3, 0x888080, {}, true},
      {"a channel 9 away differs", 8, 6, 1, 0x808089, {}, false},
      {"differing pixels within the allowance", 8, 6, 2, 0xFF0000, {8, 2}, true},
      {"one differing pixel more than allowed", 8, 6, 3, 0xFF0000, {8, 2}, false},
      {"no channel tolerance: any difference counts", 8, 6, 1, 0x818080, {0, 0}, false},
      {"another size never matches", 8, 5, 0, 0, {255, 1000}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cairo_surface_t* p = Picture(c.w, c.h, 0x808080, c.marks, c.mark);
    EXPECT_EQ((bool)MatchesReference(p, ref_, c.tolerance), c.matches);
    cairo_surface_destroy(p);
  }
}

TEST_F(PictureTest, AFailureLeavesThePictureAndItsDifferencesBesideTheReference) {
  // Blue 0x0000FF is 128 away from the grey in red and green, well past the tolerance, in pixels 0
  // and 1 of the first row.
  cairo_surface_t* p = Picture(8, 6, 0x808080, 2, 0x0000FF);
  EXPECT_FALSE(MatchesReference(p, ref_));
  ASSERT_TRUE(fs::exists(Beside(".actual.png")));
  ASSERT_TRUE(fs::exists(Beside(".diff.png")));
  cairo_surface_t* diff = cairo_image_surface_create_from_png(Beside(".diff.png").c_str());
  ASSERT_EQ(cairo_surface_status(diff), CAIRO_STATUS_SUCCESS);
  auto at = [&](int x, int y) {
    // The top byte is masked off, since it holds alpha or nothing, depending on the format the PNG
    // was loaded in.
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(diff) +
                                             y * cairo_image_surface_get_stride(diff))[x] &
           0xFFFFFF;
  };
  EXPECT_EQ(at(0, 0), 0xFF0000u);  // the differing pixels are red
  EXPECT_EQ(at(1, 0), 0xFF0000u);
  EXPECT_NE(at(2, 0), 0xFF0000u);  // the rest is not
  EXPECT_NE(at(0, 1), 0xFF0000u);
  cairo_surface_destroy(diff);

  // matching again clears them away; the reference itself is untouched
  cairo_surface_t* same = Picture(8, 6, 0x808080);
  EXPECT_TRUE(MatchesReference(same, ref_));
  EXPECT_FALSE(fs::exists(Beside(".actual.png")));
  EXPECT_FALSE(fs::exists(Beside(".diff.png")));
  cairo_surface_destroy(same);
  cairo_surface_destroy(p);
}

TEST_F(PictureTest, AMissingReferenceFailsUnlessReferencesAreRewritten) {
  const std::string missing = temp_dir() + "/ref/new.png";
  cairo_surface_t* p = Picture(4, 4, 0x123456);
  EXPECT_FALSE(MatchesReference(p, missing));
  // A failed comparison must not create the reference, or the next run would pass unseen.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(fs::exists(temp_dir() + "/ref/new.actual.png"));

  setenv("QUILEX_UPDATE_REFS", "1", 1);
  EXPECT_TRUE(MatchesReference(p, missing));
  // Here p is 4 x 4 and the reference 8 x 6, so even another size is replaced.
  EXPECT_TRUE(MatchesReference(p, ref_));  // a differing reference is rewritten too
  EXPECT_FALSE(fs::exists(temp_dir() + "/ref/new.actual.png"));
  unsetenv("QUILEX_UPDATE_REFS");
  // With the switch off these pass only if both files now really hold p.
  EXPECT_TRUE(MatchesReference(p, missing));
  EXPECT_TRUE(MatchesReference(p, ref_));
  cairo_surface_destroy(p);
}

}  // namespace
