// Shared one-value records of the platform kinds, and the deletion callback
// pairs that several families register.
#include "protocol/platform/shared_records.h"

#include "protocol/core/codec.h"

// One-field tables; every kind that carries one of these records points at the same table through
// USE.
PT_TABLE(kPtId, PT_ID_T, PT_I32(ID));
PT_TABLE(kPtName, PT_NAME_T, PT_TEXT(Name));
PT_TABLE(kPtPaging, PT_PAGING_T, PT_I32(StartRow), PT_I32(PageSize));
PT_TABLE(kPtUtcTime, PT_UTCTIME_T, PT_I32(UTCTime));
PT_TABLE(kPtDevId, PT_DEV_ID_T, PT_TEXT(DevID));
PT_TABLE(kPtAgwId, PT_AGW_ID_T, PT_TEXT(AGWID));
PT_TABLE(kPtMdsId, PT_MDS_ID_T, PT_TEXT(MDSID));
PT_TABLE(kPtChannelId, PT_CHANNEL_ID_T, PT_TEXT(ChannelID));

// Each pair is built from the table beside it, so changing a table changes every kind that uses
// that pair.
PT_MARSHALLER_PAIR(pt_encode_id, pt_decode_id, kPtId);
PT_MARSHALLER_PAIR(pt_encode_name, pt_decode_name, kPtName);
PT_MARSHALLER_PAIR(pt_encode_paging, pt_decode_paging, kPtPaging);
PT_MARSHALLER_PAIR(pt_encode_utctime, pt_decode_utctime, kPtUtcTime);
PT_MARSHALLER_PAIR(pt_encode_dev_id, pt_decode_dev_id, kPtDevId);
PT_MARSHALLER_PAIR(pt_encode_agw_id, pt_decode_agw_id, kPtAgwId);
PT_MARSHALLER_PAIR(pt_encode_mds_id, pt_decode_mds_id, kPtMdsId);
PT_MARSHALLER_PAIR(pt_encode_channel_id, pt_decode_channel_id, kPtChannelId);

// With nullptr as the answer table, nothing is coded after the envelope, so the shared deletions
// need no answer struct.
PT_PLATFORM_CALLBACKS(post_msg_delrole, &kPtId, nullptr);
PT_PLATFORM_CALLBACKS(post_msg_delchnl, &kPtChannelId, nullptr);
