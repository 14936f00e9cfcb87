// Display through the registry: TV walls, screens and decoders, divisions,
// tours, screen groups and their steps, tour groups and maps, each with a
// golden text and the cases where the kinds differ from the common frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform_test_util.h"
#include "protocol/platform/ev_divisions.h"
#include "protocol/platform/ev_group_steps.h"
#include "protocol/platform/ev_groups.h"
#include "protocol/platform/ev_maps.h"
#include "protocol/platform/ev_tour_groups.h"
#include "protocol/platform/ev_tours.h"
#include "protocol/platform/ev_tvwalls.h"
#include "protocol/platform/shared_records.h"

using namespace pftest;

namespace {

// Adds nothing to Registered, so each TEST_F below runs inside whatever setup and teardown that
// fixture provides.
class PlatformDisplay : public Registered {};

// Builds a run of n copies of c. The tests use it to feed texts longer than a field and then to
// state how much survives: for example, cut('n', 40) goes in as a name and cut('n', 31) is
// expected back.
std::string cut(char c, size_t n) { return std::string(n, c); }

// Two requests of kinds that share one content differ only in the wire name.
template <typename T>
void expect_same_content(int id_a, int id_b, const T& body) {
  // Both kinds are looked up as POST entries. An ASSERT failing inside this void helper returns
  // only from the helper, so the calling test carries on with its remaining checks.
  const RegistryEntry* a = pt_registry_find_id(id_a, PT_GSET_POST);
  const RegistryEntry* b = pt_registry_find_id(id_b, PT_GSET_POST);
  ASSERT_TRUE(a && b);
  std::string ta = pack_post(id_a, false, body);
  std::string tb = pack_post(id_b, false, body);
  // The texts must differ to begin with. Otherwise the substitution below would pass trivially,
  // for example when both identifiers resolve to the same wire name.
  EXPECT_NE(ta, tb);
  const std::string na = std::string("Name=\"") + a->name + "\"";
  const std::string nb = std::string("Name=\"") + b->name + "\"";
  // Swaps the first Name="..." attribute of a's text for b's. After this, the two texts must be
  // equal, so the wire name is the only place where they differ.
  ASSERT_NE(ta.find(na), std::string::npos);
  ta.replace(ta.find(na), na.size(), nb);
  EXPECT_EQ(ta, tb);
  // The text of a is packed again because ta was rewritten above. Each text is decoded under its
  // own identifier.
  auto da = decode_as<T>(pack_post(id_a, false, body), id_a);
  auto db = decode_as<T>(tb, id_b);
  // Compares bytes over the whole struct, text tails included. Both decodes must therefore give
  // the same bytes, and both must equal the body that was packed.
  EXPECT_EQ(std::memcmp(da.get(), db.get(), sizeof(T)), 0);
  EXPECT_EQ(std::memcmp(da.get(), &body, sizeof(T)), 0);
}

// Answers that are the bare envelope: empty Content, nothing attached.
void expect_bare_answers(std::initializer_list<int> ids) {
  for (int id : ids) {
    SCOPED_TRACE(id);
    const RegistryEntry* e = pt_registry_find_id(id, PT_GSET_POST);
    ASSERT_NE(e, nullptr);
    // The attachment is not empty: its first three values are nonzero. An answer kind that still
    // packs to the bare envelope therefore proves that attached bytes are ignored, not merely
    // absent.
    int32_t junk[16] = {1, 2, 3};
    // Packs with the response flag set. The text must match the empty-content envelope for that
    // wire name exactly.
    std::string text = pack_record(post(id, true, junk, sizeof junk));
    EXPECT_EQ(text, empty_content(e->name, true));
    // The way back must keep the identifier and leave content as a null pointer rather than an
    // empty block.
    Record back = unpack(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, id);
    EXPECT_EQ(back->content, nullptr);
  }
}

// ---- TV walls, screens and decoders ----------------------------------------------------

TEST_F(PlatformDisplay, WallsAndScreens) {
  // The wall list is built through zeroed and used through a pointer. Only the fields the golden
  // text names are set.
  auto walls = zeroed<MSG_GETTVWALLS_RSP_T>();
  walls->Total = 3;
  walls->Count = 3;
  // The brace order is ID, Name, Lines, Columns, which is the same order the elements take in the
  // golden text.
  for (int i = 0; i < 3; i++) walls->Tws[i] = {i + 1, "w", 2, 4};
  // Count is 3, so all three Tw items are written, each inside its own Tw element under Tws.
  EXPECT_EQ(content_of(pack_post(399, true, *walls)),
            "<Total>3</Total><Count>3</Count><Tws>"
            "<Tw><ID>1</ID><Name>w</Name><Lines>2</Lines><Columns>4</Columns></Tw>"
            "<Tw><ID>2</ID><Name>w</Name><Lines>2</Lines><Columns>4</Columns></Tw>"
            "<Tw><ID>3</ID><Name>w</Name><Lines>2</Lines><Columns>4</Columns></Tw></Tws>");

  auto scr = zeroed<MSG_GETSCREENS_RSP_T>();
  scr->Lines = 2;
  scr->Columns = 3;
  scr->Total = 6;
  scr->Count = 1;
  // Positional fields map to ID, ChannelID, ChnlName, ChnlNo, DevName, Type, DevIP, X, Y, Length,
  // Width and Online, in the golden order.
  scr->Scrs[0] = {9, "C-1", "door", 1, "nvr", 2, "192.0.2.9", 0, 1, 1920, 1080, 1};
  const std::string golden = "<Lines>2</Lines><Columns>3</Columns><Total>6</Total><Count>1</Count><Scrs><Scr><ID>9</ID>"
                             "<ChannelID>C-1</ChannelID><ChnlName>door</ChnlName><ChnlNo>1</ChnlNo>"
                             "<DevName>nvr</DevName><Type>2</Type><DevIP>192.0.2.9</DevIP><X>0</X><Y>1</Y>"
                             "<Length>1920</Length><Width>1080</Width><Online>1</Online></Scr></Scrs>";
  EXPECT_EQ(pack_post(403, true, *scr), with_content("POST_MSG_GETSCREENS", true, golden));
  // Moves Count and Total to the front and Columns and Lines to the end. The substr cuts the
  // golden text from the first "<Scr>" up to "</Scrs>", keeping only the single item. Count still
  // comes before Scrs; the later tests show that list items are dropped when it comes after.
  auto any_order = decode_content<MSG_GETSCREENS_RSP_T>(
      "POST_MSG_GETSCREENS", true, 403,
      "<Count>1</Count><Total>6</Total><Scrs>" + golden.substr(golden.find("<Scr>"), golden.find("</Scrs>") -
                                                                                          golden.find("<Scr>")) +
          "</Scrs><Columns>3</Columns><Lines>2</Lines>");
  EXPECT_EQ(std::memcmp(any_order.get(), scr.get(), sizeof *scr), 0);
  // Count is 2. The first item carries a 200-character DevIP and a 30-character ChannelID, while
  // the second item has only an ID.
  auto cuts = decode_content<MSG_GETSCREENS_RSP_T>(
      "POST_MSG_GETSCREENS", true, 403,
      "<Count>2</Count><Scrs><Scr><DevIP>" + cut('i', 200) + "</DevIP><ChannelID>" + cut('c', 30) +
          "</ChannelID><Online>1</Online></Scr><Scr><ID>4</ID></Scr></Scrs>");
  // DevIP keeps 127 of its 200 characters and ChannelID keeps 23 of its 30.
  EXPECT_EQ(std::string(cuts->Scrs[0].DevIP), cut('i', 127));
  EXPECT_EQ(std::string(cuts->Scrs[0].ChannelID), cut('c', 23));
  // The second item never names Online, so it stays 0. Fields are not carried over from the item
  // before.
  EXPECT_EQ(cuts->Scrs[1].Online, 0);

  // The positional request is TwID, StartRow, PageSize.
  MSG_GETSCREENS_REQ_T q{5, 0, 16};
  EXPECT_EQ(content_of(pack_post(403, false, q)), "<TwID>5</TwID><StartRow>0</StartRow><PageSize>16</PageSize>");
  MSG_ADDSCREEN_REQ_T add{5, "C-1", 0, 0, 2, 2};
  EXPECT_EQ(content_of(pack_post(404, false, add)),
            "<TwID>5</TwID><ChannelID>C-1</ChannelID><X>0</X><Y>0</Y><Length>2</Length><Width>2</Width>");
  MSG_MODSCREEN_T mod{9, "C-2", 1, 1, 2, 2};
  EXPECT_EQ(content_of(pack_post(406, false, mod)),
            "<ID>9</ID><ChannelID>C-2</ChannelID><X>1</X><Y>1</Y><Length>2</Length><Width>2</Width>");
  // Adding a screen answers with a bare PT_ID_T. Both packing and decoding of it are checked.
  EXPECT_EQ(pack_post(404, true, PT_ID_T{9}), with_content("POST_MSG_ADDSCREEN", true, "<ID>9</ID>"));
  EXPECT_EQ(decode_content<PT_ID_T>("POST_MSG_ADDSCREEN", true, 404, "<ID>9</ID>")->ID, 9);
  MSG_MODTVWALL_T w{1, "lobby", 2, 2};
  EXPECT_EQ(pack_post(402, false, w),
            with_content("POST_MSG_MODTVWALL", false, "<ID>1</ID><Name>lobby</Name><Lines>2</Lines><Columns>2</Columns>"));

  // Kinds 401 and 405 both carry a single ID in their requests.
  expect_same_content(401, 405, PT_ID_T{12});
  // These four kinds answer with the bare envelope, whatever is attached.
  expect_bare_answers({401, 402, 405, 406});
}

TEST_F(PlatformDisplay, Decoders) {
  auto decs = zeroed<MSG_GETDISDEV_RSP_T>();
  decs->Total = 100;
  decs->Count = 1;
  decs->Decs[0] = {"DEC-1", "wall box", 3, "192.0.2.30"};
  const std::string golden = "<Total>100</Total><Count>1</Count><Decs><Dec><DevID>DEC-1</DevID>"
                             "<DevName>wall box</DevName><Type>3</Type><DevIP>192.0.2.30</DevIP></Dec></Decs>";
  EXPECT_EQ(pack_post(407, true, *decs), with_content("POST_MSG_GETDISDEV", true, golden));
  EXPECT_EQ(pack_post(407, false, PT_PAGING_T{0, 64}),
            with_content("POST_MSG_GETDISDEV", false, "<StartRow>0</StartRow><PageSize>64</PageSize>"));
  // Count is raised to 80, yet only 64 Dec elements are written, because packing stops at 64
  // items. The Count element still says 80, and decoding returns 80.
  decs->Count = 80;
  std::string text = pack_post(407, true, *decs);
  EXPECT_EQ(occurrences(text, "<Dec>"), 64u);
  auto back = decode_content<MSG_GETDISDEV_RSP_T>("POST_MSG_GETDISDEV", true, 407, content_of(text));
  EXPECT_EQ(back->Count, 80);
  // The unknown <Note /> takes list slot 0, which stays all zero. The Dec after it lands in slot
  // 1. Children therefore fill slots by position, and only elements named Dec are read.
  auto no_type = decode_content<MSG_GETDISDEV_RSP_T>("POST_MSG_GETDISDEV", true, 407,
                                                     "<Count>2</Count><Decs><Note /><Dec><DevID>D</DevID></Dec></Decs>");
  EXPECT_TRUE(all_zero(&no_type->Decs[0], sizeof no_type->Decs[0]));
  EXPECT_STREQ(no_type->Decs[1].DevID, "D");
  // Type is absent from the Dec, so it stays 0.
  EXPECT_EQ(no_type->Decs[1].Type, 0);
}

TEST_F(PlatformDisplay, DecoderChannels) {
  // A decoder's channels are asked for with the channel query of a device.
  MSG_GETDEVCHNL_REQ_T q{"DEC-1", 0, 0, 64};
  EXPECT_EQ(pack_post(408, false, q),
            with_content("POST_MSG_GETDISCHNLS", false,
                         "<DevID>DEC-1</DevID><Type>0</Type><StartRow>0</StartRow><PageSize>64</PageSize>"));
  auto chnls = zeroed<MSG_GETDISCHNLS_RSP_T>();
  chnls->Total = 8;
  chnls->Count = 1;
  chnls->Chnls[0] = {"DC-1", "out 1", 1, 1, "DEC-1"};
  const std::string item = "<Chnl><ChannelID>DC-1</ChannelID><ChnlName>out 1</ChnlName><ChnlNo>1</ChnlNo>"
                           "<Inuse>1</Inuse><DevID>DEC-1</DevID></Chnl>";
  const std::string golden = "<Total>8</Total><Count>1</Count><Chnls>" + item + "</Chnls>";
  EXPECT_EQ(pack_post(408, true, *chnls), with_content("POST_MSG_GETDISCHNLS", true, golden));
  auto back = decode_content<MSG_GETDISCHNLS_RSP_T>("POST_MSG_GETDISCHNLS", true, 408, golden);
  EXPECT_EQ(std::memcmp(back.get(), chnls.get(), sizeof *chnls), 0);
  // The <Dec /> here is not a Chnl, so slot 0 stays zero and the first real item falls into slot
  // 1.
  auto other = decode_content<MSG_GETDISCHNLS_RSP_T>("POST_MSG_GETDISCHNLS", true, 408,
                                                     "<Count>2</Count><Chnls><Dec />" + item + item + "</Chnls>");
  EXPECT_TRUE(all_zero(&other->Chnls[0], sizeof other->Chnls[0]));
  EXPECT_EQ(std::memcmp(&other->Chnls[1], &chnls->Chnls[0], sizeof chnls->Chnls[0]), 0);
  EXPECT_TRUE(all_zero(&other->Chnls[2], sizeof other->Chnls[2]));  // the count bounds the items
}

// ---- divisions and screen control -------------------------------------------------------

TEST_F(PlatformDisplay, ScreenState) {
  auto st = zeroed<MSG_GETSCREENSTAT_RSP_T>();
  st->DivID = 4;
  st->IsLocked = 0;
  st->IsFullScreen = 1;
  // FullScreenInfo is a nested record, written inside its own FullScreenInfo element in the order
  // DivNo, Type, Name, Result, ChnlName, ChnlNo, Level.
  st->FullScreenInfo = {2, 1, "tour", 0, "door", 3, 1};
  const std::string info = "<DivNo>2</DivNo><Type>1</Type><Name>tour</Name><Result>0</Result>"
                           "<ChnlName>door</ChnlName><ChnlNo>3</ChnlNo><Level>1</Level>";
  // With Count 0, the empty list is still written, as the self-closing <States />.
  const std::string golden = "<DivID>4</DivID><IsLocked>0</IsLocked><IsFullScreen>1</IsFullScreen><FullScreenInfo>" +
                             info + "</FullScreenInfo><Count>0</Count><States />";
  EXPECT_EQ(pack_post(410, true, *st), with_content("POST_MSG_GETSCREENSTAT", true, golden));
  auto back = decode_content<MSG_GETSCREENSTAT_RSP_T>("POST_MSG_GETSCREENSTAT", true, 410, golden);
  EXPECT_EQ(std::memcmp(back.get(), st.get(), sizeof *st), 0);
  // Without the record it stays zero; its fields directly under Content are
  // not it.
  auto no_info = decode_content<MSG_GETSCREENSTAT_RSP_T>("POST_MSG_GETSCREENSTAT", true, 410,
                                                         "<IsFullScreen>1</IsFullScreen><DivNo>2</DivNo><Name>x</Name>");
  EXPECT_EQ(no_info->IsFullScreen, 1);
  EXPECT_TRUE(all_zero(&no_info->FullScreenInfo, sizeof no_info->FullScreenInfo));
  // Count is 2. The <Skip /> child takes slot 0, and the St takes slot 1 with a 40-character name.
  auto long_name = decode_content<MSG_GETSCREENSTAT_RSP_T>(
      "POST_MSG_GETSCREENSTAT", true, 410,
      "<Count>2</Count><States><Skip /><St><Name>" + cut('n', 40) + "</Name></St></States>");
  EXPECT_TRUE(all_zero(&long_name->States[0], sizeof long_name->States[0]));
  // The state name keeps 31 of its 40 characters.
  EXPECT_EQ(std::string(long_name->States[1].Name), cut('n', 31));

  // Kinds 410 and 414 ask with the same ScrID-only request. The next line pins its single element.
  expect_same_content(410, 414, MSG_GETSCREENSTAT_REQ_T{7});
  EXPECT_EQ(content_of(pack_post(414, false, MSG_GETSCREENSTAT_REQ_T{7})), "<ScrID>7</ScrID>");
  // Kinds 413 and 415 share a ScrID and DivNo request.
  expect_same_content(413, 415, MSG_ENTERFULLMODE_T{7, 2});
  EXPECT_EQ(content_of(pack_post(415, false, MSG_ENTERFULLMODE_T{7, 2})), "<ScrID>7</ScrID><DivNo>2</DivNo>");
}

TEST_F(PlatformDisplay, PlayNoticeAndControl) {
  auto n = zeroed<MSG_TVWPLAYNOTIFY_T>();
  n->TwID = 1;
  n->ScrID = 7;
  n->DivID = 4;
  n->Count = 2;
  n->States[0] = {0, 1, "a", 0, "c0", 1, 0};
  n->States[1] = {1, 1, "b", 0, "c1", 2, 0};
  n->KeepOther = 1;
  const std::string st0 = "<St><DivNo>0</DivNo><Type>1</Type><Name>a</Name><Result>0</Result><ChnlName>c0</ChnlName>"
                          "<ChnlNo>1</ChnlNo><Level>0</Level></St>";
  const std::string st1 = "<St><DivNo>1</DivNo><Type>1</Type><Name>b</Name><Result>0</Result><ChnlName>c1</ChnlName>"
                          "<ChnlNo>2</ChnlNo><Level>0</Level></St>";
  const std::string golden = "<TwID>1</TwID><ScrID>7</ScrID><DivID>4</DivID><Count>2</Count><States>" + st0 + st1 +
                             "</States><KeepOther>1</KeepOther>";
  // The play notice travels as a request, with the response flag false, and KeepOther is written
  // after the States list.
  EXPECT_EQ(pack_post(411, false, *n), with_content("POST_MSG_TVWPLAYNOTIFY", false, golden));
  // KeepOther is moved to the front. The bytes must still match, so scalar order around the list
  // does not matter.
  auto ahead = decode_content<MSG_TVWPLAYNOTIFY_T>(
      "POST_MSG_TVWPLAYNOTIFY", false, 411,
      "<KeepOther>1</KeepOther><TwID>1</TwID><ScrID>7</ScrID><DivID>4</DivID><Count>2</Count><States>" + st0 + st1 +
          "</States>");
  EXPECT_EQ(std::memcmp(ahead.get(), n.get(), sizeof *n), 0);
  // States comes before Count. Count still decodes as 2, but both slots stay zero, because the
  // list is read only when its count has already been seen.
  auto late = decode_content<MSG_TVWPLAYNOTIFY_T>("POST_MSG_TVWPLAYNOTIFY", false, 411,
                                                  "<States>" + st0 + "</States><Count>2</Count>");
  EXPECT_EQ(late->Count, 2);
  EXPECT_TRUE(all_zero(late->States, sizeof late->States));
  // With Count 0, States is written self-closing and KeepOther still follows it.
  n->Count = 0;
  EXPECT_EQ(content_of(pack_post(411, false, *n)),
            "<TwID>1</TwID><ScrID>7</ScrID><DivID>4</DivID><Count>0</Count><States /><KeepOther>1</KeepOther>");

  MSG_TVWSTEPPLAY_T play{7, 4, 2, "C-1", 1};
  EXPECT_EQ(content_of(pack_post(416, false, play)),
            "<ScrID>7</ScrID><DivID>4</DivID><DivNo>2</DivNo><ChannelID>C-1</ChannelID><Level>1</Level>");
  // A 30-character ChannelID in the step-play request keeps 23 characters.
  EXPECT_EQ(std::string(decode_content<MSG_TVWSTEPPLAY_T>("POST_MSG_TVWSTEPPLAY", false, 416,
                                                          "<ChannelID>" + cut('c', 30) + "</ChannelID>")
                            ->ChannelID),
            cut('c', 23));
  EXPECT_EQ(content_of(pack_post(412, false, MSG_CHANGEDIVMODE_T{7, 9})), "<ScrID>7</ScrID><DivID>9</DivID>");
  auto divs = zeroed<MSG_GETDIVS_RSP_T>();
  divs->Total = 1;
  divs->Count = 1;
  divs->Divs[0] = {9, "2x2"};
  // Division answers list each Div as an ID and a Name.
  EXPECT_EQ(content_of(pack_post(409, true, *divs)),
            "<Total>1</Total><Count>1</Count><Divs><Div><ID>9</ID><Name>2x2</Name></Div></Divs>");
  // All six control kinds answer with the bare envelope.
  expect_bare_answers({411, 412, 413, 414, 415, 416});
}

// ---- tours ---------------------------------------------------------------------------

TEST_F(PlatformDisplay, Tours) {
  // Adding a tour and adding a TV wall share one pair: a name out, the new
  // identifier back.
  PT_NAME_T name{"night"};
  expect_same_content(400, 418, name);
  // The same PT_NAME_T is written as a single Name element under the tour wire name.
  EXPECT_EQ(pack_post(418, false, name), with_content("POST_MSG_ADDTOUR", false, "<Name>night</Name>"));
  EXPECT_EQ(pack_post(418, true, PT_ID_T{3}), with_content("POST_MSG_ADDTOUR", true, "<ID>3</ID>"));
  // The answer to adding a TV wall decodes with the same PT_ID_T as the tour answer.
  EXPECT_EQ(decode_content<PT_ID_T>("POST_MSG_ADDTVWALL", true, 400, "<ID>3</ID>")->ID, 3);

  // The tour configuration request carries paging-style Total and StartRow next to its Steps.
  auto cfg = zeroed<MSG_SETTOURCFG_T>();
  cfg->TourID = 3;
  cfg->Total = 10;
  cfg->StartRow = 4;
  cfg->Count = 1;
  // The step fields are TourID, StepNo, ChnlName, ChannelID, Level, Interval.
  cfg->Steps[0] = {3, 4, "door", "C-1", 1, 15};
  const std::string steps = "<Steps><Step><TourID>3</TourID><StepNo>4</StepNo><ChnlName>door</ChnlName>"
                            "<ChannelID>C-1</ChannelID><Level>1</Level><Interval>15</Interval></Step></Steps>";
  const std::string golden = "<TourID>3</TourID><Total>10</Total><StartRow>4</StartRow><Count>1</Count>" + steps;
  EXPECT_EQ(pack_post(422, false, *cfg), with_content("POST_MSG_SETTOURCFG", false, golden));
  auto back = decode_content<MSG_SETTOURCFG_T>("POST_MSG_SETTOURCFG", false, 422, golden);
  EXPECT_EQ(std::memcmp(back.get(), cfg.get(), sizeof *cfg), 0);
  // Steps comes before Count here. All four scalars decode, but every step slot stays zero.
  auto early = decode_content<MSG_SETTOURCFG_T>(
      "POST_MSG_SETTOURCFG", false, 422, "<TourID>3</TourID><Total>10</Total><StartRow>4</StartRow>" + steps +
                                             "<Count>1</Count>");
  EXPECT_EQ(early->TourID, 3);
  EXPECT_EQ(early->Total, 10);
  EXPECT_EQ(early->StartRow, 4);
  EXPECT_EQ(early->Count, 1);
  EXPECT_TRUE(all_zero(early->Steps, sizeof early->Steps));
  // The configuration answer lists the same steps after Total and Count.
  auto get = zeroed<MSG_GETTOURCFG_RSP_T>();
  get->Total = 10;
  get->Count = 1;
  get->Steps[0] = cfg->Steps[0];
  EXPECT_EQ(content_of(pack_post(421, true, *get)), "<Total>10</Total><Count>1</Count>" + steps);
  EXPECT_EQ(content_of(pack_post(421, false, MSG_GETTOURCFG_REQ_T{3, 0, 64})),
            "<TourID>3</TourID><StartRow>0</StartRow><PageSize>64</PageSize>");
  // Within a step, ChnlName is cut from 40 characters to 31 and ChannelID from 30 to 23.
  auto cuts = decode_content<MSG_GETTOURCFG_RSP_T>(
      "POST_MSG_GETTOURCFG", true, 421,
      "<Count>1</Count><Steps><Step><ChnlName>" + cut('n', 40) + "</ChnlName><ChannelID>" + cut('c', 30) +
          "</ChannelID></Step></Steps>");
  EXPECT_EQ(std::string(cuts->Steps[0].ChnlName), cut('n', 31));
  EXPECT_EQ(std::string(cuts->Steps[0].ChannelID), cut('c', 23));

  // Total is never set, yet it is still written as <Total>0</Total>. Zero fields are not left out.
  auto tours = zeroed<MSG_GETTOURS_RSP_T>();
  tours->Count = 2;
  tours->Tours[0] = {1, "day"};
  tours->Tours[1] = {2, "night"};
  EXPECT_EQ(content_of(pack_post(417, true, *tours)),
            "<Total>0</Total><Count>2</Count><Tours><Tour><TourID>1</TourID><Name>day</Name></Tour>"
            "<Tour><TourID>2</TourID><Name>night</Name></Tour></Tours>");
  // The tour rename request keeps 31 characters of a 40-character name.
  EXPECT_EQ(std::string(decode_content<MSG_MODTOUR_T>("POST_MSG_MODTOUR", false, 420,
                                                      "<Name>" + cut('n', 40) + "</Name>")->Name),
            cut('n', 31));
  // Fields are ScrID, DivID, DivNo, TourID.
  EXPECT_EQ(content_of(pack_post(423, false, MSG_PLAYTOUR_T{7, 4, 2, 3})),
            "<ScrID>7</ScrID><DivID>4</DivID><DivNo>2</DivNo><TourID>3</TourID>");
  // These four tour kinds answer with the bare envelope.
  expect_bare_answers({419, 420, 422, 423});
}

// ---- screen groups and their steps ----------------------------------------------------

TEST_F(PlatformDisplay, ScreenGroups) {
  auto groups = zeroed<MSG_GETGROUPS_RSP_T>();
  groups->Total = 1;
  groups->Count = 1;
  groups->Groups[0] = {6, "front", 1, "lobby"};
  const std::string golden = "<Total>1</Total><Count>1</Count><Groups><Group><GroupID>6</GroupID>"
                             "<GroupName>front</GroupName><TwID>1</TwID><TwName>lobby</TwName></Group></Groups>";
  EXPECT_EQ(pack_post(424, true, *groups), with_content("POST_MSG_GETGROUPS", true, golden));
  // A single list item packed under 427 gives the same four elements it has inside Groups. The
  // modify request reuses the list item layout.
  EXPECT_EQ(content_of(pack_post(427, false, groups->Groups[0])),
            "<GroupID>6</GroupID><GroupName>front</GroupName><TwID>1</TwID><TwName>lobby</TwName>");
  EXPECT_EQ(content_of(pack_post(425, false, MSG_ADDGROUP_REQ_T{"back", 1})),
            "<GroupName>back</GroupName><TwID>1</TwID>");
  // Adding a group answers with a bare ID, like the other add kinds.
  EXPECT_EQ(content_of(pack_post(425, true, PT_ID_T{7})), "<ID>7</ID>");
  // GroupName and TwName are each cut from 40 characters to 31.
  auto cuts = decode_content<MSG_GETGROUPS_RSP_T>(
      "POST_MSG_GETGROUPS", true, 424,
      "<Count>1</Count><Groups><Group><GroupName>" + cut('g', 40) + "</GroupName><TwName>" + cut('t', 40) +
          "</TwName></Group></Groups>");
  EXPECT_EQ(std::string(cuts->Groups[0].GroupName), cut('g', 31));
  EXPECT_EQ(std::string(cuts->Groups[0].TwName), cut('t', 31));

  // Total is left at zero and is still written. Items are ID, X, Y, Length, Width, ChnlName.
  auto scrs = zeroed<MSG_GETGROUPSCRS_RSP_T>();
  scrs->Count = 1;
  scrs->Scrs[0] = {9, 0, 1, 2, 2, "door"};
  EXPECT_EQ(content_of(pack_post(428, true, *scrs)),
            "<Total>0</Total><Count>1</Count><Scrs><Scr><ID>9</ID><X>0</X><Y>1</Y><Length>2</Length><Width>2</Width>"
            "<ChnlName>door</ChnlName></Scr></Scrs>");
  // Kinds 429 and 430 share a GroupID and screen ID pair, and kinds 426 and 440 share a single ID.
  expect_same_content(429, 430, MSG_ADDGROUPSCR_T{6, 9});
  expect_same_content(426, 440, PT_ID_T{6});
  // The group step list asks with the member-screen request.
  expect_same_content(428, 431, MSG_GETGROUPSCRS_REQ_T{6, 0, 64});
  // All five group kinds answer with the bare envelope.
  expect_bare_answers({426, 427, 429, 430, 440});
}

TEST_F(PlatformDisplay, ScreenGroupSteps) {
  auto info = zeroed<MSG_GETGROUPSTEPINFO_RSP_T>();
  info->Total = 1;
  info->Count = 1;
  // The fields are StepID, ScrID, DivID, DivNo, Level, ChannelID, ChannelName, DevID, DevName.
  info->Divs[0] = {2, 9, 4, 1, 0, "C-1", "door", "D-1", "nvr"};
  const std::string golden = "<Total>1</Total><Count>1</Count><Divs><Div><StepID>2</StepID><ScrID>9</ScrID>"
                             "<DivID>4</DivID><DivNo>1</DivNo><Level>0</Level><ChannelID>C-1</ChannelID>"
                             "<ChannelName>door</ChannelName><DevID>D-1</DevID><DevName>nvr</DevName></Div></Divs>";
  EXPECT_EQ(pack_post(435, true, *info), with_content("POST_MSG_GETGROUPSTEPINFO", true, golden));
  auto back = decode_content<MSG_GETGROUPSTEPINFO_RSP_T>("POST_MSG_GETGROUPSTEPINFO", true, 435, golden);
  EXPECT_EQ(std::memcmp(back.get(), info.get(), sizeof *info), 0);
  // The item names ChnlName rather than ChannelName, so that element is skipped. The other three
  // texts are overlong.
  auto other = decode_content<MSG_GETGROUPSTEPINFO_RSP_T>(
      "POST_MSG_GETGROUPSTEPINFO", true, 435,
      "<Count>1</Count><Divs><Div><ChnlName>door</ChnlName><ChannelID>" + cut('c', 30) + "</ChannelID><DevID>" +
          cut('d', 30) + "</DevID><DevName>" + cut('n', 40) + "</DevName></Div></Divs>");
  // Element names must match exactly, so ChannelName stays empty.
  EXPECT_STREQ(other->Divs[0].ChannelName, "");
  EXPECT_EQ(std::string(other->Divs[0].ChannelID), cut('c', 23));
  EXPECT_EQ(std::string(other->Divs[0].DevID), cut('d', 23));
  // DevName keeps 31 of its 40 characters, and both identifiers keep 23 of their 30.
  EXPECT_EQ(std::string(other->Divs[0].DevName), cut('n', 31));

  // Step list items are just StepID and Interval, with the unset Total written as 0.
  auto steps = zeroed<MSG_GETGROUPSTEPS_RSP_T>();
  steps->Count = 1;
  steps->Steps[0] = {2, 30};
  EXPECT_EQ(content_of(pack_post(431, true, *steps)),
            "<Total>0</Total><Count>1</Count><Steps><Step><StepID>2</StepID><Interval>30</Interval></Step></Steps>");
  // Each entry pairs a packed request with the content it must have. The whole table is built
  // first and then checked in one loop.
  const struct {
    std::string text;
    std::string want;
  } requests[] = {
      {pack_post(432, false, MSG_ADDGROUPSTEP_T{6, 30}), "<GroupID>6</GroupID><Interval>30</Interval>"},
      {pack_post(433, false, PT_ID_T{2}), "<ID>2</ID>"},
      {pack_post(434, false, MSG_MODGROUPSTEP_T{2, 45}), "<StepID>2</StepID><Interval>45</Interval>"},
      {pack_post(435, false, MSG_GETGROUPSTEPINFO_REQ_T{2, 9, 0, 64}),
       "<StepID>2</StepID><ScrID>9</ScrID><StartRow>0</StartRow><PageSize>64</PageSize>"},
      {pack_post(436, false, MSG_ADDGROUPSTEPINFO_T{2, 9, 4, 1, "C-1"}),
       "<StepID>2</StepID><ScrID>9</ScrID><DivID>4</DivID><DivNo>1</DivNo><ChannelID>C-1</ChannelID>"},
      {pack_post(437, false, MSG_DELGROUPSTEPINFO_T{2, 9, 1}), "<StepID>2</StepID><ScrID>9</ScrID><DivNo>1</DivNo>"},
      {pack_post(438, false, MSG_MODGROUPSTEPINFO_T{2, 9, 1, 3}),
       "<StepID>2</StepID><ScrID>9</ScrID><DivNo>1</DivNo><Level>3</Level>"},
      {pack_post(439, false, MSG_CLSGROUPSTEPINFO_T{2, 9}), "<StepID>2</StepID><ScrID>9</ScrID>"},
  };
  for (const auto& r : requests) EXPECT_EQ(content_of(r.text), r.want);
  // The step-editing kinds, all but the list and info queries, answer with the bare envelope.
  expect_bare_answers({432, 433, 434, 436, 437, 438, 439});
}

// ---- tour groups of roles and users ----------------------------------------------------

TEST_F(PlatformDisplay, TourGroups) {
  auto role = zeroed<MSG_GETROLETOURGROUPS_RSP_T>();
  role->Total = 1;
  role->Count = 1;
  role->Type = 3;
  role->TGs[0] = {8, "patrol", 1};
  const std::string golden = "<Total>1</Total><Count>1</Count><Type>3</Type><TGs><TG><TGID>8</TGID>"
                             "<Name>patrol</Name><HasPerm>1</HasPerm></TG></TGs>";
  // Packed as a response. The text is also unpacked below, so the record is checked without going
  // through decode_content.
  const std::string text = pack_post(441, true, *role);
  EXPECT_EQ(text, with_content("POST_MSG_GETROLETOURGROUPS", true, golden));
  Record r = unpack(text);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->is_response, 1);  // the attribute, not the element
  // content_as reads the decoded body from the record. A null pointer here would mean the record
  // carries no content.
  const auto* got = content_as<MSG_GETROLETOURGROUPS_RSP_T>(r);
  ASSERT_NE(got, nullptr);
  // Type is an ordinary content field, separate from the response flag checked above.
  EXPECT_EQ(got->Type, 3);
  EXPECT_EQ(std::memcmp(got, role.get(), sizeof *role), 0);
  // With Count 0, the list is written as <TGs /> and Total keeps its value of 1.
  role->Count = 0;
  EXPECT_EQ(content_of(pack_post(441, true, *role)), "<Total>1</Total><Count>0</Count><Type>3</Type><TGs />");
  // The list comes before Type and Count, so its item is dropped even though all three scalars
  // decode.
  auto early = decode_content<MSG_GETROLETOURGROUPS_RSP_T>(
      "POST_MSG_GETROLETOURGROUPS", true, 441,
      "<Total>1</Total><TGs><TG><TGID>8</TGID></TG></TGs><Type>3</Type><Count>1</Count>");
  EXPECT_EQ(early->Total, 1);
  EXPECT_EQ(early->Count, 1);
  EXPECT_EQ(early->Type, 3);
  EXPECT_TRUE(all_zero(early->TGs, sizeof early->TGs));

