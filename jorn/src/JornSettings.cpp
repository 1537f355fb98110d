/*
 * Moves settings between a JornProfile store and the program's structures, and carries edits from
 * the options and range dialogs into a JornModel. Values read from the store are range-checked
 * where a bad one would upset later arithmetic, and are written back under the same keys. The
 * options side turns the model into list indices and back, and only a changed box configuration
 * leads to a reset. The range side first builds a RangeState from the references defined in the
 * model; ApplyRange then relies on that state to interpret the typed numbers and the chosen list
 * entry.
 */
#include <jorn/JornSettings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quilex::jorn {

void ReadGrouping(JornProfile& p, WorkingSettings& w) {
  w.spfpratio = p.GetInt("displayoptions", "spfpratio", 1);
  // The ratio must stay within 1 to 4 because FillOptions uses it minus one as a list index.
  if (w.spfpratio < 1 || w.spfpratio > 4) w.spfpratio = 1;
  w.trodality = p.GetInt("displayoptions", "trodality", 1);
  // Only 1, 2 and 4 are accepted, so a stored 3 becomes 1. RefreshRange divides by this value, so
  // zero must never get through.
  if (w.trodality != 1 && w.trodality != 2 && w.trodality != 4) w.trodality = 1;
}

BoxConfig ReadBoxConfig(JornProfile& p, JornHost& host) {
  BoxConfig c;
  c.NumWQA = p.GetInt("WQAConfig", "NumWQA", 1);
  // The count is forced into 1 to kMaxBoxes before the loop, which uses it to tell active boxes
  // from unused ones.
  if (c.NumWQA > kMaxBoxes) {
    host.ShowMessage("Error - more than 4 WQA not supported!");
    c.NumWQA = kMaxBoxes;
  } else if (c.NumWQA < 1) {
    host.ShowMessage("Error - the number of WQAs in the settings is not 1 to 4; using 1.");
    c.NumWQA = 1;
  }
  // Every box is read, even those beyond NumWQA, so WriteSettings can later store the full set
  // again. Keys count from 0 while messages count from 1.
  for (int b = 0; b < kMaxBoxes; ++b) {
    char key[32];
    WqaConfig& w = c.wqa[size_t(b)];
    snprintf(key, sizeof key, "NumChans%d", b);
    w.NumChans = p.GetInt("WQAConfig", key, 64);
    snprintf(key, sizeof key, "NumBoards%d", b);
    w.NumBoards = p.GetInt("WQAConfig", key, 4);
    snprintf(key, sizeof key, "ChansPerBoards%d", b);
    w.ChansPerBoards = p.GetInt("WQAConfig", key, 16);
    snprintf(key, sizeof key, "NumSpikeChans%d", b);
    w.NumSpikeChans = p.GetInt("WQAConfig", key, 64);
    snprintf(key, sizeof key, "NumLFPChans%d", b);
    w.NumLFPChans = p.GetInt("WQAConfig", key, 0);
    // An unused box may have zero channels, but an active one may not. A rejected box is replaced
    // as a whole, so no mix of stored and default fields remains.
    if (!IsValidWqa(w) || (b < c.NumWQA && w.NumChans == 0)) {
      char text[160];
      snprintf(text, sizeof text,
               "Error - the channel configuration of WQA %d in the settings is not valid; using 64 spike channels.",
               b + 1);
      host.ShowMessage(text);
      w = WqaConfig{};
    }
  }
  return c;
}

void ReadDisplay(JornProfile& p, JornSettings& s) {
  s.work.useBNC1monitor = p.GetInt("monitor", "useBNC1monitor", 1) != 0;
  s.work.trodalBNC = p.GetInt("monitor", "trodalBNC", 1) != 0;
  s.display.showrawspike = p.GetInt("displayoptions", "showrawspike", 1);
  s.display.showtrodalspike = p.GetInt("displayoptions", "showtrodalspike", 1);
  s.display.showrawfp = p.GetInt("displayoptions", "showrawfp", 1);
  s.display.showtrodalfp = p.GetInt("displayoptions", "showtrodalfp", 1);
  // Out-of-range sizes move to the nearest limit: a stored 20 gives 12, and 3 gives 6.
  s.display.fontsize = std::clamp(p.GetInt("displayoptions", "fontsize", 9), 6, 12);
  s.defaultdirectory = p.GetString("fileoptions", "defaultdirectory", "");
}

