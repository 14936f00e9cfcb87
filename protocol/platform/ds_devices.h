// Devices registered with the platform: the devices of an area page by page,
// adding, changing and deleting a device, generating its channel names,
// setting its audio-video channel count and looking devices up (ids 289 to
// 299). The area query record is the request of every list of the objects
// of an area (devices, distribution and storage servers, gateways, alarm
// sources); the device list is also the answer of a distribution server's
// device queries.
//
// The device records carry the device's login in the clear (`UserPasswd`):
// the centre hands it to the servers that connect to the device.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// One page of the objects of an area.
struct PT_AREA_PAGING_T {
  char AreaID[24];
  int32_t Recursion;  // sub-areas too; carried, not interpreted
  int32_t StartRow;
  int32_t PageSize;
};

// One `Dev` of the device list (the element name of the envelope's device
// text, read only under `Devs` here).
struct MSG_GETAREADEV_ITEM_T {
  char DevID[24];
  char Name[32];
  int32_t Proto;
  int32_t ConnType;
  int32_t CTime;
  int32_t KeepAlive;
  int32_t Online;
  int32_t AvChnl;
  int32_t AiChnl;
  int32_t AoChnl;
  int32_t DsChnl;
  int32_t AuChnl;
  int32_t DevPort;
  char DevIP[128];
  char ProtoName[32];
  char HwID[32];
  char UserName[32];
  char UserPasswd[40];
  char AGWID[24];
  char MDSID[24];
  char AreaID[24];
  char AGWName[32];
  char MDSName[32];
  char AreaName[32];
  char Description[64];
};

// Answer of 289 and 299, and of the distribution server's 309 and 310.
struct MSG_GETAREADEV_RSP_T {
  int32_t Total;  // carried, never compared with the items
  int32_t Count;
  MSG_GETAREADEV_ITEM_T Devs[64];
};

// Request of 290 and of the search's 298.
struct MSG_ADDDEV_T {
  char DevID[24];
  char Name[32];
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
  char HwID[32];
  char UserName[32];
  char UserPasswd[40];
  char AGWID[24];
  char MDSID[24];
  char MSSID[24];
  char AreaID[24];
  char Description[64];
};

// No channel counts, `HwID` or `MSSID`; ends with `UpdateChnlName`.
struct MSG_MODDEV_T {
  char DevID[24];
  char Name[32];
  int32_t Proto;
  int32_t ConnType;
  int32_t KeepAlive;
  int32_t DevPort;
  char DevIP[128];
  char UserName[32];
  char UserPasswd[40];
  char AGWID[24];
  char MDSID[24];
  char AreaID[24];
  char Description[64];
  int32_t UpdateChnlName;
};

struct MSG_SETDEVAVCHNLS_T {
  char DevID[24];
  int32_t AVCount;  // capital V, unlike AvChnl
};

struct MSG_LOOKUPDEV_REQ_T {
  char AreaID[24];
  int32_t Recursion;
  char ExpStr[32];
  int32_t StartRow;
  int32_t PageSize;
};

static_assert(sizeof(PT_AREA_PAGING_T) == 24 + 3 * 4);
static_assert(sizeof(MSG_GETAREADEV_ITEM_T) == 24 + 32 + 11 * 4 + 128 + 32 + 32 + 32 + 40 + 3 * 24 + 3 * 32 + 64);
static_assert(sizeof(MSG_GETAREADEV_RSP_T) == 8 + 64 * sizeof(MSG_GETAREADEV_ITEM_T));
static_assert(sizeof(MSG_ADDDEV_T) == 24 + 32 + 9 * 4 + 128 + 32 + 32 + 40 + 4 * 24 + 64);
static_assert(sizeof(MSG_MODDEV_T) == 24 + 32 + 4 * 4 + 128 + 32 + 40 + 3 * 24 + 64 + 4);
static_assert(sizeof(MSG_SETDEVAVCHNLS_T) == 24 + 4);
static_assert(sizeof(MSG_LOOKUPDEV_REQ_T) == 24 + 4 + 32 + 4 + 4);

extern const PtTable kPtAreaPaging;
extern const PtTable kMsgGetareadevRsp;
extern const PtTable kMsgAdddevReq;
extern const PtTable kMsgModdevReq;
extern const PtTable kMsgSetdevavchnlsReq;
extern const PtTable kMsgLookupdevReq;

// The area query's marshallers; the rows USE(kPtAreaPaging).
PT_DECLARE_MARSHALLER_PAIR(pt_encode_area_paging, pt_decode_area_paging);

// The kinds (protocol/core/kinds.h). The device deletion's pair also serves
// the channel-name generation (294) and the gateway's device change notice
// (369); the pair of adding one device also serves adding a found one (298).
#define DS_DEVICES_KINDS(X, SHARE)                                                                                \
  X(MSG_GETAREADEV,      289, POST, msg_getareadev,      USE(kPtAreaPaging),       RSP(kMsgGetareadevRsp))      \
  X(MSG_ADDDEV,          290, POST, msg_adddev,          REQ(kMsgAdddevReq),       NONE)                         \
  X(MSG_DELDEV,          292, POST, msg_deldev,          USE(kPtDevId),            NONE)                         \
  X(MSG_MODDEV,          293, POST, msg_moddev,          REQ(kMsgModdevReq),       NONE)                         \
  SHARE(MSG_GENDEVCHNLSNAME, 294, POST, post_msg_deldev)                                                          \
  X(MSG_SETDEVAVCHNLS,   295, POST, msg_setdevavchnls,   REQ(kMsgSetdevavchnlsReq), NONE)                        \
  X(MSG_LOOKUPDEV,       299, POST, msg_lookupdev,       REQ(kMsgLookupdevReq),    USE(kMsgGetareadevRsp))
PT_DECLARE_KINDS(DS_DEVICES_KINDS);