  // The user's list has no permission flag: one in a TG is ignored.
  auto user = decode_content<MSG_GETUSERTOURGROUPS_RSP_T>(
      "POST_MSG_GETUSERTOURGROUPS", true, 444,
      "<Count>2</Count><Type>1</Type><TGs><X /><TG><TGID>8</TGID><Name>" + cut('n', 40) +
          "</Name><HasPerm>1</HasPerm></TG></TGs>");
  // The leading <X /> takes slot 0, and the TG lands in slot 1 with its name cut from 40
  // characters to 31.
  EXPECT_TRUE(all_zero(&user->TGs[0], sizeof user->TGs[0]));
  EXPECT_EQ(user->TGs[1].TGID, 8);
  EXPECT_EQ(std::string(user->TGs[1].Name), cut('n', 31));
  EXPECT_EQ(user->Type, 1);
  // The user query is Name, Type, StartRow, PageSize. The role query below puts RoleID in place of
  // Name.
  MSG_GETUSERTOURGROUPS_REQ_T uq{"ann", 1, 0, 64};
  EXPECT_EQ(content_of(pack_post(444, false, uq)),
            "<Name>ann</Name><Type>1</Type><StartRow>0</StartRow><PageSize>64</PageSize>");
  EXPECT_EQ(content_of(pack_post(441, false, MSG_GETROLETOURGROUPS_REQ_T{5, 1, 0, 64})),
            "<RoleID>5</RoleID><Type>1</Type><StartRow>0</StartRow><PageSize>64</PageSize>");
  // Kinds 442 and 443 share the Type, TGID and RoleID request.
  expect_same_content(442, 443, MSG_ADDROLETOURGROUP_T{1, 8, 5});
  EXPECT_EQ(content_of(pack_post(442, false, MSG_ADDROLETOURGROUP_T{1, 8, 5})),
            "<Type>1</Type><TGID>8</TGID><RoleID>5</RoleID>");
  // The stop request names a TV wall, a screen and a division number.
  EXPECT_EQ(content_of(pack_post(445, false, MSG_STOPTVWDIV_T{1, 7, 2})), "<TwID>1</TwID><ScrID>7</ScrID><DivNo>2</DivNo>");
  // These three kinds answer with the bare envelope.
  expect_bare_answers({442, 443, 445});
}

