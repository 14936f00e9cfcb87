// The crop configuration of the selected devices: the rectangle that cuts
// black borders off the picture, sent with search request 80 to every
// selected device each time "设置" is pressed.
#pragma once

#include "app/DeviceTable.h"
#include "app/SearchPayloads.h"
#include "compat/ui/afx.h"

class CCropCfgDlg : public CDialog {
 public:
  enum {
    IDD = 151,
    IDC_ENABLE = 1161,
    IDC_X = 1162,
    IDC_Y = 1163,
    IDC_WIDTH = 1164,
    IDC_HEIGHT = 1165,
    IDC_USER = 1166,
    IDC_PASSWORD = 1167,
    IDC_COUNT = 1168,
    IDC_RES_WIDTH = 1169,
    IDC_RES_HEIGHT = 1170,
  };
  // `select` holds `count` indices into `table`.
  CCropCfgDlg(int count, const int* select, DeviceTable* table, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void InitControls();
  void OnBnClickedOk();
  // The payload of the controls' current values.
  CropPayload ReadPayload() const;

 private:
  int m_count;
  const int* m_select;
  DeviceTable* m_table;
};
