// Message kinds as rows. A codec family lists its kinds in one X-macro in
// its header, one row per kind, read like a line of the wire documentation:
//
//   #define SYS_PPPOE_KINDS(X, SHARE)
//     X(NET_DEV_PARAM_PPPOECFG, 38, GET_SET, net_dev_param_pppoecfg, NONE, REC(kNetDevParamPppoeCfg))
//     X(NET_DEV_PARAM_PPPCFG,   39, GET_SET, net_dev_param_pppcfg,   NONE, REC(kNetDevParamPppCfg))
//
// (each row line of the define ending in a backslash), and expands it three
// times:
//
//   PT_DECLARE_KINDS(SYS_PPPOE_KINDS);    // header: callbacks and marshallers declared
//   PT_DEVICE_KINDS(SYS_PPPOE_KINDS);     // .cpp, after the tables: defined
//                                         // (PT_PLATFORM_KINDS for the platform families)
//   PT_REGISTER_KINDS(SYS_PPPOE_KINDS);   // in the family's registration function
//                                         // (PT_REGISTER_KINDS_IN(reg, ...): a given registry)
//
// X(NAME, id, sets, name, request, answer)
//   NAME     message name; the wire name is the set's prefix and NAME.
//   id       message id.
//   sets     POST, GET or SET: one registry entry, callbacks
//            `<set>_<name>_enc_cb` / `_dec_cb`.
//            GET_SET: the row describes the GET kind and a SET kind mirrors
//            it (its request carries the GET answer's record, its answer is
//            envelope only); registered GET first, callbacks `get_<name>_*`
//            and `set_<name>_*`.
//   name     lower-case stem of the function names.
//   request, answer: what each direction carries:
//     NONE     the envelope only;
//     REQ(t)   table t; defines the marshallers `<name>_req_encode` /
//              `<name>_req_decode` (request only);
//     RSP(t)   table t; defines `<name>_rsp_encode` / `_decode` (answer only);
//     REC(t)   table t, a record that serves both directions of the kind or
//              both sets of a GET_SET kind; defines `<name>_encode` /
//              `_decode`;
//     USE(t)   table t, whose marshallers another row (or the file) defines:
//              a record shared with another kind or direction.
// SHARE(NAME, id, set, prefix)
//   a kind registered in `set` (POST, GET or SET) with the callback pair
//   `<prefix>_enc_cb` / `_dec_cb` of another kind (declared by its family
//   header).
//
// The sets and direction words of a row (GET_SET, NONE, RSP, ...) are pasted
// at the first macro level, so a macro of the same name elsewhere (<sys/reg.h>
// defines RSP) does not disturb them.
#pragma once

#include "protocol/protocol.h"

// ---------------------------------------------------------------------------
// Named marshallers and callbacks of one table or kind.

// Content marshallers `<prefix>_encode(rec, parent)` / `<prefix>_decode(rec,
// tree)` over a table: the whole `Message` element of an intermediate record
// (an EnvelopeHeader directly followed by the content struct).
// PT_MARSHALLER_PAIR names the two functions freely (`pt_encode_id`,
// `pt_decode_id`), for a record that rows only USE.
#define PT_DECLARE_MARSHALLER_PAIR(encode, decode)      \
  int encode(EnvelopeHeader* rec, mxml_node_t* parent); \
  int decode(EnvelopeHeader* rec, mxml_node_t* tree)
#define PT_MARSHALLER_PAIR(encode, decode, table)        \
  int encode(EnvelopeHeader* rec, mxml_node_t* parent) { \
    return pt_table_encode(&(table), rec, parent);       \
  }                                                      \
  int decode(EnvelopeHeader* rec, mxml_node_t* tree) {   \
    return pt_table_decode(&(table), rec, tree);         \
  }                                                      \
  static_assert(true, "")
#define PT_DECLARE_MARSHALLERS(prefix) PT_DECLARE_MARSHALLER_PAIR(prefix##_encode, prefix##_decode)
#define PT_MARSHALLERS(prefix, table) PT_MARSHALLER_PAIR(prefix##_encode, prefix##_decode, table)

