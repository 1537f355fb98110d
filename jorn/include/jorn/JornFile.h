// The referencing file (*.jrn): a text file, every line ending CR LF, that
// holds the box configuration, the references with their channel lists, the
// OUT and BNC connections and the window position.  V1.3.1 is written;
// V1.1.0 (0-based numbers) and V1.3.1 (1-based) are read.
#pragma once

#include <jorn/JornModel.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quilex::jorn {

inline constexpr const char* kJrnHeader131 =
    "JORN Referencing Client V1.3.1 - references and output routing of the WQA boxes";
inline constexpr const char* kJrnHeader110 =
    "JORN Referencing Client V1.1.0 - references and output routing of the WQA boxes";
inline constexpr size_t kJrnMaxBytes = 65535;
inline constexpr size_t kJrnMaxLine = 1023;

struct JrnRect {
  int left = 0, top = 0, right = 880, bottom = 532;
  bool operator==(const JrnRect&) const = default;
};

// A referencing set as a file holds it (numbers 0-based, sig 1-based).
struct JrnSet {
  JrnRect rect;
  BoxConfig config;
  struct Reference {
    int box = 0, r = 0, source = 0, type = 1;
    std::vector<int> members;
  };
  struct Route {
    int bank = 0, slot = 0, index = 0, sig = 0;
  };
  std::vector<Reference> refs;
  std::vector<Route> outs, bncs;
  // BNC assignments of board 1 (BNC index, global spike number) that the BNC
  // monitor reserves now, and which are therefore not loaded.
  std::vector<std::pair<int, int>> leftOut;
  bool endMarker = true;
};

// The file text of the model (`timeText` is the 24-character save time).
std::string WriteJrn(const JornModel& model, const JrnRect& rect, const std::string& timeText);
// The run-time library's local-time text of now, e.g. "Thu Dec 10 04:15:16 2026".
std::string JrnTimeText();

// Reads and checks a whole file against the boards present and the monitor
// settings.  False with the reason in `why` (for a wrong header `why` is
// "not a valid .jrn file!").  Every check keeps the model's invariants: a file
// that would break one is refused.
bool ParseJrn(std::string_view data, const OutputBoard& boards, const WorkingSettings& settings, JrnSet& out,
              std::string& why);

enum class JrnLoad { Loaded, LoadedWithoutEnd, Bad };

// Open's steps from the resets on: the model reset, "#40/0", All BNCs off and
// All OUTs off; then the file's set applied (commands sent as it goes).  A bad
// file reloads the box configuration through `reloadConfig`, resets the model
// and switches every output off again, so that hardware and model agree, and
// shows "error in .jrn file!".  On success `rect` is the file's window
// position and the modified flag is cleared.
JrnLoad LoadJrn(JornModel& model, std::string_view data, const std::function<BoxConfig()>& reloadConfig, JrnRect& rect);

// The cause text of a file exception cause (0..14, else "file error %d").
std::string FileCauseText(int cause);

// Reads a whole file; false with the cause text.  A file larger than
// kJrnMaxBytes is refused ("bad file" by the caller).
bool ReadJrnFile(const std::string& path, std::string& data, std::string& error, bool& tooLarge);

// Writes `text` to a new file beside `path` and renames it over `path` only
// when everything was written: a failure leaves the old file as it was.
bool SaveJrnFile(const std::string& path, const std::string& text, std::string& error);

// The default directory for a chosen path: everything before the last '/'.
std::string DirectoryOf(const std::string& path);

}  // namespace quilex::jorn
