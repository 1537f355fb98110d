// Bounds-checked readers of the dialog, menu and toolbar template layouts.
#include <platform/resources.h>

#include "internal.h"

namespace quilex {
namespace {

// A cursor over a block it does not own. A read past the end clears ok for good, and later reads
// return 0 without moving, so a parser can read several fields and test ok once. Values read
// before that test must not be relied on.
struct Reader {
  const unsigned char* d;
  size_t size;
  size_t pos = 0;
  bool ok = true;
  bool Need(size_t n) {
    // Comparing with the bytes left, instead of adding n to pos, cannot overflow for a large n.
    if (!ok || size - pos < n || pos > size) ok = false;
    return ok;
  }
  uint32_t U8() { return Need(1) ? d[pos++] : 0; }
  uint32_t U16() {
    if (!Need(2)) return 0;
    uint32_t v = d[pos] | (uint32_t)d[pos + 1] << 8;
    pos += 2;
    return v;
  }
  uint32_t U32() {
    // The low half is read in its own statement, because the operands of | have no fixed order of
    // evaluation.
    uint32_t lo = U16();
    return lo | U16() << 16;
  }
  // Rounds up to a multiple of 4 counted from the start of the block, not from the memory address:
  // 18 becomes 20, and 20 stays.
  void Align4() {
    size_t p = (pos + 3) & ~(size_t)3;
    if (p > size) {
      pos = size;  // alignment past the end is harmless only when nothing follows
      return;
    }
    pos = p;
  }
  // a zero-terminated UTF-16 string, as UTF-8
  std::string Str16() {
    std::string s;
    for (;;) {
      uint32_t c = U16();
      // Running out of data before the terminator clears ok; the partial text returned then is
      // rejected by the caller's test.
      if (!ok || c == 0) return s;
      if (c >= 0xD800 && c <= 0xDBFF) {
        uint32_t lo = U16();
        if (!ok) return s;
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (lo >= 0xDC00 && lo <= 0xDFFF) c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        else c = 0xFFFD;
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        c = 0xFFFD;
      }
      if (c < 0x80) {
        s += (char)c;
      } else if (c < 0x800) {
        s += (char)(0xC0 | (c >> 6));
        s += (char)(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        // Three bytes, for example 0x20AC becomes E2 82 AC.
        s += (char)(0xE0 | (c >> 12));
        s += (char)(0x80 | ((c >> 6) & 0x3F));
        s += (char)(0x80 | (c & 0x3F));
      } else {
        s += (char)(0xF0 | (c >> 18));
        s += (char)(0x80 | ((c >> 12) & 0x3F));
        s += (char)(0x80 | ((c >> 6) & 0x3F));
        s += (char)(0x80 | (c & 0x3F));
      }
    }
  }
  // Reads a field that is absent (0), an ordinal (0xFFFF and then the number) or a text.
  SzOrOrd Field() {
    SzOrOrd f;
    if (!Need(2)) return f;
    // Only a look ahead: for a text this unit is its first character, so pos must stay put for
    // Str16.
    uint32_t first = d[pos] | (uint32_t)d[pos + 1] << 8;
    if (first == 0) {
      pos += 2;
    } else if (first == 0xFFFF) {
      pos += 2;
      f.present = true;
      f.isOrdinal = true;
      f.ordinal = (WORD)U16();
    } else {
      f.present = true;
      f.text = Str16();
    }
    return f;
  }
};

// Reads one level of items up to the one with the end bit 0x80. The children of a popup follow it
// directly and are read by recursion; depth limits how far malformed data can drive that.
bool ReadMenuItems(Reader& r, bool ex, std::vector<MenuItemTemplate>& out, int depth) {
  if (depth > 32) return false;
  for (;;) {
    MenuItemTemplate m;
    bool last;
    if (ex) {
      r.Align4();
      m.flags = r.U32();
      m.state = r.U32();
      m.id = r.U32();
      uint32_t res = r.U16();
      m.text = r.Str16();
      r.Align4();
      m.popup = (res & 0x01) != 0;
      last = (res & 0x80) != 0;
      // Only popups carry a help id, placed after the padding that follows the text.
      if (m.popup) m.helpId = r.U32();
    } else {
      // In the MENU layout one word holds both flags and marks, and popups have no id: 0x0090 is a
      // popup that is also the last of its level.
      uint32_t f = r.U16();
      m.popup = (f & 0x10) != 0;
      last = (f & 0x80) != 0;
      m.flags = f & ~0x80u;
      if (!m.popup) m.id = r.U16();
      m.text = r.Str16();
    }
    // Must come before the item is used: failed reads give zeros, which have no end bit, so the
    // loop would go on adding empty items.
    if (!r.ok) return false;
    if (m.popup && !ReadMenuItems(r, ex, m.children, depth + 1)) return false;
    out.push_back(std::move(m));
    if (last) return true;
    if (out.size() > 0xFFFF) return false;
  }
}

}  // namespace

// Ordinals outside the six known classes become "#" and the decimal number, so 0x90 gives "#144".
std::string DialogItemClassName(const DialogItemTemplate& item) {
  if (!item.windowClass.isOrdinal) return item.windowClass.text;
  switch (item.windowClass.ordinal) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return "#" + std::to_string(item.windowClass.ordinal);
  }
}

// Clears out first and fills it while reading, so after false it may hold part of a dialog and
// must not be used.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out) {
  out = DialogTemplate{};
  if (!data) return false;
  Reader r{static_cast<const unsigned char*>(data), size};
  // The bytes 01 00 FF FF mark the extended layout, which also has the two styles in the opposite
  // order.
  if (size >= 4 && r.d[0] == 1 && r.d[1] == 0 && r.d[2] == 0xFF && r.d[3] == 0xFF) {
    out.extended = true;
    r.pos = 4;
    out.helpId = r.U32();
    out.exStyle = r.U32();
    out.style = r.U32();
  } else {
    out.style = r.U32();
    out.exStyle = r.U32();
  }
  uint32_t count = r.U16();
  // The casts make coordinates signed: 0xFFF6 is read as -10.
  out.x = (short)r.U16();
  out.y = (short)r.U16();
  out.cx = (short)r.U16();
  out.cy = (short)r.U16();
  out.menu = r.Field();
  out.windowClass = r.Field();
  out.title = r.Str16();
  if (out.style & 0x40) {  // DS_SETFONT
    out.hasFont = true;
    out.pointSize = (WORD)r.U16();
    if (out.extended) {
      out.weight = (WORD)r.U16();
      out.italic = (BYTE)r.U8();
      out.charset = (BYTE)r.U8();
    }
    out.faceName = r.Str16();
  }
  if (!r.ok) return false;
  // every item takes at least 18 bytes (24 extended): refuse counts the block cannot hold
  if ((size_t)count * (out.extended ? 24 : 18) > size) return false;
  out.items.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    DialogItemTemplate it;
    // Items start on a 4-byte boundary, while the texts and creation data before them can end
    // anywhere.
    r.Align4();
    if (out.extended) {
      it.helpId = r.U32();
      it.exStyle = r.U32();
      it.style = r.U32();
    } else {
      it.style = r.U32();
      it.exStyle = r.U32();
    }
    it.x = (short)r.U16();
    it.y = (short)r.U16();
    it.cx = (short)r.U16();
    it.cy = (short)r.U16();
    // The id is 32 bits wide in the extended layout and 16 in the plain one; the wrong width would
    // shift every field after it.
    it.id = out.extended ? r.U32() : r.U16();
    it.windowClass = r.Field();
    it.title = r.Field();
    uint32_t extra = r.U16();
    // the length of the creation data that follows
    if (!r.Need(extra)) return false;
    it.creationData.assign(r.d + r.pos, r.d + r.pos + extra);
    r.pos += extra;
    if (!r.ok) return false;
    out.items.push_back(std::move(it));
  }
  return r.ok;
}

bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate& out) {
  out = MenuTemplate{};
  if (!data) return false;
  Reader r{static_cast<const unsigned char*>(data), size};
  uint32_t version = r.U16();
  uint32_t offset = r.U16();
  if (!r.ok) return false;
  if (version == 1) {
    out.extended = true;
    // The offset counts from the end of the 4-byte header, so with offset 4 the items start at
    // byte 8.
    if (offset < 4 || !r.Need(offset)) return false;
    r.pos += offset;
  } else if (version == 0) {
    if (!r.Need(offset)) return false;
    r.pos += offset;
  } else {
    return false;
  }
  if (r.pos >= size) return true;  // an empty menu
  return ReadMenuItems(r, out.extended, out.items, 0);
}

bool ParseToolbarTemplate(const void* data, size_t size, ToolbarTemplate& out) {
  out = ToolbarTemplate{};
  if (!data) return false;
  Reader r{static_cast<const unsigned char*>(data), size};
  uint32_t version = r.U16();
  out.width = (WORD)r.U16();
  out.height = (WORD)r.U16();
  uint32_t count = r.U16();
  // r.ok is tested first: it proves that the 8 header bytes exist, so size - 8 cannot wrap. A
  // block of 20 bytes has room for 6 ids, and a count of 7 is refused.
  if (!r.ok || version != 1 || (size - 8) / 2 < count) return false;
  for (uint32_t i = 0; i < count; ++i) out.ids.push_back((WORD)r.U16());
  return r.ok;
}

}  // namespace quilex
