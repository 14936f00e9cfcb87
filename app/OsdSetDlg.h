// The OSD page: whether the time, a text and the bit rate are shown on the
// picture of every logged-in device, where, and in which colour.
#pragma once

#include <string>

#include "compat/ui/afx.h"

class COsdSetDlg : public CDialog {
 public:
  enum {
    IDD = 148,
    IDC_TEXT_Y = 1057,
    IDC_SAVE = 1070,
    IDC_REFRESH = 1071,
    IDC_TIME_COLOUR = 1072,
    IDC_TEXT_COLOUR = 1073,
    IDC_TIME_X = 1074,
    IDC_TIME_Y = 1075,
    IDC_TEXT_X = 1076,
    IDC_SHOW_TEXT = 1077,
    IDC_SHOW_TIME = 1078,
    IDC_TEXT = 1079,
    IDC_SHOW_BITRATE = 1080,
    IDC_INVERT = 1081,
    IDC_APPLY_COLOUR = 1082,
  };
  // TextData holds 64 bytes with its terminator.
  static constexpr size_t kTextBytes = 64;

  explicit COsdSetDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnBnClickedSave();
  void OnBnClickedRefresh();
  // Shows the OSD record in the controls the save reads.
  void ShowRecord();

  // The text as the last save converted it.
  std::string m_utf8Text;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CColorButton m_timeColour, m_textColour;
};
