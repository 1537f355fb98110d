// Menus and dialogs of the resource-script compiler, parsed and laid out in their binary forms.
#include "rc_compiler_internal.h"

namespace quilex::rc::detail {

// Parses menus and dialogs into MenuNode and Control values, then lays them out in a Buf whose
// bytes go to Add. Menu collects a tree through the recursive MenuItems before WriteMenu walks it,
// since an item must know whether it is the last of its level. Dialog gathers its clauses and
// controls first, because the control count and final style precede the controls in the output.
// The ex flag selects the extended formats, which differ in field order and width as well as in
// extra fields. Parsing moves the shared pos_, so helpers must run in the order of the script's
// text.
uint32_t Compiler::MenuOptions() {
  uint32_t f = 0;
  for (;;) {
    if (IsPunct(Peek(), ",") && Peek(1).kind == Tok::Ident) ++pos_;
    std::string k = Peek().kind == Tok::Ident ? Upper(Peek().text) : "";
    if (k == "CHECKED") f |= 0x08;
    else if (k == "GRAYED") f |= 0x01;
    else if (k == "INACTIVE") f |= 0x02;
    else if (k == "MENUBARBREAK") f |= 0x20;
    else if (k == "MENUBREAK") f |= 0x40;
    else if (k == "HELP") f |= 0x4000;
    else if (k == "OWNERDRAW") f |= 0x100;
    else return f;
    ++pos_;
  }
}

// Returns whether a comma was there, not whether a number was: an empty field leaves v alone and
// returns true. Callers chain the calls with &&, so the first missing comma ends the list. In
// MENUITEM "Open", 100,,8 the id is 100, the flags stay 0 and the state is 8.
bool Compiler::OptField(uint32_t& v) {
  if (!IsPunct(Peek(), ",")) return false;
  ++pos_;
  // The begin test lets a POPUP's field list end in a comma just before its block.
  if (IsPunct(Peek(), ",") || IsBegin(Peek())) return true;
  v = Number();
  return true;
}

std::vector<Compiler::MenuNode> Compiler::MenuItems(bool ex, int depth) {
  // Menu starts at depth 0, so 33 levels pass. The limit bounds this recursion and also
  // WriteMenu's, which follows the same tree.
  if (depth > 32) Fail(Peek(), "menus nest too deeply");
  ExpectBegin();
  std::vector<MenuNode> items;
  while (!IsEnd(Peek())) {
    if (AtEnd()) Fail(Peek(), "MENU without END");
    MenuNode n;
    n.at = Peek();
    if (IsKw(Peek(), "MENUITEM")) {
      ++pos_;
      if (IsKw(Peek(), "SEPARATOR")) {
        ++pos_;
        // MENUEX marks a separator by its type bit. In a plain MENU it is an item with zero id,
        // zero flags and empty text, so the defaults already describe it.
        if (ex) n.flags = 0x800;
      } else {
        n.text = String();
        // The result is dropped: Utf16 is const, so the call matters only for an error it may
        // raise, here at the item and before the rest of the menu is parsed.
        Utf16(n.text, n.at);
        if (ex) {
          if (OptField(n.id) && OptField(n.flags)) OptField(n.state);
        } else {
          ExpectComma();
          n.id = Word("menu id");
          n.flags = MenuOptions();
        }
      }
    } else if (IsKw(Peek(), "POPUP")) {
      ++pos_;
      n.popup = true;
      n.text = String();
      Utf16(n.text, n.at);
      if (ex) {
        // Only pop-ups take the fourth field, the help id, and WriteMenu writes it only for them.
        if (OptField(n.id) && OptField(n.flags) && OptField(n.state)) OptField(n.help);
      } else {
        n.flags = MenuOptions();
      }
      n.children = MenuItems(ex, depth + 1);
      // a menu template holds no empty pop-up: its reader would take the
      // items after it as the pop-up's own
      if (n.children.empty()) Fail(n.at, "POPUP without items");
    } else {
      Fail(Peek(), "MENUITEM or POPUP expected, found '" + Describe(Peek()) + "'");
    }
    items.push_back(std::move(n));
  }
  ++pos_;
  return items;
}

// Writes each item followed directly by its children, depth first. The format stores no item
// count; the 0x80 bit on the last item of each level is what lets a reader find the end, so each
// list must hold at least one item to carry it.
void Compiler::WriteMenu(Buf& b, const std::vector<MenuNode>& items, bool ex) const {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuNode& n = items[i];
    bool last = i + 1 == items.size();
    if (ex) {
      b.U32(n.flags);
      b.U32(n.state);
      b.U32(n.id);
      // In the extended form these bits have a field of their own, apart from the type: a pop-up
      // that ends its level gets 0x81.
      b.U16((n.popup ? 0x01 : 0) | (last ? 0x80 : 0));
      Str16(b, n.text, n.at);
      // Extended items start on DWORD boundaries counted from the start of the resource, so Menu
      // must have written the header into the same buffer first. For a pop-up, the help id follows
      // this padding.
      b.Align4();
      if (n.popup) {
        b.U32(n.help);
        WriteMenu(b, n.children, ex);
      }
    } else {
      // The plain form merges the structure bits into the option flags: a grayed pop-up at the end
      // of its level is 0x01 | 0x10 | 0x80 = 0x91.
      uint32_t f = n.flags | (n.popup ? 0x10 : 0) | (last ? 0x80 : 0);
      b.U16(f);
      // A plain pop-up has no id field; writing one would shift its text by two bytes for the
      // reader.
      if (!n.popup) b.U16(n.id);
      Str16(b, n.text, n.at);
      if (n.popup) WriteMenu(b, n.children, ex);
    }
  }
}

