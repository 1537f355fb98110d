// The desktop backend's keys: GTK's key events and its input method become
// the layer's key and character messages.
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

// ---- keys ---------------------------------------------------------------------------------

UINT VkOfKeyval(guint kv) {
  if (kv >= GDK_KEY_a && kv <= GDK_KEY_z) return (UINT)('A' + (kv - GDK_KEY_a));
  if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z) return (UINT)kv;
  if (kv >= GDK_KEY_0 && kv <= GDK_KEY_9) return (UINT)kv;
  if (kv >= GDK_KEY_F1 && kv <= GDK_KEY_F24) return VK_F1 + (UINT)(kv - GDK_KEY_F1);
  if (kv >= GDK_KEY_KP_0 && kv <= GDK_KEY_KP_9) return VK_NUMPAD0 + (UINT)(kv - GDK_KEY_KP_0);
  switch (kv) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return VK_RETURN;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab: return VK_TAB;
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return VK_DELETE;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return VK_INSERT;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return VK_HOME;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return VK_END;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return VK_NEXT;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return VK_LEFT;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return VK_RIGHT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return VK_UP;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return VK_DOWN;
    case GDK_KEY_Shift_L: return VK_LSHIFT;
    case GDK_KEY_Shift_R: return VK_RSHIFT;
    case GDK_KEY_Control_L: return VK_LCONTROL;
    case GDK_KEY_Control_R: return VK_RCONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Meta_L: return VK_LMENU;
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_R: return VK_RMENU;
    case GDK_KEY_Caps_Lock: return VK_CAPITAL;
    case GDK_KEY_Num_Lock: return VK_NUMLOCK;
    case GDK_KEY_Scroll_Lock: return VK_SCROLL;
    case GDK_KEY_Pause: return VK_PAUSE;
    case GDK_KEY_Print: return VK_SNAPSHOT;
    case GDK_KEY_Menu: return VK_APPS;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return VK_SPACE;
    case GDK_KEY_KP_Add: return VK_ADD;
    case GDK_KEY_KP_Subtract: return VK_SUBTRACT;
    case GDK_KEY_KP_Multiply: return VK_MULTIPLY;
    case GDK_KEY_KP_Divide: return VK_DIVIDE;
    case GDK_KEY_KP_Decimal: return VK_DECIMAL;
    default: return 0;
  }
}

// A character's bytes as characters, or with Alt held as a mnemonic
// (WM_SYSCHAR), as the keys' own translation gives them.
void PostUtf8Chars(guint32 ch, bool alt) {
  char buf[8];
  int n = g_unichar_to_utf8(ch, buf);
  for (int i = 0; i < n; ++i) alt ? input::SysChar((unsigned char)buf[i]) : input::Char((unsigned char)buf[i]);
}

// The keyvals of a key by group and level.
struct KeyLevels {
  GdkKeymapKey* keys = nullptr;
  guint* keyvals = nullptr;
  gint n = 0;
  explicit KeyLevels(guint keycode) {
    gdk_keymap_get_entries_for_keycode(gdk_keymap_get_for_display(gdk_display_get_default()), keycode, &keys, &keyvals,
                                       &n);
  }
  ~KeyLevels() {
    g_free(keys);
    g_free(keyvals);
  }
  KeyLevels(const KeyLevels&) = delete;
  KeyLevels& operator=(const KeyLevels&) = delete;
  guint At(gint group, gint level) const {
    for (gint i = 0; i < n; ++i)
      if (keys[i].group == group && keys[i].level == level) return keyvals[i];
    return 0;
  }
};

UINT LatinLetterOf(guint kv) {
  if (kv >= GDK_KEY_a && kv <= GDK_KEY_z) return (UINT)('A' + (kv - GDK_KEY_a));
  if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z) return (UINT)kv;
  return 0;
}
UINT DigitOf(guint kv) { return kv >= GDK_KEY_0 && kv <= GDK_KEY_9 ? (UINT)kv : 0; }

