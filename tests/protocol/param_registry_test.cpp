// Every video, alarm and PTZ parameter kind is registered as GET and SET,
// follows the parameter family's envelope rules, and carries random contents
// back unchanged, modulo what the format cannot carry.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "param_test_util.h"
#include "protocol/device/alm_io.h"
#include "protocol/device/alm_record.h"
#include "protocol/device/alm_video.h"
#include "protocol/device/ivs_analytics.h"
#include "protocol/device/ptz_serial.h"
#include "protocol/device/ptz_tour.h"
#include "protocol/device/vid_encode.h"
#include "protocol/device/vid_image.h"
#include "protocol/device/vid_optics.h"
#include "protocol/device/vid_output.h"
#include "protocol/device/vid_overlay.h"

namespace {

using namespace param_test;

// The tests share the SysCodec fixture without adding anything to it.
class ParamKinds : public SysCodec {};

// One row per parameter kind, read by the registry, envelope and direction tests.
struct Kind {
  // Numeric parameter id, looked up with pt_registry_find_id for both GET and SET.
  int id;
  const char* wire;  // without the set prefix, as it travels
  size_t size;       // the content struct of the GET answer and SET request
  bool query;        // the GET request carries the parameter query
};

// Exactly 36 rows, a count checked by the first test. The wire column must match the registry
// names exactly. The longest entries are 27 characters, so every name with its "GET_" or "SET_"
// prefix is at most 31. Id 22 uses the LOST_ALARM struct size, and the round-trip test sends the
// same value as ids 18 and 22.
const Kind kKinds[] = {
    {10, "NET_DEV_PARAM_VIDEOIN_EFFEC", sizeof(NET_DEV_PARAM_VIDEOIN_EFFECT_T), false},
    {11, "NET_DEV_PARAM_NVR_CHANNEL", sizeof(NET_DEV_PARAM_NVR_CHANNEL_T), false},
    {12, "NET_DEV_PARAM_CAMERA_CFG", sizeof(NET_DEV_PARAM_CAMERA_CFG_T), false},
    {13, "NET_DEV_PARAM_ENCODECFG", sizeof(NET_DEV_PARAM_ENCODECFG_T), false},
    {14, "NET_DEV_PARAM_VENC_OVERLAY", sizeof(NET_DEV_PARAM_VENC_OVERLAY_T), false},
    {15, "NET_DEV_PARAM_VENC_OSD", sizeof(NET_DEV_PARAM_VENC_OSD_T), false},
    {16, "NET_DEV_PARAM_VENC_ROI", sizeof(NET_DEV_PARAM_VENC_ROI_T), false},
    {17, "NET_DEV_PARAM_MOTION_ALARM", sizeof(NET_DEV_PARAM_MOTION_ALARM_T), false},
    {18, "NET_DEV_PARAM_LOST_ALARM", sizeof(NET_DEV_PARAM_LOST_ALARM_T), false},
    {19, "NET_DEV_PARAM_HIDE_ALARM", sizeof(NET_DEV_PARAM_HIDE_ALARM_T), false},
    {20, "NET_DEV_PARAM_ALARMIN_ALARM", sizeof(NET_DEV_PARAM_ALARMIN_ALARM_T), true},
    {21, "NET_DEV_PARAM_ALARMOUTCFG", sizeof(NET_DEV_PARAM_ALARMOUTCFG_T), true},
    {22, "NET_DEV_PARAM_PIR_ALARM", sizeof(NET_DEV_PARAM_LOST_ALARM_T), false},
    {23, "NET_DEV_PARAM_ALARM_JOINT", sizeof(NET_DEV_PARAM_ALARM_JOINT_T), true},
    {24, "NET_DEV_PARAM_EXCEPTION", sizeof(NET_DEV_PARAM_EXCEPTION_T), false},
    {25, "NET_DEV_PARAM_RECORD", sizeof(NET_DEV_PARAM_RECORD_T), false},
    {26, "NET_DEV_PARAM_SNAPPIC", sizeof(NET_DEV_PARAM_SNAPPIC_T), false},
    {27, "NET_DEV_PARAM_PHY_DISK", sizeof(NET_DEV_PARAM_PHY_DISK_T), false},
    {28, "NET_DEV_PARAM_PRESETSET_QUE", sizeof(NET_DEV_PARAM_PRESETSET_QUERY_T), false},
    {29, "NET_DEV_PARAM_CRUISEWAYSET_", sizeof(NET_DEV_PARAM_CRUISEWAYSET_QUERY_T), false},
    {30, "NET_DEV_PARAM_CRUISEWAY", sizeof(NET_DEV_PARAM_CRUISEWAY_T), true},
    {31, "NET_DEV_PARAM_PTZ_PARKACTIO", sizeof(NET_DEV_PARAM_PTZ_PARKACTION_CFG_T), false},
    {32, "NET_DEV_PARAM_PTZ_TIME_TASK", sizeof(NET_DEV_PARAM_PTZ_TIME_TASK_T), false},
    {33, "NET_DEV_PARAM_PTZ_CFG", sizeof(NET_DEV_PARAM_PTZ_CFG_T), false},
    {34, "NET_DEV_PARAM_SERIAL_CFG", sizeof(NET_DEV_PARAM_SERIAL_CFG_T), true},
    {35, "NET_DEV_PARAM_DAYNIGHT", sizeof(NET_DEV_PARAM_DAYNIGHT_T), false},
    {50, "NET_DEV_PARAM_PATTERNSET_QU", sizeof(NET_DEV_PARAM_PATTERNSET_QUERY_T), false},
    {51, "NET_DEV_PARAM_AVD_CFG", sizeof(NET_DEV_PARAM_AVD_CFG_T), false},
    {52, "NET_DEV_PARAM_PEAOSC_CFG", sizeof(NET_DEV_PARAM_PEAOSC_CFG_T), false},
    {53, "NET_DEV_PARAM_CPC_CFG", sizeof(NET_DEV_PARAM_CPC_CFG_T), false},
    {54, "NET_DEV_PARAM_VO_CFG", sizeof(NET_DEV_PARAM_VO_CFG_T), false},
    {55, "NET_DEV_PARAM_IS_CFG", sizeof(NET_DEV_PARAM_IS_CFG_T), false},
    {56, "NET_DEV_PARAM_CAM_CFG", sizeof(NET_DEV_PARAM_CAM_CFG_T), false},
    {59, "NET_DEV_PARAM_LIFT_FLOOR_CF", sizeof(NET_DEV_PARAM_LIFT_FLOOR_CFG_T), false},
    {60, "NET_DEV_PARAM_TWIN_ONE_CFG", sizeof(NET_DEV_PARAM_TWIN_ONE_CFG_T), false},
    {63, "NET_DEV_PARAM_VENC_RC_PARAM", sizeof(NET_DEV_PARAM_VENC_RC_PARAM_CFG_T), false},
};

// Parses a whole message text and expects a zero return code. The code starts at 99, so a call
// that never writes it still fails the check. On failure the message shows the first 120
// characters of the text. The caller owns the record, must release it with pt_free_message, and
// asserts it is non-null first.
MessageRecord* unpack_raw(const std::string& text) {
  int rc = 99;
  MessageRecord* r = pt_unpack_message(text.c_str(), &rc);
  EXPECT_EQ(rc, 0) << text.substr(0, 120);
  return r;
}

TEST_F(ParamKinds, EveryKindAsGetAndSet) {
  // Guards the table, so adding or dropping a row is noticed.
  EXPECT_EQ(std::size(kKinds), 36u);
  for (const Kind& k : kKinds) {
    for (int gset : {PT_GSET_GET, PT_GSET_SET}) {
      const std::string wire = std::string(gset == PT_GSET_GET ? "GET_" : "SET_") + k.wire;
      SCOPED_TRACE(wire);
      const RegistryEntry* by_id = pt_registry_find_id(k.id, gset);
      ASSERT_NE(by_id, nullptr);
      EXPECT_EQ(std::string(by_id->name), wire);
      // Lookup by name must return the very same entry pointer as lookup by id, not just an equal
      // one.
      EXPECT_EQ(pt_registry_find_name(wire.c_str()), by_id);
    }
    // Parameter kinds exist only as GET and SET; no POST entry may be registered for them.
    EXPECT_EQ(pt_registry_find_id(k.id, PT_GSET_POST), nullptr);
  }
}

// With the system parameters, every device parameter id from 1 to 65 but 46
// is a GET and a SET kind, and the device messages hold 1000 to 1103; the
// registry holds nothing else of the device.
TEST_F(ParamKinds, RegistryHoldsEveryDeviceKind) {
  // Counts every registry slot whose name starts with a device prefix in any of the three
  // directions.
  int device_entries = 0;
  const MessageRegistry* reg = pt_global_registry();
  for (int i = 0; i < reg->used; i++) {
    const RegistryEntry& e = reg->slots[i];
    // The lengths 12, 12 and 13 are the lengths of the prefix strings, so only the prefix is
    // compared.
    if (std::strncmp(e.name, "GET_NET_DEV_", 12) == 0 || std::strncmp(e.name, "SET_NET_DEV_", 12) == 0 ||
        std::strncmp(e.name, "POST_NET_DEV_", 13) == 0)
      device_entries++;
  }
  int params = 0;
  // Ids 1 to 65 without 46 give 64 ids, each counted as GET and SET, so 128.
  for (int id = 1; id <= 65; id++) {
    if (id == 46) continue;
    SCOPED_TRACE(id);
    EXPECT_NE(pt_registry_find_id(id, PT_GSET_GET), nullptr);
    EXPECT_NE(pt_registry_find_id(id, PT_GSET_SET), nullptr);
    params += 2;
  }
  EXPECT_EQ(pt_registry_find_id(46, PT_GSET_GET), nullptr);
  EXPECT_EQ(params, 128);
  // The total must be 128 plus 31, which is 159. Any further device entry in the registry, or a
  // missing one, breaks the equality.
  EXPECT_EQ(device_entries, params + 31);  // and the 31 device messages
}

// What each direction carries: the GET request the query or nothing, the GET
// answer and SET request the struct, the SET answer nothing; a record with
// a payload where none travels, or with an error, writes an empty Content.
TEST_F(ParamKinds, DirectionsAndEnvelope) {
  // Every byte is 0x11, so a Content that is written is never empty. The query kinds are handed
  // only 8 bytes of it, the others its whole length.
  std::vector<unsigned char> body(16384, 0x11);
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.id);
    // A GET request of a kind without a query is handed the whole body anyway, and must still
    // write an empty Content.
    const std::string get_req = pack(k.id, PT_GSET_GET, 0, body.data(), k.query ? 8 : body.size());
    EXPECT_EQ(content_of(get_req).empty(), !k.query);
    // Third argument 1 packs an answer. A SET answer drops the payload it is handed.
    const std::string set_rsp = pack(k.id, PT_GSET_SET, 1, body.data(), body.size());
    EXPECT_EQ(content_of(set_rsp), "");
    EXPECT_EQ(content_of(pack(k.id, PT_GSET_GET, 1, nullptr, 0)), "");
    // The trailing -5 is an error code; any error answer writes an empty Content even with a
    // payload.
    EXPECT_EQ(content_of(pack(k.id, PT_GSET_GET, 1, body.data(), body.size(), -5)), "");
    EXPECT_NE(content_of(pack(k.id, PT_GSET_SET, 0, body.data(), body.size())), "");

