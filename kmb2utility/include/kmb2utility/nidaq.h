// Declarations of the digital I/O driver functions the utility looks up by
// name in "nidaq32.dll" and "nidex32.dll".  Every function returns a 16-bit
// status, 0 on success.  The utility calls them through these pointer types;
// the simulated driver modules define them with the same signatures.
#pragma once

#include <cstdint>

extern "C" {
typedef int16_t (*PFN_Init_DA_Brds)(int16_t device, int16_t* deviceCode);
typedef int16_t (*PFN_Get_DAQ_Device_Info)(int16_t device, uint32_t infoType, uint32_t* value);
typedef int16_t (*PFN_Set_DAQ_Device_Info)(int16_t device, uint32_t infoType, uint32_t value);
typedef int16_t (*PFN_DIG_Grp_Config)(int16_t device, int16_t group, int16_t groupSize, int16_t port,
                                      int16_t direction);
typedef int16_t (*PFN_DIG_Grp_Mode)(int16_t device, int16_t group, int16_t signal, int16_t edge, int16_t reqPolarity,
                                    int16_t ackPolarity, int16_t settleTime);
typedef int16_t (*PFN_DIG_Block_Out)(int16_t device, int16_t group, int16_t* buffer, uint32_t count);
typedef int16_t (*PFN_DIG_Block_In)(int16_t device, int16_t group, int16_t* buffer, uint32_t count);
typedef int16_t (*PFN_DIG_Block_Check)(int16_t device, int16_t group, uint32_t* remaining);
typedef int16_t (*PFN_DIG_Block_Clear)(int16_t device, int16_t group);
typedef int16_t (*PFN_DIG_DB_Config)(int16_t device, int16_t group, int16_t dbMode, int16_t oldDataStop,
                                     int16_t partialTransfer);
typedef int16_t (*PFN_DIG_In_Line)(int16_t device, int16_t port, int16_t line, int16_t* state);
typedef int16_t (*PFN_DIG_Line_Config)(int16_t device, int16_t port, int16_t line, int16_t direction);
typedef int16_t (*PFN_NIDAQMakeBuffer)(void* buffer, uint32_t count, int16_t type);
typedef int16_t (*PFN_NIDAQYield)(int16_t mode);
typedef int16_t (*PFN_NIDAQErrorHandler)(int16_t status, const char* functionName, int16_t mode);
}

// Information types and values the utility passes.
enum : uint32_t {
  kDaqInfoDeviceType = 15300,     // Get_DAQ_Device_Info: the board's type code
  kDaqInfoInputTransfer = 13130,  // Set_DAQ_Device_Info: transfer mode of the input group
  kDaqInfoBothTransfer = 24010,   // Set_DAQ_Device_Info: transfer mode of both groups
  kDaqValueInterrupts = 27010,    // ... set to interrupt-driven transfers
};

// Driver status values the utility tells apart.
enum : int16_t {
  kDaqStatusGroupAssign = -10413,   // the groups cannot be assigned to the ports
  kDaqStatusNoDmaChannel = -10455,  // no DMA channel for the transfer
  kDaqStatusDmaInUse = -10609,      // the DMA channel is busy with another transfer
};
