// Record policies of the storage servers: a named schedule of a weekly plan
// (seven days of four time segments) and up to eight special dates (four
// segments each). The policies page by page, reading, adding, changing and
// deleting one, the policy of a channel, and the notice that a policy
// changed (ids 325 to 331, 337).
//
// The schedule is made of nested records and fixed arrays, not of counted
// lists: every day, date and segment is written whatever `Count` holds, and
// the month, day and time fields are single bytes (a received 300 keeps its
// low eight bits, 44).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// Request of 326, 328 and 337; answer of 327, the new policy's identifier.
struct MSG_GETPOLICY_REQ_T {
  int32_t PolicyID;
};

// One `Pol` of the policy list: the head of a policy without its schedule.
struct MSG_GETPOLICIES_ITEM_T {
  int32_t PolicyID;
  char Name[32];
  int32_t Type;
};

struct MSG_GETPOLICIES_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETPOLICIES_ITEM_T Pols[64];
};

// One `Seg` of a `Segs`: eight bytes, the spare one travelling too.
struct MSG_POLICY_SEG_T {
  uint8_t Enable;
  uint8_t StartH;
  uint8_t StartM;
  uint8_t StartS;
  uint8_t EndH;
  uint8_t EndM;
  uint8_t EndS;
  uint8_t unused;
};

// One `Day` of `Days`, holding an element `Day` of its own.
struct MSG_POLICY_DAY_T {
  int32_t Day;
  MSG_POLICY_SEG_T Segs[4];
};

// One `Date` of the inner `Dates`, holding an element `Date` of its own.
struct MSG_POLICY_DATE_T {
  int32_t Year;
  uint8_t Mon;
  uint8_t Date;
  MSG_POLICY_SEG_T Segs[4];
};

struct MSG_POLICY_WEEK_T {
  MSG_POLICY_DAY_T Days[7];
};

// The outer `Dates`: `Count` bounds nothing, the inner `Dates` always holds
// eight `Date` elements.
struct MSG_POLICY_DATES_T {
  int32_t Count;
  MSG_POLICY_DATE_T Dates[8];
};

struct MSG_POLICY_T {
  int32_t Version;
  MSG_POLICY_WEEK_T Week;
  MSG_POLICY_DATES_T Dates;
};

// The whole policy: answer of 326, request of 327 and 329.
struct MSG_GETPOLICY_RSP_T {
  int32_t PolicyID;
  char Name[32];
  int32_t Type;
  MSG_POLICY_T Policy;
};

struct MSG_GETCHNLPOLICY_REQ_T {
  char ChannelID[24];
  char MSSID[24];
};

struct MSG_GETCHNLPOLICY_RSP_T {
  int32_t PolicyID;
  char Name[32];
  int32_t Level;
};

struct MSG_SETCHNLPOLICY_T {
  char ChannelID[24];
  char MSSID[24];
  int32_t PolicyID;
  int32_t Level;
  int32_t SetAllChnl;
};

static_assert(sizeof(MSG_GETPOLICY_REQ_T) == 4);
static_assert(sizeof(MSG_GETPOLICIES_ITEM_T) == 4 + 32 + 4);
static_assert(sizeof(MSG_GETPOLICIES_RSP_T) == 8 + 64 * sizeof(MSG_GETPOLICIES_ITEM_T));
static_assert(sizeof(MSG_POLICY_SEG_T) == 8);
static_assert(sizeof(MSG_POLICY_DAY_T) == 4 + 4 * 8);
static_assert(sizeof(MSG_POLICY_DATE_T) == 4 + 1 + 1 + 4 * 8 + 2);  // two bytes of padding
static_assert(sizeof(MSG_POLICY_WEEK_T) == 7 * sizeof(MSG_POLICY_DAY_T));
static_assert(sizeof(MSG_POLICY_DATES_T) == 4 + 8 * sizeof(MSG_POLICY_DATE_T));
static_assert(sizeof(MSG_POLICY_T) == 4 + sizeof(MSG_POLICY_WEEK_T) + sizeof(MSG_POLICY_DATES_T));
static_assert(sizeof(MSG_GETPOLICY_RSP_T) == 4 + 32 + 4 + sizeof(MSG_POLICY_T));
static_assert(sizeof(MSG_GETCHNLPOLICY_REQ_T) == 24 + 24);
static_assert(sizeof(MSG_GETCHNLPOLICY_RSP_T) == 4 + 32 + 4);
static_assert(sizeof(MSG_SETCHNLPOLICY_T) == 24 + 24 + 3 * 4);

extern const PtTable kMsgGetpolicyReq;
extern const PtTable kMsgGetpoliciesRsp;
extern const PtTable kMsgGetpolicyRsp;
extern const PtTable kMsgGetchnlpolicyReq;
extern const PtTable kMsgGetchnlpolicyRsp;
extern const PtTable kMsgSetchnlpolicyReq;

// The kinds (protocol/core/kinds.h). Adding a policy sends the policy record
// and gets the identifier record back, the mirror of reading one; the
// notice of a changed policy is coded by the deletion's pair.
#define DS_POLICIES_KINDS(X, SHARE)                                                                          \
  X(MSG_GETPOLICIES,    325, POST, msg_getpolicies,    USE(kPtPaging),           RSP(kMsgGetpoliciesRsp))    \
  X(MSG_GETPOLICY,      326, POST, msg_getpolicy,      REQ(kMsgGetpolicyReq),    RSP(kMsgGetpolicyRsp))      \
  X(MSG_ADDPOLICY,      327, POST, msg_addpolicy,      USE(kMsgGetpolicyRsp),    USE(kMsgGetpolicyReq))      \
  X(MSG_DELPOLICY,      328, POST, msg_delpolicy,      USE(kMsgGetpolicyReq),    NONE)                       \
  X(MSG_MODPOLICY,      329, POST, msg_modpolicy,      USE(kMsgGetpolicyRsp),    NONE)                       \
  X(MSG_GETCHNLPOLICY,  330, POST, msg_getchnlpolicy,  REQ(kMsgGetchnlpolicyReq), RSP(kMsgGetchnlpolicyRsp)) \
  X(MSG_SETCHNLPOLICY,  331, POST, msg_setchnlpolicy,  REQ(kMsgSetchnlpolicyReq), NONE)                      \
  SHARE(MSG_POLICYCHG, 337, POST, post_msg_delpolicy)
PT_DECLARE_KINDS(DS_POLICIES_KINDS);
