// An in-process stand-in for the server link, so that the exports, the
// command layouts and the readers can be checked without a server process.
#pragma once

#include <cstdint>
#include <vector>

namespace fake {

struct SentBlock {
  uintptr_t dwData;
  std::vector<uint8_t> bytes;
};

extern std::vector<SentBlock> sent;  // every block that reached the "server"
extern bool serverAlive;             // IsWindow of the server window
extern int debugLines;               // fixed error lines written
extern std::vector<uint8_t> data;    // "Quilex.MMF"; empty: missing
extern std::vector<uint8_t> pars;    // "QuilexPars.MMF"; empty: missing

void Reset();

}  // namespace fake
