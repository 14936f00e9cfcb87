// The organisation of the centre through the registry: areas, roles,
// departments, users and a user's tree, a golden text per family and the
// cases where the kinds differ from the common frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform_test_util.h"
#include "protocol/platform/mc_areas.h"
#include "protocol/platform/mc_departments.h"
#include "protocol/platform/mc_roles.h"
#include "protocol/platform/mc_user_tree.h"
#include "protocol/platform/mc_users.h"

using namespace pftest;

namespace {

// Adds nothing to Registered, so every test here runs with whatever setup Registered provides and
// packs or decodes through the same registry.
class PlatformOrg : public Registered {};

// Concatenates n copies of item; zero or a negative n gives an empty string, and repeat(area, 5)
// gives five Area items back to back.
std::string repeat(const std::string& item, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += item;
  return s;
}

// ---- areas -------------------------------------------------------------------------

TEST_F(PlatformOrg, AreasGoldenAndInversion) {
  MSG_GETAREA_RSP_T a{};
  // AreaID stays empty so the golden shows that an empty string is still written as an open and
  // close pair, not left out.
  std::strcpy(a.AreaID, "");
  std::strcpy(a.Name, "North");
  std::strcpy(a.Principal, "Wu");
  std::strcpy(a.Phone, "1");
  std::strcpy(a.Address, "Road 1");
  std::strcpy(a.Description, "d");
  const std::string full = "<AreaID></AreaID><Name>North</Name><Principal>Wu</Principal><Phone>1</Phone>"
                           "<Address>Road 1</Address><Description>d</Description>";
  // 261 carries the full record in its request and the identifier in its
  // answer, the reverse of 260.
  EXPECT_EQ(pack_post(261, false, a), with_content("POST_MSG_ADDAREA", false, full));
  // The answer of 260 packs the same full record as the request of 261, so one golden serves both.
  EXPECT_EQ(pack_post(260, true, a), with_content("POST_MSG_GETAREA", true, full));
  // A one-field record: the aggregate fills AreaID alone.
  MSG_GETAREA_REQ_T id{"A-1"};
  EXPECT_EQ(pack_post(261, true, id), with_content("POST_MSG_ADDAREA", true, "<AreaID>A-1</AreaID>"));
  EXPECT_EQ(pack_post(260, false, id), with_content("POST_MSG_GETAREA", false, "<AreaID>A-1</AreaID>"));
  // The round trip is checked byte for byte, so a starts from {} to keep zeros after each
  // terminator; any stray byte in the decoded record would fail the comparison.
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETAREA_RSP_T>("POST_MSG_ADDAREA", false, 261, full).get(), &a, sizeof a),
            0);
  EXPECT_STREQ(decode_content<MSG_GETAREA_REQ_T>("POST_MSG_ADDAREA", true, 261, "<AreaID>A-1</AreaID>")->AreaID,
               "A-1");
  // The request of 262 is read as the same identifier record as 261's answer.
  EXPECT_STREQ(decode_content<MSG_GETAREA_REQ_T>("POST_MSG_DELAREA", false, 262, "<AreaID>A-2</AreaID>")->AreaID,
               "A-2");
  // The answer of 263 is expected to carry no content even though a full record is handed in.
  EXPECT_EQ(pack_post(263, true, a), empty_content("POST_MSG_MODAREA", true));

  // Only AreaID and Address are sent, with 24 and 64 characters; the other fields may be missing
  // and must decode as empty.
  auto cut = decode_content<MSG_GETAREA_RSP_T>(
      "POST_MSG_MODAREA", false, 263,
      "<AreaID>" + std::string(24, 'a') + "</AreaID><Address>" + std::string(64, 'r') + "</Address>");
  // 24 characters in, 23 out: the text is cut one short of the sent length, leaving the last byte
  // for the terminator.
  EXPECT_EQ(std::string(cut->AreaID), std::string(23, 'a'));
  EXPECT_EQ(std::string(cut->Address), std::string(63, 'r'));
}

