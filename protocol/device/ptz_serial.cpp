// PTZ time tasks, PTZ settings and serial ports.
#include "protocol/device/ptz_serial.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

PT_TABLE(kNetDevPtzTask, NET_DEV_PTZ_TASK_T,
         PT_GROUP(Seg, kNetDevTimeSeg),  // one segment under "Seg", not an Item
         PT_U16(Action),
         PT_U16(No));

PT_TABLE(kNetDevParamPtzTimeTask, NET_DEV_PARAM_PTZ_TIME_TASK_T,
         PT_U8(Enable),
         PT_BYTES(Res),  // three bytes as Base64
         PT_I32(ParkTime),
         PT_I32(TaskCount),
         PT_LIST(Tasks, kNetDevPtzTask, TaskCount));  // cap 8

PT_TABLE(kNetDevParamPtzCfg, NET_DEV_PARAM_PTZ_CFG_T,
         PT_U16(SerialNo),
         PT_U16(PtzAddr),
         PT_I32(Protol),  // so spelled
         PT_I32(BaudRate),
         PT_U8(DataBit),
         PT_U8(StopBit),
         PT_U8(Verify),
         PT_U8(FlowControl),
         PT_U8(ByPassMode),
         PT_BYTES(Res));  // three bytes as Base64

PT_TABLE(kNetDevParamSerialCfg, NET_DEV_PARAM_SERIAL_CFG_T,
         PT_U16(SerialNo),
         PT_U8(WorkMode),
         PT_U8(AlarmBox),
         PT_I32(BaudRate),
         PT_U8(DataBit),
         PT_U8(StopBit),
         PT_U8(Verify),
         PT_U8(FlowControl));  // no Res

PT_DEVICE_KINDS(PTZ_SERIAL_KINDS);

void pt_register_ptz_serial() { PT_REGISTER_KINDS(PTZ_SERIAL_KINDS); }
