// The simulated "nidex32.dll": buffer preparation, yielding and the error
// handler of the driver, forwarded to the simulator.
#include <kmb2utility/nidaq.h>
#include "nisim.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

using quilex::nisim::Sim;

EXPORT int16_t NIDAQMakeBuffer(void* buffer, uint32_t count, int16_t type) {
  return Sim::Instance().NIDAQMakeBuffer(buffer, count, type);
}
EXPORT int16_t NIDAQYield(int16_t mode) { return Sim::Instance().NIDAQYield(mode); }
EXPORT int16_t NIDAQErrorHandler(int16_t status, const char* functionName, int16_t mode) {
  return Sim::Instance().NIDAQErrorHandler(status, functionName, mode);
}