TEST_F(PlatformOrg, ChildAreaList) {
  // zeroed gives a pointer to an all-zero record, so unset items and string tails compare equal in
  // the memcmp below.
  auto l = zeroed<MSG_GETCHILDAREA_RSP_T>();
  // Total is not tied to the items: 1000 is written as given while Count 1 decides how many Area
  // items appear.
  l->Total = 1000;
  l->Count = 1;
  std::strcpy(l->ChildAreas[0].AreaID, "A-3");
  l->ChildAreas[0].IsLeaf = 1;
  l->ChildAreas[0].Onlines = 2;
  // Item fields that were never set still appear, as empty strings and zeros, in a fixed order.
  const std::string golden = "<Total>1000</Total><Count>1</Count><ChildAreas><Area><AreaID>A-3</AreaID><Name></Name>"
                             "<Principal></Principal><Phone></Phone><IsLeaf>1</IsLeaf><IsMP>0</IsMP><Devs>0</Devs>"
                             "<Onlines>2</Onlines></Area></ChildAreas>";
  EXPECT_EQ(pack_post(259, true, *l), with_content("POST_MSG_GETCHILDAREA", true, golden));
  auto back = decode_content<MSG_GETCHILDAREA_RSP_T>("POST_MSG_GETCHILDAREA", true, 259, golden);
  // A byte-for-byte round trip, which holds only because l began all zero.
  EXPECT_EQ(std::memcmp(back.get(), l.get(), sizeof *l), 0);
  // The root area's answer is the same summary under Content.
  EXPECT_EQ(content_of(pack_post(258, true, l->ChildAreas[0])),
            "<AreaID>A-3</AreaID><Name></Name><Principal></Principal><Phone></Phone><IsLeaf>1</IsLeaf><IsMP>0</IsMP>"
            "<Devs>0</Devs><Onlines>2</Onlines>");
  // Fields in order: AreaID, StartRow, PageSize.
  MSG_GETCHILDAREA_REQ_T q{"A-0", 64, 64};
  EXPECT_EQ(content_of(pack_post(259, false, q)), "<AreaID>A-0</AreaID><StartRow>64</StartRow><PageSize>64</PageSize>");

  // Count is raised past the item slots. The test expects exactly 64 Area items written, while
  // Count is still written and read back as 70.
  l->Count = 70;
  std::string text = pack_post(259, true, *l);
  EXPECT_EQ(occurrences(text, "<Area>"), 64u);
  // Decoding reads Count and Total as written, not as the number of items it found.
  auto seventy = decode_content<MSG_GETCHILDAREA_RSP_T>("POST_MSG_GETCHILDAREA", true, 259, content_of(text));
  EXPECT_EQ(seventy->Count, 70);
  EXPECT_EQ(seventy->Total, 1000);
}

// ---- roles -------------------------------------------------------------------------

TEST_F(PlatformOrg, RolesGoldenAndSharing) {
  auto roles = zeroed<MSG_GETROLES_RSP_T>();
  roles->Total = 3;
  roles->Count = 1;
  // Aggregate order follows the golden: ID, Name, Type, Style, AltRoot.
  roles->Roles[0] = {5, "ops", 1, 2, 0};
  const std::string golden = "<Total>3</Total><Count>1</Count><Roles><Role><ID>5</ID><Name>ops</Name><Type>1</Type>"
                             "<Style>2</Style><AltRoot>0</AltRoot></Role></Roles>";
  EXPECT_EQ(pack_post(264, true, *roles), with_content("POST_MSG_GETROLES", true, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETROLES_RSP_T>("POST_MSG_GETROLES", true, 264, golden).get(),
                        roles.get(), sizeof *roles),
            0);
  // With Count 0 the list is written as the self-closing <Roles />, while Total stays 3.
  roles->Count = 0;
  EXPECT_EQ(content_of(pack_post(264, true, *roles)), "<Total>3</Total><Count>0</Count><Roles />");

  // The answer of 265 is the bare ID record.
  EXPECT_EQ(content_of(pack_post(265, true, PT_ID_T{8})), "<ID>8</ID>");
  // The request of 269 and the answer of 268 both use MSG_GETROLEPERM_RSP_T and give the same
  // text.
  EXPECT_EQ(content_of(pack_post(269, false, MSG_GETROLEPERM_RSP_T{5, 7})),
            "<Role>5</Role><Permissions>7</Permissions>");
  EXPECT_EQ(content_of(pack_post(268, true, MSG_GETROLEPERM_RSP_T{5, 7})),
            "<Role>5</Role><Permissions>7</Permissions>");
  EXPECT_EQ(content_of(pack_post(271, false, MSG_GETAUTOAUTHTAG_RSP_T{5, 1})), "<Role>5</Role><AutoAuthAll>1</AutoAuthAll>");
  // The answer of 267 is the envelope with empty content.
  EXPECT_EQ(pack_post(267, true, MSG_MODROLE_T{}), empty_content("POST_MSG_MODROLE", true));
  // A 32-character name is expected to decode as 31 characters plus the terminator.
  auto name = decode_content<MSG_MODROLE_T>("POST_MSG_MODROLE", false, 267, "<Name>" + std::string(32, 'n') + "</Name>");
  EXPECT_EQ(std::string(name->Name), std::string(31, 'n'));

  // The deletions of roles and departments share one pair and keep their ids.
  EXPECT_EQ(pack_post(266, false, PT_ID_T{5}), with_content("POST_MSG_DELROLE", false, "<ID>5</ID>"));
  // Unpacking the same text gives back the role's id, 5.
  EXPECT_EQ(decode_content<PT_ID_T>("POST_MSG_DELROLE", false, 266, "<ID>5</ID>")->ID, 5);
}

