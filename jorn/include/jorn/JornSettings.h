// Jorn's settings (HKCU\Software\Quilex Inc\Jorn), checked when read, and the
// data side of the options and range dialogs.
#pragma once

#include <jorn/JornFile.h>
#include <jorn/JornModel.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quilex::jorn {

// Where the settings live (the application's profile in the program).
class JornProfile {
 public:
  virtual ~JornProfile() = default;
  virtual int GetInt(const char* section, const char* entry, int def) = 0;
  virtual std::string GetString(const char* section, const char* entry, const char* def) = 0;
  virtual void WriteInt(const char* section, const char* entry, int value) = 0;
  virtual void WriteString(const char* section, const char* entry, const std::string& value) = 0;
};

// The profile of the application "Jorn" under the registry key "Quilex Inc".
std::unique_ptr<JornProfile> MakeRegistryProfile();

struct DisplayOptions {
  int showrawspike = 1, showtrodalspike = 1, showrawfp = 1, showtrodalfp = 1;
  int fontsize = 9;
};

struct JornSettings {
  WorkingSettings work;
  DisplayOptions display;
  BoxConfig config;
  std::string defaultdirectory;
};

// "spfpratio" and "trodality": a ratio outside 1..4 and a trodality other
// than 1, 2 or 4 read as 1.
void ReadGrouping(JornProfile& p, WorkingSettings& w);
// The box configuration: "NumWQA" above 4 gives its message and 4; below 1,
// or a box whose five values do not fit together, gives a message and the
// defaults.
BoxConfig ReadBoxConfig(JornProfile& p, JornHost& host);
// "useBNC1monitor", "trodalBNC", the numbering styles, "fontsize" (clamped to
// 6..12) and "defaultdirectory".
void ReadDisplay(JornProfile& p, JornSettings& s);
// Every setting but "Rect", in the order the program writes them on close.
void WriteSettings(JornProfile& p, const JornSettings& s);

// "Window Size"/"Rect": four integers "%04d %04d %04d %04d" (left top right
// bottom), read as saved; anything else gives 0, 0, 880, 532 and sets
// *unsaved (the program's own place, which opens on the primary monitor).
// Where the window then goes (on any monitor, within reach) is the window
// system's placement rule.
JrnRect ParseWindowRect(const std::string& text, bool* unsaved = nullptr);
std::string FormatWindowRect(const JrnRect& r);

// ---- options dialog ----
struct OptionsValues {
  int ratioIndex = 0;                       // 0..3 for 1:1..1:4
  int boxCountIndex = 0;                    // 0..3 for 1..4 boxes
  std::array<int, kMaxBoxes> spikeIndex{};  // channels / 16
  std::array<int, kMaxBoxes> fpIndex{};
  bool showrawspike = true, showtrodalspike = true, showrawfp = true, showtrodalfp = true;
  int monitorIndex = 2;  // 0 off, 1 BNC1, 2 BNC1..N
};

// The dialog's values from the settings (raw numbering switched on in the
// settings for a kind whose two styles are both off).
OptionsValues FillOptions(const JornModel& m, DisplayOptions& d);

enum class OptionsResult { Refused, Applied, RestartDeclined, Restart };
// OK of the options dialog.  `saveFirst` runs before a restart resets a
// modified model; false (cancelled or failed save) stops the change.
OptionsResult ApplyOptions(const OptionsValues& v, JornModel& m, DisplayOptions& d, bool modified,
                           const std::function<bool()>& saveFirst);

// ---- range dialog ----
struct RangeState {
  bool spike = true;
  bool trodal = false;
  int first = 1, last = 0;  // shown as trode numbers when trodal
  struct Entry {
    int box, r;
  };
  std::vector<Entry> refs;           // the references of the kind, box and REF order
  std::vector<std::string> entries;  // "- none -" then "REF%d" or "WQA%d REF%d"
  bool enabled = false;
};
// The opening state; false after "Error - you must define at least one reference first!".
bool OpenRange(const JornModel& m, JornHost& host, RangeState& s);
// Fills the defaults, the list and the enabled state for the kind and the flag.
void RefreshRange(const JornModel& m, RangeState& s);
// OK: false with the message shown (the dialog stays open).
bool ApplyRange(JornModel& m, const RangeState& s, const std::string& firstText, const std::string& lastText,
                int listIndex);

}  // namespace quilex::jorn
