/*
 * Runs the time page, which offers two ways of setting a device's clock. Its constructor lays out
 * the controls. OnInitDialog loads the PC's time into the date and time pickers, fills the zone
 * list and its hour table, and reads both records from the current device. Set time builds the
 * time record from the two pickers and sends it to every device. Save writes the NTP controls into
 * the shared NTP record and sends that record. Answers land in the shared records, and ShowRecord
 * copies only the NTP one back into the controls.
 */
#include "app/DeviceTime.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "app/PubData.h"

namespace {
const char* const kZoneNames[CDeviceTime::kZones] = {
    "(GMT-12:00)国际日期变更线西",
    "(GMT-11:00)中途岛，萨摩亚群岛",
    "(GMT-10:00)夏威夷",
    "(GMT-09:00)阿拉斯加",
    "(GMT-08:00)蒂华纳，下加利福尼亚州，太平洋时间(美国和加拿大)",
    "(GMT-07:00)奇瓦瓦，拉巴斯，马萨特兰",
    "(GMT-06:00)瓜达拉哈拉，墨西哥城，蒙特雷，萨斯科彻温，中部时间(美国和加拿大)",
    "(GMT-05:00)波哥大，利马，基多，东部部时间(美国和加拿大)，印第安纳州",
    "(GMT-04:00)加拉加斯，大西洋时间(加拿大)，圣地亚哥",
    "(GMT-03:00)巴西利亚，格陵兰，卡宴",
    "(GMT-02:00)中大西洋",
    "(GMT-01:00)佛得角群岛，亚速尔群岛",
    "(GMT+00:00)伦敦，都柏林，爱丁堡，里斯本",
    "(GMT+01:00)柏林，罗马，马德里，布鲁塞尔，阿姆斯特丹，哥本哈根",
    "(GMT+02:00)安曼，贝鲁特，开罗，明斯克",
    "(GMT+03:00)巴格达，第比利斯，科威特，莫斯科，圣彼得堡",
    "(GMT+04:00)阿布扎比，马斯喀特，埃里温，巴库",
    "(GMT+05:00)塔什干，伊斯兰堡，卡拉奇",
    "(GMT+06:00)阿拉木图，新西伯利亚，阿斯卡纳，达卡",
    "(GMT+07:00)卡拉斯诺亚尔斯克，曼谷，河内，雅加达",
    "(GMT+08:00)北京，重庆，香港特别行政区，乌鲁木齐，吉隆坡，新加坡，台北",
    "(GMT+09:00)大阪，札幌，东京，首尔，雅库茨克",
    "(GMT+10:00)布里斯班，霍巴特，堪培拉，墨尔本，悉尼",
    "(GMT+11:00)马加丹，索罗门群岛，新卡利多尼亚",
    "(GMT+12:00)奥克兰，惠灵顿，斐济",
    "(GMT+13:00)努库阿洛法",
};
}  // namespace

CDeviceTime::CDeviceTime(CWnd* parent) : CDialog(IDD, parent) {
  DefineDialog("", 510, 530);
  DefineControl(Ctl::GroupBox, -1, "手动更新时间", 10, 8, 490, 118);
  DefineControl(Ctl::Static, -1, "设备时间", 24, 42, 80, 22);
  DefineControl(Ctl::DateTime, IDC_DATE, "", 110, 38, 150, 26);
  DefineControl(Ctl::DateTime, IDC_TIME, "", 270, 38, 130, 26, kTimeFormat);
  DefineControl(Ctl::PushButton, IDC_LOCAL_TIME, "获取本地时间", 110, 80, 130, 30);
  DefineControl(Ctl::PushButton, IDC_SET_TIME, "保存", 270, 80, 90, 30);
  DefineControl(Ctl::GroupBox, -1, "NTP服务器配置", 10, 138, 490, 232);
  DefineControl(Ctl::CheckBox, IDC_NTP, "启用NTP", 24, 166, 140, 22);
  DefineControl(Ctl::Static, -1, "服务器IP", 24, 204, 80, 22);
  DefineControl(Ctl::Edit, IDC_SERVER, "", 110, 200, 220, 26);
  DefineControl(Ctl::Static, -1, "更新间隔", 24, 240, 80, 22);
  DefineControl(Ctl::Edit, IDC_INTERVAL, "", 110, 236, 90, 26);
  DefineControl(Ctl::Static, -1, "小时", 206, 240, 50, 22);
  DefineControl(Ctl::Static, -1, "时区", 24, 276, 80, 22);
  DefineControl(Ctl::Combo, IDC_ZONE, "", 110, 272, 380, 26);
  DefineControl(Ctl::CheckBox, IDC_DST, "启用夏令时", 24, 314, 160, 22, kDisabled);
  DefineControl(Ctl::PushButton, IDC_SAVE, "保存", 300, 384, 90, 30);
  DefineControl(Ctl::PushButton, IDC_REFRESH, "刷新", 400, 384, 90, 30);
  MapCommand(IDC_LOCAL_TIME, &CDeviceTime::OnBnClickedGetLocalTime);
  MapCommand(IDC_SET_TIME, &CDeviceTime::OnBnClickedSetTime);
  MapCommand(IDC_SAVE, &CDeviceTime::OnBnClickedSave);
  MapCommand(IDC_REFRESH, &CDeviceTime::OnBnClickedRefresh);
  MapCommand(IDC_NTP, &CDeviceTime::OnBnClickedEnableNtp);
}

void CDeviceTime::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_NTP, m_ntp);
  DDX_Control(dx, IDC_DST, m_dst);
  DDX_Control(dx, IDC_SERVER, m_server);
  DDX_Control(dx, IDC_INTERVAL, m_interval);
  DDX_Control(dx, IDC_ZONE, m_zone);
  DDX_Control(dx, IDC_DATE, m_date);
  DDX_Control(dx, IDC_TIME, m_time);
}

