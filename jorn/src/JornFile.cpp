/*
 * Turns a referencing set into the text of a .jrn file and back, and moves that text to and from
 * disk. WriteJrn renders the model line by line. ParseJrn checks a text against the present boards
 * and the working settings and fills a JrnSet without touching the model. LoadJrn clears the model
 * and its outputs, parses, and only then replays the JrnSet through the model's Load calls, which
 * send the hardware commands. Lines are strictly ordered and each count precedes its entries, so a
 * format change must be made in WriteJrn and ParseJrn together.
 */
#include <jorn/JornFile.h>

#include <platform/cnumber.h>
#include <platform/exceptions.h>
#include <platform/file.h>
#include <platform/namedfile.h>

#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <tuple>
#include <cstdio>
#include <ctime>
#include <set>

namespace quilex::jorn {

namespace {

// The separate declaration carries the format attribute, which lets the compiler check the
// arguments against the format; GCC does not accept it in this position on a definition.
void Line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string& out, const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  quilex::CVsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  out += buf;
  out += "\r\n";
}

// Whole-line match of a pattern whose only conversion is %d (an optional sign
// and digits that fit an int).  Program-written lines always match whole;
// trailing text makes the line bad.
bool Match(std::string_view line, const char* pattern, std::initializer_list<int*> values) {
  // Values are stored as they are met, so a failed match can leave the first targets changed.
  // Callers must give up on false.
  auto v = values.begin();
  size_t i = 0;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 'd') {
      ++p;
      if (v == values.end()) return false;
      bool negative = false;
      if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
      long long n = 0;
      size_t digits = 0;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        n = n * 10 + (line[i++] - '0');
        // Ten digits cover every int, and stopping at the eleventh keeps n far inside a long long.
        // Leading zeros count too, so 00000000001 is refused.
        if (++digits > 10) return false;
      }
      if (digits == 0) return false;
      if (negative) n = -n;
      if (n < INT_MIN || n > INT_MAX) return false;
      **v++ = int(n);
    } else {
      if (i >= line.size() || line[i] != *p) return false;
      ++i;
    }
  }
  // Both sides must be used up: text left in the line or a target left without a value is a
  // mismatch.
  return i == line.size() && v == values.end();
}

// The lines of the file; false when a line does not end in CR LF, or holds a
// NUL, or is too long.
bool SplitLines(std::string_view data, std::vector<std::string_view>& lines, std::string& why) {
  size_t start = 0;
  while (start < data.size()) {
    size_t i = start;
    while (i < data.size() && data[i] != '\r' && data[i] != '\n' && data[i] != '\0') ++i;
    // The scan ran off the end without meeting CR, LF or NUL, so the last line has no ending.
    if (i >= data.size()) {
      why = "the last line does not end in CR LF";
      return false;
    }
    if (data[i] == '\0') {
      why = "a NUL byte in line " + std::to_string(lines.size() + 1);
      return false;
    }
    // Catches a lone LF, a CR as the very last byte and a CR followed by something else. The line
    // number is one more than the lines stored so far.
    if (data[i] == '\n' || i + 1 >= data.size() || data[i + 1] != '\n') {
      why = "line " + std::to_string(lines.size() + 1) + " does not end in CR LF";
      return false;
    }
    if (i - start > kJrnMaxLine) {
      why = "line " + std::to_string(lines.size() + 1) + " is too long";
      return false;
    }
    // The stored views point into data, so they are valid only as long as the caller's buffer is.
    lines.push_back(data.substr(start, i - start));
    start = i + 2;
  }
  return true;
}

// Goes by the trodality alone and does not look at trodalBNC: with trodality 4, indexes 0 to 3 of
// bank 0, slot 0 count as the monitor's.
bool IsMonitorBncLine(const WorkingSettings& s, int bank, int slot, int i) {
  return s.useBNC1monitor && bank == 0 && slot == 0 && i < s.trodality;
}

}  // namespace

