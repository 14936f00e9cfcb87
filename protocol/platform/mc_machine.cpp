// Hardware inventory and run-time figures of the centre's host.
#include "protocol/platform/mc_machine.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Every text field in the inventory tables is bound to a 40-byte array.
PT_TABLE(kMachineBios, MSG_GETMACHINEINFO_BIOS_T,
         PT_TEXT(Verdor),  // so spelled on the wire
         PT_TEXT(Version),
         PT_TEXT(ReleaseDate));

PT_TABLE(kMachineBoard, MSG_GETMACHINEINFO_BOARD_T,
         PT_TEXT(Manufacturer),
         PT_TEXT(ProductName));

// Cores is read as text here, whereas the run-time CPU table below holds a list named Cores.
PT_TABLE(kMachineCpu, MSG_GETMACHINEINFO_CPU_T,
         PT_TEXT(SocketDesignation),
         PT_TEXT(Family),
         PT_TEXT(Cores),
         PT_TEXT(Manufacturer),
         PT_TEXT(Version),
         PT_TEXT(CacheSize));

// Mem/Mems/Mem
PT_TABLE(kMachineMemItem, MSG_GETMACHINEINFO_ITEM_T,
         PT_TEXT(Size),
         PT_TEXT(Speed),
         PT_TEXT(Manufacturer),
         PT_TEXT(SerialNumber));

// The name Mem appears at two levels: this group is Mem under the content, and each module inside
// Mems is also an element Mem. There is room for 8 modules.
PT_TABLE(kMachineMem, MSG_GETMACHINEINFO_MEM_T,
         PT_I32(Count),
         PT_LIST_FULL("Mems", Mems, kMachineMemItem, Count, "Mem", 0));

PT_TABLE(kMachineDisk, MSG_GETMACHINEINFO_DISK_T,
         PT_TEXT(DeviceModel),
         PT_TEXT(SerialNumber));

// The answer nests five groups. Its struct size is 120 + 80 + 240 + 1284 + 80 = 1804 bytes, and a
// static_assert checks it.
PT_TABLE(kMsgGetmachineinfoRsp, MSG_GETMACHINEINFO_T,
         PT_GROUP(Bios, kMachineBios),
         PT_GROUP(BaseBoard, kMachineBoard),
         PT_GROUP(CPU, kMachineCpu),
         PT_GROUP(Mem, kMachineMem),
         PT_GROUP(Disk, kMachineDisk));

// One table serves both the single CPU group and every Core item of the list, so both carry the
// same seven counters.
PT_TABLE(kRtiCore, MSG_GETRTIINFO_CORE_T,
         PT_I32(User),
         PT_I32(System),
         PT_I32(Nice),
         PT_I32(Idle),
         PT_I32(IOWait),
         PT_I32(HIRQ),
         PT_I32(SoftIRQ));

// CPU/CPU, CPU/Count, CPU/Cores/Core
PT_TABLE(kRtiCpu, MSG_GETRTIINFO_CPU_T,
         PT_GROUP(CPU, kRtiCore),
         PT_I32(Count),
         PT_LIST_FULL("Cores", Cores, kRtiCore, Count, "Core", 0));

PT_TABLE(kRtiMem, MSG_GETRTIINFO_MEM_T,
         PT_I32(MemTotal),
         PT_I32(MemFree),
         PT_I32(Buffers),
         PT_I32(Cached),
         PT_I32(Active),
         PT_I32(Inactive),
         PT_I32(SwapTotal),
         PT_I32(SwapFree),
         PT_I32(SwapCached));

// Eth/Ifs/If
PT_TABLE(kRtiIf, MSG_GETRTIINFO_IF_T,
         PT_TEXT(EthName),
         PT_I32(RxSpeed),
         PT_I32(RxError),
         PT_I32(RxDropped),
         PT_I32(TxSpeed),
         PT_I32(TxError),
         PT_I32(TxDropped));

// Count tells how many of the 8 slots in Ifs are filled.
PT_TABLE(kRtiEth, MSG_GETRTIINFO_ETH_T,
         PT_I32(Count),
         PT_LIST_FULL("Ifs", Ifs, kRtiIf, Count, "If", 0));

// Three groups, 480 + 36 + 324 = 840 bytes, which a static_assert checks.
PT_TABLE(kMsgGetrtiinfoRsp, MSG_GETRTIINFO_T,
         PT_GROUP(CPU, kRtiCpu),
         PT_GROUP(Mem, kRtiMem),
         PT_GROUP(Eth, kRtiEth));

// Kinds 216 and 217 declare NONE for the request, so only the answers use the tables above.
PT_PLATFORM_KINDS(MC_MACHINE_KINDS);

void pt_register_mc_machine() { PT_REGISTER_KINDS(MC_MACHINE_KINDS); }
