// Shared one-value records of the platform kinds, and the deletion callback
// pairs that several families register.
#include "protocol/platform/shared_records.h"

#include "protocol/core/codec.h"

PT_TABLE(kPtId, PT_ID_T, PT_I32(ID));
PT_TABLE(kPtName, PT_NAME_T, PT_TEXT(Name));
PT_TABLE(kPtPaging, PT_PAGING_T, PT_I32(StartRow), PT_I32(PageSize));
PT_TABLE(kPtUtcTime, PT_UTCTIME_T, PT_I32(UTCTime));
PT_TABLE(kPtDevId, PT_DEV_ID_T, PT_TEXT(DevID));
PT_TABLE(kPtAgwId, PT_AGW_ID_T, PT_TEXT(AGWID));
PT_TABLE(kPtMdsId, PT_MDS_ID_T, PT_TEXT(MDSID));
PT_TABLE(kPtChannelId, PT_CHANNEL_ID_T, PT_TEXT(ChannelID));

#define PT_SHARED_MARSHALLERS(what, table)                              \
  int pt_encode_##what(EnvelopeHeader* rec, mxml_node_t* parent) {      \
    return pt_table_encode(&(table), rec, parent);                      \
  }                                                                     \
  int pt_decode_##what(EnvelopeHeader* rec, mxml_node_t* tree) {        \
    return pt_table_decode(&(table), rec, tree);                        \
  }                                                                     \
  static_assert(true, "")

PT_SHARED_MARSHALLERS(id, kPtId);
PT_SHARED_MARSHALLERS(name, kPtName);
PT_SHARED_MARSHALLERS(paging, kPtPaging);
PT_SHARED_MARSHALLERS(utctime, kPtUtcTime);
PT_SHARED_MARSHALLERS(dev_id, kPtDevId);
PT_SHARED_MARSHALLERS(agw_id, kPtAgwId);
PT_SHARED_MARSHALLERS(mds_id, kPtMdsId);
PT_SHARED_MARSHALLERS(channel_id, kPtChannelId);

PT_PLATFORM_CALLBACKS(post_msg_delrole, &kPtId, nullptr);
PT_PLATFORM_CALLBACKS(post_msg_delchnl, &kPtChannelId, nullptr);