// Gives local time with a zero-padded day, for instance "Mon Jan 05 09:07:03 2015". ParseJrn
// requires the line to exist but does not look at its content.
std::string JrnTimeText() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  // the fixed English names whatever the user's language (the C locale's
  // "%a %b %d %H:%M:%S %Y")
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  snprintf(buf, sizeof buf, "%s %s %02d %02d:%02d:%02d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12], t.tm_mday,
           t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  return buf;
}

// Boxes, references, channels and outputs are written 1-based under the 131 header. A spike
// reference in box 0, slot 0 with source 4 and members 5 and 6 becomes "ref1:1=ch5,type=1 (2)",
// "ch6", "ch7". Signal numbers are already global and 1-based, so they go out unchanged.
std::string WriteJrn(const JornModel& m, const JrnRect& rect, const std::string& timeText) {
  std::string out;
  Line(out, "%s", kJrnHeader131);
  Line(out, "%s", timeText.c_str());
  Line(out, "WindowRect=%d,%d,%d,%d", rect.left, rect.right, rect.top, rect.bottom);
  Line(out, "nwqa=%d", m.config.NumWQA);
  // All kMaxBoxes lines are written, also for boxes beyond NumWQA, because the reader expects that
  // fixed number.
  for (int b = 0; b < kMaxBoxes; ++b) {
    const WqaConfig& w = m.config.wqa[size_t(b)];
    Line(out, "wqa%d:chans=%d,boards=%d,cpb=%d,spkchans=%d,fpchans=%d", b + 1, w.NumChans, w.NumBoards,
         w.ChansPerBoards, w.NumSpikeChans, w.NumLFPChans);
  }
  // The count must stand before the entries, hence two passes. Both must apply the same test, or
  // the reader would lose its place. A reference with a source but no members is not stored.
  int nref = 0;
  for (int b = 0; b < m.config.NumWQA; ++b)
    for (int r = 0; r < kReferences; ++r)
      if (m.reference(b, r).source >= 0 && m.reference(b, r).count > 0) ++nref;
  Line(out, "nref=%d", nref);
  for (int b = 0; b < m.config.NumWQA; ++b)
    for (int r = 0; r < kReferences; ++r) {
      const ReferenceSlot& slot = m.reference(b, r);
      if (slot.source < 0 || slot.count <= 0) continue;
      Line(out, "ref%d:%d=ch%d,type=%d (%d)", b + 1, r + 1, slot.source + 1, slot.type, slot.count);
      for (int i = 0; i < slot.count; ++i) Line(out, "ch%d", slot.members[size_t(i)] + 1);
    }
  // Collected first so that the totals can be written ahead of the lines. A negative table entry
  // is a free output.
  std::vector<JrnSet::Route> outs, bncs;
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < m.boards.boardsPerBank[size_t(bank)]; ++slot) {
      for (int o = 0; o < m.boards.outCount[size_t(bank * 2 + slot)] && o < kOuts; ++o)
        if (m.boards.outTable[bank][slot][o] >= 0) outs.push_back({bank, slot, o, m.boards.outTable[bank][slot][o]});
      for (int i = 0; i < m.boards.bncCount[size_t(bank * 2 + slot)] && i < kBncs; ++i) {
        if (m.boards.bncTable[bank][slot][i] < 0) continue;
        // The monitor's BNCs are not stored.
        if (m.settings.useBNC1monitor && bank == 0 && slot == 0 && i < m.Monitor().Bncs()) continue;
        bncs.push_back({bank, slot, i, m.boards.bncTable[bank][slot][i]});
      }
    }
  Line(out, "NumOUTs=%d", int(outs.size()));
  for (const auto& r : outs) Line(out, "out%d:%d:%d=sig%d", r.bank + 1, r.slot + 1, r.index + 1, r.sig);
  Line(out, "NumBNCs=%d", int(bncs.size()));
  for (const auto& r : bncs) Line(out, "bnc%d:%d:%d=sig%d", r.bank + 1, r.slot + 1, r.index + 1, r.sig);
  Line(out, "<end>");
  out += "\r\n";
  return out;
}

