// The IR-cut page: the day and night settings of the current device; its
// save records the switching mode.
#pragma once

#include "compat/ui/afx.h"

class CIrCutDlg : public CDialog {
 public:
  enum {
    IDD = 140,
    IDC_PERIOD4 = 1019,
    IDC_SAVE = 1018,
    IDC_AUTO = 1060,
    IDC_MANUAL = 1061,
    IDC_TIMED = 1062,
    IDC_COLOUR = 1063,
    IDC_SENSITIVITY = 1064,
    IDC_MODE = 1065,
    IDC_PERIOD1 = 1066,
    IDC_PERIOD2 = 1067,
    IDC_PERIOD3 = 1068,
    IDC_REFRESH = 1072,
  };
  // The check box of each period and its start and end pickers.
  static constexpr int kPeriods[4][3] = {
      {IDC_PERIOD1, 1069, 1070}, {IDC_PERIOD2, 1025, 1026}, {IDC_PERIOD3, 1027, 1028}, {IDC_PERIOD4, 1029, 1030}};

  explicit CIrCutDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnBnClickedRefresh();
  void OnBnClickedPeriod1() { OnPeriod(0); }
  void OnBnClickedPeriod2() { OnPeriod(1); }
  void OnBnClickedPeriod3() { OnPeriod(2); }
  void OnBnClickedPeriod4() { OnPeriod(3); }
  void OnBnClickedSave();
  // Shows the switching mode of the record.
  void ShowRecord();

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void OnPeriod(int period);
  CComboBox m_colour, m_sensitivity, m_mode;
};