// ---- electronic maps ------------------------------------------------------------------

TEST_F(PlatformDisplay, Maps) {
  // The map record's fields are MapName, MapID, MapType, AreaName, AreaID and Location, all text
  // except MapType.
  MSG_GETMAPROOT_T root{"site", "M-0", 1, "north", "A-1", "31.2,121.5"};
  const std::string map = "<MapName>site</MapName><MapID>M-0</MapID><MapType>1</MapType><AreaName>north</AreaName>"
                          "<AreaID>A-1</AreaID><Location>31.2,121.5</Location>";
  // The root request carries no content at all and packs to the empty envelope.
  EXPECT_EQ(pack_record(post(446, false)), empty_content("POST_MSG_GETMAPROOT", false));
  EXPECT_EQ(pack_post(446, true, root), with_content("POST_MSG_GETMAPROOT", true, map));
  auto children = zeroed<MSG_GETCHILDMAP_RSP_T>();
  children->Total = 1;
  children->Count = 1;
  // Child map items reuse the root record, wrapped in Map elements.
  children->Maps[0] = root;
  const std::string golden = "<Total>1</Total><Count>1</Count><Maps><Map>" + map + "</Map></Maps>";
  EXPECT_EQ(pack_post(447, true, *children), with_content("POST_MSG_GETCHILDMAP", true, golden));
  auto back = decode_content<MSG_GETCHILDMAP_RSP_T>("POST_MSG_GETCHILDMAP", true, 447, golden);
  EXPECT_EQ(std::memcmp(back.get(), children.get(), sizeof *children), 0);
  // The child map request is packed under 452, the map-channel listing kind, and gives MapID with
  // paging.
  EXPECT_EQ(content_of(pack_post(452, false, MSG_GETCHILDMAP_REQ_T{"M-0", 0, 64})),
            "<MapID>M-0</MapID><StartRow>0</StartRow><PageSize>64</PageSize>");

  // The map server's account, password as plain element text.
  MSG_GETMAPSERVER_RSP_T srv{1, "192.0.2.40", 8080, "viewer", "pa<ss"};
  // The '<' in the password is escaped as &lt; when written, and it comes back as '<' when
  // decoded.
  const std::string sc = "<MapType>1</MapType><Host>192.0.2.40</Host><Port>8080</Port><UserName>viewer</UserName>"
                         "<Passwd>pa&lt;ss</Passwd>";
  EXPECT_EQ(pack_post(448, true, srv), with_content("POST_MSG_GETMAPSERVER", true, sc));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETMAPSERVER_RSP_T>("POST_MSG_GETMAPSERVER", true, 448, sc).get(), &srv,
                        sizeof srv),
            0);
  // The server query asks by MapType alone.
  EXPECT_EQ(content_of(pack_post(448, false, MSG_GETMAPSERVER_REQ_T{1})), "<MapType>1</MapType>");

  // 449 answers with the identifier that 450 deletes by.
  MSG_ADDMAP_RSP_T id{"M-5"};
  EXPECT_EQ(pack_post(449, true, id), with_content("POST_MSG_ADDMAP", true, "<MapID>M-5</MapID>"));
  EXPECT_EQ(pack_post(450, false, id), with_content("POST_MSG_DELMAP", false, "<MapID>M-5</MapID>"));
  // Adding a map names its parent by ParentMapID and its area by AreaID.
  MSG_ADDMAP_REQ_T add{"floor 2", 1, "M-0", "A-1", "here"};
  EXPECT_EQ(content_of(pack_post(449, false, add)),
            "<MapName>floor 2</MapName><MapType>1</MapType><ParentMapID>M-0</ParentMapID><AreaID>A-1</AreaID>"
            "<Location>here</Location>");
  EXPECT_EQ(content_of(pack_post(451, false, MSG_MODMAP_T{"M-5", "floor 3"})),
            "<MapID>M-5</MapID><MapName>floor 3</MapName>");

  // Listed channels carry their coordinates as texts; placing one carries
  // numbers.
  const std::string chnl = "<Count>1</Count><Chnls><Chnl><ChannelID>C-1</ChannelID><Name>door</Name>"
                           "<AreaID>A-1</AreaID><X>120.5</X><Y>-7</Y><Z></Z></Chnl></Chnls>";
  // The coordinates stay as the texts given: "120.5" and "-7" are kept verbatim, and the empty Z
  // stays empty.
  auto placed = decode_content<MSG_GETMAPCHNLS_RSP_T>("POST_MSG_GETMAPCHNLS", true, 452, chnl);
  EXPECT_STREQ(placed->Chnls[0].X, "120.5");
  EXPECT_STREQ(placed->Chnls[0].Y, "-7");
  EXPECT_STREQ(placed->Chnls[0].Z, "");
  // Packing the decoded list again adds <Total>0</Total> in front, since Total was never given.
  EXPECT_EQ(content_of(pack_post(452, true, *placed)), "<Total>0</Total>" + chnl);
  // A 20-character X text keeps 15 characters.
  EXPECT_EQ(std::string(decode_content<MSG_GETMAPCHNLS_RSP_T>(
                            "POST_MSG_GETMAPCHNLS", true, 452,
                            "<Count>1</Count><Chnls><Chnl><X>" + cut('9', 20) + "</X></Chnl></Chnls>")
                            ->Chnls[0]
                            .X),
            cut('9', 15));
  // The modify kind decodes with the add struct, whose coordinates are integers. "120.5" gives
  // 120, "-7" gives -7 and "up" gives 0, while the absent ChannelID stays empty.
  auto move = decode_content<MSG_ADDMAPCHNL_T>("POST_MSG_MODMAPCHNL", false, 455,
                                               "<MapID>M-0</MapID><X>120.5</X><Y>-7</Y><Z>up</Z>");
  EXPECT_EQ(move->X, 120);
  EXPECT_EQ(move->Y, -7);
  EXPECT_EQ(move->Z, 0);
  // The same struct packs its integers back as plain numbers.
  MSG_ADDMAPCHNL_T at{"M-0", "C-1", 120, -7, 0};
  EXPECT_EQ(content_of(pack_post(453, false, at)),
            "<MapID>M-0</MapID><ChannelID>C-1</ChannelID><X>120</X><Y>-7</Y><Z>0</Z>");
  // Placing a channel and moving one differ only in wire name.
  expect_same_content(453, 455, at);
  EXPECT_EQ(content_of(pack_post(454, false, MSG_DELMAPCHNL_T{"M-0", "C-1"})),
            "<MapID>M-0</MapID><ChannelID>C-1</ChannelID>");

  // The channels on no map: ChannelID and Name only.
  auto unmapped = decode_content<MSG_GETAREAUNMAPCHNLS_RSP_T>(
      "POST_MSG_GETAREAUNMAPCHNLS", true, 456,
      "<Count>1</Count><Chnls><Chnl><ChannelID>C-2</ChannelID><Name>yard</Name><AreaID>A-1</AreaID></Chnl></Chnls>");
  // AreaID is present in the item but is not among the fields checked. Only ChannelID and Name are
  // read back.
  EXPECT_STREQ(unmapped->Chnls[0].ChannelID, "C-2");
  EXPECT_STREQ(unmapped->Chnls[0].Name, "yard");
  // The fields are AreaID, ChnlType, StartRow, PageSize.
  EXPECT_EQ(content_of(pack_post(456, false, MSG_GETAREAUNMAPCHNLS_REQ_T{"A-1", 2, 0, 64})),
            "<AreaID>A-1</AreaID><ChnlType>2</ChnlType><StartRow>0</StartRow><PageSize>64</PageSize>");

  // Texts longer than their field are cut.
  auto long_add = decode_content<MSG_ADDMAP_REQ_T>(
      "POST_MSG_ADDMAP", false, 449,
      "<MapName>" + cut('n', 40) + "</MapName><ParentMapID>" + cut('p', 30) + "</ParentMapID><AreaID>" +
          cut('a', 30) + "</AreaID><Location>" + cut('l', 80) + "</Location>");
  // MapName is cut from 40 to 31 characters, both identifiers from 30 to 23, and Location from 80
  // to 63.
  EXPECT_EQ(std::string(long_add->MapName), cut('n', 31));
  EXPECT_EQ(std::string(long_add->ParentMapID), cut('p', 23));
  EXPECT_EQ(std::string(long_add->AreaID), cut('a', 23));
  EXPECT_EQ(std::string(long_add->Location), cut('l', 63));
  auto long_srv = decode_content<MSG_GETMAPSERVER_RSP_T>(
      "POST_MSG_GETMAPSERVER", true, 448,
      "<Host>" + cut('h', 200) + "</Host><UserName>" + cut('u', 40) + "</UserName><Passwd>" + cut('p', 50) +
          "</Passwd>");
  // Host is cut from 200 to 127 characters, UserName from 40 to 31, and Passwd from 50 to 39.
  EXPECT_EQ(std::string(long_srv->Host), cut('h', 127));
  EXPECT_EQ(std::string(long_srv->UserName), cut('u', 31));
  EXPECT_EQ(std::string(long_srv->Passwd), cut('p', 39));
  // The delete request reuses the add answer's MapID field, cut from 30 characters to 23.
  EXPECT_EQ(std::string(decode_content<MSG_ADDMAP_RSP_T>("POST_MSG_DELMAP", false, 450,
                                                         "<MapID>" + cut('m', 30) + "</MapID>")->MapID),
            cut('m', 23));
  // The map kinds that change state answer with the bare envelope.
  expect_bare_answers({450, 451, 453, 454, 455});
}

}  // namespace
