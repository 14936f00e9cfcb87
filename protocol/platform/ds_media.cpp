// Media URLs, channel parameters and URL paths.
#include "protocol/platform/ds_media.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Request of 398; 468 also nests it whole, as `Orig`, in both its request and its answer.
PT_TABLE(kMsgGetmediaurlReq, MSG_GETMEDIAURL_REQ_T,
         PT_TEXT(ChannelID),
         PT_TEXT(MSSID),
         PT_I32(SType),
         PT_I32(MType),
         PT_I32(LType),
         PT_I32(Start),
         PT_I32(End),
         PT_I32(RType),
         PT_TEXT(CMSIP),
         PT_TEXT(Property));

// Answer of 398; `Url` can take up to 1024 bytes, the largest text of these records.
PT_TABLE(kMsgGetmediaurlRsp, MSG_GETMEDIAURL_RSP_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Url),
         PT_I32(ChnlNo),
         PT_TEXT(ChnlName),
         PT_TEXT(DecPlug));

// Answer of 457 for a channel id; its element is `ChannelName`, and `DevName` has 24 bytes.
PT_TABLE(kMsgGetchnlparamRsp, MSG_GETCHNLPARAM_RSP_T,
         PT_TEXT(ChannelID),
         PT_TEXT(ChannelName),
         PT_I32(ChnlNo),
         PT_I32(HasPTZ),
         PT_TEXT(DevID),
         PT_TEXT(DevName),
         PT_TEXT(AreaID),
         PT_TEXT(AreaName));

// Steps/Step
PT_TABLE(kMsgQueryurlpathItem, MSG_QUERYURLPATH_ITEM_T,
         PT_TEXT(IP),
         PT_I32(Port));

// `Steps` is followed by `Orig`, so the list is read before the carried request; the struct holds
// five steps.
PT_TABLE(kMsgQueryurlpathReq, MSG_QUERYURLPATH_REQ_T,
         PT_TEXT(ChannelID),
         PT_TEXT(CMSIP),
         PT_I32(Count),
         PT_LIST_FULL("Steps", Steps, kMsgQueryurlpathItem, Count, "Step", 0),
         PT_GROUP(Orig, kMsgGetmediaurlReq));

// The answer starts with `DevID`, puts `ChnlName` before `ChnlNo` and sends `Orig` back as its
// last element.
PT_TABLE(kMsgQueryurlpathRsp, MSG_QUERYURLPATH_RSP_T,
         PT_TEXT(DevID),
         PT_TEXT(ChnlName),
         PT_I32(ChnlNo),
         PT_TEXT(DecPlug),
         PT_I32(Count),
         PT_LIST_FULL("Steps", Steps, kMsgQueryurlpathItem, Count, "Step", 0),
         PT_GROUP(Orig, kMsgGetmediaurlReq));

PT_PLATFORM_KINDS(DS_MEDIA_KINDS);

// Registers 398, 457 and 468.
void pt_register_ds_media() { PT_REGISTER_KINDS(DS_MEDIA_KINDS); }
