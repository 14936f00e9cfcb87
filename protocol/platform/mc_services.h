// Host services and machine control (ids 235 to 237).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

// Only declared here: the extern tables below need no layout, so codec.h stays out of this header.
struct PtTable;

// One service (element `Srv`).
struct MSG_GETSERVICES_ITEM_T {
  int32_t ID;
  int32_t State;
};

// List answer of 235: only the first Count of the 12 slots of Srvs are coded.
struct MSG_GETSERVICES_T {
  int32_t Count;
  MSG_GETSERVICES_ITEM_T Srvs[12];
};

// `modules` all in lower case on the wire.
struct MSG_CTRLSERVICES_T {
  int32_t Action;
  int32_t modules;
};

struct MSG_CTRLMACHINE_T {
  int32_t Action;
};

// These asserts fail the build if padding or a size change alters a layout.
static_assert(sizeof(MSG_GETSERVICES_ITEM_T) == 8);
static_assert(sizeof(MSG_GETSERVICES_T) == 4 + 12 * 8);
static_assert(sizeof(MSG_CTRLSERVICES_T) == 8);
static_assert(sizeof(MSG_CTRLMACHINE_T) == 4);

// Defined in mc_services.cpp; the REQ and RSP columns of the kind rows below name them.
extern const PtTable kMsgGetservicesRsp;
extern const PtTable kMsgCtrlservicesReq;
extern const PtTable kMsgCtrlmachineReq;

// The kinds (protocol/core/kinds.h).
#define MC_SERVICES_KINDS(X, SHARE)                                                             \
  X(MSG_GETSERVICES,  235, POST, msg_getservices,  NONE,                     RSP(kMsgGetservicesRsp)) \
  X(MSG_CTRLSERVICES, 236, POST, msg_ctrlservices, REQ(kMsgCtrlservicesReq), NONE)                    \
  X(MSG_CTRLMACHINE,  237, POST, msg_ctrlmachine,  REQ(kMsgCtrlmachineReq),  NONE)
PT_DECLARE_KINDS(MC_SERVICES_KINDS);
