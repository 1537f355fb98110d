// The desktop backend's clipboard: text and pictures shared with the
// desktop's other programs.
#include "gtk_internal.h"

#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/gdisurface.h>
#include <platform/msgbox.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/session.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "input.h"

namespace quilex::backend::gtk {

// ---- pictures on the clipboard -------------------------------------------------------------

// A packed 24- or 32-bit uncompressed DIB as a pixbuf (null for anything else).
GdkPixbuf* PixbufOfDib(const std::string& dib) {
  // The fixed part of the header takes 40 bytes, so shorter data is refused before any field is
  // read. memcpy is used because the string's bytes need not be aligned for these types.
  if (dib.size() < 40) return nullptr;
  int32_t headerSize, width, height;
  uint16_t bits;
  uint32_t compression;
  memcpy(&headerSize, dib.data(), 4);
  memcpy(&width, dib.data() + 4, 4);
  memcpy(&height, dib.data() + 8, 4);
  memcpy(&bits, dib.data() + 14, 2);
  memcpy(&compression, dib.data() + 16, 4);
  // A negative height is allowed, since it marks rows stored from the top down; a zero height or a
  // width below 1 is refused.
  if (headerSize < 40 || width <= 0 || height == 0 || width > 16384 || std::abs(height) > 16384) return nullptr;
  if ((bits != 24 && bits != 32) || compression != 0) return nullptr;
  const bool bottomUp = height > 0;
  const int h = std::abs(height);
  // DIB rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 +
  // 3) & ~3 gives 16.
  const size_t stride = ((size_t)width * bits / 8 + 3) & ~(size_t)3;
  // The pixels are taken to start right after the header, and all rows must fit in the string
  // before any is read.
  if ((size_t)headerSize + stride * (size_t)h > dib.size()) return nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, h);
  if (!pb) return nullptr;
  guchar* out = gdk_pixbuf_get_pixels(pb);
  const int outStride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < h; ++y) {
    // The pixbuf is filled from the top down, so a bottom-up DIB is read from its last stored row:
    // with h = 4, y = 0 reads row 3.
    const auto* row =
        reinterpret_cast<const unsigned char*>(dib.data()) + headerSize + stride * (size_t)(bottomUp ? h - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      const unsigned char* px = row + (size_t)x * (bits / 8);
      // The DIB stores blue, green, red and the pixbuf red, green, blue. The fourth byte of a
      // 32-bit pixel is dropped, as this pixbuf has no alpha.
      out[y * outStride + x * 3 + 0] = px[2];
      out[y * outStride + x * 3 + 1] = px[1];
      out[y * outStride + x * 3 + 2] = px[0];
    }
  }
  // The caller owns this reference and must unref it, as setDib does.
  return pb;
}

// A pixbuf as a packed bottom-up 32-bit DIB.
std::string DibOfPixbuf(GdkPixbuf* pb) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  // An empty string means the picture could not be converted; getDib turns it into false.
  if (w <= 0 || h <= 0 || n < 3 || gdk_pixbuf_get_bits_per_sample(pb) != 8) return {};
  // The zero fill also sets the header fields not written below, among them the compression, where
  // 0 means uncompressed.
  std::string dib(40 + (size_t)w * 4 * (size_t)h, '\0');
  int32_t header[3] = {40, w, h};
  memcpy(dib.data(), header, sizeof header);
  uint16_t planesBits[2] = {1, 32};
  memcpy(dib.data() + 12, planesBits, sizeof planesBits);
  const guchar* in = gdk_pixbuf_read_pixels(pb);
  for (int y = 0; y < h; ++y) {
    // A positive height in the header promises bottom-up rows, so y = 0 goes last. Four bytes per
    // pixel need no row padding.
    unsigned char* row = reinterpret_cast<unsigned char*>(dib.data()) + 40 + (size_t)w * 4 * (size_t)(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      // Stepping by n skips the alpha byte of a four-channel pixbuf.
      const guchar* px = in + y * stride + x * n;
      row[x * 4 + 0] = px[2];
      row[x * 4 + 1] = px[1];
      row[x * 4 + 2] = px[0];
      row[x * 4 + 3] = 0;
    }
  }
  return dib;
}

user::DesktopClipboard Clipboard() {
  // Text on the clipboard is shared with the desktop's other programs.
  user::DesktopClipboard desktop;
  desktop.setText = [](const std::string& text) {
    // The callback may run after setText has returned, so it gets a heap copy of its own, which
    // the unique_ptr in it frees.
    auto* copy = new std::string(text);
    g_main_context_invoke(
        nullptr,
        [](gpointer p) -> gboolean {
          std::unique_ptr<std::string> t(static_cast<std::string*>(p));
          gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), t->c_str(), (gint)t->size());
          return G_SOURCE_REMOVE;
        },
        copy);
  };
  desktop.getText = [](std::string* text) -> bool {
    // GTK is asked on its own thread only; a caller on another thread gets false and an untouched
    // `text`.
    if (GetCurrentThreadId() != g_thread) return false;
    // This waits in the main loop, so other events can be handled before it returns.
    gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!t) return false;
    *text = t;
    g_free(t);
    return true;
  };
  desktop.setDib = [](const std::string& dib) {
    auto* copy = new std::string(dib);
    g_main_context_invoke(
        nullptr,
        [](gpointer p) -> gboolean {
          std::unique_ptr<std::string> d(static_cast<std::string*>(p));
          // A DIB that PixbufOfDib refuses leaves the desktop's clipboard as it was.
          if (GdkPixbuf* pb = PixbufOfDib(*d)) {
            gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pb);
            g_object_unref(pb);
          }
          return G_SOURCE_REMOVE;
        },
        copy);
  };
  desktop.getDib = [](std::string* dib) -> bool {
    if (GetCurrentThreadId() != g_thread) return false;
    GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!gtk_clipboard_wait_is_image_available(cb)) return false;
    GdkPixbuf* pb = gtk_clipboard_wait_for_image(cb);
    if (!pb) return false;
    *dib = DibOfPixbuf(pb);
    g_object_unref(pb);
    return !dib->empty();
  };
  return desktop;
}

}  // namespace quilex::backend::gtk