// Registry callbacks `<prefix>_enc_cb` / `<prefix>_dec_cb`.
#define PT_DECLARE_CALLBACKS(prefix)                                                    \
  int prefix##_enc_cb(const RegistryEntry* e, const MessageRecord* r, mxml_node_t* p); \
  int prefix##_dec_cb(const RegistryEntry* e, MessageRecord* r, mxml_node_t* t)

// ---------------------------------------------------------------------------
// Expanding a family's row list.

#define PT_DECLARE_KINDS(LIST) LIST(PT_ROW_DECLARE, PT_ROW_NOTHING) static_assert(true, "")
#define PT_DEVICE_KINDS(LIST) LIST(PT_ROW_DEFINE_DEVICE, PT_ROW_NOTHING) static_assert(true, "")
#define PT_PLATFORM_KINDS(LIST) LIST(PT_ROW_DEFINE_PLATFORM, PT_ROW_NOTHING) static_assert(true, "")
#define PT_REGISTER_KINDS(LIST) PT_REGISTER_KINDS_IN(pt_global_registry(), LIST)
// The same into a given registry.
#define PT_REGISTER_KINDS_IN(registry, LIST)          \
  do {                                                \
    MessageRegistry* pt_row_registry_ = (registry);   \
    LIST(PT_ROW_REGISTER, PT_ROW_REGISTER_SHARED)     \
  } while (0)

// ---------------------------------------------------------------------------
// Machinery. A direction becomes a triple (marshaller suffix, table, what):
// what is OWN (this row defines the marshallers), USE or NONE. The request
// and answer slots have their own spellings, so RSP in the request slot (or
// REQ in the answer slot) does not compile.

#define PT_ROW_NOTHING(...)

#define PT_ROW_REQUEST_NONE (, , NONE)
#define PT_ROW_REQUEST_REQ(t) (_req, t, OWN)
#define PT_ROW_REQUEST_REC(t) (, t, OWN)
#define PT_ROW_REQUEST_USE(t) (, t, USE)
#define PT_ROW_ANSWER_NONE (, , NONE)
#define PT_ROW_ANSWER_RSP(t) (_rsp, t, OWN)
#define PT_ROW_ANSWER_REC(t) (, t, OWN)
#define PT_ROW_ANSWER_USE(t) (, t, USE)

#define PT_ROW_UNPACK(...) __VA_ARGS__
#define PT_ROW_CALL(m, ...) m(__VA_ARGS__)

// The table pointer of a direction (null: envelope only).
#define PT_ROW_PTR(dir) PT_ROW_CALL(PT_ROW_PTR_, PT_ROW_UNPACK dir)
#define PT_ROW_PTR_(suffix, t, what) PT_ROW_PTR_##what(t)
#define PT_ROW_PTR_NONE(t) nullptr
#define PT_ROW_PTR_OWN(t) &(t)
#define PT_ROW_PTR_USE(t) &(t)

// The marshallers a direction defines or declares.
#define PT_ROW_MARSHAL(name, dir) PT_ROW_CALL(PT_ROW_MARSHAL_, name, PT_ROW_UNPACK dir)
#define PT_ROW_MARSHAL_(name, suffix, t, what) PT_ROW_MARSHAL_##what(name##suffix, t)
#define PT_ROW_MARSHAL_NONE(prefix, t)
#define PT_ROW_MARSHAL_USE(prefix, t)
#define PT_ROW_MARSHAL_OWN(prefix, t) PT_MARSHALLERS(prefix, t);
#define PT_ROW_DECLARE_MARSHAL(name, dir) PT_ROW_CALL(PT_ROW_DECLARE_MARSHAL_, name, PT_ROW_UNPACK dir)
#define PT_ROW_DECLARE_MARSHAL_(name, suffix, t, what) PT_ROW_DECLARE_MARSHAL_##what(name##suffix)
#define PT_ROW_DECLARE_MARSHAL_NONE(prefix)
#define PT_ROW_DECLARE_MARSHAL_USE(prefix)
#define PT_ROW_DECLARE_MARSHAL_OWN(prefix) PT_DECLARE_MARSHALLERS(prefix);

