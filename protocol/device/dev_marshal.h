// Named marshallers of the device message families: one-line wrappers that
// code an intermediate record (an EnvelopeHeader directly followed by the
// content struct) with a struct's table.
//
//   PT_DEV_MARSHALLERS(net_dev_msg_capabilities_rsp, kNetDevMsgCapabilities);
//
// defines net_dev_msg_capabilities_rsp_encode(rec, parent) and
// net_dev_msg_capabilities_rsp_decode(rec, tree); PT_DEV_DECLARE_MARSHALLERS
// declares the pair in a family header.
#pragma once

#include "protocol/protocol.h"

#define PT_DEV_DECLARE_MARSHALLERS(prefix)                      \
  int prefix##_encode(EnvelopeHeader* rec, mxml_node_t* parent); \
  int prefix##_decode(EnvelopeHeader* rec, mxml_node_t* tree)

#define PT_DEV_MARSHALLERS(prefix, table)                          \
  int prefix##_encode(EnvelopeHeader* rec, mxml_node_t* parent) { \
    return pt_table_encode(&(table), rec, parent);                 \
  }                                                                \
  int prefix##_decode(EnvelopeHeader* rec, mxml_node_t* tree) {   \
    return pt_table_decode(&(table), rec, tree);                   \
  }                                                                \
  static_assert(true, "")
