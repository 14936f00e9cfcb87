// Record policies.
#include "protocol/platform/ds_policies.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// A bare PolicyID serves as the request of 326, 328 and 337 and as the answer of 327, so adding a
// policy returns the new identifier in the same record that reads one.
PT_TABLE(kMsgGetpolicyReq, MSG_GETPOLICY_REQ_T,
         PT_I32(PolicyID));

// Pols/Pol
PT_TABLE(kMsgGetpoliciesItem, MSG_GETPOLICIES_ITEM_T,
         PT_I32(PolicyID),
         PT_TEXT(Name),
         PT_I32(Type));

// Answer of 325, asked with the plain paging request. Items carry only the policy head; the
// schedule needs 326.
PT_TABLE(kMsgGetpoliciesRsp, MSG_GETPOLICIES_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Pols", Pols, kMsgGetpoliciesItem, Count, "Pol", 0));

// Segs/Seg
PT_TABLE(kMsgPolicySeg, MSG_POLICY_SEG_T,
         PT_U8(Enable),
         PT_U8(StartH),
         PT_U8(StartM),
         PT_U8(StartS),
         PT_U8(EndH),
         PT_U8(EndM),
         PT_U8(EndS),
         PT_U8(unused));

// Days/Day, a Day inside
PT_TABLE(kMsgPolicyDay, MSG_POLICY_DAY_T,
         PT_I32(Day),
         PT_ARRAY_FULL("Segs", Segs, kMsgPolicySeg, "Seg"));

// Dates/Date, a Date inside
PT_TABLE(kMsgPolicyDate, MSG_POLICY_DATE_T,
         PT_I32(Year),
         PT_U8(Mon),
         PT_U8(Date),
         PT_ARRAY_FULL("Segs", Segs, kMsgPolicySeg, "Seg"));

// The week is a fixed array: all seven Day elements, each with all four Seg elements, are written
// every time.
PT_TABLE(kMsgPolicyWeek, MSG_POLICY_WEEK_T,
         PT_ARRAY_FULL("Days", Days, kMsgPolicyDay, "Day"));

// Dates holding Count and Dates
PT_TABLE(kMsgPolicyDates, MSG_POLICY_DATES_T,
         PT_I32(Count),  // bounds nothing
         PT_ARRAY_FULL("Dates", Dates, kMsgPolicyDate, "Date"));

// Count inside Dates bounds nothing. With Count 2, all eight Date elements are still coded, each
// with four segments.
PT_TABLE(kMsgPolicy, MSG_POLICY_T,
         PT_I32(Version),
         PT_GROUP(Week, kMsgPolicyWeek),
         PT_GROUP(Dates, kMsgPolicyDates));

// The whole policy (the head fields of a list item, then the nested schedule) is both the answer
// of 326 and the request of 327 and 329.
PT_TABLE(kMsgGetpolicyRsp, MSG_GETPOLICY_RSP_T,
         PT_I32(PolicyID),
         PT_TEXT(Name),
         PT_I32(Type),
         PT_GROUP(Policy, kMsgPolicy));

PT_TABLE(kMsgGetchnlpolicyReq, MSG_GETCHNLPOLICY_REQ_T,
         PT_TEXT(ChannelID),
         PT_TEXT(MSSID));

PT_TABLE(kMsgGetchnlpolicyRsp, MSG_GETCHNLPOLICY_RSP_T,
         PT_I32(PolicyID),
         PT_TEXT(Name),
         PT_I32(Level));

// Request of 331. SetAllChnl travels beside the single ChannelID.
PT_TABLE(kMsgSetchnlpolicyReq, MSG_SETCHNLPOLICY_T,
         PT_TEXT(ChannelID),
         PT_TEXT(MSSID),
         PT_I32(PolicyID),
         PT_I32(Level),
         PT_I32(SetAllChnl));

PT_PLATFORM_KINDS(DS_POLICIES_KINDS);

// 337 is registered through SHARE with the deletion's coding, so the notice carries a PolicyID
// alone.
void pt_register_ds_policies() { PT_REGISTER_KINDS(DS_POLICIES_KINDS); }
