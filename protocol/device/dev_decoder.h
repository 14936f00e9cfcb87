// Decoder screens (1081-1084, 1086), TV-wall play (1085) and decoder binding
// (1087, 1088).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/dev_common.h"

// One division entry, in the screen state answer and the TV-wall play
// message alike. Note the spelling EncChann here and EncChnn in the
// full-screen group.
struct NET_DEV_DIVINFO_T {
  int32_t No;
  int32_t Action;
  char ActionName[64];
  int32_t Result;
  char Encoder[64];
  int32_t EncChann;
  int32_t Level;
  char Url[256];
  int32_t Flag;
};

struct NET_DEV_FULLSCREEN_INFO_T {
  char Encoder[64];
  int32_t EncChnn;
  int32_t Level;
  int32_t Action;
  char ActionName[64];
  int32_t Result;
};

// Answer of 1081.
struct NET_DEV_MSG_DEC_SCREEN_STATE_T {
  int32_t DivId;
  int32_t DivCount;
  NET_DEV_DIVINFO_T DivInfo[64];
  int32_t IsFullScreen;
  NET_DEV_FULLSCREEN_INFO_T FullScreenInfo;
};

// Request of 1082.
struct NET_DEV_MSG_DEC_SCREEN_SETDIV_T {
  int32_t DivId;
  int32_t DispChann;
};

// Requests of 1083, 1084 and 1086.
struct NET_DEV_MSG_DEC_SCREEN_ENTERFULL_T {
  int32_t DivNo;
  int32_t DispChann;
};

// Both directions of 1085.
struct NET_DEV_MSG_DEC_TVW_PLAY_T {
  int32_t Action;
  char Name[64];
  int32_t Step;
  int32_t DispChann;
  int32_t DivId;
  int32_t KeepOther;
  int32_t DivCount;
  NET_DEV_DIVINFO_T DivInfo[64];
};

// Request of 1087 and answer of 1088.
struct NET_DEV_MSG_DEC_BIND_SET_T {
  int32_t Type;
  uint8_t Enable;
  uint8_t Res[3];
  uint16_t Channel;
  uint16_t Port;
  NET_DEV_IPADDR_T IPAddr;
};

// Request of 1088.
struct NET_DEV_MSG_DEC_BIND_STATE_REQ_T {
  int32_t Type;
};

static_assert(sizeof(NET_DEV_DIVINFO_T) == 6 * 4 + 64 + 64 + 256);
static_assert(sizeof(NET_DEV_FULLSCREEN_INFO_T) == 64 + 12 + 64 + 4);
static_assert(sizeof(NET_DEV_MSG_DEC_SCREEN_STATE_T) == 8 + 64 * 408 + 4 + 144);
static_assert(sizeof(NET_DEV_MSG_DEC_SCREEN_SETDIV_T) == 8);
static_assert(sizeof(NET_DEV_MSG_DEC_SCREEN_ENTERFULL_T) == 8);
static_assert(sizeof(NET_DEV_MSG_DEC_TVW_PLAY_T) == 4 + 64 + 20 + 64 * 408);
static_assert(sizeof(NET_DEV_MSG_DEC_BIND_SET_T) == 12 + 64);
static_assert(sizeof(NET_DEV_MSG_DEC_BIND_STATE_REQ_T) == 4);

// The kinds (protocol/core/kinds.h). One callback pair serves entering full
// screen, leaving it and clearing a division; the TV-wall play carries one
// struct in both directions; the binding state is answered with a binding.
#define DEV_DECODER_KINDS(X, SHARE)                                                                                                                   \
  X(NET_DEV_MSG_DEC_SCREEN_STATE,     1081, POST, net_dev_msg_dec_screen_state,     NONE,                              RSP(kNetDevMsgDecScreenState)) \
  X(NET_DEV_MSG_DEC_SCREEN_SETDIV,    1082, POST, net_dev_msg_dec_screen_setdiv,    REQ(kNetDevMsgDecScreenSetdiv),    NONE)                          \
  X(NET_DEV_MSG_DEC_SCREEN_ENTERFULL, 1083, POST, net_dev_msg_dec_screen_enterfull, REQ(kNetDevMsgDecScreenEnterfull), NONE)                          \
  SHARE(NET_DEV_MSG_DEC_SCREEN_EXITFULL, 1084, POST, post_net_dev_msg_dec_screen_enterfull)                                                           \
  X(NET_DEV_MSG_DEC_TVW_PLAY,         1085, POST, net_dev_msg_dec_tvw_play,         REC(kNetDevMsgDecTvwPlay),         USE(kNetDevMsgDecTvwPlay))     \
  SHARE(NET_DEV_MSG_DEC_DIV_CLEAR, 1086, POST, post_net_dev_msg_dec_screen_enterfull)                                                                 \
  X(NET_DEV_MSG_DEC_BIND_SET,         1087, POST, net_dev_msg_dec_bind_set,         REQ(kNetDevMsgDecBindSet),         NONE)                          \
  X(NET_DEV_MSG_DEC_BIND_STATE,       1088, POST, net_dev_msg_dec_bind_state,       REQ(kNetDevMsgDecBindStateReq),    USE(kNetDevMsgDecBindSet))
PT_DECLARE_KINDS(DEV_DECODER_KINDS);
