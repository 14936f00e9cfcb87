// The "主码流" tab of the encoding page.
#pragma once

#include "app/StreamPage.h"

class CMainStream : public CStreamPage {
 public:
  enum { IDD = 142 };
  explicit CMainStream(CWnd* parent = nullptr) : CStreamPage(IDD, 330, 0, parent) {}
};
