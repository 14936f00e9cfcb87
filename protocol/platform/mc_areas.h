// The tree of areas: root area, a page of child areas, one area's full
// record, adding, deleting and changing an area (ids 258 to 263).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

struct PtTable;

// The area summary: the answer of 258 and the item `Area` of the child list.
struct MSG_GETROOTAREA_T {
  char AreaID[24];
  char Name[32];
  char Principal[32];
  char Phone[32];
  int32_t IsLeaf;
  int32_t IsMP;
  int32_t Devs;
  int32_t Onlines;
};

struct MSG_GETCHILDAREA_REQ_T {
  char AreaID[24];
  int32_t StartRow;
  int32_t PageSize;
};

struct MSG_GETCHILDAREA_RSP_T {
  int32_t Total;  // carried unchanged, never compared with the list
  int32_t Count;
  MSG_GETROOTAREA_T ChildAreas[64];
};

// An area identifier alone: request of 260 and 262, answer of 261.
struct MSG_GETAREA_REQ_T {
  char AreaID[24];
};

// The full area: answer of 260, request of 261 and 263.
struct MSG_GETAREA_RSP_T {
  char AreaID[24];
  char Name[32];
  char Principal[32];
  char Phone[32];
  char Address[64];
  char Description[64];
};

static_assert(sizeof(MSG_GETROOTAREA_T) == 24 + 3 * 32 + 4 * 4);
static_assert(sizeof(MSG_GETCHILDAREA_REQ_T) == 24 + 4 + 4);
static_assert(sizeof(MSG_GETCHILDAREA_RSP_T) == 8 + 64 * 136);
static_assert(sizeof(MSG_GETAREA_REQ_T) == 24);
static_assert(sizeof(MSG_GETAREA_RSP_T) == 24 + 3 * 32 + 2 * 64);

extern const PtTable kMsgGetrootareaRsp;
extern const PtTable kMsgGetchildareaReq;
extern const PtTable kMsgGetchildareaRsp;
extern const PtTable kMsgGetareaReq;
extern const PtTable kMsgGetareaRsp;

// The kinds (protocol/core/kinds.h). 261 carries the full record in its
// request and the identifier in its answer, the reverse of 260.
#define MC_AREAS_KINDS(X, SHARE)                                                                          \
  X(MSG_GETROOTAREA,  258, POST, msg_getrootarea,  NONE,                     RSP(kMsgGetrootareaRsp))     \
  X(MSG_GETCHILDAREA, 259, POST, msg_getchildarea, REQ(kMsgGetchildareaReq), RSP(kMsgGetchildareaRsp))    \
  X(MSG_GETAREA,      260, POST, msg_getarea,      REQ(kMsgGetareaReq),      RSP(kMsgGetareaRsp))         \
  X(MSG_ADDAREA,      261, POST, msg_addarea,      USE(kMsgGetareaRsp),      USE(kMsgGetareaReq))         \
  X(MSG_DELAREA,      262, POST, msg_delarea,      USE(kMsgGetareaReq),      NONE)                        \
  X(MSG_MODAREA,      263, POST, msg_modarea,      USE(kMsgGetareaRsp),      NONE)
PT_DECLARE_KINDS(MC_AREAS_KINDS);
