#include "app/StreamPage.h"

#include "app/PubData.h"

namespace {
struct Resolution {
  int code;
  const char* name;
};
constexpr Resolution kResolutions[] = {{0, "QCIF"},  {1, "CIF"},   {3, "D1"},    {4, "QQVGA"},
                                       {5, "QVGA"},  {6, "VGA"},   {7, "SVGA"},  {11, "UXGA"},
                                       {12, "720P"}, {13, "960P"}, {14, "1080P"}};
}  // namespace

std::string ResolutionName(int code) {
  for (const auto& r : kResolutions)
    if (r.code == code) return r.name;
  return "";
}

int ResolutionFromName(const std::string& name) {
  for (const auto& r : kResolutions)
    if (name == r.name) return r.code;
  return -1;
}

CStreamPage::CStreamPage(UINT templateId, int height, int stream, CWnd* parent)
    : CDialog(templateId, parent), m_stream(stream) {
  DefineDialog("", 470, height);
  const int lx = 12, cx = 104, rx = 240, rcx = 340, w = 120;
  DefineControl(Ctl::Static, -1, "帧率", lx, 16, 90, 22);
  DefineControl(Ctl::Edit, IDC_FRAME_RATE, "", cx, 12, w, 26);
  DefineControl(Ctl::Static, -1, "I帧间隔", rx, 16, 96, 22);
  DefineControl(Ctl::Edit, IDC_IFRAME_INTERVAL, "", rcx, 12, w, 26);
  DefineControl(Ctl::Static, -1, "分辨率", lx, 52, 90, 22);
  DefineControl(Ctl::Combo, IDC_RESOLUTION, "", cx, 48, w, 26);
  DefineControl(Ctl::Static, -1, "质量", rx, 52, 96, 22);
  DefineControl(Ctl::Combo, IDC_QUALITY, "", rcx, 48, w, 26);
  DefineControl(Ctl::Static, -1, "码率(kb/s)", lx, 88, 90, 22);
  DefineControl(Ctl::Edit, IDC_BITRATE, "", cx, 84, w, 26);
  DefineControl(Ctl::Static, -1, "制式", rx, 88, 96, 22);
  DefineControl(Ctl::Combo, IDC_STANDARD, "", rcx, 84, w, 26);
  DefineControl(Ctl::Static, -1, "位率类型", lx, 124, 90, 22);
  DefineControl(Ctl::Combo, IDC_BITRATE_TYPE, "", cx, 120, w, 26);
  DefineControl(Ctl::Static, -1, "编码等级", rx, 124, 96, 22);
  DefineControl(Ctl::Combo, IDC_PROFILE, "", rcx, 120, w, 26);
  DefineControl(Ctl::Static, -1, "编码模式", lx, 160, 90, 22);
  DefineControl(Ctl::Combo, IDC_ENCODE_MODE, "", cx, 156, w, 26);
  DefineControl(Ctl::CheckBox, IDC_FRAME_PRIORITY, "是否帧率优先", rx, 160, 180, 22);
}

void CStreamPage::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_RESOLUTION, m_resolution);
  DDX_Control(dx, IDC_QUALITY, m_quality);
  DDX_Control(dx, IDC_STANDARD, m_standard);
  DDX_Control(dx, IDC_BITRATE_TYPE, m_bitRateType);
  DDX_Control(dx, IDC_PROFILE, m_profile);
  DDX_Control(dx, IDC_ENCODE_MODE, m_encodeMode);
  DDX_Control(dx, IDC_FRAME_PRIORITY, m_framePriority);
}

BOOL CStreamPage::OnInitDialog() {
  CDialog::OnInitDialog();
  // The capability byte names the largest resolution code the stream
  // encodes; QCIF is never offered.
  const int largest = g_pubData.ResolutionCap(m_stream);
  m_resolutionNames.clear();
  for (const auto& r : kResolutions) {
    if (r.code == 0 || r.code > largest) continue;
    m_resolution.AddString(r.name);
    m_resolutionNames.push_back(r.name);
  }
  for (const char* t : {"最好", "次好", "较好", "一般", "较查", "差"}) m_quality.AddString(t);
  for (const char* t : {"PAL", "NTSC"}) m_standard.AddString(t);
  for (const char* t : {"定码流", "变码流", "按质量编码"}) m_bitRateType.AddString(t);
  for (const char* t : {"BASELINE", "MAIN", "HIGH"}) m_profile.AddString(t);
  m_encodeMode.AddString("H264");
  m_encodeMode.SetCurSel(0);
  return TRUE;
}

void CStreamPage::Show(const NET_DEV_ENCODE_STREAM_T& s) {
  SetDlgItemInt(IDC_FRAME_RATE, static_cast<UINT>(s.FrameRate), TRUE);
  SetDlgItemInt(IDC_IFRAME_INTERVAL, static_cast<UINT>(s.IframeInterval), TRUE);
  const std::string name = ResolutionName(s.ImageResolution);
  for (size_t i = 0; i < m_resolutionNames.size(); ++i) {
    if (!name.empty() && m_resolutionNames[i] == name) {
      m_resolution.SetCurSel(static_cast<int>(i));
      break;
    }
  }
  m_quality.SetCurSel(s.QPValue);
  SetDlgItemInt(IDC_BITRATE, static_cast<UINT>(s.BitRate), TRUE);
  m_framePriority.SetCheck(s.IsFrameRatePreferred ? BST_CHECKED : BST_UNCHECKED);
  m_standard.SetCurSel(s.VideoFormat);
  m_bitRateType.SetCurSel(s.BitRateType - 1);
  m_profile.SetCurSel(s.EncodeLevel);
}

bool CStreamPage::Save(NET_DEV_ENCODE_STREAM_T& s) {
  const int resolution = m_resolution.GetCurSel();
  const int quality = m_quality.GetCurSel(), standard = m_standard.GetCurSel();
  const int type = m_bitRateType.GetCurSel(), profile = m_profile.GetCurSel();
  if (resolution < 0 || resolution >= static_cast<int>(m_resolutionNames.size()) || quality < 0 || standard < 0 ||
      type < 0 || profile < 0)
    return false;
  s.FrameRate = static_cast<int32_t>(GetDlgItemInt(IDC_FRAME_RATE));
  s.IframeInterval = static_cast<int32_t>(GetDlgItemInt(IDC_IFRAME_INTERVAL));
  s.BitRate = static_cast<int32_t>(GetDlgItemInt(IDC_BITRATE));
  s.ImageResolution = ResolutionFromName(m_resolutionNames[resolution]);
  s.QPValue = quality;
  s.VideoFormat = standard;
  s.BitRateType = type + 1;
  s.EncodeLevel = profile;
  s.IsFrameRatePreferred = m_framePriority.GetCheck() == BST_CHECKED ? 1 : 0;
  return true;
}
