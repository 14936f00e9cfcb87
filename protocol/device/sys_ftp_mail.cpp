// FTP upload and mail settings. Account passwords travel as plain text
// elements: the device expects them so.
#include "protocol/device/sys_ftp_mail.h"

#include "protocol/core/codec.h"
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

PT_DEVICE_KINDS(SYS_FTP_MAIL_KINDS);

void pt_register_sys_ftp_mail() { PT_REGISTER_KINDS(SYS_FTP_MAIL_KINDS); }