BOOL CDeviceTime::OnInitDialog() {
  CDialog::OnInitDialog();
  const time_t now = time(nullptr);
  m_date.SetTime(now);
  m_time.SetTime(now);
  for (int i = 0; i < kZones; ++i) {
    m_zone.AddString(kZoneNames[i]);
    // The hour of list row i is i - 12, which follows the label order: row 0 is -12, row 12 is 0,
    // row 20 is +8 and row 25 is +13.
    m_zoneHours[i] = i - 12;
  }
  // The DST box starts disabled and only becomes usable once the NTP box is checked, either by the
  // operator or by a record shown with NTP enabled.
  m_dst.EnableWindow(FALSE);
  // The answers arrive later; until then the controls keep their empty defaults.
  OnBnClickedRefresh();
  return TRUE;
}

void CDeviceTime::OnBnClickedGetLocalTime() {
  const time_t now = time(nullptr);
  m_date.SetTime(now);
  m_time.SetTime(now);
}

void CDeviceTime::OnBnClickedSetTime() {
  time_t date = 0, clock = 0;
  struct tm d {}, t {};
  // The date comes from one picker and the clock from the other, each split as local time. A
  // failed read or split shows the message and sends nothing.
  if (!m_date.GetTime(date) || !m_time.GetTime(clock) || !localtime_r(&date, &d) || !localtime_r(&clock, &t)) {
    MessageBox("设备时间无效，未发送");
    return;
  }
  NET_DEV_PARAM_TIME_T& r = g_pubData.m_time;
  // tm_year counts from 1900 and tm_mon from 0, so the device gets the full year and months 1 to
  // 12.
  r.Year = static_cast<uint16_t>(d.tm_year + 1900);
  r.Month = static_cast<uint8_t>(d.tm_mon + 1);
  r.Date = static_cast<uint8_t>(d.tm_mday);
  r.Hour = static_cast<uint8_t>(t.tm_hour);
  r.Minute = static_cast<uint8_t>(t.tm_min);
  r.Second = static_cast<uint8_t>(t.tm_sec);
  // tm_wday is 0 for Sunday through 6 for Saturday, so Day runs from 1 to 7, taken from the date
  // picker.
  r.Day = static_cast<uint8_t>(d.tm_wday + 1);
  SendToAllDevices(kIdTime, &r, sizeof r);
}

void CDeviceTime::OnBnClickedSave() {
  NET_DEV_PARAM_NTPCFG_T& r = g_pubData.m_ntpCfg;
  const std::string server = m_server.GetWindowText();
  std::memset(r.NTPServer.Addr, 0, sizeof r.NTPServer.Addr);
  // The field is zeroed first and at most one byte less than the field is copied, so the stored
  // text always ends in a NUL; a longer server text is cut.
  std::memcpy(r.NTPServer.Addr, server.data(), std::min(server.size(), sizeof r.NTPServer.Addr - 1));
  r.UpdateInterval = static_cast<int32_t>(GetDlgItemInt(IDC_INTERVAL));
  r.EnableNTP = m_ntp.GetCheck() == BST_CHECKED ? 1 : 0;
  r.EnableDST = m_dst.GetCheck() == BST_CHECKED ? 1 : 0;
  // With no zone selected, GetCurSel gives -1 and TimeZone keeps whatever value the record last
  // held.
  const int zone = m_zone.GetCurSel();
  if (zone >= 0 && zone < kZones) r.TimeZone = m_zoneHours[zone];
  SendToAllDevices(kIdNtpCfg, &r, sizeof r);
}

void CDeviceTime::OnBnClickedRefresh() {
  // Both answers go into the shared records; only the NTP one is then shown, through ShowRecord.
  ReadFromCurrentDevice(kIdNtpCfg, &g_pubData.m_ntpCfg, sizeof g_pubData.m_ntpCfg);
  ReadFromCurrentDevice(kIdTime, &g_pubData.m_time, sizeof g_pubData.m_time);
}

void CDeviceTime::OnBnClickedEnableNtp() { m_dst.EnableWindow(m_ntp.GetCheck() == BST_CHECKED); }

void CDeviceTime::ShowRecord(int msg_id) {
  // The manual-time pickers keep the PC's time they started with: a save
  // the operator did not change sends that time, never the clock one device
  // happened to answer with.
  if (msg_id != kIdNtpCfg) return;
  const NET_DEV_PARAM_NTPCFG_T& r = g_pubData.m_ntpCfg;
  m_ntp.SetCheck(r.EnableNTP ? BST_CHECKED : BST_UNCHECKED);
  m_dst.SetCheck(r.EnableDST ? BST_CHECKED : BST_UNCHECKED);
  // This is the same rule as the NTP box handler: DST is usable only when NTP is on.
  m_dst.EnableWindow(r.EnableNTP != 0);
  // The text is read up to the first NUL or the end of the field, so a device that fills the field
  // with no terminator still reads correctly.
  m_server.SetWindowText(std::string(r.NTPServer.Addr, strnlen(r.NTPServer.Addr, sizeof r.NTPServer.Addr)));
  // The value is passed as signed, so a negative interval from the device shows with its minus
  // sign.
  SetDlgItemInt(IDC_INTERVAL, static_cast<UINT>(r.UpdateInterval), TRUE);
  // A zone outside the list selects nothing (compared before any
  // arithmetic: the device may send any 32-bit value).
  int index = -1;
  // The hours in the table are all different, so at most one row matches. If none does, index
  // stays -1 and the selection is cleared.
  for (int i = 0; i < kZones; ++i)
    if (index < 0 && m_zoneHours[i] == r.TimeZone) index = i;
  m_zone.SetCurSel(index);
}