TEST_F(PlatformOrg, RoleAreas) {
  // Role, Total, Count and Start head the record; Areas holds the item slots.
  auto set = zeroed<MSG_SETROLEAREAS_T>();
  set->Role = 5;
  set->Total = 9;
  set->Count = 2;
  set->Start = 4;
  std::strcpy(set->Areas[0].AreaID, "A-1");
  std::strcpy(set->Areas[1].AreaID, "A-2");
  const std::string golden = "<Role>5</Role><Total>9</Total><Count>2</Count><Start>4</Start><Areas>"
                             "<Area><AreaID>A-1</AreaID></Area><Area><AreaID>A-2</AreaID></Area></Areas>";
  // This record is a request, not an answer, so is_response is false here.
  EXPECT_EQ(pack_post(274, false, *set), with_content("POST_MSG_SETROLEAREAS", false, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_SETROLEAREAS_T>("POST_MSG_SETROLEAREAS", false, 274, golden).get(),
                        set.get(), sizeof *set),
            0);
  // A negative Count is written verbatim as -1, and the test expects all 64 item slots to be
  // written, not none.
  set->Count = -1;
  std::string text = pack_post(274, false, *set);
  EXPECT_EQ(occurrences(text, "<Area>"), 64u);
  EXPECT_NE(text.find("<Count>-1</Count><Start>4</Start><Areas>"), std::string::npos);

  const std::string area = "<Area><AreaID>X</AreaID></Area>";
  // Count 2 with five items in the text: only the first two slots are filled and the third stays
  // empty.
  auto two = decode_content<MSG_SETROLEAREAS_T>("POST_MSG_SETROLEAREAS", false, 274,
                                                "<Count>2</Count><Areas>" + repeat(area, 5) + "</Areas>");
  EXPECT_STREQ(two->Areas[1].AreaID, "X");
  EXPECT_STREQ(two->Areas[2].AreaID, "");

  // The foreign <Zone> still takes slot 1 and leaves it zero, so the third <Area> lands in slot 2;
  // items are placed by position, not by tag.
  auto gaps = decode_content<MSG_GETROLEAREAS_RSP_T>(
      "POST_MSG_GETROLEAREAS", true, 273,
      "<Total>7</Total><Count>3</Count><ChildAreas><Area><AreaName>a</AreaName></Area><Zone><AreaName>z</AreaName>"
      "</Zone><Area><AreaName>c</AreaName><HasPerm>1</HasPerm></Area></ChildAreas>");
  EXPECT_STREQ(gaps->ChildAreas[0].AreaName, "a");
  EXPECT_TRUE(all_zero(&gaps->ChildAreas[1], sizeof gaps->ChildAreas[1]));
  EXPECT_STREQ(gaps->ChildAreas[2].AreaName, "c");
  EXPECT_EQ(gaps->ChildAreas[2].HasPerm, 1);
  // Count comes after the list here. Total and Count are read, but the item before them is not, so
  // the list is only read once Count is known.
  auto late = decode_content<MSG_GETROLEAREAS_RSP_T>(
      "POST_MSG_GETROLEAREAS", true, 273,
      "<ChildAreas><Area><AreaName>a</AreaName></Area></ChildAreas><Total>7</Total><Count>1</Count>");
  EXPECT_EQ(late->Total, 7);
  EXPECT_EQ(late->Count, 1);
  EXPECT_STREQ(late->ChildAreas[0].AreaName, "");
  // Fields in order: AreaID, RoleID, StartRow, PageSize.
  MSG_GETROLEAREAS_REQ_T q{"A-1", 5, 0, 64};
  EXPECT_EQ(content_of(pack_post(273, false, q)),
            "<AreaID>A-1</AreaID><RoleID>5</RoleID><StartRow>0</StartRow><PageSize>64</PageSize>");
  // The answer of 272 is a single root summary: AreaID, AreaName, HasPerm, IsLeaf.
  EXPECT_EQ(content_of(pack_post(272, true, MSG_GETROLEAREAROOT_RSP_T{"R", "root", 1, 0})),
            "<AreaID>R</AreaID><AreaName>root</AreaName><HasPerm>1</HasPerm><IsLeaf>0</IsLeaf>");
}

