// FTP upload (id 42) and mail (id 43) settings, and the address text group
// that these and other parameter messages share.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

struct PtTable;

// A host name, an address or a mail address, carried in one Addr child.
struct NET_DEV_ADDR_T {
  char Addr[256];
};
static_assert(sizeof(NET_DEV_ADDR_T) == 256);

extern const PtTable kNetDevAddr;  // Addr

struct NET_DEV_PARAM_FTPUPLOAD_CFG_T {
  NET_DEV_ADDR_T IpAddr;
  uint16_t Port;
  char UserName[32];
  char PassWord[16];
  uint8_t DirLevel;
  uint8_t TopDirMode;
  uint8_t SubDirMode;
  uint8_t EnableAnony;
  char TopCustomDir[260];
  char SubCustomDir[260];
};
static_assert(sizeof(NET_DEV_PARAM_FTPUPLOAD_CFG_T) == 830);

struct NET_DEV_PARAM_SMTP_CFG_T {
  NET_DEV_ADDR_T IpAddr;
  uint16_t Port;
  uint16_t SSLEnable;
  NET_DEV_ADDR_T FromAddr;
  char FromUserName[32];
  char FromPassWord[16];
  NET_DEV_ADDR_T ToAddr1;
  NET_DEV_ADDR_T ToAddr2;
  NET_DEV_ADDR_T ToAddr3;
};
static_assert(sizeof(NET_DEV_PARAM_SMTP_CFG_T) == 1332);

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record.
#define SYS_FTP_MAIL_KINDS(X, SHARE)                                                                            \
  X(NET_DEV_PARAM_FTPUPLOAD_CFG, 42, GET_SET, net_dev_param_ftpupload_cfg, NONE, REC(kNetDevParamFtpUploadCfg)) \
  X(NET_DEV_PARAM_SMTP_CFG,      43, GET_SET, net_dev_param_smtp_cfg,      NONE, REC(kNetDevParamSmtpCfg))
PT_DECLARE_KINDS(SYS_FTP_MAIL_KINDS);
