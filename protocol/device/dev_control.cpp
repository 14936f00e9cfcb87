// Device control (1009), device state (1010) and disk formatting (1011).
#include "protocol/device/dev_control.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

PT_TABLE(kNetDevMsgDevControl, NET_DEV_MSG_DEV_CONTROL_T,
         PT_I32(Command),
         PT_I32(Param));

// Disk formatting: the second field is Operate in the request and Progress
// in the answer, at the same place.
PT_TABLE(kNetDevMsgFormatDiskReq, NET_DEV_MSG_FORMATDISK_REQ_T,
         PT_I32(DiskNo),
         PT_I32(Operate));

PT_TABLE(kNetDevMsgFormatDiskRsp, NET_DEV_MSG_FORMATDISK_RSP_T,
         PT_I32(DiskNo),
         PT_I32(Progress));

PT_TABLE(kNetDevMsgDevStateReq, NET_DEV_MSG_DEV_STATE_REQ_T,
         PT_I32(StateType));

// ---- the reports of the state answer ----------------------------------------

// NetState
PT_TABLE(kNetDevNetState, NET_DEV_NET_STATE_T,
         PT_BYTES(NicState),     // 5 bytes
         PT_U8(PPPOEState),
         PT_U8(DIALState),
         PT_BYTES(Res));         // 2 bytes

// ResultMsgPort, ResultRtspPort, ResultHttpPort, ResultRtmpPort
PT_TABLE(kNetDevPortMapResult, NET_DEV_PORT_MAP_RESULT_T,
         PT_I32(dwStatus),
         PT_U16(InternalPort),
         PT_U16(ExternalPort));

// NatInternalIp/Addr and NatExternalIp/Addr: each address sits in an Addr
// element of its own wrapper.
PT_TABLE(kNetDevUpnpInternalAddr, NET_DEV_UPNP_STATE_T,
         PT_TEXT_AS("Addr", NatInternalIp));
PT_TABLE(kNetDevUpnpExternalAddr, NET_DEV_UPNP_STATE_T,
         PT_TEXT_AS("Addr", NatExternalIp));

// UpnpState
PT_TABLE(kNetDevUpnpState, NET_DEV_UPNP_STATE_T,
         PT_WRAP("NatInternalIp", kNetDevUpnpInternalAddr),
         PT_WRAP("NatExternalIp", kNetDevUpnpExternalAddr),
         PT_GROUP(ResultMsgPort, kNetDevPortMapResult),
         PT_GROUP(ResultRtspPort, kNetDevPortMapResult),
         PT_GROUP(ResultHttpPort, kNetDevPortMapResult),
         PT_GROUP(ResultRtmpPort, kNetDevPortMapResult));

// DiskState/States/Item
PT_TABLE(kNetDevDiskStateItem, NET_DEV_DISK_STATE_ITEM_T,
         PT_I32(Volume),
         PT_I32(FreeSpace),
         PT_I32(State));

// DiskState: always 16 Item elements.
PT_TABLE(kNetDevDiskState, NET_DEV_DISK_STATE_T,
         PT_ARRAY(States, kNetDevDiskStateItem));

// ChannState/States/Item
PT_TABLE(kNetDevChannStateItem, NET_DEV_CHANN_STATE_ITEM_T,
         PT_U8(RecordState),
         PT_U8(SignalState),
         PT_U8(HardwareState),
         PT_U8(Res),             // a number here, not Base64
         PT_BYTES(BitRate));     // 12 bytes

// ChannState: always 36 Item elements.
PT_TABLE(kNetDevChannState, NET_DEV_CHANN_STATE_T,
         PT_ARRAY(States, kNetDevChannStateItem));

// WorkState
PT_TABLE(kNetDevWorkState, NET_DEV_WORK_STATE_T,
         PT_I32(DeviceState),
         PT_GROUP(DiskState, kNetDevDiskState),
         PT_GROUP(NetState, kNetDevNetState),
         PT_GROUP(ChannState, kNetDevChannState),
         PT_BYTES(AlarmInState),      // 16 bytes
         PT_BYTES(AlarmOutState),     // 16 bytes
         PT_I32(LocalDisplayState),
         PT_BYTES(AudioChannState),   // 36 bytes
         PT_BYTES(MotionAlarmState)); // 36 bytes

// SportState
PT_TABLE(kNetDevSportState, NET_DEV_SPORT_STATE_T,
         PT_U8(BatCapacity),
         PT_U8(BatCharging),
         PT_U8(RecMode),
         PT_U8(RecState),
         PT_U8(WLEDState),
         PT_BYTES(Res));         // 3 bytes

// States: the report that StateType names. The two calibration states are
// single numbers directly under States. The decoder reads every report
// element it finds into the shared storage.
PT_ARMS(kNetDevDevStateArms, NET_DEV_DEV_STATES_U,
        PT_ARM({0}, PT_GROUP(NetState, kNetDevNetState)),
        PT_ARM({1}, PT_GROUP(UpnpState, kNetDevUpnpState)),
        PT_ARM({2}, PT_GROUP(DiskState, kNetDevDiskState)),
        PT_ARM({3}, PT_I32(PixCalState)),
        PT_ARM({4}, PT_I32(IrisCalState)),
        PT_ARM({5}, PT_GROUP(ChannState, kNetDevChannState)),
        PT_ARM({6}, PT_GROUP(WorkState, kNetDevWorkState)),
        PT_ARM({7}, PT_GROUP(SportState, kNetDevSportState)));

PT_TABLE(kNetDevMsgDevStateRsp, NET_DEV_MSG_DEV_STATE_RSP_T,
         PT_I32(StateType),
         PT_UNION(States, StateType, kNetDevDevStateArms));  // always written

PT_DEVICE_KINDS(DEV_CONTROL_KINDS);

void pt_register_dev_control() { PT_REGISTER_KINDS(DEV_CONTROL_KINDS); }
