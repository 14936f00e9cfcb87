// FTP upload and mail settings. Account passwords travel as plain text
// elements: the device expects them so.
#include "protocol/device/sys_ftp_mail.h"

#include "protocol/core/codec.h"
#include "protocol/device/dev_marshal.h"
#include "protocol/device/families.h"

// The one child of every address text group; the group element is named by
// the using row.
PT_TABLE(kNetDevAddr, NET_DEV_ADDR_T,
         PT_TEXT(Addr));

PT_TABLE(kNetDevParamFtpUploadCfg, NET_DEV_PARAM_FTPUPLOAD_CFG_T,
         PT_GROUP(IpAddr, kNetDevAddr),  // Addr, not the IpV4/IpV6 pair
         PT_U16(Port),
         PT_TEXT(UserName),
         PT_TEXT(PassWord),
         PT_U8(DirLevel),
         PT_U8(TopDirMode),
         PT_U8(SubDirMode),
         PT_U8(EnableAnony),
         PT_TEXT(TopCustomDir),
         PT_TEXT(SubCustomDir));

PT_TABLE(kNetDevParamSmtpCfg, NET_DEV_PARAM_SMTP_CFG_T,
         PT_GROUP(IpAddr, kNetDevAddr),
         PT_U16(Port),
         PT_U16(SSLEnable),
         PT_GROUP(FromAddr, kNetDevAddr),
         PT_TEXT(FromUserName),
         PT_TEXT(FromPassWord),
         PT_GROUP(ToAddr1, kNetDevAddr),
         PT_GROUP(ToAddr2, kNetDevAddr),
         PT_GROUP(ToAddr3, kNetDevAddr));

PT_PARAM_CALLBACKS(net_dev_param_ftpupload_cfg, kNetDevParamFtpUploadCfg);
PT_PARAM_CALLBACKS(net_dev_param_smtp_cfg, kNetDevParamSmtpCfg);

// The content encoder and decoder of each struct, shared by its GET answer
// and SET request.
PT_DEV_MARSHALLERS(net_dev_param_ftpupload_cfg, kNetDevParamFtpUploadCfg);
PT_DEV_MARSHALLERS(net_dev_param_smtp_cfg, kNetDevParamSmtpCfg);

void pt_register_sys_ftp_mail() {
  PT_REGISTER_PARAM(NET_DEV_PARAM_FTPUPLOAD_CFG, 42, net_dev_param_ftpupload_cfg);
  PT_REGISTER_PARAM(NET_DEV_PARAM_SMTP_CFG, 43, net_dev_param_smtp_cfg);
}
