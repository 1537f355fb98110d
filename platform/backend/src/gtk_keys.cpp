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
    case GDK_KEY_Meta_R:
    case GDK_KEY_ISO_Level3_Shift: return VK_RMENU;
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

// The desktop's input method (dead keys, compose sequences, other scripts'
// input methods): key presses go through it first; what it composes arrives
// as characters.
GtkIMContext* g_im = nullptr;
bool g_inKey = false;
std::string g_committed;

void OnCommit(GtkIMContext*, const gchar* text, gpointer) {
  if (g_inKey) {
    g_committed += text;
    return;
  }
  for (const char* p = text; *p; ++p) input::Char((unsigned char)*p);  // an input method's own time
}

gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer data) {
  const bool down = e->type == GDK_KEY_PRESS;
  // A window that takes no input (a modal dialog of it is up) gets no keys;
  // a release still goes on, so that no key stays down in the layer.
  if (down && !quilex::user::TakesInput((HWND)data)) return TRUE;
  const guint32 ch = gdk_keyval_to_unicode(e->keyval);
  if (g_im) {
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
  const bool shiftDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool ctrlOrAlt = (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000);
  // the number pad's keys stay themselves (VK_ADD, VK_NUMPAD5, ...): their
  // characters come from the key's translation, as on the main keys
  const bool numberPad = vk >= VK_NUMPAD0 && vk <= VK_DIVIDE;
  if (!numberPad && ch >= 0x20 && ch < 0x7F && ch != ' ') {
    // the key whose translation (US layout) gives this character, when the
    // Shift state agrees; else the character itself
    UINT usVk;
    bool needShift;
    if (input::KeyOfChar((char)ch, &usVk, &needShift) && (needShift == shiftDown || ctrlOrAlt)) {
      vk = usVk;
    } else {
      if (down) input::Char(ch);
      return TRUE;
    }
  } else if (!vk && ch >= 0x20 && ch != 0x7F) {
    // a character no key of the layer's layout makes; with Alt (not AltGr,
    // which is another level of the keys) it is a mnemonic
    const bool alt = (e->state & GDK_MOD1_MASK) && !(e->state & GDK_CONTROL_MASK);
    if (down) PostUtf8Chars(ch, alt);
    return TRUE;
  }
  if (vk) input::Key(vk, down);
  return TRUE;
}

void StartInputMethod() {
  g_im = gtk_im_multicontext_new();
  g_signal_connect(g_im, "commit", G_CALLBACK(OnCommit), nullptr);
}

}  // namespace quilex::backend::gtk
