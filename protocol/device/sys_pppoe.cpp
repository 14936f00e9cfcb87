// PPPoE, PPP and mobile dial-up settings. Account passwords travel as plain
// text elements ("Passwd", "PassWord", "Password"): the device expects them so.
#include "protocol/device/sys_pppoe.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

PT_TABLE(kNetDevParamPppoeCfg, NET_DEV_PARAM_PPPOECFG_T,
         PT_I32(EnablePPPOE),
         PT_I32(NICUsed),
         PT_GROUP(IPAddr, kNetDevIpAddr),
         PT_TEXT(UserName),
         PT_TEXT(Passwd),
         PT_I32(Status),
         PT_I32(OnlineTime));

// Groups spelled "RemoteIP" and "LocalIP" here, "RemoteIp" and "LocalIp" in
// the dial-up settings.
PT_TABLE(kNetDevParamPppCfg, NET_DEV_PARAM_PPPCFG_T,
         PT_GROUP(RemoteIP, kNetDevIpAddr),
         PT_GROUP(LocalIP, kNetDevIpAddr),
         PT_GROUP(LocalNetmask, kNetDevIpAddr),
         PT_TEXT(UserName),
         PT_TEXT(PassWord),
         PT_U8(PPPMode),
         PT_U8(Redial),
         PT_U8(RedialMode),
         PT_U8(DataEncrypt),
         PT_I32(Mtu),  // 32 bits here, 16 in the dial-up settings
         PT_TEXT(TelNumber));

PT_TABLE(kNetDevPppdParam, NET_DEV_PPPD_PARAM_T,
         PT_TEXT(DialNum),
         PT_TEXT(UserName),
         PT_TEXT(Password),
         PT_TEXT(Apn),
         PT_GROUP(LocalIp, kNetDevIpAddr),
         PT_GROUP(RemoteIp, kNetDevIpAddr),
         PT_U16(Mtu),
         PT_U8(VerifyProtocal),
         PT_BYTES(Res));  // 25 bytes

PT_TABLE(kNetDevQosParam, NET_DEV_QOS_PARAM_T,
         PT_U16(MaxBitUL),
         PT_U16(MaxBitDL),
         PT_U8(TrafficClass),
         PT_BYTES(Res));  // 7 bytes

PT_TABLE(kNetDevParamDialParam, NET_DEV_PARAM_DIALPARAM_T,
         PT_U8(Enable3G),
         PT_U8(DialMethod),
         PT_U8(SwitchMethod),
         PT_U8(EnaAlarmInDial),
         PT_BYTES(Res1),
         PT_U16(OffLineTime),
         PT_GROUP(PppdParam, kNetDevPppdParam),
         PT_GROUP(QosParam, kNetDevQosParam),
         PT_TEXT(UimNumber),
         PT_BYTES(Res2));

PT_DEVICE_KINDS(SYS_PPPOE_KINDS);

void pt_register_sys_pppoe() { PT_REGISTER_KINDS(SYS_PPPOE_KINDS); }