// The layer's virtual keys of the keys whose characters differ between
// layouts, by the key's place on the keyboard (the X key codes of the
// main block, the same for evdev and the older keyboard driver).
UINT VkOfPlace(guint keycode) {
  switch (keycode) {
    case 20: return 0xBD;  // VK_OEM_MINUS
    case 21: return 0xBB;  // VK_OEM_PLUS
    case 34: return 0xDB;  // VK_OEM_4
    case 35: return 0xDD;  // VK_OEM_6
    case 47: return 0xBA;  // VK_OEM_1
    case 48: return 0xDE;  // VK_OEM_7
    case 49: return 0xC0;  // VK_OEM_3
    case 51: return 0xDC;  // VK_OEM_5
    case 59: return 0xBC;  // VK_OEM_COMMA
    case 60: return 0xBE;  // VK_OEM_PERIOD
    case 61: return 0xBF;  // VK_OEM_2
    case 94: return 0xE2;  // VK_OEM_102
    default: return 0;
  }
}

// The virtual key of a key that types a character in the desktop's layout,
// as the desktop's own accelerators know it: the letter or digit it has in
// the active group (a French keyboard's "&" key is 1, as its shifted level
// says), else the Latin letter it has in another group (Cyrillic keys, so
// that Ctrl+C copies in a Russian layout), else the US key of its
// punctuation, else its place; 0 for a key of none of these.
UINT VkOfKey(guint keycode, gint group) {
  const KeyLevels levels(keycode);
  const guint plain = levels.At(group, 0);
  if (UINT vk = LatinLetterOf(plain) ? LatinLetterOf(plain) : DigitOf(plain)) return vk;
  for (gint g = 0; g < 4; ++g)
    if (g != group)
      if (UINT vk = LatinLetterOf(levels.At(g, 0))) return vk;
  if (UINT vk = DigitOf(levels.At(group, 1))) return vk;
  const guint32 ch = gdk_keyval_to_unicode(plain);
  UINT usVk;
  bool shift;
  if (ch > 0x20 && ch < 0x7F && input::KeyOfChar((char)ch, &usVk, &shift) && !shift && usVk >= 0xBA) return usVk;
  return VkOfPlace(keycode);
}

// The layout group of the last key: a character's key is looked for there first.
gint g_group = 0;

// The Latin letter on the key of `ch` in another group of the desktop's
// layout (quilex::user::OtherGroupLetterOf).
UINT OtherGroupLetter(UINT ch) {
  if (ch < 0x80) return 0;
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  GdkKeymap* map = gdk_keymap_get_for_display(gdk_display_get_default());
  if (!gdk_keymap_get_entries_for_keyval(map, gdk_unicode_to_keyval(ch), &keys, &n)) return 0;
  UINT letter = 0;
  for (int pass = 0; pass < 2 && !letter; ++pass)
    for (gint i = 0; i < n && !letter; ++i) {
      if ((keys[i].group == g_group) != (pass == 0)) continue;
      const KeyLevels levels(keys[i].keycode);
      for (gint g = 0; g < 4 && !letter; ++g)
        if (g != keys[i].group) letter = LatinLetterOf(levels.At(g, 0));
    }
  g_free(keys);
  return letter;
}

// The layer's Shift, Control and Alt follow the desktop's: a key released
// while another window had the keyboard (Alt+Tab, a desktop dialog) is not
// held on in the layer.  AltGr is no Alt: it chooses the keys' characters.
void FollowModifiers(guint state) {
  quilex::user::SetModifiersHeld((state & GDK_SHIFT_MASK) != 0, (state & GDK_CONTROL_MASK) != 0,
                                 (state & GDK_MOD1_MASK) != 0);
}

void FollowKeyboard() {
  if (GdkDisplay* d = gdk_display_get_default())
    FollowModifiers(gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(d)));
}

// The desktop's input method (dead keys, compose sequences, other scripts'
// input methods): key presses go through it first; what it composes arrives
// as characters.
GtkIMContext* g_im = nullptr;
bool g_inKey = false;
std::string g_committed;