// ---- departments ------------------------------------------------------------------

TEST_F(PlatformOrg, DepartmentsGoldenAndDeletion) {
  auto d = zeroed<MSG_GETDEPARTMENTS_RSP_T>();
  d->Total = 2;
  d->Count = 2;
  // Aggregate order: ID, Name, Description.
  d->Departments[0] = {1, "R&D", "lab"};
  d->Departments[1] = {2, "QA", ""};
  // The ampersand in R&D must appear escaped as &amp; in the text and come back as a plain & on
  // decoding.
  const std::string golden =
      "<Total>2</Total><Count>2</Count><Departments><Department><ID>1</ID><Name>R&amp;D</Name>"
      "<Description>lab</Description></Department><Department><ID>2</ID><Name>QA</Name><Description></Description>"
      "</Department></Departments>";
  EXPECT_EQ(pack_post(275, true, *d), with_content("POST_MSG_GETDEPARTMENTS", true, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETDEPARTMENTS_RSP_T>("POST_MSG_GETDEPARTMENTS", true, 275, golden).get(),
                        d.get(), sizeof *d),
            0);

  // The add request carries Name and Description; its answer, below, is the bare ID record.
  EXPECT_EQ(content_of(pack_post(276, false, MSG_ADDDEPARTMENT_REQ_T{"QA", ""})),
            "<Name>QA</Name><Description></Description>");
  EXPECT_EQ(pack_post(276, true, PT_ID_T{3}), with_content("POST_MSG_ADDDEPARTMENT", true, "<ID>3</ID>"));
  // The list request of 275 is the common paging record.
  EXPECT_EQ(content_of(pack_post(275, false, PT_PAGING_T{0, 20})), "<StartRow>0</StartRow><PageSize>20</PageSize>");

  // The deletion is coded by the role deletion's pair and decodes as 277.
  EXPECT_EQ(pack_post(277, false, PT_ID_T{3}), with_content("POST_MSG_DELDEPARTMENT", false, "<ID>3</ID>"));
  // Unpacking works from the kind name in the text, so the id comes back as 277 whatever pair did
  // the packing.
  Record del = unpack(with_content("POST_MSG_DELDEPARTMENT", false, "<ID>3</ID>"));
  EXPECT_EQ(del->id, 277);
  EXPECT_EQ(content_as<PT_ID_T>(del)->ID, 3);
  // The empty answer decodes to the same id with no content.
  Record del_ans = unpack(empty_content("POST_MSG_DELDEPARTMENT", true));
  EXPECT_EQ(del_ans->id, 277);
  EXPECT_EQ(del_ans->content, nullptr);

  // Description comes before ID and both are still read, so order does not matter inside a plain
  // record; 64 characters are cut to 63.
  auto mod = decode_content<MSG_MODDEPARTMENT_T>(
      "POST_MSG_MODDEPARTMENT", false, 278,
      "<Description>" + std::string(64, 'x') + "</Description><ID>4</ID>");
  EXPECT_EQ(mod->ID, 4);
  EXPECT_EQ(std::string(mod->Description), std::string(63, 'x'));
  Record mod_ans = unpack(empty_content("POST_MSG_MODDEPARTMENT", true));
  EXPECT_EQ(mod_ans->content, nullptr);
}

