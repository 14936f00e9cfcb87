// The main window (dialog 102). For now an empty window with the program's
// caption stands in; the device and job lists follow.
#pragma once

#include "compat/ui/afx.h"

class CQuorvaneDlg : public CDialog {
 public:
  enum { IDD = 102 };
  CQuorvaneDlg();

 protected:
  BOOL OnInitDialog() override;
};