    // A content shorter than the struct is refused.
    MessageRecord r = envelope(k.id, PT_GSET_SET, 0, body.data(), k.size - 1);
    // A 1 MiB output buffer, so the refusal cannot come from lack of space.
    std::vector<char> out(1 << 20);
    EXPECT_EQ(pt_pack_message(&r, out.data(), static_cast<int>(out.size())), PT_ERR_NOT_MESSAGE);

    // The GET request decodes to the query or to no content; the SET answer
    // to none; an error answer with an empty Content to a zero struct.
    MessageRecord* req = unpack_raw(get_req);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->content_size, k.query ? 8u : 0u);
    pt_free_message(req);
    MessageRecord* ack = unpack_raw(set_rsp);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->content, nullptr);
    pt_free_message(ack);
    // A hand-written error answer with a 40-character Session, no Channel element and an empty
    // Content.
    MessageRecord* err = unpack_raw(kHead + "Name=\"GET_" + k.wire + "\" Type=\"RES\" Err=\"5\">" +
                                    "<Session>" + repeat('s', 40) + "</Session><Content/></Message>");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->err, 5);
    EXPECT_EQ(err->is_response, 1);
    // An absent Channel element decodes as -1.
    EXPECT_EQ(err->channel, -1);
    // The 40-character session comes back cut to its first 31 characters.
    EXPECT_EQ(std::string(err->session), repeat('s', 31));
    // An error answer with an empty Content still yields a content of the full struct size, filled
    // with zeros.
    ASSERT_EQ(err->content_size, k.size);
    EXPECT_TRUE(all_zero(err->content, k.size));
    pt_free_message(err);
  }
}

