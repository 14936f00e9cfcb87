// The "三码流" tab of the encoding page.
#pragma once

#include "app/StreamPage.h"

class CThirdStream : public CStreamPage {
 public:
  enum { IDD = 144 };
  explicit CThirdStream(CWnd* parent = nullptr) : CStreamPage(IDD, 310, 2, parent) {}
};
