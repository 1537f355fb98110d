/*
 * Loads, checks and saves the Mox options as integers in the "General" section of a profile. One
 * table pairs each value name with its member, and loading and saving both walk it. Loading ends
 * by normalising, while saving leaves the object untouched.
 */
#include <mox/MoxEngine.h>

#include <platform/profile.h>

namespace quilex::mox {

// Keep the bound equal to the number of rows: a spare entry would hold a null name and member
// pointer, which both loops would use.
const MoxSettings::Entry MoxSettings::kEntries[19] = {
    {"TrigType", &MoxSettings::TrigType},
    {"GlobalAvg", &MoxSettings::GlobalAvg},
    {"RefreshSpeed", &MoxSettings::RefreshSpeed},
    {"TPre", &MoxSettings::TPre},
    {"TPost", &MoxSettings::TPost},
    {"StrobeMax", &MoxSettings::StrobeMax},
    {"StrobeMin", &MoxSettings::StrobeMin},
    {"AveragingMode", &MoxSettings::AveragingMode},
    {"AveragingCount", &MoxSettings::AveragingCount},
    {"ShowMinMax", &MoxSettings::ShowMinMax},
    {"ShowVGrid", &MoxSettings::ShowVGrid},
    {"Gating", &MoxSettings::Gating},
    {"ResetOnGateOpen", &MoxSettings::ResetOnGateOpen},
    {"GateOnEvent", &MoxSettings::GateOnEvent},
    {"GateTime", &MoxSettings::GateTime},
    {"GateOnEvent2", &MoxSettings::GateOnEvent2},
    {"GateOffEvent", &MoxSettings::GateOffEvent},
    {"StrobedGate", &MoxSettings::StrobedGate},
    {"StrobedGate2", &MoxSettings::StrobedGate2},
};

void MoxSettings::Normalise() {
  GlobalAvg = GlobalAvg != 0;
  StrobedGate = StrobedGate != 0;
  StrobedGate2 = StrobedGate2 != 0;
  // Values that would index past the queues or leave no average running.
  if (TrigType != 0 && TrigType != 1) TrigType = 0;
  if (RefreshSpeed < 0 || RefreshSpeed > 2) RefreshSpeed = 2;
  if (AveragingMode < 0 || AveragingMode > 2) AveragingMode = 0;
  if (Gating < 0 || Gating > 2) Gating = 0;
  // -1 is the one count below 1 that is kept; 0 or -5 becomes 100.
  if (AveragingCount < 1 && AveragingCount != -1) AveragingCount = 100;
}

// The settings as one save left them.
void MoxSettings::Load(const char* registryKey, const char* profile) {
  ProfileReadTransaction read;
  // The member's present value goes in as the default.
  for (const Entry& e : kEntries)
    this->*e.member = int(ProfileGetInt(registryKey, profile, "General", e.name, this->*e.member));
  Normalise();
}

void MoxSettings::Save(const char* registryKey, const char* profile) const {
  for (const Entry& e : kEntries) {
    int v = this->*e.member;
    // Save is const and cannot normalise, so a GlobalAvg of 5 is written as 1 through the local
    // copy.
    if (e.member == &MoxSettings::GlobalAvg) v = v != 0;
    ProfileWriteInt(registryKey, profile, "General", e.name, v);
  }
}

}  // namespace quilex::mox