// The envelope around a parameter content, and an error answer that drops
// the content it was given.
TEST_F(ParamKinds, GoldenEnvelope) {
  // IntfSync 3 and AudioDisable 0, matching the two Content elements of the golden text.
  NET_DEV_PARAM_VO_CFG_T vo{3, 0};
  MessageRecord r = envelope(54, PT_GSET_GET, 1, &vo, sizeof vo);
  std::strcpy(r.session, "A1B2");
  // The ampersand checks escaping: it must be written as &amp; and read back as a plain &.
  std::strcpy(r.dev, "dev & 1");
  // Channel 0 is written; only -1 is left out, as the error case below shows.
  r.channel = 0;
  const std::string golden = kHead + R"(Name="GET_NET_DEV_PARAM_VO_CFG" Type="RES" Err="0">
    <Session>A1B2</Session><Dev>dev &amp; 1</Dev><Channel>0</Channel>
    <Content><IntfSync>3</IntfSync><AudioDisable>0</AudioDisable></Content>
  </Message>)";
  // Compared as element sequences, so the indentation of the golden text does not matter.
  expect_same_elements(pack_record(r), golden);
  MessageRecord* back = unpack_raw(golden);
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->session, "A1B2");
  EXPECT_STREQ(back->dev, "dev & 1");
  EXPECT_EQ(back->channel, 0);
  ASSERT_EQ(back->content_size, sizeof vo);
  expect_same_bytes(back->content, &vo, sizeof vo, "content");
  pt_free_message(back);

  // With a nonzero error and channel -1, the packed text loses its Channel element and its Content
  // becomes empty, although the record still holds vo.
  r.err = -3;
  r.channel = -1;
  expect_same_elements(pack_record(r), kHead + R"(Name="GET_NET_DEV_PARAM_VO_CFG" Type="RES" Err="-3">
    <Session>A1B2</Session><Dev>dev &amp; 1</Dev><Content></Content></Message>)");
}

