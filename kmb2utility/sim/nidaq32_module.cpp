// The simulated "nidaq32.dll": exports the driver functions of the board by
// their names and forwards each to the simulator.  Built once more with
// NISIM_WITHOUT_BLOCK_OUT to give a driver that lacks one entry point.
#include <kmb2utility/nidaq.h>
#include "nisim.h"

// C linkage keeps the names unmangled, so a dlsym lookup by the plain name finds them. Default
// visibility exports them even if the module is built with hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

using quilex::nisim::Sim;

// The code is stored only on success, and deviceCode may be null.
EXPORT int16_t Init_DA_Brds(int16_t device, int16_t* deviceCode) {
  return Sim::Instance().Init_DA_Brds(device, deviceCode);
}
EXPORT int16_t Get_DAQ_Device_Info(int16_t device, uint32_t infoType, uint32_t* value) {
  return Sim::Instance().Get_DAQ_Device_Info(device, infoType, value);
}
EXPORT int16_t Set_DAQ_Device_Info(int16_t device, uint32_t infoType, uint32_t value) {
  return Sim::Instance().Set_DAQ_Device_Info(device, infoType, value);
}
// A groupSize of 0 releases the group instead of configuring it.
EXPORT int16_t DIG_Grp_Config(int16_t device, int16_t group, int16_t groupSize, int16_t port, int16_t direction) {
  return Sim::Instance().DIG_Grp_Config(device, group, groupSize, port, direction);
}
// Needs a group that DIG_Grp_Config has already configured.
EXPORT int16_t DIG_Grp_Mode(int16_t device, int16_t group, int16_t signal, int16_t edge, int16_t reqPolarity,
                            int16_t ackPolarity, int16_t settleTime) {
  return Sim::Instance().DIG_Grp_Mode(device, group, signal, edge, reqPolarity, ackPolarity, settleTime);
}
#ifndef NISIM_WITHOUT_BLOCK_OUT
// The words are copied during the call, so the caller may reuse the buffer at once.
EXPORT int16_t DIG_Block_Out(int16_t device, int16_t group, int16_t* buffer, uint32_t count) {
  return Sim::Instance().DIG_Block_Out(device, group, buffer, count);
}
#endif
// The simulator keeps this pointer and writes through it in later checks, so the buffer must
// outlive the transfer, until the group is cleared or released.
EXPORT int16_t DIG_Block_In(int16_t device, int16_t group, int16_t* buffer, uint32_t count) {
  return Sim::Instance().DIG_Block_In(device, group, buffer, count);
}
// More than a query: each successful check moves the simulated transfer forward, so polling is
// what makes data arrive.
EXPORT int16_t DIG_Block_Check(int16_t device, int16_t group, uint32_t* remaining) {
  return Sim::Instance().DIG_Block_Check(device, group, remaining);
}
EXPORT int16_t DIG_Block_Clear(int16_t device, int16_t group) { return Sim::Instance().DIG_Block_Clear(device, group); }
EXPORT int16_t DIG_DB_Config(int16_t device, int16_t group, int16_t dbMode, int16_t oldDataStop,
                             int16_t partialTransfer) {
  return Sim::Instance().DIG_DB_Config(device, group, dbMode, oldDataStop, partialTransfer);
}
// Refused until DIG_Line_Config has set up the line.
EXPORT int16_t DIG_In_Line(int16_t device, int16_t port, int16_t line, int16_t* state) {
  return Sim::Instance().DIG_In_Line(device, port, line, state);
}
EXPORT int16_t DIG_Line_Config(int16_t device, int16_t port, int16_t line, int16_t direction) {
  return Sim::Instance().DIG_Line_Config(device, port, line, direction);
}
