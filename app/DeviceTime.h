// The time page: the clock of every logged-in device set by hand, and their
// NTP client and time zone.
#pragma once

#include "compat/ui/afx.h"

class CDeviceTime : public CDialog {
 public:
  enum {
    IDD = 138,
    IDC_ZONE = 1009,
    IDC_NTP = 1016,
    IDC_DATE = 1023,
    IDC_TIME = 1024,
    IDC_LOCAL_TIME = 1025,
    IDC_SET_TIME = 1026,
    IDC_SERVER = 1053,
    IDC_INTERVAL = 1054,
    IDC_DST = 1058,
    IDC_SAVE = 1068,
    IDC_REFRESH = 1069,
  };
  static constexpr int kZones = 26;

  explicit CDeviceTime(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnBnClickedGetLocalTime();
  void OnBnClickedSetTime();
  void OnBnClickedSave();
  void OnBnClickedRefresh();
  void OnBnClickedEnableNtp();
  // Shows the NTP record of a read answer (id 41) in the controls; the
  // answer of the time read (id 3) only lands in the record.
  void ShowRecord(int msg_id);

  int m_zoneHours[kZones] = {};

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CButton m_ntp, m_dst;
  CEdit m_server, m_interval;
  CComboBox m_zone;
  CDateTimeCtrl m_date, m_time;
};