// Stops at the first fault with its cause in why; out may then be partly filled and must not be
// used. The boards are those present now, so a file that routes to an absent board is refused.
bool ParseJrn(std::string_view data, const OutputBoard& boards, const WorkingSettings& settings, JrnSet& out,
              std::string& why) {
  out = JrnSet{};
  if (data.empty()) {
    why = "the file is empty";
    return false;
  }
  if (data.size() > kJrnMaxBytes) {
    why = "the file is larger than 65535 bytes";
    return false;
  }
  std::vector<std::string_view> lines;
  if (!SplitLines(data, lines, why)) return false;
  size_t at = 0;
  auto next = [&](std::string_view& line) {
    if (at >= lines.size()) return false;
    line = lines[at++];
    return true;
  };
  // next has already advanced at, so the number is the 1-based one of the line just read. When the
  // lines have run out it names the last one.
  auto bad = [&](const std::string& text) {
    why = "line " + std::to_string(at) + ": " + text;
    return false;
  };
  std::string_view line;
  if (!next(line) || (line != std::string_view(kJrnHeader131) && line != std::string_view(kJrnHeader110))) {
    // LoadJrn compares why with this exact text to decide on an extra message, so the two must
    // change together.
    why = "not a valid .jrn file!";
    return false;
  }
  // The offset taken off every index read: the 131 header has 1-based indexes, the 110 header
  // 0-based ones. Signal numbers are 1-based under both and are never shifted.
  const int d = line == std::string_view(kJrnHeader131) ? 1 : 0;
  if (!next(line)) return bad("no save time");
  int a, b, c, e;
  if (!next(line) || !Match(line, "WindowRect=%d,%d,%d,%d", {&a, &b, &c, &e})) return bad("no window position");
  if (a >= b || c >= e) return bad("an empty window position");
  // The file's order is left, right, top, bottom, while the rectangle is filled as left, top,
  // right, bottom.
  out.rect = {a, c, b, e};
  if (!next(line) || !Match(line, "nwqa=%d", {&a}) || a < 1 || a > kMaxBoxes) return bad("bad number of WQAs");
  out.config.NumWQA = a;
  for (int k = 0; k < kMaxBoxes; ++k) {
    WqaConfig& w = out.config.wqa[size_t(k)];
    if (!next(line) ||
        !Match(line, "wqa%d:chans=%d,boards=%d,cpb=%d,spkchans=%d,fpchans=%d",
               {&a, &w.NumChans, &w.NumBoards, &w.ChansPerBoards, &w.NumSpikeChans, &w.NumLFPChans}) ||
        a - d != k)
      return bad("bad WQA line");
    // A slot beyond the boxes in use may have no channels, but a box in use must have some.
    if (!IsValidWqa(w) || (k < out.config.NumWQA && w.NumChans == 0)) return bad("bad WQA configuration");
  }
  int nref;
  if (!next(line) || !Match(line, "nref=%d", {&nref}) || nref < 0 || nref > kMaxBoxes * kReferences)
    return bad("bad number of references");
  // Which reference each channel already belongs to (source or member).
  std::set<std::pair<int, int>> used, refs;
  for (int k = 0; k < nref; ++k) {
    int box, r, src, type, count;
    if (!next(line) || !Match(line, "ref%d:%d=ch%d,type=%d (%d)", {&box, &r, &src, &type, &count}))
      return bad("bad reference line");
    box -= d, r -= d, src -= d;
    if (box < 0 || box >= out.config.NumWQA || r < 0 || r >= kReferences) return bad("bad reference");
    const WqaConfig& w = out.config.wqa[size_t(box)];
    if (src < 0 || src >= w.NumChans || count < 1 || count > kBoxChannels) return bad("bad reference");
    // Spike channels come first in a box, so the kind follows from the index: with 48 spike
    // channels, source 47 needs type 1 and source 48 type 2.
    if (type != (src < w.NumSpikeChans ? 1 : 2)) return bad("a reference type that does not match its source");
    if (!refs.insert({box, r}).second) return bad("a reference given twice");
    if (!used.insert({box, src}).second) return bad("a source that already belongs to a reference");
    JrnSet::Reference ref{box, r, src, type, {}};
    for (int i = 0; i < count; ++i) {
      int ch;
      if (!next(line) || !Match(line, "ch%d", {&ch})) return bad("bad channel line");
      ch -= d;
      if (ch < 0 || ch >= w.NumChans) return bad("a channel beyond its box");
      if ((ch < w.NumSpikeChans ? 1 : 2) != type) return bad("a member of the other kind");
      // Sources and members share one set, so a channel can be neither in two references nor both
      // a source and a member. A reference listing its own source fails here as well.
      if (!used.insert({box, ch}).second) return bad("a channel that already belongs to a reference");
      ref.members.push_back(ch);
    }
    out.refs.push_back(std::move(ref));
  }
  int totalSpikes = 0;
  for (int k = 0; k < out.config.NumWQA; ++k) totalSpikes += out.config.wqa[size_t(k)].NumSpikeChans;
  for (int kind = 0; kind < 2; ++kind) {
    const bool isOut = kind == 0;
    int count;
    // The upper limits are 2 * 2 * 16 = 64 OUTs and 2 * 2 * 4 = 16 BNCs.
    if (!next(line) || !Match(line, isOut ? "NumOUTs=%d" : "NumBNCs=%d", {&count}) || count < 0 ||
        count > kBanks * kBoardSlots * (isOut ? kOuts : kBncs))
      return bad(isOut ? "bad number of OUTs" : "bad number of BNCs");
    std::set<std::tuple<int, int, int>> outputs;
    // Made anew for each kind, so a channel may have one OUT and one BNC but not two of either.
    std::set<int> sigs;
    for (int k = 0; k < count; ++k) {
      int bank, slot, index, sig;
      if (!next(line) || !Match(line, isOut ? "out%d:%d:%d=sig%d" : "bnc%d:%d:%d=sig%d", {&bank, &slot, &index, &sig}))
        return bad(isOut ? "bad OUT line" : "bad BNC line");
      bank -= d, slot -= d, index -= d;
      if (bank < 0 || bank >= kBanks || slot < 0 || slot >= boards.boardsPerBank[size_t(bank)] || index < 0 ||
          index >= (isOut ? kOuts : kBncs))
        return bad("an output of no present board");
      // Each bank serves 64 spike numbers: 64 gives (64 - 1) / 64 = 0, the first bank, and 65
      // gives 1, the second.
      if (sig < 1 || sig > totalSpikes || (sig - 1) / 64 != bank) return bad("a channel outside the board's bank");
      if (!outputs.insert({bank, slot, index}).second) return bad("an output given twice");
      // A file saved with the monitor off or at a lower trodality may assign a
      // BNC that the monitor now reserves: that assignment is left out.
      if (!isOut && IsMonitorBncLine(settings, bank, slot, index)) {
        // Skipped before the channel enters sigs, so the same channel may still appear on another
        // BNC. The output itself is already recorded, so a repeated line for it is still an error.
        out.leftOut.emplace_back(index, sig);
        continue;
      }
      if (!sigs.insert(sig).second) return bad("a channel on two outputs");
      (isOut ? out.outs : out.bncs).push_back({bank, slot, index, sig});
    }
  }
  // A missing marker does not fail the parse; LoadJrn warns and keeps the set. Anything after the
  // marker is ignored.
  out.endMarker = next(line) && line == std::string_view("<end>");
  return true;
}