// ---- users -------------------------------------------------------------------------

TEST_F(PlatformOrg, UsersGoldenAndSharedPair) {
  // u{} zeroes every field, so the unset ones pack as empty strings and zeros.
  MSG_ADDUSER_T u{};
  std::strcpy(u.Name, "li");
  std::strcpy(u.Passwd, "pw");
  u.Role = 5;
  // Written as signed, so -1 appears as -1 in the text.
  u.ExpireUtcTime = -1;
  std::strcpy(u.Email, "li@example.com");
  // Every field is written, set or not, in this fixed order; the list below reuses it inside
  // <User>.
  const std::string user = "<Name>li</Name><Passwd>pw</Passwd><NickName></NickName><Sex>0</Sex><Rank>0</Rank>"
                           "<Role>5</Role><Department>0</Department><State>0</State><CTime>0</CTime>"
                           "<ExpireUtcTime>-1</ExpireUtcTime><ShareCount>0</ShareCount><Authorized>0</Authorized>"
                           "<Phone></Phone><Email>li@example.com</Email><Description></Description>";
  EXPECT_EQ(pack_post(280, false, u), with_content("POST_MSG_ADDUSER", false, user));
  // Add and change requests give the same text from the same record.
  EXPECT_EQ(pack_post(282, false, u), with_content("POST_MSG_MODUSER", false, user));
  // The change request decodes into MSG_ADDUSER_T and must match u byte for byte.
  auto mod = decode_content<MSG_ADDUSER_T>("POST_MSG_MODUSER", false, 282, user);
  EXPECT_EQ(std::memcmp(mod.get(), &u, sizeof u), 0);
  // For each of the four user kinds, the answer packs to empty content whatever u holds, and
  // unpacking it gives no content.
  for (auto [id, name] : {std::pair{280, "POST_MSG_ADDUSER"}, std::pair{281, "POST_MSG_DELUSER"},
                          std::pair{282, "POST_MSG_MODUSER"}, std::pair{283, "POST_MSG_MODUSERPASSWD"}}) {
    EXPECT_EQ(pack_post(id, true, u), empty_content(name, true));
    EXPECT_EQ(unpack(empty_content(name, true))->content, nullptr);
  }

  auto list = zeroed<MSG_GETUSERS_RSP_T>();
  list->Total = 1;
  list->Count = 1;
  list->Users[0] = u;
  EXPECT_EQ(pack_post(279, true, *list),
            with_content("POST_MSG_GETUSERS", true,
                         "<Total>1</Total><Count>1</Count><Users><User>" + user + "</User></Users>"));
  // The foreign <Member> takes slot 1 and leaves it zero; with Count 3 the fourth <User> is never
  // read, so slot 3 stays empty.
  auto gaps = decode_content<MSG_GETUSERS_RSP_T>(
      "POST_MSG_GETUSERS", true, 279,
      "<Count>3</Count><Users><User><Name>a</Name></User><Member><Name>m</Name></Member>"
      "<User><Name>c</Name></User><User><Name>d</Name></User></Users>");
  EXPECT_STREQ(gaps->Users[0].Name, "a");
  EXPECT_TRUE(all_zero(&gaps->Users[1], sizeof gaps->Users[1]));
  EXPECT_STREQ(gaps->Users[2].Name, "c");
  EXPECT_STREQ(gaps->Users[3].Name, "");

  // The delete request carries only a name.
  EXPECT_EQ(content_of(pack_post(281, false, PT_NAME_T{"li"})), "<Name>li</Name>");
  // Both 40-character passwords are cut to 39.
  auto pw = decode_content<MSG_MODUSERPASSWD_T>(
      "POST_MSG_MODUSERPASSWD", false, 283,
      "<OldPasswd>" + std::string(40, 'o') + "</OldPasswd><NewPasswd>" + std::string(40, 'n') + "</NewPasswd>");
  EXPECT_EQ(std::string(pw->OldPasswd), std::string(39, 'o'));
  EXPECT_EQ(std::string(pw->NewPasswd), std::string(39, 'n'));
}