// ---- the composition ----------------------------------------------------------------------

// What the input method composes before it commits (its preedit): the
// client draws it, at the caret of the field that has the keyboard, and
// tells the input method where that is, for its list of candidates.
struct Composition {
  std::string text;
  PangoAttrList* attrs = nullptr;
  int cursor = 0;      // in characters
  HWND top = nullptr;  // the top-level window it is drawn over
};
Composition g_composition;

// Where a composition goes: at the caret of the window that has the
// keyboard (else at the top-left corner of that window), in the coordinates
// of its top-level window, with the window that owns that place.
HWND CompositionPlace(RECT* place, HWND* field) {
  RECT caret{};
  HWND h = quilex::paint::CaretWindow(&caret);
  const HWND focus = GetFocus();
  if (!h || (focus && h != focus && !IsChild(focus, h))) {
    h = focus;
    caret = RECT{1, 1, 2, 1 + GetSystemMetrics(SM_CYMENU)};
  }
  if (!h || !IsWindow(h)) return nullptr;
  const HWND top = GetAncestor(h, GA_ROOT);
  POINT at{caret.left, caret.top};
  ClientToScreen(h, &at);
  RECT wr{};
  GetWindowRect(top, &wr);
  *place = RECT{at.x - wr.left, at.y - wr.top, at.x - wr.left + std::max<LONG>(1, caret.right - caret.left),
                at.y - wr.top + std::max<LONG>(1, caret.bottom - caret.top)};
  if (field) *field = h;
  return top;
}

// The input method's list of candidates opens beside the caret.
void PlaceCandidates() {
  RECT r{};
  if (!g_im || !CompositionPlace(&r, nullptr)) return;
  GdkRectangle area{(int)r.left, (int)r.top, (int)(r.right - r.left), (int)(r.bottom - r.top)};
  gtk_im_context_set_cursor_location(g_im, &area);
}

void OnPreeditChanged(GtkIMContext* im, gpointer) {
  gchar* text = nullptr;
  PangoAttrList* attrs = nullptr;
  gint cursor = 0;
  gtk_im_context_get_preedit_string(im, &text, &attrs, &cursor);
  const HWND before = g_composition.top;
  if (g_composition.attrs) pango_attr_list_unref(g_composition.attrs);
  RECT place{};
  g_composition = Composition{text ? text : "", attrs, cursor, CompositionPlace(&place, nullptr)};
  g_free(text);
  PlaceCandidates();
  if (before && before != g_composition.top) RunPresent(before);
  if (g_composition.top) RunPresent(g_composition.top);
}

void DrawComposition(cairo_t* cr, HWND topLevel) {
  RECT place{};
  HWND field = nullptr;
  if (g_composition.text.empty() || g_composition.top != topLevel || CompositionPlace(&place, &field) != topLevel)
    return;
  // in the field's font, as the field would show the text
  LOGFONT lf{};
  HFONT font = (HFONT)SendMessage(field, WM_GETFONT, 0, 0);
  if (!font || !GetObject(font, sizeof lf, &lf)) GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, lf.lfFaceName[0] ? lf.lfFaceName : "Sans");
  pango_font_description_set_absolute_size(desc, std::max<LONG>(8, std::abs(lf.lfHeight)) * PANGO_SCALE);
  if (lf.lfWeight >= FW_BOLD) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, g_composition.text.c_str(), -1);
  // the input method's own marks (the part being converted), and the
  // whole composition underlined
  PangoAttrList* attrs = g_composition.attrs ? pango_attr_list_copy(g_composition.attrs) : pango_attr_list_new();
  pango_attr_list_insert_before(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  const COLORREF back = GetSysColor(COLOR_WINDOW), fore = GetSysColor(COLOR_WINDOWTEXT);
  cairo_save(cr);
  cairo_rectangle(cr, place.left, place.top, w + 2, h);
  cairo_set_source_rgb(cr, GetRValue(back) / 255.0, GetGValue(back) / 255.0, GetBValue(back) / 255.0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, GetRValue(fore) / 255.0, GetGValue(fore) / 255.0, GetBValue(fore) / 255.0);
  cairo_move_to(cr, place.left + 1, place.top);
  pango_cairo_show_layout(cr, layout);
  // the input method's cursor within the composition
  const char* text = g_composition.text.c_str();
  const glong chars = g_utf8_strlen(text, -1);
  const int index = (int)(g_utf8_offset_to_pointer(text, std::clamp<glong>(g_composition.cursor, 0, chars)) - text);
  PangoRectangle pos;
  pango_layout_index_to_pos(layout, index, &pos);
  cairo_rectangle(cr, place.left + 1 + pos.x / PANGO_SCALE, place.top, 1, h);
  cairo_fill(cr);
  cairo_restore(cr);
  g_object_unref(layout);
}

