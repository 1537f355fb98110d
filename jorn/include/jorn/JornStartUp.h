// The first check of Jorn's start-up: the front-end configuration program
// must not run beside it.
#pragma once

namespace quilex::jorn {

inline constexpr const char* kFrontEndProgram = "vkb.exe";
inline constexpr const char* kFrontEndRunningMessage =
    "VKB is running - you cannot run VKB and JORN at the same time.\nPlease shut down VKB before restarting JORN.";

// True when a running process's program file name is exactly `exeName`
// (case-sensitive).
bool IsProgramRunning(const char* exeName = kFrontEndProgram);

// The program file name the start-up looks for (kFrontEndProgram; tests use
// a name of their own so that parallel runs never see each other's).
const char*& FrontEndProgramName();

}  // namespace quilex::jorn
