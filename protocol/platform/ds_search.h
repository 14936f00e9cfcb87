// Device search through an access gateway and batch add: starting a search
// with one protocol, reading its results page by page, adding a found device
// and adding a batch of devices with common settings (ids 291, 296 to 298).
// The batch carries the devices' login in the clear, as a single add does.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ds_devices.h"

// `StartDevID`, `Incr` and `Count` in place of `DevID`; no `HwID`, no
// `Description`.
struct MSG_ADDDEVS_REQ_T {
  char StartDevID[24];
  char Name[32];
  int32_t Incr;
  int32_t Count;  // devices in the batch, not a list count
  int32_t Proto;
  int32_t ConnType;
  int32_t KeepAlive;
  int32_t AvChnl;
  int32_t AiChnl;
  int32_t AoChnl;
  int32_t DsChnl;
  int32_t AuChnl;
  int32_t DevPort;
  char DevIP[128];
  char UserName[32];
  char UserPasswd[40];
  char AGWID[24];
  char MDSID[24];
  char MSSID[24];
  char AreaID[24];
};

struct MSG_ADDDEVS_RSP_T {
  int32_t Count;
};

struct MSG_SEARCHDEV_REQ_T {
  int32_t Proto;
  char AGWID[24];
};

struct MSG_SEARCHDEV_RSP_T {
  int32_t Count;
  int32_t Proto;
  char AGWID[24];
};

struct MSG_GETSEARCHDEV_REQ_T {
  int32_t Proto;
  char AGWID[24];
  int32_t StartRow;
  int32_t PageSize;
};

// One found device, a `Dev` of the result list. `Type` is an element of the
// item, not the envelope's attribute.
struct MSG_GETSEARCHDEV_ITEM_T {
  char Name[32];
  int32_t Proto;
  int32_t Type;
  int32_t EncChnls;
  char DevIP[128];
  int32_t DevPort;
  char HwID[32];
  char DevVer[32];
  int32_t Added;
};

struct MSG_GETSEARCHDEV_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETSEARCHDEV_ITEM_T Devs[64];
};

static_assert(sizeof(MSG_ADDDEVS_REQ_T) == 24 + 32 + 11 * 4 + 128 + 32 + 40 + 4 * 24);
static_assert(sizeof(MSG_ADDDEVS_RSP_T) == 4);
static_assert(sizeof(MSG_SEARCHDEV_REQ_T) == 4 + 24);
static_assert(sizeof(MSG_SEARCHDEV_RSP_T) == 8 + 24);
static_assert(sizeof(MSG_GETSEARCHDEV_REQ_T) == 4 + 24 + 8);
static_assert(sizeof(MSG_GETSEARCHDEV_ITEM_T) == 32 + 3 * 4 + 128 + 4 + 32 + 32 + 4);
static_assert(sizeof(MSG_GETSEARCHDEV_RSP_T) == 8 + 64 * sizeof(MSG_GETSEARCHDEV_ITEM_T));

extern const PtTable kMsgAdddevsReq;
extern const PtTable kMsgAdddevsRsp;
extern const PtTable kMsgSearchdevReq;
extern const PtTable kMsgSearchdevRsp;
extern const PtTable kMsgGetsearchdevReq;
extern const PtTable kMsgGetsearchdevRsp;

// The kinds (protocol/core/kinds.h). Adding a found device is coded by the
// pair of adding one device.
#define DS_SEARCH_KINDS(X, SHARE)                                                                           \
  X(MSG_ADDDEVS,      291, POST, msg_adddevs,      REQ(kMsgAdddevsReq),      RSP(kMsgAdddevsRsp))         \
  X(MSG_SEARCHDEV,    296, POST, msg_searchdev,    REQ(kMsgSearchdevReq),    RSP(kMsgSearchdevRsp))       \
  X(MSG_GETSEARCHDEV, 297, POST, msg_getsearchdev, REQ(kMsgGetsearchdevReq), RSP(kMsgGetsearchdevRsp))    \
  SHARE(MSG_ADDSEARCHDEV, 298, POST, post_msg_adddev)
PT_DECLARE_KINDS(DS_SEARCH_KINDS);