void OnCommit(GtkIMContext*, const gchar* text, gpointer) {
  if (g_inKey) {
    g_committed += text;
    return;
  }
  for (const char* p = text; *p; ++p) input::Char((unsigned char)*p);  // an input method's own time
}

gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer data) {
  const bool down = e->type == GDK_KEY_PRESS;
  FollowModifiers(e->state);
  g_group = e->group;
  // A window that takes no input (a modal dialog of it is up) gets no keys;
  // a release still goes on, so that no key stays down in the layer.
  if (down && !quilex::user::TakesInput((HWND)data)) return TRUE;
  const guint32 ch = gdk_keyval_to_unicode(e->keyval);
  if (g_im) {
    if (down) PlaceCandidates();
    g_committed.clear();
    g_inKey = true;
    const bool filtered = gtk_im_context_filter_keypress(g_im, e);
    g_inKey = false;
    if (filtered) {
      char own[8] = {};
      if (ch) g_unichar_to_utf8(ch, own);
      // a dead key or a sequence still being composed: nothing yet
      if (g_committed.empty()) return TRUE;
      // a composed character, or one another input method made: characters
      if (g_committed != own) {
        for (char c : g_committed) input::Char((unsigned char)c);
        return TRUE;
      }
      // the key's own character: on as a key
    }
  }
  UINT vk = VkOfKeyval(e->keyval);
  // the number pad's keys stay themselves (VK_ADD, VK_NUMPAD5, ...): their
  // characters come from the key's translation, as on the main keys
  const bool numberPad = vk >= VK_NUMPAD0 && vk <= VK_DIVIDE;
  if (numberPad || ch < 0x20 || ch == 0x7F) {
    if (vk) input::Key(vk, down);
    return TRUE;
  }
  // A key that types a character: the key the desktop's accelerators know
  // it by, with the character the layout gives it (AltGr's level, dead keys
  // composed above); with Control its command alone.
  const bool control = (e->state & GDK_CONTROL_MASK) != 0;
  const bool alt = (e->state & GDK_MOD1_MASK) != 0;
  vk = e->keyval == GDK_KEY_space ? VK_SPACE : VkOfKey(e->hardware_keycode, e->group);
  if (!vk) {
    // a key the layer has no key for: its character alone (with Alt a mnemonic)
    if (down && !control) PostUtf8Chars(ch, alt);
    return TRUE;
  }
  if (!down || control) {
    input::Key(vk, down);
    return TRUE;
  }
  char text[8] = {};
  g_unichar_to_utf8(ch, text);
  input::TypingKey(vk, text);
  return TRUE;
}

void StartInputMethod() {
  quilex::user::SetOtherGroupLetter(OtherGroupLetter);
  g_im = gtk_im_multicontext_new();
  g_signal_connect(g_im, "commit", G_CALLBACK(OnCommit), nullptr);
  g_signal_connect(g_im, "preedit-changed", G_CALLBACK(OnPreeditChanged), nullptr);
  g_signal_connect(g_im, "preedit-end", G_CALLBACK(OnPreeditChanged), nullptr);
}

}  // namespace quilex::backend::gtk
