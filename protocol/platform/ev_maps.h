// Electronic maps (ids 446 to 456): the root map, child maps, the map
// server of a map kind with its account, adding, deleting and renaming a
// map, and the channels placed on a map or on none. A listed map channel
// carries its coordinates as texts, while placing or moving one carries them
// as numbers. The map server's `Passwd` travels as plain element text, as
// the peer expects it.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// 32 + 24 + 4 + 32 + 24 + 64 = 180. Kind 446 answers with this struct, and child map lists use it
// as their element.
struct MSG_GETMAPROOT_T {
  char MapName[32];
  char MapID[24];
  int32_t MapType;
  char AreaName[32];
  char AreaID[24];
  char Location[64];
};
static_assert(sizeof(MSG_GETMAPROOT_T) == 180);

// 24 + 4 + 4 = 32.
struct MSG_GETCHILDMAP_REQ_T {
  char MapID[24];
  int32_t StartRow;
  int32_t PageSize;
};
static_assert(sizeof(MSG_GETCHILDMAP_REQ_T) == 32);

// 8 + 64 × 180 = 11528.
struct MSG_GETCHILDMAP_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETMAPROOT_T Maps[64];
};
static_assert(sizeof(MSG_GETCHILDMAP_RSP_T) == 11528);

// Kind 448 asks for the server by MapType alone.
struct MSG_GETMAPSERVER_REQ_T {
  int32_t MapType;
};
static_assert(sizeof(MSG_GETMAPSERVER_REQ_T) == 4);

// 4 + 128 + 4 + 32 + 40 = 208.
struct MSG_GETMAPSERVER_RSP_T {
  int32_t MapType;
  char Host[128];
  int32_t Port;
  char UserName[32];
  char Passwd[40];
};
static_assert(sizeof(MSG_GETMAPSERVER_RSP_T) == 208);

// 32 + 4 + 24 + 24 + 64 = 148. ParentMapID names the map the new one goes under.
struct MSG_ADDMAP_REQ_T {
  char MapName[32];
  int32_t MapType;
  char ParentMapID[24];
  char AreaID[24];
  char Location[64];
};
static_assert(sizeof(MSG_ADDMAP_REQ_T) == 148);

// 24 bytes. Kind 449 answers with it and kind 450 sends it.
struct MSG_ADDMAP_RSP_T {
  char MapID[24];
};
static_assert(sizeof(MSG_ADDMAP_RSP_T) == 24);

// A rename sends MapID and the new MapName: 24 + 32 = 56.
struct MSG_MODMAP_T {
  char MapID[24];
  char MapName[32];
};
static_assert(sizeof(MSG_MODMAP_T) == 56);

// 24 + 32 + 24 + 3 × 16 = 128.
struct MSG_GETMAPCHNLS_ITEM_T {
  char ChannelID[24];
  char Name[32];
  char AreaID[24];
  char X[16];
  char Y[16];
  char Z[16];
};
static_assert(sizeof(MSG_GETMAPCHNLS_ITEM_T) == 128);

// 8 + 64 × 128 = 8200.
struct MSG_GETMAPCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETMAPCHNLS_ITEM_T Chnls[64];
};
static_assert(sizeof(MSG_GETMAPCHNLS_RSP_T) == 8200);

// 24 + 24 + 3 × 4 = 60. Kinds 453 and 455 send this struct.
struct MSG_ADDMAPCHNL_T {
  char MapID[24];
  char ChannelID[24];
  int32_t X;
  int32_t Y;
  int32_t Z;
};
static_assert(sizeof(MSG_ADDMAPCHNL_T) == 60);

// 48 bytes.
struct MSG_DELMAPCHNL_T {
  char MapID[24];
  char ChannelID[24];
};
static_assert(sizeof(MSG_DELMAPCHNL_T) == 48);

// 24 + 3 × 4 = 36.
struct MSG_GETAREAUNMAPCHNLS_REQ_T {
  char AreaID[24];
  int32_t ChnlType;
  int32_t StartRow;
  int32_t PageSize;
};
static_assert(sizeof(MSG_GETAREAUNMAPCHNLS_REQ_T) == 36);

struct MSG_GETAREAUNMAPCHNLS_ITEM_T {
  char ChannelID[24];
  char Name[32];
};
// 24 + 32 = 56.
static_assert(sizeof(MSG_GETAREAUNMAPCHNLS_ITEM_T) == 56);

struct MSG_GETAREAUNMAPCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETAREAUNMAPCHNLS_ITEM_T Chnls[64];
};
// 8 + 64 × 56 = 3592.
static_assert(sizeof(MSG_GETAREAUNMAPCHNLS_RSP_T) == 3592);

// These tables are defined in ev_maps.cpp.
extern const PtTable kMsgGetmaprootRsp;
extern const PtTable kMsgGetchildmapReq;
extern const PtTable kMsgGetchildmapRsp;
extern const PtTable kMsgGetmapserverReq;
extern const PtTable kMsgGetmapserverRsp;
extern const PtTable kMsgAddmapReq;
extern const PtTable kMsgAddmapRsp;
extern const PtTable kMsgModmapReq;
extern const PtTable kMsgGetmapchnlsItem;
extern const PtTable kMsgGetmapchnlsRsp;
extern const PtTable kMsgAddmapchnlReq;
extern const PtTable kMsgDelmapchnlReq;
extern const PtTable kMsgGetareaunmapchnlsReq;
extern const PtTable kMsgGetareaunmapchnlsItem;
extern const PtTable kMsgGetareaunmapchnlsRsp;

// The kinds (protocol/core/kinds.h).
#define EV_MAPS_KINDS(X, SHARE) \
  X(MSG_GETMAPROOT,        446, POST, msg_getmaproot,        NONE,                          RSP(kMsgGetmaprootRsp))        \
  X(MSG_GETCHILDMAP,       447, POST, msg_getchildmap,       REQ(kMsgGetchildmapReq),       RSP(kMsgGetchildmapRsp))       \
  X(MSG_GETMAPSERVER,      448, POST, msg_getmapserver,      REQ(kMsgGetmapserverReq),      RSP(kMsgGetmapserverRsp))      \
  X(MSG_ADDMAP,            449, POST, msg_addmap,            REQ(kMsgAddmapReq),            RSP(kMsgAddmapRsp))            \
  X(MSG_DELMAP,            450, POST, msg_delmap,            USE(kMsgAddmapRsp),            NONE)                          \
  X(MSG_MODMAP,            451, POST, msg_modmap,            REQ(kMsgModmapReq),            NONE)                          \
  X(MSG_GETMAPCHNLS,       452, POST, msg_getmapchnls,       USE(kMsgGetchildmapReq),       RSP(kMsgGetmapchnlsRsp))       \
  X(MSG_ADDMAPCHNL,        453, POST, msg_addmapchnl,        REQ(kMsgAddmapchnlReq),        NONE)                          \
  X(MSG_DELMAPCHNL,        454, POST, msg_delmapchnl,        REQ(kMsgDelmapchnlReq),        NONE)                          \
  SHARE(MSG_MODMAPCHNL, 455, POST, post_msg_addmapchnl)                                                                    \
  X(MSG_GETAREAUNMAPCHNLS, 456, POST, msg_getareaunmapchnls, REQ(kMsgGetareaunmapchnlsReq), RSP(kMsgGetareaunmapchnlsRsp))
// Kind 446 sends no request body and gets back a single map.
PT_DECLARE_KINDS(EV_MAPS_KINDS);