TEST_F(ParamKinds, NumbersAndAnswerMarker) {
  // Numbers read like atoi and keep their field's low bits.
  NET_DEV_PARAM_TWIN_ONE_CFG_T t = decode<NET_DEV_PARAM_TWIN_ONE_CFG_T>(
      60, "<viewMode>12abc</viewMode><scanDrive>  7</scanDrive><scanSpeed>abc</scanSpeed><osdEnable>300</osdEnable>");
  EXPECT_EQ(t.viewMode, 12);
  EXPECT_EQ(t.scanDrive, 7);
  EXPECT_EQ(t.scanSpeed, 0);
  EXPECT_EQ(t.osdEnable, 44);
  // Only "RES" marks an answer; channel 0 travels, -1 does not.
  MessageRecord* r = unpack_raw(kHead + "Name=\"GET_NET_DEV_PARAM_VO_CFG\" Type=\"res\"><Channel>0</Channel>"
                                        "<Content/></Message>");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->is_response, 0);
  EXPECT_EQ(r->channel, 0);
  EXPECT_EQ(r->content, nullptr);  // a GET request: envelope only
  pt_free_message(r);
}

// ---- random round trips ---------------------------------------------------------

template <class T>
std::unique_ptr<T> fresh() {
  // Heap-allocated and then zeroed byte by byte, padding included, before the caller fills it.
  auto p = std::make_unique<T>();
  std::memset(p.get(), 0, sizeof(T));
  return p;
}

// Packs the value as the GET answer and again as the SET request of id, decodes each back, and
// compares every byte with the input. A value the format cannot carry must be reduced before the
// call.
template <class T>
void round_trip(int id, const T& in) {
  SCOPED_TRACE(id);
  auto a = std::make_unique<T>(unpack_text<T>(pack_answer(id, in), id, PT_GSET_GET));
  expect_same_bytes(a.get(), &in, sizeof(T), "GET answer of id " + std::to_string(id));
  auto r = std::make_unique<T>(unpack_text<T>(pack_request(id, in), id, PT_GSET_SET));
  expect_same_bytes(r.get(), &in, sizeof(T), "SET request of id " + std::to_string(id));
}