// The present set is dropped before the file is examined, so a bad file does not bring it back;
// any question about saving must come before this call. On Bad, rect is left as it was.
JrnLoad LoadJrn(JornModel& m, std::string_view data, const std::function<BoxConfig()>& reloadConfig, JrnRect& rect) {
  m.pickMode = -1;
  m.ResetAll();
  m.GlobalReset();
  m.AllBncsOff();
  m.AllOutsOff();
  JrnSet set;
  std::string why;
  if (!ParseJrn(data, m.boards, m.settings, set, why)) {
    if (why == "not a valid .jrn file!") m.host().ShowMessage(why);
    // The failed set is discarded and the configuration comes from the caller's source instead,
    // followed by a fresh reset of model and boxes.
    m.config = reloadConfig();
    m.ResetAll();
    m.GlobalReset();
    // The outputs once more: hardware and model agree after a bad file.
    m.AllOutsOff();
    m.AllBncsOff();
    m.host().Repaint();
    m.host().ShowMessage("error in .jrn file!");
    return JrnLoad::Bad;
  }
  // Every channel re-derived for the file's configuration (sends nothing).
  m.config = set.config;
  // Must follow the new configuration and precede the Load calls, since it would wipe what they
  // enter.
  m.ResetAll();
  for (const auto& r : set.refs) {
    // The source is set before its members, and the members keep the order of the file.
    m.LoadSource(r.box, r.source, r.r, r.type);
    for (int c : r.members) m.LoadMember(r.box, c, r.r);
  }
  for (const auto& o : set.outs) m.LoadOut(o.bank, o.slot, o.index, o.sig);
  for (const auto& b : set.bncs) m.LoadBnc(b.bank, b.slot, b.index, b.sig);
  if (!set.leftOut.empty())
    m.host().ShowMessage(ReservedBncsMessage(m.settings.trodality, set.leftOut, "left out of the file"));
  if (!set.endMarker) m.host().ShowMessage("Missing end marker in .jrn file, bad file?");
  m.pickMode = -1;
  rect = set.rect;
  m.host().Repaint();
  // Comes after all the loading, so the set just read counts as unmodified, even when assignments
  // were left out or the end marker was missing.
  m.host().SetModified(false);
  return set.endMarker ? JrnLoad::Loaded : JrnLoad::LoadedWithoutEnd;
}

