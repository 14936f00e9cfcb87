/*
 * Lays out and runs the form shared by the encoding page's stream tabs. The constructor defines
 * the controls, DoDataExchange binds the combo boxes, and OnInitDialog fills the lists. Show then
 * maps a stream record onto the controls, and Save writes the controls back into a record. The
 * resolution list depends on the stream's capability, so m_resolutionNames records which names
 * were offered, in combo order. Show and Save use combo indexes, so they need OnInitDialog to have
 * run first.
 */
#include "app/StreamPage.h"

#include <iterator>

#include "app/PubData.h"

namespace {
struct Resolution {
  int code;
  const char* name;
};
// The codes have gaps (2 and 8 to 10 are absent), so lookups search the table instead of indexing
// it. Table order is also the order of the resolution combo.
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
  // Two columns of labelled controls, five rows.
  const struct {
    const char* label;
    int id;
    Ctl kind;
  } cells[] = {
      {"帧率", IDC_FRAME_RATE, Ctl::Edit},          {"I帧间隔", IDC_IFRAME_INTERVAL, Ctl::Edit},
      {"分辨率", IDC_RESOLUTION, Ctl::Combo},       {"质量", IDC_QUALITY, Ctl::Combo},
      {"码率(kb/s)", IDC_BITRATE, Ctl::Edit},       {"制式", IDC_STANDARD, Ctl::Combo},
      {"位率类型", IDC_BITRATE_TYPE, Ctl::Combo},   {"编码等级", IDC_PROFILE, Ctl::Combo},
      {"编码模式", IDC_ENCODE_MODE, Ctl::Combo},
  };
  // Even cells go in the left column (x=12), odd cells in the right (x=240), and each pair of
  // cells takes a 36-pixel row. For example, cell 5 (制式) sits at y=12+2*36=84, with its combo at
  // x=240+92+8=340. The ninth cell is alone on the last row at y=156, and the check box fills the
  // right side there.
  for (size_t k = 0; k < std::size(cells); ++k) {
    const int x = k % 2 == 0 ? 12 : 240, y = 12 + static_cast<int>(k / 2) * 36;
    DefineControl(Ctl::Static, -1, cells[k].label, x, y + 4, 90, 22);
    DefineControl(cells[k].kind, cells[k].id, "", x + 92 + (k % 2) * 8, y, 120, 26);
  }
  DefineControl(Ctl::CheckBox, IDC_FRAME_PRIORITY, "是否帧率优先", 240, 160, 180, 22);
}

void CStreamPage::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // Only the combos and the check box are bound. The three edits are read and written by id
  // through Get/SetDlgItemInt.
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
  // With a capability of 12, for example, QCIF is skipped, CIF through UXGA and 720P are listed,
  // and 960P and 1080P are left out. Index i of the combo matches m_resolutionNames[i].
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
  // Values outside a list select nothing; the device may send any 32-bit
  // value, so nothing is computed on one before it is compared.
  const std::string name = ResolutionName(s.ImageResolution);
  // The record's code is turned into a name and searched among the offered names. An unknown code
  // gives "", and an offered list without that name (960P under a capability of 12) leaves -1.
  int resolution = -1;
  for (size_t i = 0; i < m_resolutionNames.size() && resolution < 0; ++i)
    if (!name.empty() && m_resolutionNames[i] == name) resolution = static_cast<int>(i);
  m_resolution.SetCurSel(resolution);
  m_quality.SetCurSel(s.QPValue);
  SetDlgItemInt(IDC_BITRATE, static_cast<UINT>(s.BitRate), TRUE);
  m_framePriority.SetCheck(s.IsFrameRatePreferred ? BST_CHECKED : BST_UNCHECKED);
  m_standard.SetCurSel(s.VideoFormat);
  // The record counts bit-rate types from 1 while the combo counts from 0. So 1 selects 定码流, 3
  // selects 按质量编码, and 0 or anything above the combo's count selects nothing.
  m_bitRateType.SetCurSel(s.BitRateType >= 1 && s.BitRateType <= m_bitRateType.GetCount() ? s.BitRateType - 1 : -1);
  m_profile.SetCurSel(s.EncodeLevel);
}

bool CStreamPage::Save(NET_DEV_ENCODE_STREAM_T& s) {
  const int resolution = m_resolution.GetCurSel();
  const int quality = m_quality.GetCurSel(), standard = m_standard.GetCurSel();
  const int type = m_bitRateType.GetCurSel(), profile = m_profile.GetCurSel();
  // Every selection is checked before any field is written, which is what keeps the record
  // unchanged on false.
  if (resolution < 0 || resolution >= static_cast<int>(m_resolutionNames.size()) || quality < 0 || standard < 0 ||
      type < 0 || profile < 0)
    return false;
  s.FrameRate = static_cast<int32_t>(GetDlgItemInt(IDC_FRAME_RATE));
  s.IframeInterval = static_cast<int32_t>(GetDlgItemInt(IDC_IFRAME_INTERVAL));
  s.BitRate = static_cast<int32_t>(GetDlgItemInt(IDC_BITRATE));
  s.ImageResolution = ResolutionFromName(m_resolutionNames[resolution]);
  s.QPValue = quality;
  s.VideoFormat = standard;
  // Reverses the 1-based shift that Show applies.
  s.BitRateType = type + 1;
  s.EncodeLevel = profile;
  s.IsFrameRatePreferred = m_framePriority.GetCheck() == BST_CHECKED ? 1 : 0;
  return true;
}
