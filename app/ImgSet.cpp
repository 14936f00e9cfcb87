/*
 * Runs the image page: ten sliders, each with a value label, plus combos and check boxes, arranged
 * in three groups. Save puts the effect record into mode 0 with the first five slider positions
 * and sends it to every device. Refresh reads the effect and camera records from the current
 * device, and ShowRecord shows the effect record on those five sliders. Restore marks both records
 * with mode 1 and reads them again. Releasing the mouse button or an arrow key on a slider saves
 * at once.
 */
#include "app/ImgSet.h"

#include <string>

#include "app/PubData.h"

namespace {
constexpr const char* kSliderLabels[CImgSet::kSliders] = {
    "对比度", "亮度", "灰度", "饱和度", "锐度", "畸变校正强度", "曝光补偿", "宽动态", "白平衡红色强度", "白平衡蓝色轻度"};
}  // namespace

CImgSet::CImgSet(CWnd* parent) : CDialog(IDD, parent) {
  DefineDialog("", 510, 530);
  const int step = 25;
  // Slider k gets id IDC_FIRST_SLIDER + k and its value label gets IDC_FIRST_VALUE + k.
  // UpdateSliderLabels and DoDataExchange rely on this pairing.
  auto slider = [&](int k, int y) {
    DefineControl(Ctl::Static, -1, kSliderLabels[k], 20, y + 2, 120, 20);
    DefineControl(Ctl::Slider, IDC_FIRST_SLIDER + k, "", 146, y, 270, 22);
    DefineControl(Ctl::Static, IDC_FIRST_VALUE + k, "", 424, y + 2, 50, 20);
  };
  auto combo = [&](const char* label, int id, int x, int y) {
    DefineControl(Ctl::Static, -1, label, x, y + 3, 100, 20);
    DefineControl(Ctl::Combo, id, "", x + 104, y, 130, 24);
  };
  // Picture.
  DefineControl(Ctl::GroupBox, -1, "图像参数", 8, 2, 494, 7 * step + 28);
  // Rows are 25 units apart from 24, so slider 5 is at 149 and the rotate row at 174.
  for (int k = 0; k < 6; ++k) slider(k, 24 + k * step);
  combo("旋转", IDC_ROTATE, 20, 24 + 6 * step);
  DefineControl(Ctl::CheckBox, IDC_DEFOG, "去雾", 270, 27 + 6 * step, 70, 20);
  DefineControl(Ctl::CheckBox, IDC_MIRROR, "镜像", 345, 27 + 6 * step, 70, 20);
  DefineControl(Ctl::CheckBox, IDC_FLIP, "翻转", 420, 27 + 6 * step, 70, 20);
  // Exposure.
  int y0 = 2 + 7 * step + 36;
  DefineControl(Ctl::GroupBox, -1, "曝光参数", 8, y0, 494, 4 * step + 28);
  slider(6, y0 + 22);
  slider(7, y0 + 22 + step);
  combo("自动曝光模式", IDC_EXPOSURE_MODE, 20, y0 + 22 + 2 * step);
  combo("抗闪烁", IDC_ANTI_FLICKER, 262, y0 + 22 + 2 * step);
  combo("电子快门", IDC_SHUTTER, 20, y0 + 22 + 3 * step);
  combo("光圈类型", IDC_IRIS, 262, y0 + 22 + 3 * step);
  // White balance.
  y0 += 4 * step + 36;
  DefineControl(Ctl::GroupBox, -1, "白平衡参数", 8, y0, 494, 3 * step + 28);
  slider(8, y0 + 22);
  slider(9, y0 + 22 + step);
  combo("白平衡模式", IDC_WB_MODE, 20, y0 + 22 + 2 * step);
  y0 += 3 * step + 36;
  DefineControl(Ctl::Static, -1, "点击恢复默认后要保存后生效", 8, y0 + 6, 210, 20);
  DefineControl(Ctl::PushButton, IDC_SAVE, "保存", 222, y0, 80, 28);
  DefineControl(Ctl::PushButton, IDC_REFRESH, "刷新", 310, y0, 80, 28);
  DefineControl(Ctl::PushButton, IDC_RESTORE_DEFAULT, "恢复默认", 398, y0, 104, 28);
  MapCommand(IDC_SAVE, &CImgSet::OnBnClickedSave);
  MapCommand(IDC_REFRESH, &CImgSet::OnBnClickedRefresh);
  MapCommand(IDC_RESTORE_DEFAULT, &CImgSet::OnBnClickedRestoreDefault);
  MapCommand(IDC_MIRROR, &CImgSet::OnNothing);
}