void WriteSettings(JornProfile& p, const JornSettings& s) {
  p.WriteInt("monitor", "useBNC1monitor", s.work.useBNC1monitor ? 1 : 0);
  p.WriteInt("monitor", "trodalBNC", s.work.trodalBNC ? 1 : 0);
  p.WriteInt("displayoptions", "showrawspike", s.display.showrawspike);
  p.WriteInt("displayoptions", "showtrodalspike", s.display.showtrodalspike);
  p.WriteInt("displayoptions", "showrawfp", s.display.showrawfp);
  p.WriteInt("displayoptions", "showtrodalfp", s.display.showtrodalfp);
  p.WriteInt("displayoptions", "spfpratio", s.work.spfpratio);
  p.WriteInt("displayoptions", "trodality", s.work.trodality);
  p.WriteInt("displayoptions", "fontsize", s.display.fontsize);
  p.WriteInt("WQAConfig", "NumWQA", s.config.NumWQA);
  for (int b = 0; b < kMaxBoxes; ++b) {
    char key[32];
    const WqaConfig& w = s.config.wqa[size_t(b)];
    snprintf(key, sizeof key, "NumChans%d", b);
    p.WriteInt("WQAConfig", key, w.NumChans);
    snprintf(key, sizeof key, "NumBoards%d", b);
    p.WriteInt("WQAConfig", key, w.NumBoards);
    snprintf(key, sizeof key, "ChansPerBoards%d", b);
    p.WriteInt("WQAConfig", key, w.ChansPerBoards);
    snprintf(key, sizeof key, "NumSpikeChans%d", b);
    p.WriteInt("WQAConfig", key, w.NumSpikeChans);
    snprintf(key, sizeof key, "NumLFPChans%d", b);
    p.WriteInt("WQAConfig", key, w.NumLFPChans);
  }
  // An empty directory is not written, so whatever the store already holds for this entry stays
  // there.
  if (!s.defaultdirectory.empty()) p.WriteString("fileoptions", "defaultdirectory", s.defaultdirectory);
}

// Expects four decimal integers in the order left, top, right, bottom. On bad input it returns a
// default JrnRect and leaves *unsaved true; the flag turns false only on full success. The caller
// may pass null for unsaved.
JrnRect ParseWindowRect(const std::string& text, bool* unsaved) {
  if (unsaved) *unsaved = true;
  int v[4];
  const char* p = text.c_str();
  for (int& x : v) {
    char* end;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    // Base 10 is needed because FormatWindowRect pads with zeros: "0100" must read as 100, not as
    // octal 64.
    const long n = strtol(p, &end, 10);
    if (end == p || errno != 0 || n < -100000 || n > 100000) return JrnRect{};
    x = int(n);
    p = end;
  }
  while (*p == ' ') ++p;
  // Anything but spaces after the fourth number is rejected, as is a rectangle without positive
  // width and height.
  if (*p || v[0] >= v[2] || v[1] >= v[3]) return JrnRect{};
  if (unsaved) *unsaved = false;
  return JrnRect{v[0], v[1], v[2], v[3]};
}

std::string FormatWindowRect(const JrnRect& r) {
  char buf[64];
  // Four is a minimum width, so larger and negative values still fit: -5 becomes "-005", which
  // ParseWindowRect reads back as -5.
  snprintf(buf, sizeof buf, "%04d %04d %04d %04d", r.left, r.top, r.right, r.bottom);
  return buf;
}

// ---- options ----------------------------------------------------------------------

OptionsValues FillOptions(const JornModel& m, DisplayOptions& d) {
  OptionsValues v;
  v.ratioIndex = m.settings.spfpratio - 1;
  v.boxCountIndex = m.config.NumWQA - 1;
  for (int b = 0; b < kMaxBoxes; ++b) {
    // Channels are chosen in steps of 16, so the index is the count divided by 16: 48 channels
    // select index 3. ApplyOptions multiplies by 16 again.
    v.spikeIndex[size_t(b)] = m.config.wqa[size_t(b)].NumSpikeChans / 16;
    v.fpIndex[size_t(b)] = m.config.wqa[size_t(b)].NumLFPChans / 16;
  }
  // At least one spike view and one fp view must be shown. The correction is made in d itself, so
  // the caller's options change too.
  if (!d.showrawspike && !d.showtrodalspike) d.showrawspike = 1;
  if (!d.showrawfp && !d.showtrodalfp) d.showrawfp = 1;
  v.showrawspike = d.showrawspike, v.showtrodalspike = d.showtrodalspike;
  v.showrawfp = d.showrawfp, v.showtrodalfp = d.showtrodalfp;
  // Index 0 means no BNC1 monitor, 1 the monitor without trodal BNC, and 2 both. ApplyOptions
  // decodes it the same way.
  v.monitorIndex = !m.settings.useBNC1monitor ? 0 : m.settings.trodalBNC ? 2 : 1;
  return v;
}

