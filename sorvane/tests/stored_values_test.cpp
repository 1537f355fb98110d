// Sorvane on stored numbers of any value: a profile (window places, bar
// layouts, settings) and a configuration file whose numbers range over their
// whole type start, open and paint every view at the cost of what shows,
// and what refuses them says so in a box of a readable length.
#include "ui_fixture.h"

#include <platform/gdisurface.h>
#include <platform/msgbox.h>
#include <platform/registry.h>
#include <platform/testing/storedvalues.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace sorvane_tests {
namespace {

using quilex::dialogs::MessageBoxAnswerer;
namespace off = quilex::offscreen;

constexpr const char* kProgramKey = "Software\\Quilex Inc\\Sorvane";

// A value of the profile: its key, name, type and bytes.
struct Stored {
  std::string key, name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Every value under the key and its subkeys.
void ReadValues(const std::string& path, std::vector<Stored>& out) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD nameSize = sizeof name, type = 0, size = 0;
    if (RegEnumValue(key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    Stored v{path, std::string(name, nameSize), type, std::vector<BYTE>(size)};
    nameSize = sizeof name;
    RegEnumValue(key, i, name, &nameSize, nullptr, &type, v.data.data(), &size);
    v.data.resize(size);
    out.push_back(std::move(v));
  }
  std::vector<std::string> subkeys;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD nameSize = sizeof name;
    if (RegEnumKeyEx(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, nameSize);
  }
  RegCloseKey(key);
  for (const std::string& s : subkeys) ReadValues(path + "\\" + s, out);
}

void WriteValue(const Stored& v) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, v.key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, v.name.c_str(), 0, v.type, v.data.data(), DWORD(v.data.size()));
  RegCloseKey(key);
}

// The value with numbers of any size in it: a number of 32 bits, the
// numbers of a text, the fields of a binary block.
Stored WithExtremeNumbers(Stored v, std::mt19937& rng) {
  if (v.type == REG_DWORD && v.data.size() == 4) {
    const DWORD n =
        quilex::testing::ExtremeDWords()[quilex::testing::Pick(rng, quilex::testing::ExtremeDWords().size())];
    std::memcpy(v.data.data(), &n, 4);
  } else if (v.type == REG_SZ) {
    std::string text(v.data.begin(), v.data.end());
    if (!text.empty() && text.back() == '\0') text.pop_back();
    text = quilex::testing::WithExtremeNumbers(text, rng, 1 + (int)quilex::testing::Pick(rng, 3));
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
  } else {
    v.data = quilex::testing::WithExtremeFields(v.data, rng, 1 + (int)quilex::testing::Pick(rng, 3));
  }
  return v;
}

bool HoldsNumbers(const Stored& v) {
  if (v.type == REG_DWORD) return true;
  if (v.type == REG_SZ) return !quilex::testing::NumbersIn(std::string(v.data.begin(), v.data.end())).empty();
  return !v.data.empty();
}

class SorvaneStoredValues : public SorvaneUi {
 protected:
  void SetUp() override {
    SorvaneUi::SetUp();
    WriteProfileInt("General", "HasRunBefore", 1);
  }
  // Every view shown, then painted: the main frame and the frames of the
  // views that float.
  void ShowAndPaintEveryView() {
    for (int kind = 0; kind < kViewKindCount; ++kind) Frame()->ShowView(kind);
    Idle();
    Paint();
  }
  void Paint() {
    Frame()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (int kind = 0; kind < kViewKindCount; ++kind)
      if (CView* view = Frame()->FindView(kind))
        if (CFrameWnd* frame = view->GetParentFrame())
          frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    off::Pump();
  }
  // Boxes the program showed speak of a readable length of what they quote.
  static void ExpectReadableBoxes(const MessageBoxAnswerer& boxes) {
    for (const auto& box : boxes.Log()) EXPECT_LE(box.call.text.size(), 1000u) << box.call.text.substr(0, 200);
  }
};

}  // namespace

// Every number the program keeps in its profile (window places, the bars'
// layout, settings) over the whole range of its type, a few at a time in
// generated places: the program starts, shows and paints its views, and
// closes, laying out no more text than it shows (fixed seeds; a seed names
// its case).
TEST_F(SorvaneStoredValues, AProfileOfAnyStoredNumbersStartsAndPaints) {
  MessageBoxAnswerer boxes;
  Launch();
  ShowAndPaintEveryView();
  Close();
  // the bars' layout and the other settings, picked alike (the bars'
  // values outnumber the others many times)
  std::vector<Stored> profile, numbers[2];
  ReadValues(kProgramKey, profile);
  for (const Stored& v : profile)
    if (HoldsNumbers(v)) numbers[v.key.find("BarState") != std::string::npos].push_back(v);
  ASSERT_GT(numbers[0].size(), 2u);
  ASSERT_GT(numbers[1].size(), 10u);
  unsigned long long usual = 0;
  for (unsigned seed = 0; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    for (const Stored& v : profile) WriteValue(v);
    std::mt19937 rng(seed);
    if (seed > 0)
      for (int k = 1 + (int)quilex::testing::Pick(rng, 4); k > 0; --k) {
        const std::vector<Stored>& some = numbers[quilex::testing::Pick(rng, 2)];
        const Stored changed = WithExtremeNumbers(some[quilex::testing::Pick(rng, some.size())], rng);
        WriteValue(changed);
      }
    const unsigned long long laid = quilex::TextBytesLaidOut();
    Launch();
    ASSERT_NE(Frame(), nullptr);
    ShowAndPaintEveryView();
    const unsigned long long cost = quilex::TextBytesLaidOut() - laid;
    if (seed == 0) usual = cost;
    else EXPECT_LE(cost, 4 * usual + (1u << 20));
    Close();
  }
  ExpectReadableBoxes(boxes);
}

// A configuration file (the example of every setting, events and units)
// with numbers over the whole range of their type in generated places:
// opened over the program's own, it is taken or refused with a box quoting
// a readable length of what it refuses, and every view paints laying out no
// more text than it shows (fixed seeds; a seed names its case).
TEST_F(SorvaneStoredValues, AConfigurationOfAnyStoredNumbersOpensAndPaints) {
  std::ifstream in(std::string(SORVANE_REF_DIR) + "/../../fuzz/seeds/fuzz_sorvane_sva/full.sva");
  std::stringstream example;
  example << in.rdbuf();
  ASSERT_FALSE(example.str().empty());
  MessageBoxAnswerer boxes;
  Launch();
  ShowAndPaintEveryView();
  unsigned long long usual = 0;
  for (unsigned seed = 0; seed <= 30; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const std::string text =
        seed ? quilex::testing::WithExtremeNumbers(example.str(), rng, 1 + (int)quilex::testing::Pick(rng, 4))
             : example.str();
    // (a file of another name each time: the open file is not read again)
    const std::string file = session_dir() + "/stored" + std::to_string(seed) + ".sva";
    std::ofstream(file, std::ios::binary) << text;
    Doc()->SetModifiedFlag(FALSE);
    const unsigned long long laid = quilex::TextBytesLaidOut();
    app->OpenDocumentFile(file.c_str());
    Idle();
    Paint();
    const unsigned long long cost = quilex::TextBytesLaidOut() - laid;
    if (seed == 0) usual = cost;
    else EXPECT_LE(cost, 4 * usual + (1u << 20));
  }
  ExpectReadableBoxes(boxes);
}

}  // namespace sorvane_tests
