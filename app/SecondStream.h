// The "次码流" tab of the encoding page.
#pragma once

#include "app/StreamPage.h"

class CSecondStream : public CStreamPage {
 public:
  enum { IDD = 143 };
  explicit CSecondStream(CWnd* parent = nullptr) : CStreamPage(IDD, 320, 1, parent) {}
};