void CImgSet::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (int k = 0; k < kSliders; ++k) DDX_Control(dx, IDC_FIRST_SLIDER + k, m_sliders[k]);
}

BOOL CImgSet::OnInitDialog() {
  CDialog::OnInitDialog();
  // Every slider gets the range 0 to 255, without a redraw.
  for (auto& s : m_sliders) s.SetRange(0, 255, FALSE);
  auto fill = [this](int id, std::initializer_list<const char*> texts) {
    // The combos have no member controls, so they are looked up by id.
    auto* c = static_cast<CComboBox*>(GetDlgItem(id));
    for (const char* t : texts) c->AddString(t);
  };
  fill(IDC_EXPOSURE_MODE, {"噪声优先", "帧率优先", "增益优先"});
  fill(IDC_ANTI_FLICKER, {"关闭", "50Hz", "60Hz"});
  fill(IDC_SHUTTER, {"自动快门", "1/25S", "1/50S", "1/100S", "1/500S", "1/1000S", "1/2000S", "1/5000S", "1/10000S"});
  fill(IDC_IRIS, {"手动光圈", "自动光圈"});
  fill(IDC_ROTATE, {"无", "旋转90度", "旋转270度"});
  fill(IDC_WB_MODE, {"自动白平衡", "手动白平衡"});
  return TRUE;
}

void CImgSet::OnBnClickedSave() {
  NET_DEV_PARAM_VIDEOIN_EFFECT_T& r = g_pubData.m_videoInEffect;
  // Mode 0 is stored together with the slider positions, which replaces a mode 1 left by a
  // restore.
  r.EffectMode = 0;
  r.CustomizeMode.Contrast = m_sliders[0].GetPos();
  r.CustomizeMode.Bright = m_sliders[1].GetPos();
  r.CustomizeMode.Hue = m_sliders[2].GetPos();
  r.CustomizeMode.Saturation = m_sliders[3].GetPos();
  r.CustomizeMode.Sharpness = m_sliders[4].GetPos();
  SendToAllDevices(kIdVideoInEffect, &r, sizeof r);
}

void CImgSet::OnBnClickedRefresh() {
  ReadFromCurrentDevice(kIdVideoInEffect, &g_pubData.m_videoInEffect, sizeof g_pubData.m_videoInEffect);
  ReadFromCurrentDevice(kIdCameraCfg, &g_pubData.m_cameraCfg, sizeof g_pubData.m_cameraCfg);
}

void CImgSet::OnBnClickedRestoreDefault() {
  g_pubData.m_videoInEffect.EffectMode = 1;
  g_pubData.m_cameraCfg.CameraMode = 1;
  // The marks are not a save: the read below is the newest of both records,
  // so its answer lands in them as a refresh's does, unless a save of the
  // page comes first.
  OnBnClickedRefresh();
}

void CImgSet::UpdateSliderLabels() {
  // Each label shows its slider's position as a decimal number.
  for (int k = 0; k < kSliders; ++k) SetDlgItemText(IDC_FIRST_VALUE + k, std::to_string(m_sliders[k].GetPos()));
}

void CImgSet::ShowRecord() {
  const NET_DEV_CUSTOMIZE_MODE_T& c = g_pubData.m_videoInEffect.CustomizeMode;
  const int values[5] = {c.Contrast, c.Bright, c.Hue, c.Saturation, c.Sharpness};
  // Only the first five sliders take values from the record; the labels of all ten are then
  // refreshed.
  for (int k = 0; k < 5; ++k) m_sliders[k].SetPos(values[k]);
  UpdateSliderLabels();
}

BOOL CImgSet::PreTranslateMessage(MSG* msg) {
  // A message with no window gets id 0, which lies outside the slider ids.
  const int id = msg->hwnd ? ::GetDlgCtrlID(msg->hwnd) : 0;
  // The slider ids must be contiguous from IDC_FIRST_SLIDER to IDC_LAST_SLIDER.
  const bool onSlider = id >= IDC_FIRST_SLIDER && id <= IDC_LAST_SLIDER;
  // After the mouse is released on a slider the page is saved, and the message still goes on to
  // the base class.
  if (msg->message == WM_LBUTTONUP && onSlider) {
    UpdateSliderLabels();
    OnBnClickedSave();
  } else if (msg->message == WM_KEYUP && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
    if (onSlider) {
      UpdateSliderLabels();
      OnBnClickedSave();
    }
    // The release of a left or right arrow key never reaches the base class, whether or not a
    // slider has the focus.
    return FALSE;
  }
  return CDialog::PreTranslateMessage(msg);
}