// Random bytes, with Name then overwritten by Rng::text so the name is text the format can carry.
void fill_entry(Rng& rng, NET_DEV_PTZ_ENTRY_T& e) {
  rng.bytes(&e, sizeof e);
  rng.text(e.Name);
}

// Every entry gets random content first, and then the entries from the count on are cleared.
template <class T, size_t K>
void fill_entries(Rng& rng, int32_t& count, NET_DEV_PTZ_ENTRY_T (&list)[K]) {
  count = random_count(rng, K);
  for (auto& e : list) fill_entry(rng, e);
  // A negative count cast to uint32_t becomes huge and is clipped to K, so nothing is cleared. For
  // example, -2 keeps all K entries, while 3 with K of 8 clears entries 3 to 7.
  zero_tail(list, static_cast<uint32_t>(count));
}

void fill_polygon(Rng& rng, NET_DEV_POLYGON_T& p) {
  rng.bytes(&p, sizeof p);
  // The polygon holds up to 8 points; random_count may also give 9 or 10, a negative value or any
  // word.
  p.Count = random_count(rng, 8);
  zero_tail(p.Points, static_cast<uint32_t>(p.Count));
}

// A rule kind chosen at random (1 and unknown kinds carry no union bytes).
void fill_rule(Rng& rng, NET_DEV_PEAOSC_RULE_T& r) {
  rng.bytes(&r, sizeof r);
  rng.text(r.Name);
  NET_DEV_PEA_RULE_PARAM_T& p = r.Param;
  const int32_t kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
  // One of the 11 listed kinds, -1 among them as an unknown kind.
  p.RuleType = kinds[rng.pick(11)];
  // The union is cleared first, so only the member that the chosen kind fills carries bytes.
  std::memset(&p.Rule, 0, sizeof p.Rule);
  switch (p.RuleType) {
    case 0:
    case 8:
      rng.bytes(&p.Rule.TripWire, sizeof p.Rule.TripWire);  // WrongDir has the same shape
      break;
    case 2:
    case 3:
    case 6:
    case 7:
      fill_polygon(rng, p.Rule.Perimeter.Polygon);
      p.Rule.Perimeter.Mode = rng.i32();  // Duration and Res share the word
      break;
    case 4:
    // Kinds 4 and 5 carry only the Left polygon, with no extra word.
    case 5: fill_polygon(rng, p.Rule.Left.Polygon); break;
    default: break;
  }
  NET_DEV_PEA_SIZE_FILTER_T& sf = r.Limit.SizeFilter;
  // FilterType is 0, 1 or 2. For 2 the filter body is cleared, so it travels only for types 0 and
  // 1.
  sf.FilterType = static_cast<uint8_t>(rng.pick(3));
  if (sf.FilterType > 1) std::memset(&sf.Filter, 0, sizeof sf.Filter);
}

