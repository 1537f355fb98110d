// Reference pictures: one comparison rule, the update switch, and the actual
// and difference pictures written beside the reference.
#include <platform/testing/picture.h>

#include <platform/testing/language.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quilex::testing {
namespace {

namespace fs = std::filesystem;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Ties the destroy call to the scope. Error surfaces are held the same way, since cairo returns
// those instead of null and allows destroying them.
Surface Own(cairo_surface_t* s) { return Surface(s, &cairo_surface_destroy); }

bool Updating() {
  const char* v = std::getenv("QUILEX_UPDATE_REFS");
  return v && std::string(v) == "1";
}

// <dir>/<name>.png -> <dir>/<name><suffix>, or <dir>/<name>.<language><suffix>
// in a run in another language
std::string Beside(const std::string& reference, const char* suffix) {
  fs::path p(reference);
  // With the language in the name, runs in two languages do not overwrite each other's pictures
  // while they share the reference.
  const std::string language = RunLanguage();
  return (p.parent_path() / (p.stem().string() + (language.empty() ? "" : "." + language) + suffix)).string();
}

uint32_t PixelOf(cairo_surface_t* s, int x, int y) {
  // Rows are stepped by the stride, in bytes, which may be more than 4 * width. The surface must
  // have 32-bit pixels, and x and y must lie within it.
  const unsigned char* row = cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

// The largest of the three colour differences; the top byte is ignored. 0x102030 against 0x10252E
// differs by 0, 5 and 2, which gives 5.
int ChannelDifference(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)));
  return d;
}

// Differing pixels red; the others the reference's grey, faded toward white.
Surface DifferencePicture(cairo_surface_t* actual, cairo_surface_t* expected, int channel) {
  // Both pictures must have the same size, as only that of actual is read; MatchesReference has
  // checked it by then.
  const int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
  Surface diff = Own(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  cairo_surface_flush(diff.get());
  unsigned char* data = cairo_image_surface_get_data(diff.get());
  const int stride = cairo_image_surface_get_stride(diff.get());
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + (size_t)y * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t a = PixelOf(actual, x, y), e = PixelOf(expected, x, y);
      if (ChannelDifference(a, e) > channel) {
        row[x] = 0xFF0000u;
      } else {
        const int grey = (((e >> 16) & 0xFF) + ((e >> 8) & 0xFF) + (e & 0xFF)) / 3;
        // Maps grey 0..255 to 192..255, so even black parts of the reference stay pale and the red
        // stands out.
        const uint32_t faded = (uint32_t)(192 + grey / 4);
        row[x] = (faded << 16) | (faded << 8) | faded;
      }
    }
  }
  // Cairo must be told of pixels written past it, as it had to be flushed before the writes.
  cairo_surface_mark_dirty(diff.get());
  return diff;
}

}  // namespace

::testing::AssertionResult MatchesReference(cairo_surface_t* picture, const std::string& reference,
                                            Tolerance tolerance) {
  const std::string actualPath = Beside(reference, ".actual.png");
  const std::string diffPath = Beside(reference, ".diff.png");
  std::error_code ec;
  // Checked before any pixel is read, as the size and data calls below work on image surfaces
  // only.
  if (!picture || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE)
    return ::testing::AssertionFailure() << "no picture to compare with " << reference;
  cairo_surface_flush(picture);
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);

  Surface expected = Own(cairo_image_surface_create_from_png(reference.c_str()));
  // A missing file and an unreadable one both yield an error surface, so both count as no
  // reference.
  const bool present = cairo_surface_status(expected.get()) == CAIRO_STATUS_SUCCESS;
  const bool sizeOk = present && cairo_image_surface_get_width(expected.get()) == w &&
                      cairo_image_surface_get_height(expected.get()) == h;
  int bad = 0, worst = 0, firstX = -1, firstY = -1;
  if (sizeOk) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int d = ChannelDifference(PixelOf(picture, x, y), PixelOf(expected.get(), x, y));
        // Taken over every pixel, also those within the tolerance.
        worst = std::max(worst, d);
        // Both limits are inclusive. With channel 2 a difference of 2 passes and 3 counts as bad;
        // with pixels 10, ten bad pixels pass and eleven fail.
        if (d > tolerance.channel) {
          if (bad == 0) firstX = x, firstY = y;
          ++bad;
        }
      }
  }
  if (sizeOk && bad <= tolerance.pixels) {
    // Pictures left by an earlier failure would otherwise suggest that this one failed too.
    fs::remove(actualPath, ec);
    fs::remove(diffPath, ec);
    return ::testing::AssertionSuccess();
  }
  // Reached only after a mismatch, so an update run leaves the references that still match within
  // the tolerance untouched.
  if (Updating()) {
    fs::create_directories(fs::path(reference).parent_path(), ec);
    if (cairo_surface_write_to_png(picture, reference.c_str()) != CAIRO_STATUS_SUCCESS)
      return ::testing::AssertionFailure() << "cannot rewrite " << reference;
    fs::remove(actualPath, ec);
    fs::remove(diffPath, ec);
    return ::testing::AssertionSuccess() << "rewrote " << reference;
  }
  cairo_surface_write_to_png(picture, actualPath.c_str());
  // An old difference picture goes first, because a missing reference or another size returns
  // below without writing a new one.
  fs::remove(diffPath, ec);
  if (!present)
    return ::testing::AssertionFailure() << "no reference " << reference << " (picture written to " << actualPath
                                         << "; QUILEX_UPDATE_REFS=1 makes it the reference)";
  if (!sizeOk)
    return ::testing::AssertionFailure() << w << "x" << h << " picture, "
                                         << cairo_image_surface_get_width(expected.get()) << "x"
                                         << cairo_image_surface_get_height(expected.get()) << " reference " << reference
                                         << " (picture written to " << actualPath << ")";
  // Here both pictures exist and have the same size, which DifferencePicture depends on.
  Surface diff = DifferencePicture(picture, expected.get(), tolerance.channel);
  cairo_surface_write_to_png(diff.get(), diffPath.c_str());
  return ::testing::AssertionFailure() << bad << " pixels differ from " << reference << " (worst channel difference "
                                       << worst << ", first at " << firstX << "," << firstY << "; " << tolerance.pixels
                                       << " allowed); picture in " << actualPath << ", differences in " << diffPath;
}

::testing::AssertionResult PngMatchesReference(const std::string& png, const std::string& reference,
                                               Tolerance tolerance) {
  Surface picture = Own(cairo_image_surface_create_from_png(png.c_str()));
  if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
    return ::testing::AssertionFailure() << "cannot read " << png;
  return MatchesReference(picture.get(), reference, tolerance);
}

}  // namespace quilex::testing