// Callback pairs by sets: (family, name, request table, answer table).
#define PT_ROW_CALLBACKS_POST(family, name, req, rsp) PT_CALLBACKS_FAMILY(post_##name, req, rsp, family);
#define PT_ROW_CALLBACKS_GET(family, name, req, rsp) PT_CALLBACKS_FAMILY(get_##name, req, rsp, family);
#define PT_ROW_CALLBACKS_SET(family, name, req, rsp) PT_CALLBACKS_FAMILY(set_##name, req, rsp, family);
#define PT_ROW_CALLBACKS_GET_SET(family, name, req, rsp) \
  PT_CALLBACKS_FAMILY(get_##name, req, rsp, family);     \
  PT_CALLBACKS_FAMILY(set_##name, rsp, nullptr, family);
#define PT_ROW_DECLARE_CALLBACKS_POST(name) PT_DECLARE_CALLBACKS(post_##name);
#define PT_ROW_DECLARE_CALLBACKS_GET(name) PT_DECLARE_CALLBACKS(get_##name);
#define PT_ROW_DECLARE_CALLBACKS_SET(name) PT_DECLARE_CALLBACKS(set_##name);
#define PT_ROW_DECLARE_CALLBACKS_GET_SET(name) \
  PT_DECLARE_CALLBACKS(get_##name);            \
  PT_DECLARE_CALLBACKS(set_##name);

// Registrations by sets.
#define PT_ROW_REGISTER_ONE(gset, set, NAME, id, name) \
  pt_registry_register(pt_row_registry_, gset, NAME, id, set##_##name##_enc_cb, set##_##name##_dec_cb);
#define PT_ROW_REGISTER_POST(NAME, id, name) PT_ROW_REGISTER_ONE(PT_GSET_POST, post, NAME, id, name)
#define PT_ROW_REGISTER_GET(NAME, id, name) PT_ROW_REGISTER_ONE(PT_GSET_GET, get, NAME, id, name)
#define PT_ROW_REGISTER_SET(NAME, id, name) PT_ROW_REGISTER_ONE(PT_GSET_SET, set, NAME, id, name)
#define PT_ROW_REGISTER_GET_SET(NAME, id, name) \
  PT_ROW_REGISTER_GET(NAME, id, name)           \
  PT_ROW_REGISTER_SET(NAME, id, name)

// The row expansions.
#define PT_ROW_DECLARE(NAME, id, sets, name, request, answer) \
  PT_ROW_DECLARE_CALLBACKS_##sets(name)                       \
  PT_ROW_DECLARE_MARSHAL(name, PT_ROW_REQUEST_##request)      \
  PT_ROW_DECLARE_MARSHAL(name, PT_ROW_ANSWER_##answer)
#define PT_ROW_DEFINE(family, callbacks, name, req, rsp) \
  callbacks(family, name, PT_ROW_PTR(req), PT_ROW_PTR(rsp)) PT_ROW_MARSHAL(name, req) PT_ROW_MARSHAL(name, rsp)
#define PT_ROW_DEFINE_DEVICE(NAME, id, sets, name, request, answer)                            \
  PT_ROW_DEFINE(PT_KIND_DEVICE, PT_ROW_CALLBACKS_##sets, name, PT_ROW_REQUEST_##request, \
                PT_ROW_ANSWER_##answer)
#define PT_ROW_DEFINE_PLATFORM(NAME, id, sets, name, request, answer)                            \
  PT_ROW_DEFINE(PT_KIND_PLATFORM, PT_ROW_CALLBACKS_##sets, name, PT_ROW_REQUEST_##request, \
                PT_ROW_ANSWER_##answer)
#define PT_ROW_REGISTER(NAME, id, sets, name, request, answer) PT_ROW_REGISTER_##sets(#NAME, id, name)
#define PT_ROW_REGISTER_SHARED(NAME, id, set, prefix) \
  pt_registry_register(pt_row_registry_, PT_GSET_##set, #NAME, id, prefix##_enc_cb, prefix##_dec_cb);
