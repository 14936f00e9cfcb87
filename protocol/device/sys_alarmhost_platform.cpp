// Alarm host, management centre and SIP platform settings. The registration
// password travels as a plain text element: the platform expects it so.
#include "protocol/device/sys_alarmhost_platform.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// "Type" is an element of Content, apart from the Type attribute of Message.
PT_TABLE(kNetDevParamAlarmHostCfg, NET_DEV_PARAM_ALARMHOST_CFG_T,
         PT_I32(Enable),
         PT_GROUP(Host, kNetDevAddr),
         PT_U16(Port),
         PT_U16(Type),
         PT_I32(Protol));

PT_TABLE(kNetDevParamCmsCfg, NET_DEV_PARAM_CMS_CFG_T,
         PT_I32(Enable),
         PT_TEXT(PuId),
         PT_TEXT(PuAC),
         PT_GROUP(CmsIP, kNetDevAddr),
         PT_GROUP(MdsIP, kNetDevAddr),
         PT_U16(CmsPort),
         PT_U16(MdsPort),
         PT_U16(TransProtol),
         PT_U16(State));

// The rows up to ServerId, the rows from ServerIpAddr on, of either SIP
// profile: the second profile adds Region between them.
#define SIP_HEAD_ROWS    \
  PT_TEXT(DeviceId),     \
  PT_TEXT(DevicePwd),    \
  PT_TEXT(ServerId)
#define SIP_TAIL_ROWS                      \
  PT_GROUP(ServerIpAddr, kNetDevAddr),     \
  PT_U16(ServerPort),                      \
  PT_U16(LocalMsgPort),                    \
  PT_U8(Enable), /* 8 bits in both profiles */ \
  PT_U8(DefStream),                        \
  PT_U8(ProtocolType),                     \
  PT_U8(Parental),                         \
  PT_I32(Expires),                         \
  PT_I32(RegInterval),                     \
  PT_I32(Heartbeat),                       \
  PT_I32(TimeOutCnt),                      \
  PT_I32(SecrectAttr),                     \
  PT_TEXT(MediaCh1ID),                     \
  PT_TEXT(MediaCh2ID),                     \
  PT_TEXT(AlarmCh1ID),                     \
  PT_TEXT(AlarmCh2ID),                     \
  PT_TEXT(Owner),                          \
  PT_TEXT(Maker),                          \
  PT_TEXT(CivilCode),                      \
  PT_TEXT(ParentID),                       \
  PT_TEXT(InstallAddr),                    \
  PT_I32(LatiTude),                        \
  PT_I32(LongtiTude),                      \
  PT_TEXT(Block)

PT_TABLE(kNetDevParamGb28181Cfg, NET_DEV_PARAM_GB28181_CFG_T,
         SIP_HEAD_ROWS,
         SIP_TAIL_ROWS);

PT_TABLE(kNetDevParamSipBCfg, NET_DEV_PARAM_SIP_B_CFG_T,
         SIP_HEAD_ROWS,
         PT_TEXT(Region),
         SIP_TAIL_ROWS);

#undef SIP_HEAD_ROWS
#undef SIP_TAIL_ROWS

PT_DEVICE_KINDS(SYS_ALARMHOST_PLATFORM_KINDS);

void pt_register_sys_alarmhost_platform() { PT_REGISTER_KINDS(SYS_ALARMHOST_PLATFORM_KINDS); }