// The table is indexed by the CFileException cause codes, so its order must not change: 2 is a
// missing file, 13 a full disk. Codes outside it are shown as a number.
std::string FileCauseText(int cause) {
  static const char* const texts[] = {"Unknown exception",   "Unknown file exception",
                                      "File not found",      "Bad path",
                                      "Too many open files", "Access denied",
                                      "Invalid file",        "Current dir cannot be removed",
                                      "Directory full",      "Bad seek",
                                      "Hardware error",      "Sharing violation",
                                      "Lock violation",      "Disk full",
                                      "End of file"};
  if (cause >= 0 && cause < int(std::size(texts))) return texts[cause];
  return "file error " + std::to_string(cause);
}

// An oversized file is not an error here: the result is true with tooLarge set and data holding
// only what was read so far. On false, data may hold a partial read.
bool ReadJrnFile(const std::string& path, std::string& data, std::string& error, bool& tooLarge) {
  tooLarge = false;
  data.clear();
  try {
    CFile file(path.c_str(), CFile::modeRead | CFile::typeBinary);
    char buf[16384];
    for (;;) {
      const UINT n = file.Read(buf, sizeof buf);
      if (n == 0) break;
      data.append(buf, n);
      // Tested after each chunk, so a huge file is never read whole into memory.
      if (data.size() > kJrnMaxBytes) {
        tooLarge = true;
        break;
      }
    }
    file.Close();
    return true;
  } catch (CFileException* e) {
    error = FileCauseText(e->m_cause);
    // The exception is thrown by pointer, so the handler must release it, after its cause has been
    // read.
    e->Delete();
    return false;
  }
}

bool SaveJrnFile(const std::string& path, const std::string& text, std::string& error) {
  if (quilex::WriteNamedFile(path.c_str(), text)) return true;
  // errno must be read straight after the failed write, because another library call in between
  // could overwrite it.
  error = FileCauseText(CFileException::OsErrorToException(errno));
  return false;
}

// "/sets/a.jrn" gives "/sets", without the final slash; a bare "a.jrn" gives an empty string.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace quilex::jorn