TEST_F(PlatformOrg, OnlineSessionsInsideSessions) {
  // An item `Session` holds a `Session` of its own; the envelope's is apart.
  Record r = unpack(message("POST_MSG_GETUSERONLINES", true,
                            "<Session>env</Session><Content><Total>5</Total><Count>1</Count><Sessions><Session>"
                            "<Name>li</Name><Session>login-1</Session><Type>2</Type><NATIP>" + std::string(128, 'n') +
                                "</NATIP></Session></Sessions></Content>"));
  // ASSERT stops the test here if there is no content, so the lines below never dereference null.
  const auto* s = content_as<MSG_GETUSERONLINES_RSP_T>(r);
  ASSERT_TRUE(s);
  // The envelope's Session is kept apart from the item's inner Session read below.
  EXPECT_STREQ(r->session, "env");
  EXPECT_STREQ(s->Sessions[0].Session, "login-1");
  EXPECT_EQ(s->Sessions[0].Type, 2);
  // 128 characters in, 127 kept.
  EXPECT_EQ(std::string(s->Sessions[0].NATIP), std::string(127, 'n'));

  // With the list before Total and Count, both counts are read but the item is not.
  auto late = decode_content<MSG_GETUSERONLINES_RSP_T>(
      "POST_MSG_GETUSERONLINES", true, 284,
      "<Sessions><Session><Name>li</Name></Session></Sessions><Total>5</Total><Count>1</Count>");
  EXPECT_EQ(late->Count, 1);
  EXPECT_EQ(late->Total, 5);
  EXPECT_STREQ(late->Sessions[0].Name, "");
  // Fields in order: Name, StartRow, PageSize.
  MSG_GETUSERONLINES_REQ_T q{"li", 0, 10};
  EXPECT_EQ(content_of(pack_post(284, false, q)), "<Name>li</Name><StartRow>0</StartRow><PageSize>10</PageSize>");
}

// ---- a user's tree ------------------------------------------------------------------

TEST_F(PlatformOrg, UserTreeGoldenAndRequests) {
  auto devs = zeroed<MSG_GETUSERAREADEV_RSP_T>();
  devs->Total = 1;
  devs->Count = 1;
  // Aggregate order: DevID, Name, Online, ConnType, HwID.
  devs->Devs[0] = {"D-1", "gate", 1, 2, "HW9"};
  const std::string golden = "<Total>1</Total><Count>1</Count><Devs><Dev><DevID>D-1</DevID><Name>gate</Name>"
                             "<Online>1</Online><ConnType>2</ConnType><HwID>HW9</HwID></Dev></Devs>";
  EXPECT_EQ(pack_post(287, true, *devs), with_content("POST_MSG_GETUSERAREADEV", true, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETUSERAREADEV_RSP_T>("POST_MSG_GETUSERAREADEV", true, 287, golden).get(),
                        devs.get(), sizeof *devs),
            0);
  // A Count of 100 still writes at most 64 <Dev> items.
  devs->Count = 100;
  std::string text = pack_post(287, true, *devs);
  EXPECT_EQ(occurrences(text, "<Dev>"), 64u);

  // The items are not the envelope's Dev.
  Record r = unpack(message("POST_MSG_GETUSERAREADEV", true,
                            "<Dev>env-dev</Dev><Content><Count>1</Count><Devs><Dev><DevID>D-2</DevID></Dev></Devs>"
                            "</Content>"));
  // The envelope's Dev and the item's DevID are read into separate places.
  EXPECT_STREQ(r->dev, "env-dev");
  EXPECT_STREQ(content_as<MSG_GETUSERAREADEV_RSP_T>(r)->Devs[0].DevID, "D-2");

  // One request shape, AreaID, UserName and paging, serves both 286 and 287.
  MSG_GETUSERAREAS_REQ_T q{"A-1", "li", 0, 64};
  const std::string req = "<AreaID>A-1</AreaID><UserName>li</UserName><StartRow>0</StartRow><PageSize>64</PageSize>";
  EXPECT_EQ(pack_post(286, false, q), with_content("POST_MSG_GETUSERAREAS", false, req));
  EXPECT_EQ(pack_post(287, false, q), with_content("POST_MSG_GETUSERAREADEV", false, req));
  // The tree root request of 285 carries only a name.
  EXPECT_EQ(content_of(pack_post(285, false, PT_NAME_T{"li"})), "<Name>li</Name>");

  // The content's Type is the request's field, not the attribute.
  Record chnl = unpack(with_content("POST_MSG_GETUSERCHNL", false,
                                    "<DevID>" + std::string(24, 'd') + "</DevID><UserName>" + std::string(32, 'u') +
                                        "</UserName><Type>RES</Type><PageSize>8</PageSize>"));
  // The request direction unpacks with is_response 0.
  EXPECT_EQ(chnl->is_response, 0);
  const auto* cq = content_as<MSG_GETUSERCHNL_REQ_T>(chnl);
  ASSERT_TRUE(cq);
  // 24 and 32 characters sent, 23 and 31 kept.
  EXPECT_EQ(std::string(cq->DevID), std::string(23, 'd'));
  EXPECT_EQ(std::string(cq->UserName), std::string(31, 'u'));
  // The non-numeric text RES is expected to decode as 0.
  EXPECT_EQ(cq->Type, 0);
  EXPECT_EQ(cq->PageSize, 8);
}