OptionsResult ApplyOptions(const OptionsValues& v, JornModel& m, DisplayOptions& d, bool modified,
                           const std::function<bool()>& saveFirst) {
  JornHost& host = m.host();
  m.settings.spfpratio = std::clamp(v.ratioIndex, 0, 3) + 1;
  const int boxes = std::clamp(v.boxCountIndex, 0, 3) + 1;
  for (int b = 0; b < boxes; ++b)
    if (v.spikeIndex[size_t(b)] == 0 && v.fpIndex[size_t(b)] == 0) {
      host.ShowMessage("No channels specified for WQA " + std::to_string(b + 1) + "! - ignoring changes");
      return OptionsResult::Refused;
    }
  // The 64-channel limit is checked for all boxes, including unused ones, because all of them are
  // stored below.
  for (int b = 0; b < kMaxBoxes; ++b) {
    const int spike = v.spikeIndex[size_t(b)] * 16, fp = v.fpIndex[size_t(b)] * 16;
    if (spike + fp > 64) {
      char text[160];
      snprintf(text, sizeof text, "WQA%d: too many channels specified! (%d spike, %d fp) - ignoring changes", b + 1,
               spike, fp);
      host.ShowMessage(text);
      return OptionsResult::Refused;
    }
  }
  // With the trodal view off, the raw view is forced on, the same rule that FillOptions keeps.
  d.showrawspike = v.showrawspike || !v.showtrodalspike;
  d.showtrodalspike = v.showtrodalspike;
  d.showrawfp = v.showrawfp || !v.showtrodalfp;
  d.showtrodalfp = v.showtrodalfp;
  m.SetMonitor(v.monitorIndex != 0, v.monitorIndex == 2, m.settings.trodality);

  // Starting from a copy keeps the fields not edited here, such as ChansPerBoards, and lets the
  // comparison below detect a real change.
  BoxConfig next = m.config;
  next.NumWQA = boxes;
  for (int b = 0; b < kMaxBoxes; ++b) {
    WqaConfig& w = next.wqa[size_t(b)];
    w.NumSpikeChans = v.spikeIndex[size_t(b)] * 16;
    w.NumLFPChans = v.fpIndex[size_t(b)] * 16;
    w.NumChans = w.NumSpikeChans + w.NumLFPChans;
    // With 48 spike and 16 fp channels, NumChans is 64 and NumBoards is 4.
    w.NumBoards = w.NumChans / 16;
  }
  if (next == m.config) {
    host.Repaint();
    return OptionsResult::Applied;
  }
  if (!host.AskYesNo("You must restart JORN for WQA config changes to take effect."))
    return OptionsResult::RestartDeclined;
  // The referencing set is reset below: a modified one is offered for saving first.
  if (modified && saveFirst && !saveFirst()) return OptionsResult::RestartDeclined;
  // The model's configuration is replaced only after both questions are passed, so declining
  // leaves it and the references untouched.
  m.config = next;
  m.ResetAll();
  m.GlobalReset();
  m.AllOutsOff();
  m.AllBncsOff();
  host.Repaint();
  host.SetModified(false);
  return OptionsResult::Restart;
}

// ---- range ------------------------------------------------------------------------

void RefreshRange(const JornModel& m, RangeState& s) {
  const int type = s.spike ? 1 : 2;
  s.refs.clear();
  s.entries.clear();
  for (int b = 0; b < m.config.NumWQA; ++b)
    for (int r = 0; r < kReferences; ++r)
      if (m.reference(b, r).source >= 0 && m.reference(b, r).type == type) s.refs.push_back({b, r});
  // First 1 and last 0 describe an empty range until a box with a matching reference is found.
  s.first = 1;
  s.last = 0;
  int running = 0;
  for (int b = 0; b < m.config.NumWQA; ++b) {
    const WqaConfig& w = m.config.wqa[size_t(b)];
    const int k = s.spike ? w.NumSpikeChans : w.NumLFPChans;
    if (k == 0) continue;
    s.first = running + 1;
    running += k;
    // Numbers run on across boxes, and the first box owning a listed reference supplies the range.
    // If box 0 has 64 spike channels and no reference, and box 1 has 32 and one reference, the
    // result is 65 to 96.
    if (std::any_of(s.refs.begin(), s.refs.end(), [&](const RangeState::Entry& e) { return e.box == b; })) {
      s.last = running;
      break;
    }
  }
  if (s.trodal) {
    const int t = m.settings.trodality;
    // Converts channel numbers to group numbers counted from 1: with trodality 4, 65 to 96 becomes
    // 17 to 24.
    s.first = (s.first - 1) / t + 1;
    s.last = s.last >= 1 ? (s.last - 1) / t + 1 : 0;
  }
  s.enabled = !s.refs.empty();
  if (s.enabled) {
    // This entry takes index 0, so list index i belongs to refs[i - 1], which ApplyRange depends
    // on.
    s.entries.push_back("- none -");
    for (const auto& e : s.refs) {
      char text[32];
      if (m.config.NumWQA == 1) snprintf(text, sizeof text, "REF%d", e.r + 1);
      else snprintf(text, sizeof text, "WQA%d REF%d", e.box + 1, e.r + 1);
      s.entries.push_back(text);
    }
  }
}

