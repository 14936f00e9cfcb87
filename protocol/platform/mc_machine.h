// Hardware inventory (216) and run-time figures (217) of the centre's host.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

struct PtTable;

// Element `Bios`; the maker's element is spelled `Verdor`.
struct MSG_GETMACHINEINFO_BIOS_T {
  char Verdor[40];
  char Version[40];
  char ReleaseDate[40];
};

// Element `BaseBoard`.
struct MSG_GETMACHINEINFO_BOARD_T {
  char Manufacturer[40];
  char ProductName[40];
};

// Element `CPU`; `Cores` is a text here.
struct MSG_GETMACHINEINFO_CPU_T {
  char SocketDesignation[40];
  char Family[40];
  char Cores[40];
  char Manufacturer[40];
  char Version[40];
  char CacheSize[40];
};

// One memory module: element `Mem` inside `Mems`.
struct MSG_GETMACHINEINFO_ITEM_T {
  char Size[40];
  char Speed[40];
  char Manufacturer[40];
  char SerialNumber[40];
};

// Element `Mem` under `Content`.
struct MSG_GETMACHINEINFO_MEM_T {
  int32_t Count;
  MSG_GETMACHINEINFO_ITEM_T Mems[8];
};

// Element `Disk`.
struct MSG_GETMACHINEINFO_DISK_T {
  char DeviceModel[40];
  char SerialNumber[40];
};

struct MSG_GETMACHINEINFO_T {
  MSG_GETMACHINEINFO_BIOS_T Bios;
  MSG_GETMACHINEINFO_BOARD_T BaseBoard;
  MSG_GETMACHINEINFO_CPU_T CPU;
  MSG_GETMACHINEINFO_MEM_T Mem;
  MSG_GETMACHINEINFO_DISK_T Disk;
};

// Processor counters: the inner `CPU` of the outer one, and each `Core`.
struct MSG_GETRTIINFO_CORE_T {
  int32_t User;
  int32_t System;
  int32_t Nice;
  int32_t Idle;
  int32_t IOWait;
  int32_t HIRQ;
  int32_t SoftIRQ;
};

// The outer `CPU`; `Cores` is a list here.
struct MSG_GETRTIINFO_CPU_T {
  MSG_GETRTIINFO_CORE_T CPU;
  int32_t Count;
  MSG_GETRTIINFO_CORE_T Cores[16];
};

struct MSG_GETRTIINFO_MEM_T {
  int32_t MemTotal;
  int32_t MemFree;
  int32_t Buffers;
  int32_t Cached;
  int32_t Active;
  int32_t Inactive;
  int32_t SwapTotal;
  int32_t SwapFree;
  int32_t SwapCached;
};

// One network interface: element `If`.
struct MSG_GETRTIINFO_IF_T {
  char EthName[16];
  int32_t RxSpeed;
  int32_t RxError;
  int32_t RxDropped;
  int32_t TxSpeed;
  int32_t TxError;
  int32_t TxDropped;
};

struct MSG_GETRTIINFO_ETH_T {
  int32_t Count;
  MSG_GETRTIINFO_IF_T Ifs[8];
};

struct MSG_GETRTIINFO_T {
  MSG_GETRTIINFO_CPU_T CPU;
  MSG_GETRTIINFO_MEM_T Mem;
  MSG_GETRTIINFO_ETH_T Eth;
};

static_assert(sizeof(MSG_GETMACHINEINFO_BIOS_T) == 3 * 40);
static_assert(sizeof(MSG_GETMACHINEINFO_BOARD_T) == 2 * 40);
static_assert(sizeof(MSG_GETMACHINEINFO_CPU_T) == 6 * 40);
static_assert(sizeof(MSG_GETMACHINEINFO_ITEM_T) == 4 * 40);
static_assert(sizeof(MSG_GETMACHINEINFO_MEM_T) == 4 + 8 * 160);
static_assert(sizeof(MSG_GETMACHINEINFO_DISK_T) == 2 * 40);
static_assert(sizeof(MSG_GETMACHINEINFO_T) == 120 + 80 + 240 + 1284 + 80);
static_assert(sizeof(MSG_GETRTIINFO_CORE_T) == 7 * 4);
static_assert(sizeof(MSG_GETRTIINFO_CPU_T) == 28 + 4 + 16 * 28);
static_assert(sizeof(MSG_GETRTIINFO_MEM_T) == 9 * 4);
static_assert(sizeof(MSG_GETRTIINFO_IF_T) == 16 + 6 * 4);
static_assert(sizeof(MSG_GETRTIINFO_ETH_T) == 4 + 8 * 40);
static_assert(sizeof(MSG_GETRTIINFO_T) == 480 + 36 + 324);

extern const PtTable kMsgGetmachineinfoRsp;
extern const PtTable kMsgGetrtiinfoRsp;

// The kinds (protocol/core/kinds.h): envelope-only requests.
#define MC_MACHINE_KINDS(X, SHARE)                                                               \
  X(MSG_GETMACHINEINFO, 216, POST, msg_getmachineinfo, NONE, RSP(kMsgGetmachineinfoRsp))         \
  X(MSG_GETRTIINFO,     217, POST, msg_getrtiinfo,     NONE, RSP(kMsgGetrtiinfoRsp))
PT_DECLARE_KINDS(MC_MACHINE_KINDS);
