// The image page: contrast, brightness, hue, saturation and sharpness of
// every logged-in device, sent as soon as a slider is released.
#pragma once

#include "compat/ui/afx.h"

class CImgSet : public CDialog {
 public:
  enum {
    IDD = 145,
    IDC_ROTATE = 1014,
    IDC_SHUTTER = 1015,
    IDC_DEFOG = 1016,
    IDC_MIRROR = 1017,
    IDC_FLIP = 1018,
    IDC_FIRST_SLIDER = 1033,  // 1033 .. 1042
    IDC_LAST_SLIDER = 1042,
    IDC_FIRST_VALUE = 1044,   // 1044 .. 1053
    IDC_WB_MODE = 1054,
    IDC_IRIS = 1055,
    IDC_ANTI_FLICKER = 1056,
    IDC_EXPOSURE_MODE = 1057,
    IDC_SAVE = 1058,
    IDC_RESTORE_DEFAULT = 1060,
    IDC_REFRESH = 1069,
  };
  static constexpr int kSliders = 10;

  explicit CImgSet(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnBnClickedSave();
  void OnBnClickedRefresh();
  void OnBnClickedRestoreDefault();
  void UpdateSliderLabels();
  // Shows the image-effect record in the five sliders it feeds.
  void ShowRecord();

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void OnNothing() {}
  CSliderCtrl m_sliders[kSliders];
};