bool OpenRange(const JornModel& m, JornHost& host, RangeState& s) {
  s = RangeState{};
  s.spike = true;
  s.trodal = m.settings.trodality > 1;
  auto any = [&](int type) {
    for (int b = 0; b < m.config.NumWQA; ++b)
      for (int r = 0; r < kReferences; ++r)
        if (m.reference(b, r).source >= 0 && m.reference(b, r).type == type) return true;
    return false;
  };
  // Spike references are preferred; fp is chosen only when no spike reference exists, and with
  // neither the range cannot be opened.
  if (!any(1)) {
    s.spike = false;
    if (!any(2)) {
      host.ShowMessage("Error - you must define at least one reference first!");
      return false;
    }
  }
  RefreshRange(m, s);
  return true;
}

namespace {
// Up to three characters of an edit as an integer.
bool ReadNumber(const std::string& text, int& value) {
  const std::string t = text.substr(0, 3);
  char* end;
  const long n = strtol(t.c_str(), &end, 10);
  if (end == t.c_str()) return false;
  value = int(n);
  return true;
}
}  // namespace

bool ApplyRange(JornModel& m, const RangeState& s, const std::string& firstText, const std::string& lastText,
                int listIndex) {
  JornHost& host = m.host();
  int first, last;
  if (!ReadNumber(firstText, first) || !ReadNumber(lastText, last)) {
    host.ShowMessage("Error - bad channel number!");
    return false;
  }
  if (last < first) {
    host.ShowMessage("Error - bad channel range!");
    return false;
  }
  if (s.trodal) {
    // Expands groups to their first and last channels: with trodality 4, groups 3 to 5 become
    // channels 9 to 20.
    first = (first - 1) * m.settings.trodality + 1;
    last = last * m.settings.trodality;
  }
  int box1, c1, box2, c2;
  if (s.spike) {
    if (first < 1 || last > m.TotalSpikeChannels() || !m.SpikeToChannel(first, box1, c1) ||
        !m.SpikeToChannel(last, box2, c2)) {
      host.ShowMessage("Error - bad channel range!");
      return false;
    }
    if (box1 != box2) {
      host.ShowMessage("Error - channel range can't span > 1 WQA!");
      return false;
    }
  } else {
    if (first < 1 || last > m.TotalFpChannels() || !m.FpToChannel(first, box1, c1) || !m.FpToChannel(last, box2, c2)) {
      host.ShowMessage("Error - bad channel range!");
      return false;
    }
    if (box1 != box2) {
      host.ShowMessage("Error - channel range can't span >1 WQA!");
      return false;
    }
    // Within a box the fp channels follow the spike channels, so the fp position is shifted by the
    // spike count.
    c1 += m.config.wqa[size_t(box1)].NumSpikeChans;
    c2 += m.config.wqa[size_t(box1)].NumSpikeChans;
  }
  // -1 stands for no reference and remains when list entry 0 is chosen.
  int r = -1;
  if (listIndex != 0 || s.refs.empty()) {
    // The reference must belong to the box of the range, since ReferenceChannel receives one box
    // for both.
    if (s.refs.empty() || listIndex < 1 || listIndex > int(s.refs.size()) ||
        s.refs[size_t(listIndex - 1)].box != box1) {
      host.ShowMessage("Unknown error - ref not assigned.");
      return false;
    }
    r = s.refs[size_t(listIndex - 1)].r;
  }
  for (int c = c1; c <= c2; ++c) {
    const ChannelRecord& ch = m.channel(box1, c);
    // Channels that are themselves sources keep their state, and those already set as requested
    // need no call.
    if (ch.isSource || ch.reference == r) continue;
    if (r >= 0) m.ReferenceChannel(box1, c, r);
    else m.UnreferenceChannel(box1, c);
  }
  host.Repaint();
  host.SetModified(true);
  return true;
}

}  // namespace quilex::jorn
