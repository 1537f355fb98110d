// The compiler: bad scripts stop with "file:line: what is wrong"; the
// preprocessor and expressions; the constants agree with the platform headers.
#include <gtest/gtest.h>

#include <map>

#include <platform/messages.h>
#include <platform/winuser.h>

#include "rc_compiler.h"

using namespace quilex::rc;

namespace {

// Compiles `main` (as "t.rc") with the given extra in-memory files.
CompiledScript Compile(const std::string& main, std::map<std::string, std::string> files = {}) {
  // The script goes in twice: as the text to compile, and into the map as "t.rc", so that readFile
  // can find it under its own name. An entry "t.rc" passed by the caller is replaced.
  Options o;
  files["t.rc"] = main;
  // The lambda holds its own copy of the map, so it does not depend on the local one. Paths must
  // match a key exactly; nullopt is how a file is reported as absent, which the "missing.bmp" and
  // "nothere.h" cases rely on.
  o.readFile = [files](const std::string& p) -> std::optional<std::string> {
    auto it = files.find(p);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
  return CompileScript("t.rc", main, o);
}

// Turns the exception into text so that a table can compare it. Another exception type passes
// through and fails the test. A script that compiles gives "(no error)", which matches none of the
// expected messages and shows up in the failure output.
std::string ErrorOf(const std::string& main, std::map<std::string, std::string> files = {}) {
  try {
    Compile(main, files);
  } catch (const CompileError& e) {
    return e.what();
  }
  return "(no error)";
}

// Matches resources whose type and name are both numbers; those with a text name are passed over.
// The pointer goes into s.resources, so the CompiledScript must stay alive and unchanged while it
// is used.
const Resource* Find(const CompiledScript& s, uint16_t type, uint16_t id) {
  for (const Resource& r : s.resources)
    if (r.type.isId && r.type.id == type && r.name.isId && r.name.id == id) return &r;
  return nullptr;
}

TEST(RcCompiler, BadScriptsNameFileAndLine) {
  struct Case {
    std::string script;
    std::string expected;  // the start of the message
  } cases[] = {
      {"1 DIALOG 0,0,10,10\nBEGIN\n  FOOBAR 1,2\nEND\n", "t.rc:3: unknown control 'FOOBAR'"},
      {"1 DIALOG 0,0,10,10\nBEGIN\n  LTEXT \"x\", 1, 2, 3\nEND\n", "t.rc:4: ',' expected, found 'END'"},
      {"1 DIALOG 0,0,10,10\nBEGIN\n  LTEXT \"x\", 1, 2, 3, 4, 5\n", "t.rc:3: DIALOG without END"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", "t.rc:4: string 1 is defined twice"},
      {"STRINGTABLE\nBEGIN\n  1 \"unterminated\nEND\n", "t.rc:3: string without its closing quote"},
      {"STRINGTABLE\nBEGIN\n  UNKNOWN_ID \"a\"\nEND\n", "t.rc:3: unknown name 'UNKNOWN_ID'"},
      {"1 BITMAP \"missing.bmp\"\n", "t.rc:1: cannot read the file \"missing.bmp\""},
      {"1 BITMAP \"text.txt\"\n", "t.rc:1: not a BMP file"},
      {"#include \"nothere.h\"\n", "t.rc:1: cannot find the included file \"nothere.h\""},
      {"#ifdef X\n1 RCDATA { 1 }\n", "t.rc:1: #if without #endif"},
      {"#endif\n", "t.rc:1: #endif without #if"},
      {"\n#error stop here\n", "t.rc:2: #error stop here"},
      {"1 ACCELERATORS\nBEGIN\n  \"ab\", 5\nEND\n", "t.rc:3: an accelerator key is one character"},
      {"1 ACCELERATORS\nBEGIN\n  65, 5, SHIFT\nEND\n", "t.rc:3: SHIFT, CONTROL and ALT need VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n  \"a\", 5, VIRTKEY, BOLD\nEND\n", "t.rc:3: accelerator option expected"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\" 5\nEND\n", "t.rc:3: ',' expected"},
      {"1 MENU\nBEGIN\n  ITEM \"a\", 5\nEND\n", "t.rc:3: MENUITEM or POPUP expected"},
      {"1 TOOLBAR 16, 15\nBEGIN\n  BUTTON 1\n  KNOB 2\nEND\n", "t.rc:4: BUTTON or SEPARATOR expected"},
      {"1 RCDATA { 1 }\n1 RCDATA { 2 }\n", "t.rc:2: resource 1 of this type is defined twice"},
      {"1 DIALOG 0,0,70000,10\nBEGIN\nEND\n", "t.rc:1: coordinate 70000 does not fit in 16 bits"},
      {"1 RCDATA { 1 / 0 }\n", "t.rc:1: division by zero"},
      {"1 DIALOG 0,0,9,9\nBEGIN\n  EDITTEXT 70000, 1, 2, 3, 4\nEND\n",
       "t.rc:3: control id 70000 does not fit in 16 bits"},
      {"STRINGTABLE\nBEGIN\n  1 \"\\xff\"\nEND\n", "t.rc:3: text is not UTF-8"},
      {"1 RCDATA { 12abc }\n", "t.rc:1: bad number '12a'"},
      {"/* open\n\n", "t.rc:3: comment without its end"},
      {"X 5 \"text.txt\"\n", "t.rc:1: resource type 5 holds DIALOG layouts"},
      {"1 RCDATA { " + std::string(5000, '(') + "1 }\n", "t.rc:1: expressions nest too deeply"},
      {"#if " + std::string(5000, '-') + "1\n#endif\n", "t.rc:1: expressions nest too deeply"},
  };
  // "text.txt" exists but holds no bitmap, so its BITMAP row gets past the file lookup and fails
  // on the contents.
  std::map<std::string, std::string> files = {{"text.txt", "hello"}};
  for (const Case& c : cases) {
    std::string e = ErrorOf(c.script, files);
    // Compares as many characters as the row gives, so a row may leave out the tail of a message.
    // A shorter message is compared whole and fails.
    EXPECT_EQ(e.substr(0, c.expected.size()), c.expected) << c.script;
  }
  // a fault inside an included file names that file
  EXPECT_EQ(ErrorOf("#include \"part.rc\"\n", {{"part.rc", "\n\n1 RCDATA { ) }\n"}}).substr(0, 10), "part.rc:3:");
}

// The run-time readers end a template's text at its first NUL: a text that
// holds one cannot be laid out whole and stops the compile.
TEST(RcCompiler, TextsHoldingANulCharacterStopTheCompile) {
  // This script holds real NUL bytes between the quotes. It must be built with its length: sizeof
  // less one keeps the text after the inner NULs and drops the closing one, while a string made
  // from the pointer alone would end after HN.
  const char kMenuEx[] =
      "#include \"x.h\"\n#define AD( IX+1)\n"
      "A MENUEX BEGIN POPUP \"HN\0\0p\", 2 BEGIN MENUITEM \"x\", 3 END END\n";
  // In the rows after the first, the NUL comes from an escape that the compiler itself decodes, \0
  // or \000, in menu, caption, font and control texts.
  struct Case {
    std::string script;
    std::string expected;
  } cases[] = {
      {std::string(kMenuEx, sizeof kMenuEx - 1), "t.rc:3: a NUL character cannot stand in this text"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\\0b\", 5\nEND\n", "t.rc:3: a NUL character cannot stand in this text"},
      {"1 MENUEX\nBEGIN\n  MENUITEM \"a\\000\", 5\nEND\n", "t.rc:3: a NUL character cannot stand in this text"},
      {"1 DIALOG 0,0,10,10\nCAPTION \"a\\0\"\nBEGIN\nEND\n", "t.rc:2: a NUL character cannot stand in this text"},
      {"1 DIALOG 0,0,10,10\nFONT 8, \"Sans\\0\"\nBEGIN\nEND\n", "t.rc:2: a NUL character cannot stand in this text"},
      {"1 DIALOG 0,0,10,10\nBEGIN\n  LTEXT \"x\\0y\", 1, 2, 3, 4, 5\nEND\n",
       "t.rc:3: a NUL character cannot stand in this text"},
  };
  for (const Case& c : cases) {
    std::string e = ErrorOf(c.script, {{"x.h", "#define IDX 5\n"}});
    EXPECT_EQ(e.substr(0, c.expected.size()), c.expected) << c.script;
  }
  // raw blocks keep their NULs
  const CompiledScript raw = Compile("1 RCDATA\nBEGIN\n  \"a\\0b\"\nEND\n");
  // Type 10 is RCDATA.
  const Resource* r = Find(raw, 10, 1);
  ASSERT_NE(r, nullptr);
  // Three bytes in all: the inner NUL stays and no terminator is added after the string.
  EXPECT_EQ(r->data, (std::vector<uint8_t>{'a', 0, 'b'}));
}

// A pop-up without items cannot be laid out into a menu template that reads
// back: its reader would take the items after it as the pop-up's own.
TEST(RcCompiler, APopupWithoutItemsStopsTheCompile) {
  // One script for each menu form. In the second an item follows the empty pop-up, which is the
  // one a reader would take as its child.
  for (const char* script : {"A MENUEX BEGIN POPUP \"p\",  2 BEGIN END END\n",
                             "1 MENU\nBEGIN\n  POPUP \"p\"\n  BEGIN\n  END\n  MENUITEM \"x\", 3\nEND\n"}) {
    const std::string e = ErrorOf(script, {});
    // Searches the whole message because the reported line is not part of this check.
    EXPECT_NE(e.find("POPUP without items"), std::string::npos) << script << ": " << e;
  }
}

// SUM is replaced as text: (2 + 3) * 2 - 1 is 9, so the first branch defines OK as 1 and the
// string gets id 1. B takes its 3 from a continued line, and the C++ declaration in the header,
// with its digit separator, must be skipped without harm. The string table is compiled because
// #undef B comes before #ifndef B.
TEST(RcCompiler, PreprocessorExpressionsAndStrings) {
  CompiledScript s = Compile(
      "#include \"ids.h\"\n"
      "#define SUM (A + B) * 2 - 1\n"
      "#if SUM == 9 && !defined(NOPE)\n"
      "#define OK 1\n"
      "#elif 1\n"
      "#define OK 2\n"
      "#else\n"
      "#define OK 3\n"
      "#endif\n"
      "7 RCDATA { SUM, 0x10 | 0x01, ~0 & 0xFF, -2, MAKE(3,4), 1L, 'x' }\n"
      "#undef B\n"
      "#ifndef B\n"
      "STRINGTABLE BEGIN OK, \"a\" \"b\\tc\"\"q\\101\" END\n"
      "#endif\n",
      {{"ids.h",
        "#define A 2\n#define B \\\n 3\nint ignored_declaration = 1'000;\n#define MAKE(lo, hi) ((hi) << 8 | (lo))\n"}});
  ASSERT_EQ(s.strings.count(1), 1u);
  // Adjacent literals are joined, a doubled quote inside a literal stands for one quote, and octal
  // \101 is 65, the letter A.
  EXPECT_EQ(s.strings.at(1), "ab\tc\"qA");
  const Resource* r = Find(s, 10, 7);
  ASSERT_NE(r, nullptr);
  // Numbers are little-endian words: -2 becomes FE FF, and MAKE(3,4) is 4 << 8 | 3, so bytes 3, 4.
  // The L suffix widens 1 to four bytes. A character constant takes a word as well.
  std::vector<uint8_t> want = {9, 0, 0x11, 0, 0xFF, 0, 0xFE, 0xFF, 3, 4, 1, 0, 0, 0, 'x', 0};
  EXPECT_EQ(r->data, want);
}

// The three resources share id 5; that is no duplicate because their types differ.
TEST(RcCompiler, LayoutsOfToolbarsAcceleratorsAndMenus) {
  CompiledScript s = Compile(
      "5 TOOLBAR 16, 15 BEGIN BUTTON 100 SEPARATOR BUTTON 101 END\n"
      "5 ACCELERATORS BEGIN \"o\", 100, VIRTKEY, CONTROL\n \"^Z\", 101 END\n"
      "5 MENU BEGIN POPUP \"&F\" BEGIN MENUITEM \"A\", 7, GRAYED END MENUITEM \"B\", 8 END\n");
  const Resource* tb = Find(s, 241, 5);
  ASSERT_NE(tb, nullptr);
  // Words: version 1, button size 16 by 15, three entries, then the ids. A separator counts as an
  // entry and has id 0.
  EXPECT_EQ(tb->data, (std::vector<uint8_t>{1, 0, 16, 0, 15, 0, 3, 0, 100, 0, 0, 0, 101, 0}));
  const Resource* acc = Find(s, 9, 5);
  ASSERT_NE(acc, nullptr);
  // Each entry is four words: flags, key, command, padding. 0x09 is the virtual-key flag 1 plus
  // CONTROL 8, and the key "o" is stored as 'O'. "^Z" is a character, 90 - 64 = 26. The last entry
  // carries 0x80.
  EXPECT_EQ(acc->data, (std::vector<uint8_t>{0x09, 0, 'O', 0, 100, 0, 0, 0, 0x80, 0, 26, 0, 101, 0, 0, 0}));
  const Resource* m = Find(s, 4, 5);
  ASSERT_NE(m, nullptr);
  // An item is an option word, an id word and UTF-16 text with its terminator; a pop-up has no id
  // word. 0x80 ends a level, so it stands once in the pop-up and once in the bar. The pop-up
  // itself lacks it because "B" follows.
  std::vector<uint8_t> want = {0,    0, 0,   0,                 // header
                               0x10, 0, '&', 0, 'F', 0, 0, 0,   // POPUP
                               0x81, 0, 7,   0, 'A', 0, 0, 0,   // last of the popup, grayed
                               0x80, 0, 8,   0, 'B', 0, 0, 0};  // last item
  EXPECT_EQ(m->data, want);
}

TEST(RcCompiler, HeaderConstantsWinOverTheBuiltInTable) {
  // The built-in table repeats some platform constants: they must agree.
  struct {
    const char* name;
    uint32_t value;
  } same[] = {{"WS_CHILD", (uint32_t)WS_CHILD},
              {"WS_POPUP", (uint32_t)WS_POPUP},
              {"WS_TABSTOP", (uint32_t)WS_TABSTOP},
              {"WS_CAPTION", (uint32_t)WS_CAPTION},
              {"WS_SYSMENU", (uint32_t)WS_SYSMENU},
              {"WS_EX_CLIENTEDGE", (uint32_t)WS_EX_CLIENTEDGE},
              {"WS_OVERLAPPEDWINDOW", (uint32_t)WS_OVERLAPPEDWINDOW},
              {"VK_F5", (uint32_t)VK_F5},
              {"VK_ESCAPE", (uint32_t)VK_ESCAPE},
              {"VK_RETURN", (uint32_t)VK_RETURN}};
  for (auto& c : same) EXPECT_EQ(BuiltinConstant(c.name), c.value) << c.name;
  // and a header's own value is what a script gets
  CompiledScript s = Compile("#include \"h.h\"\n1 RCDATA { WS_TABSTOP }\n", {{"h.h", "#define WS_TABSTOP 0x0042L\n"}});
  // The header's 0x42 differs from the platform's WS_TABSTOP, so these bytes show which definition
  // was used. The L in the macro makes it four bytes.
  EXPECT_EQ(Find(s, 10, 1)->data, (std::vector<uint8_t>{0x42, 0, 0, 0}));
}

TEST(RcCompiler, ComboBoxKindReplacesTheDefaultSimpleOne) {
  CompiledScript s = Compile(
      "1 DIALOG 0,0,99,99\nBEGIN\n"
      "  COMBOBOX 10, 1, 1, 50, 40\n"
      "  COMBOBOX 11, 1, 1, 50, 40, CBS_DROPDOWN | WS_VSCROLL\n"
      "  COMBOBOX 12, 1, 1, 50, 40, CBS_DROPDOWNLIST\n"
      "END\n");
  const Resource* d = Find(s, 5, 1);
  ASSERT_NE(d, nullptr);
  // Header (18 bytes), no menu, class or title (2 bytes each); items of 26
  // bytes (empty title, no creation data) on 4-byte boundaries.
  auto styleAt = [&](size_t off) {
    return (uint32_t)d->data[off] | (uint32_t)d->data[off + 1] << 8 | (uint32_t)d->data[off + 2] << 16 |
           (uint32_t)d->data[off + 3] << 24;
  };
  // The first item starts at 18 + 3 * 2 = 24. It ends at 50, rounded up to 52; the second ends at
  // 78, rounded up to 80; the third needs 26 more bytes, 106 in all.
  ASSERT_GE(d->data.size(), 24u + 28 * 2 + 26);
  EXPECT_EQ(styleAt(24) & 0x3u, 1u);  // simple by default
  // The row that shows replacement: had the default 1 been merged with CBS_DROPDOWN 2, the result
  // would be 3, a drop-down list.
  EXPECT_EQ(styleAt(52) & 0x3u, 2u);  // drop-down
  EXPECT_TRUE(styleAt(52) & (uint32_t)WS_VSCROLL);
  // The script does not write WS_TABSTOP; it comes from the control's defaults, which stay when
  // the kind is replaced.
  EXPECT_TRUE(styleAt(52) & (uint32_t)WS_TABSTOP);
  EXPECT_EQ(styleAt(80) & 0x3u, 3u);  // drop-down list
}

}  // namespace
