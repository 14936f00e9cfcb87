// Decoder screens (1081-1084, 1086), TV-wall play (1085) and decoder binding
// (1087, 1088).
#include "protocol/device/dev_decoder.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// DivInfo/Item, in the screen state answer and the TV-wall play message.
PT_TABLE(kNetDevDivInfo, NET_DEV_DIVINFO_T,
         PT_I32(No),
         PT_I32(Action),
         PT_TEXT(ActionName),
         PT_I32(Result),
         PT_TEXT(Encoder),
         PT_I32(EncChann),       // "EncChann" in a division entry
         PT_I32(Level),
         PT_TEXT(Url),
         PT_I32(Flag));

// FullScreenInfo
PT_TABLE(kNetDevFullScreenInfo, NET_DEV_FULLSCREEN_INFO_T,
         PT_TEXT(Encoder),
         PT_I32(EncChnn),        // "EncChnn" here
         PT_I32(Level),
         PT_I32(Action),
         PT_TEXT(ActionName),
         PT_I32(Result));

// Answer of 1081: the rows after DivInfo are written even when it is empty.
PT_TABLE(kNetDevMsgDecScreenState, NET_DEV_MSG_DEC_SCREEN_STATE_T,
         PT_I32(DivId),
         PT_I32(DivCount),
         PT_LIST(DivInfo, kNetDevDivInfo, DivCount),
         PT_I32(IsFullScreen),
         PT_GROUP(FullScreenInfo, kNetDevFullScreenInfo));

PT_TABLE(kNetDevMsgDecScreenSetdiv, NET_DEV_MSG_DEC_SCREEN_SETDIV_T,
         PT_I32(DivId),
         PT_I32(DispChann));

// Requests of 1083, 1084 and 1086.
PT_TABLE(kNetDevMsgDecScreenEnterfull, NET_DEV_MSG_DEC_SCREEN_ENTERFULL_T,
         PT_I32(DivNo),
         PT_I32(DispChann));

// Both directions of 1085.
PT_TABLE(kNetDevMsgDecTvwPlay, NET_DEV_MSG_DEC_TVW_PLAY_T,
         PT_I32(Action),
         PT_TEXT(Name),          // an element, apart from the Name attribute
         PT_I32(Step),
         PT_I32(DispChann),
         PT_I32(DivId),
         PT_I32(KeepOther),
         PT_I32(DivCount),
         PT_LIST_STOP(DivInfo, kNetDevDivInfo, DivCount));

// Request of 1087 and answer of 1088. Type and Channel are elements of
// Content, apart from the Type attribute and the envelope's Channel.
PT_TABLE(kNetDevMsgDecBindSet, NET_DEV_MSG_DEC_BIND_SET_T,
         PT_I32(Type),
         PT_U8(Enable),
         PT_BYTES(Res),          // 3 bytes
         PT_U16(Channel),
         PT_U16(Port),
         PT_GROUP(IPAddr, kNetDevIpAddr));  // spelled "IPAddr" here

PT_TABLE(kNetDevMsgDecBindStateReq, NET_DEV_MSG_DEC_BIND_STATE_REQ_T,
         PT_I32(Type));

PT_DEVICE_KINDS(DEV_DECODER_KINDS);

void pt_register_dev_decoder() { PT_REGISTER_KINDS(DEV_DECODER_KINDS); }