void Compiler::Menu(const Token& at, const NameOrId& name, bool ex) {
  SkipMemoryFlags();
  uint16_t lang = CommonOptions();
  std::vector<MenuNode> items = MenuItems(ex, 0);
  Buf b;
  if (ex) {
    // Version 1, then the offset from the end of the offset field to the first item: 4 skips the
    // DWORD help id written next.
    b.U16(1);
    b.U16(4);
    b.U32(0);
  } else {
    // Version 0 and no extra header bytes, so the items follow at once.
    b.U16(0);
    b.U16(0);
  }
  WriteMenu(b, items, ex);
  Add(at, kRtMenu, "", name, lang, std::move(b.b));
}

// A string is taken as text. An identifier that BuiltinConstant knows goes through Word as a
// number; another identifier is kept as a name.
Compiler::SzOrOrd Compiler::ControlText() {
  SzOrOrd s;
  s.present = true;
  if (Peek().kind == Tok::Str) {
    s.text = String();
  } else if (Peek().kind == Tok::Ident && !BuiltinConstant(Peek().text)) {
    s.text = Next().text;  // a resource named by an identifier (ICON controls)
  } else {
    s.ord = true;
    s.id = (uint16_t)Word("resource id");
  }
  return s;
}

// The six predefined classes become their 16-bit atoms whatever the case, so "Button" gives 0x80.
// Another name is kept exactly as written.
Compiler::SzOrOrd Compiler::ClassFromName(const std::string& n) {
  static const std::map<std::string, uint16_t> atoms = {{"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
                                                        {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
  SzOrOrd s;
  s.present = true;
  auto it = atoms.find(Upper(n));
  if (it != atoms.end()) {
    s.ord = true;
    s.id = it->second;
  } else {
    s.text = n;
  }
  return s;
}

// Reads one control and its optional tail. CONTROL gives text, id, class, style and then the
// rectangle; the named kinds take class and base style from the table and put an optional style
// after the rectangle. Help ids and data blocks are accepted only with ex.
Compiler::Control Compiler::ParseControl(bool ex) {
  Control c;
  c.at = Peek();
  std::string kw = Upper(Next().text);
  struct Kind {
    const char* cls;
    uint32_t style;
    // Whether the statement starts with a text operand; when false, the id comes first.
    bool text;
  };
  static const std::map<std::string, Kind> kinds = {{"LTEXT", {"STATIC", 0x0 | kWsGroup, true}},
                                                    {"RTEXT", {"STATIC", 0x2 | kWsGroup, true}},
                                                    {"CTEXT", {"STATIC", 0x1 | kWsGroup, true}},
                                                    {"PUSHBUTTON", {"BUTTON", 0x0 | kWsTabStop, true}},
                                                    {"DEFPUSHBUTTON", {"BUTTON", 0x1 | kWsTabStop, true}},
                                                    {"CHECKBOX", {"BUTTON", 0x2 | kWsTabStop, true}},
                                                    {"AUTOCHECKBOX", {"BUTTON", 0x3 | kWsTabStop, true}},
                                                    {"RADIOBUTTON", {"BUTTON", 0x4, true}},
                                                    {"STATE3", {"BUTTON", 0x5 | kWsTabStop, true}},
                                                    {"AUTO3STATE", {"BUTTON", 0x6 | kWsTabStop, true}},
                                                    {"GROUPBOX", {"BUTTON", 0x7, true}},
                                                    {"AUTORADIOBUTTON", {"BUTTON", 0x9, true}},
                                                    {"PUSHBOX", {"BUTTON", 0xA | kWsTabStop, true}},
                                                    {"EDITTEXT", {"EDIT", kWsBorder | kWsTabStop, false}},
                                                    {"COMBOBOX", {"COMBOBOX", 0x1 | kWsTabStop, false}},
                                                    {"LISTBOX", {"LISTBOX", 0x1 | kWsBorder, false}},
                                                    {"SCROLLBAR", {"SCROLLBAR", 0x0, false}},
                                                    {"ICON", {"STATIC", 0x3, true}}};
  // The starting bits of each control. They are passed into Style as its base, so a NOT in the
  // script can still clear them, for instance to hide a control.
  uint32_t base = kWsChild | kWsVisible;
  if (kw == "CONTROL") {
    c.text = ControlText();
    ExpectComma();
    c.id = Number();
    ExpectComma();
    if (Peek().kind == Tok::Str) {
      c.cls = ClassFromName(String());
    } else if (Peek().kind == Tok::Ident) {
      c.cls = ClassFromName(Next().text);
    } else {
      Fail(Peek(), "control class expected, found '" + Describe(Peek()) + "'");
    }
    ExpectComma();
    c.style = Style(base);
    ExpectComma();
    c.x = Short();
    ExpectComma();
    c.y = Short();
    ExpectComma();
    c.cx = Short();
    ExpectComma();
    c.cy = Short();
    if (IsPunct(Peek(), ",")) {
      ++pos_;
      c.exStyle = Style(0);
      if (ex && IsPunct(Peek(), ",")) {
        ++pos_;
        c.help = Number();
      }
    }
  } else {
    auto it = kinds.find(kw);
    if (it == kinds.end()) Fail(c.at, "unknown control '" + c.at.text + "'");
    const Kind& k = it->second;
    c.cls = ClassFromName(k.cls);
    if (k.text) {
      c.text = ControlText();
      ExpectComma();
    } else {
      c.text.present = true;
      c.text.text = "";
    }
    c.id = Number();
    ExpectComma();
    c.x = Short();
    ExpectComma();
    c.y = Short();
    // Set before the optional style is read, because that expression edits this value: a
    // PUSHBUTTON starts from 0x50010000.
    c.style = base | k.style;
    if (kw == "ICON") {
      // An ICON may leave out its size, which then stays 0 by 0; a width must be followed by a
      // height.
      if (IsPunct(Peek(), ",")) {
        ++pos_;
        c.cx = Short();
        ExpectComma();
        c.cy = Short();
      }
    } else {
      ExpectComma();
      c.cx = Short();
      ExpectComma();
      c.cy = Short();
    }
    if (IsPunct(Peek(), ",")) {
      ++pos_;
      if (kw == "COMBOBOX") {
        // The kind of combo box is the low two bits: a kind given replaces
        // the default simple one instead of being OR'd into it.
        const uint32_t given = Style(c.style & ~0x3u);
        // A given 0x2 stays 2, where OR with the default would have made it 3. With only unrelated
        // bits given, the low bits are 0 and the default 1 returns.
        c.style = (given & 0x3u) ? given : (given | 0x1u);
      } else {
        c.style = Style(c.style);
      }
      if (IsPunct(Peek(), ",")) {
        ++pos_;
        c.exStyle = Style(0);
        if (ex && IsPunct(Peek(), ",")) {
          ++pos_;
          c.help = Number();
        }
      }
    }
  }
  if (ex && IsBegin(Peek())) c.extra = RawBlock();
  return c;
}

void Compiler::Dialog(const Token& at, const NameOrId& name, bool ex) {
  SkipMemoryFlags();
  int16_t x = Short();
  ExpectComma();
  int16_t y = Short();
  ExpectComma();
  int16_t cx = Short();
  ExpectComma();
  int16_t cy = Short();
  uint32_t help = 0;
  if (ex && IsPunct(Peek(), ",")) {
    ++pos_;
    help = Number();
  }
  // Used only without a STYLE clause: STYLE starts from 0 and so replaces these defaults instead
  // of adding to them.
  uint32_t style = kWsPopup | kWsBorder | kWsSysMenu, exStyle = 0;
  bool hasCaption = false, hasFont = false;
  std::string caption, face;
  Token captionAt = at, faceAt = at;  // where they stand, for errors
  // Charset 1 is Windows' DEFAULT_CHARSET. Weight, italic and charset can be set only by DIALOGEX
  // and are written only there.
  uint32_t pointSize = 0, weight = 0, italic = 0, charset = 1;
  SzOrOrd menu, cls;
  uint16_t lang = language_;
  for (;;) {
    const Token& o = Peek();
    std::string k = o.kind == Tok::Ident ? Upper(o.text) : "";
    if (k == "STYLE") {
      ++pos_;
      style = Style(0);
    } else if (k == "EXSTYLE") {
      ++pos_;
      exStyle = Style(0);
    } else if (k == "CAPTION") {
      captionAt = o;
      ++pos_;
      caption = String();
      hasCaption = true;
    } else if (k == "FONT") {
      faceAt = o;
      ++pos_;
      pointSize = Word("point size");
      ExpectComma();
      face = String();
      hasFont = true;
      if (ex && IsPunct(Peek(), ",")) {
        ++pos_;
        weight = Word("font weight");
        if (IsPunct(Peek(), ",")) {
          ++pos_;
          italic = Number() & 0xFF;
          if (IsPunct(Peek(), ",")) {
            ++pos_;
            charset = Number() & 0xFF;
          }
        }
      }
    } else if (k == "MENU") {
      ++pos_;
      NameOrId m = NameOrIdent();
      menu.present = true;
      menu.ord = m.isId;
      menu.id = m.id;
      menu.text = m.name;
    } else if (k == "CLASS") {
      ++pos_;
      if (Peek().kind == Tok::Str) {
        cls.present = true;
        cls.text = String();
      } else {
        NameOrId m = NameOrIdent();
        cls.present = true;
        cls.ord = m.isId;
        cls.id = m.id;
        cls.text = m.name;
      }
    } else if (k == "LANGUAGE" || k == "CHARACTERISTICS" || k == "VERSION") {
      lang = CommonOptions();
    } else {
      break;
    }
  }
  // Added after the clause loop, so the order of clauses does not matter; set inside it, the bits
  // would be lost to a later STYLE.
  if (hasCaption) style |= kWsCaption;
  if (hasFont) style |= kDsSetFont;
  ExpectBegin();
  std::vector<Control> controls;
  while (!IsEnd(Peek())) {
    if (AtEnd()) Fail(Peek(), "DIALOG without END");
    if (Peek().kind != Tok::Ident) Fail(Peek(), "control expected, found '" + Describe(Peek()) + "'");
    controls.push_back(ParseControl(ex));
    uint32_t id = controls.back().id;
    // Accepts ids that fit in 16 bits either unsigned or as a sign-extended negative: 65535 and -1
    // (0xFFFFFFFF) pass, 70000 does not.
    if (!ex && id > 0xFFFF && id < 0xFFFF8000u)
      Fail(controls.back().at, "control id " + std::to_string(id) + " does not fit in 16 bits (use DIALOGEX)");
    // The count is stored in a 16-bit field and would wrap beyond this.
    if (controls.size() > 0xFFFF) Fail(Peek(), "too many controls");
  }
  ++pos_;
  Buf b;
  SzOrOrd title;
  title.present = hasCaption;
  title.text = caption;
  if (ex) {
    // Version 1 and the 0xFFFF signature are how a reader tells the extended template from a plain
    // one, which starts with its style.
    b.U16(1);
    b.U16(0xFFFF);
    b.U32(help);
    b.U32(exStyle);
    b.U32(style);
  } else {
    // Here the style precedes the extended style, the reverse of the extended template; the
    // control entries below differ in the same way.
    b.U32(style);
    b.U32(exStyle);
  }
  b.U16((uint32_t)controls.size());
  b.U16((uint16_t)x);
  b.U16((uint16_t)y);
  b.U16((uint16_t)cx);
  b.U16((uint16_t)cy);
  WriteSzOrOrd(b, menu, at);
  WriteSzOrOrd(b, cls, at);
  if (title.present) Str16(b, caption, captionAt);
  else b.U16(0);
  // Goes by the style bit rather than hasFont because a reader does too: a STYLE holding 0x40
  // without a FONT clause still gets a size of 0 and an empty face name.
  if (style & kDsSetFont) {
    b.U16(pointSize);
    if (ex) {
      b.U16(weight);
      b.U8(italic);
      b.U8(charset);
    }
    Str16(b, face, faceAt);
  }
  for (const Control& c : controls) {
    // Each control starts on a DWORD boundary from the start of the template. Padding comes before
    // an entry, so nothing is added after the last.
    b.Align4();
    if (ex) {
      b.U32(c.help);
      b.U32(c.exStyle);
      b.U32(c.style);
    } else {
      b.U32(c.style);
      b.U32(c.exStyle);
    }
    b.U16((uint16_t)c.x);
    b.U16((uint16_t)c.y);
    b.U16((uint16_t)c.cx);
    b.U16((uint16_t)c.cy);
    if (ex) b.U32(c.id);
    else b.U16(c.id);
    WriteSzOrOrd(b, c.cls, c.at);
    WriteSzOrOrd(b, c.text, c.at);
    // The length is a 16-bit byte count, so longer data must be refused before it is written.
    if (c.extra.size() > 0xFFFF) Fail(c.at, "control data too long");
    b.U16((uint32_t)c.extra.size());
    b.b.insert(b.b.end(), c.extra.begin(), c.extra.end());
  }
  Add(at, kRtDialog, "", name, lang, std::move(b.b));
}

}  // namespace quilex::rc::detail