TEST_F(PlatformOrg, UserTreeLists) {
  const std::string chnl = "<Chnl><ChannelID>C</ChannelID></Chnl>";
  // Count 2 with five channels: only the first two slots are filled.
  auto two = decode_content<MSG_GETUSERCHNL_RSP_T>("POST_MSG_GETUSERCHNL", true, 288,
                                                   "<Count>2</Count><Chnls>" + repeat(chnl, 5) + "</Chnls>");
  EXPECT_STREQ(two->Chnls[1].ChannelID, "C");
  EXPECT_STREQ(two->Chnls[2].ChannelID, "");
  // Count after the list: counts read, the channel item not.
  auto late = decode_content<MSG_GETUSERCHNL_RSP_T>("POST_MSG_GETUSERCHNL", true, 288,
                                                    "<Chnls>" + chnl + "</Chnls><Total>4</Total><Count>1</Count>");
  EXPECT_EQ(late->Count, 1);
  EXPECT_EQ(late->Total, 4);
  EXPECT_STREQ(late->Chnls[0].ChannelID, "");
  // A self-closing foreign <Zone/> still uses up slot 1.
  auto zone = decode_content<MSG_GETUSERAREAS_RSP_T>(
      "POST_MSG_GETUSERAREAS", true, 286,
      "<Count>3</Count><ChildAreas><Area><AreaName>a</AreaName></Area><Zone/><Area><AreaName>" +
          std::string(32, 'c') + "</AreaName></Area></ChildAreas>");
  EXPECT_STREQ(zone->ChildAreas[0].AreaName, "a");
  EXPECT_TRUE(all_zero(&zone->ChildAreas[1], sizeof zone->ChildAreas[1]));
  // 32 characters cut to 31.
  EXPECT_EQ(std::string(zone->ChildAreas[2].AreaName), std::string(31, 'c'));
  auto empty = zeroed<MSG_GETUSERAREAS_RSP_T>();
  // An all-zero list writes Count 0 and a self-closing <ChildAreas />.
  EXPECT_EQ(content_of(pack_post(286, true, *empty)), "<Total>0</Total><Count>0</Count><ChildAreas />");
  // A negative Count writes all 64 area slots.
  empty->Count = -1;
  EXPECT_EQ(occurrences(pack_post(286, true, *empty), "<Area>"), 64u);
  // The answer of 285 is a single root summary with IsLeaf and IsMP, not HasPerm.
  EXPECT_EQ(content_of(pack_post(285, true, MSG_GETUSERAREAROOT_RSP_T{"R", "root", 0, 1})),
            "<AreaID>R</AreaID><AreaName>root</AreaName><IsLeaf>0</IsLeaf><IsMP>1</IsMP>");
}

}  // namespace