TEST_F(ParamKinds, RandomRoundTripOfEveryStruct) {
  // A fixed seed, so a failing round repeats identically.
  Rng rng(8109);
  for (int round = 0; round < 12; round++) {
    SCOPED_TRACE(round);
    // These structs round-trip from raw random bytes with no reduction.
    round_trip(10, rng.any<NET_DEV_PARAM_VIDEOIN_EFFECT_T>());
    round_trip(12, rng.any<NET_DEV_PARAM_CAMERA_CFG_T>());
    round_trip(13, rng.any<NET_DEV_PARAM_ENCODECFG_T>());
    round_trip(35, rng.any<NET_DEV_PARAM_DAYNIGHT_T>());
    round_trip(54, rng.any<NET_DEV_PARAM_VO_CFG_T>());
    round_trip(55, rng.any<NET_DEV_PARAM_IS_CFG_T>());
    round_trip(56, rng.any<NET_DEV_PARAM_CAM_CFG_T>());
    round_trip(60, rng.any<NET_DEV_PARAM_TWIN_ONE_CFG_T>());
    round_trip(63, rng.any<NET_DEV_PARAM_VENC_RC_PARAM_CFG_T>());
    round_trip(23, rng.any<NET_DEV_PARAM_ALARM_JOINT_T>());
    round_trip(24, rng.any<NET_DEV_PARAM_EXCEPTION_T>());
    round_trip(31, rng.any<NET_DEV_PARAM_PTZ_PARKACTION_CFG_T>());
    round_trip(33, rng.any<NET_DEV_PARAM_PTZ_CFG_T>());
    round_trip(34, rng.any<NET_DEV_PARAM_SERIAL_CFG_T>());

    auto ov = rng.any<NET_DEV_PARAM_VENC_OVERLAY_T>();
    fill_area(rng, ov.Area);
    round_trip(14, ov);
    auto roi = rng.any<NET_DEV_PARAM_VENC_ROI_T>();
    fill_area(rng, roi.Area);
    round_trip(16, roi);
    auto osd = rng.any<NET_DEV_PARAM_VENC_OSD_T>();
    for (auto& t : osd.Texts) rng.text(t.TextData);
    round_trip(15, osd);

    // The union is cleared, and then only the member selected by RemoteType is refilled.
    auto ch = rng.any<NET_DEV_PARAM_NVR_CHANNEL_T>();
    rng.text(ch.Name);
    const int32_t remote_types[] = {0, 1, 2, -1};
    ch.RemoteType = remote_types[rng.pick(4)];
    std::memset(&ch.Remote, 0, sizeof ch.Remote);
    // Type 0 carries a remote device with text credentials and an address from Rng::ip. Type 1
    // carries two RTSP URLs. Types 2 and -1 carry no remote bytes.
    if (ch.RemoteType == 0) {
      NET_DEV_NVR_DEVICE_T& d = ch.Remote.RemoteDevice;
      rng.bytes(&d, sizeof d);
      rng.text(d.UserName);
      rng.text(d.PassWord);
      rng.ip(d.IpAddr);
    } else if (ch.RemoteType == 1) {
      rng.text(ch.Remote.RemoteRtsp.RtspUrl0);
      rng.text(ch.Remote.RemoteRtsp.RtspUrl1);
    }
    round_trip(11, ch);

    auto floors = fresh<NET_DEV_PARAM_LIFT_FLOOR_CFG_T>();
    rng.bytes(floors.get(), sizeof *floors);
    // Up to 256 floors; each floor name is made text before the entries beyond the count are
    // cleared.
    floors->FloorCount = random_count(rng, 256);
    for (auto& f : floors->Floor) rng.text(f.FloorName);
    zero_tail(floors->Floor, static_cast<uint32_t>(floors->FloorCount));
    round_trip(59, *floors);

    auto motion = rng.any<NET_DEV_PARAM_MOTION_ALARM_T>();
    fill_area(rng, motion.Area);
    fill_week(rng, motion.Week);
    round_trip(17, motion);
    auto hide = rng.any<NET_DEV_PARAM_HIDE_ALARM_T>();
    fill_area(rng, hide.Area);
    fill_week(rng, hide.Week);
    round_trip(19, hide);
    auto lost = rng.any<NET_DEV_PARAM_LOST_ALARM_T>();
    fill_week(rng, lost.Week);
    round_trip(18, lost);
    // The same value is sent as ids 18 and 22, because id 22 uses the LOST_ALARM struct in the
    // table.
    round_trip(22, lost);

    auto in = rng.any<NET_DEV_PARAM_ALARMIN_ALARM_T>();
    rng.text(in.Name);
    fill_week(rng, in.Week);
    round_trip(20, in);
    auto out = rng.any<NET_DEV_PARAM_ALARMOUTCFG_T>();
    rng.text(out.Name);
    fill_week(rng, out.Week);
    round_trip(21, out);

    auto rec = rng.any<NET_DEV_PARAM_RECORD_T>();
    fill_week(rng, rec.Week);
    round_trip(25, rec);
    auto snap = rng.any<NET_DEV_PARAM_SNAPPIC_T>();
    fill_week(rng, snap.Week);
    round_trip(26, snap);
    auto disks = rng.any<NET_DEV_PARAM_PHY_DISK_T>();
    // Disk entries beyond a count of at most 16 are cleared.
    disks.DiskCount = random_count(rng, 16);
    zero_tail(disks.PhyDisks, static_cast<uint32_t>(disks.DiskCount));
    round_trip(27, disks);

    auto presets = fresh<NET_DEV_PARAM_PRESETSET_QUERY_T>();
    fill_entries<NET_DEV_PARAM_PRESETSET_QUERY_T>(rng, presets->PresetCount, presets->Presets);
    round_trip(28, *presets);
    // Value-initialized here rather than through fresh, but fill_entries overwrites every entry
    // and the count anyway.
    NET_DEV_PARAM_CRUISEWAYSET_QUERY_T cruises{};
    fill_entries<NET_DEV_PARAM_CRUISEWAYSET_QUERY_T>(rng, cruises.CruiseCount, cruises.Cruises);
    round_trip(29, cruises);
    NET_DEV_PARAM_PATTERNSET_QUERY_T patterns{};
    fill_entries<NET_DEV_PARAM_PATTERNSET_QUERY_T>(rng, patterns.PatternCount, patterns.Patterns);
    round_trip(50, patterns);
    auto way = rng.any<NET_DEV_PARAM_CRUISEWAY_T>();
    rng.text(way.Cruise.Name);
    // Up to 16 steps; each step's preset name is made text before the tail is cleared.
    way.StepCount = random_count(rng, 16);
    for (auto& s : way.Steps) rng.text(s.Preset.Name);
    zero_tail(way.Steps, static_cast<uint32_t>(way.StepCount));
    round_trip(30, way);

    auto tasks = rng.any<NET_DEV_PARAM_PTZ_TIME_TASK_T>();
    // Up to 8 tasks; the tasks past the count are cleared.
    tasks.TaskCount = random_count(rng, 8);
    zero_tail(tasks.Tasks, static_cast<uint32_t>(tasks.TaskCount));
    round_trip(32, tasks);

    auto avd = rng.any<NET_DEV_PARAM_AVD_CFG_T>();
    fill_week(rng, avd.Week);
    round_trip(51, avd);
    auto pea = fresh<NET_DEV_PARAM_PEAOSC_CFG_T>();
    rng.bytes(pea.get(), sizeof *pea);
    fill_week(rng, pea->Week);
    // Up to 8 rules; each rule is reduced by fill_rule before the tail beyond the count is
    // cleared.
    pea->RuleCount = random_count(rng, 8);
    for (auto& r : pea->Rules) fill_rule(rng, r);
    zero_tail(pea->Rules, static_cast<uint32_t>(pea->RuleCount));
    round_trip(52, *pea);
    auto cpc = rng.any<NET_DEV_PARAM_CPC_CFG_T>();
    fill_week(rng, cpc.Week);
    // The counting rule list holds one rule, and its first rule holds up to 4 points. The points
    // past the point count are cleared first, and then the rules past the rule count.
    cpc.Rule.RuleCount = random_count(rng, 1);
    cpc.Rule.Rules[0].PointCount = random_count(rng, 4);
    zero_tail(cpc.Rule.Rules[0].Points, static_cast<uint32_t>(cpc.Rule.Rules[0].PointCount));
    zero_tail(cpc.Rule.Rules, static_cast<uint32_t>(cpc.Rule.RuleCount));
    round_trip(53, cpc);

    // The query of the five per-instance GET requests.
    const int ids[] = {20, 21, 23, 30, 34};
    for (int id : ids) {
      // ParamId is the request's own id three times in four, and otherwise any random word; the
      // Param word is random.
      NET_DEV_PARAM_QUERY_T q{rng.pick(4) == 0 ? rng.i32() : id, {rng.i32()}};
      // For a ParamId outside the five, the Param word does not travel, so it is cleared before
      // the comparison.
      if (q.ParamId != 20 && q.ParamId != 21 && q.ParamId != 23 && q.ParamId != 30 && q.ParamId != 34)
        q.Param.AlarmInNo = 0;
      // Packs the query as a GET request, decodes it as a GET of the same id, and expects the same
      // bytes back.
      NET_DEV_PARAM_QUERY_T back = unpack_text<NET_DEV_PARAM_QUERY_T>(pack(id, PT_GSET_GET, 0, &q, sizeof q), id,
                                                                      PT_GSET_GET);
      expect_same_bytes(&back, &q, sizeof q, "query of id " + std::to_string(id));
    }
  }
}

}  // namespace
