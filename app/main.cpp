// The program kestrune.
#include "app/Quorvane.h"
#include "compat/ui/afx.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (!compat::ui::InitGui(argc, argv)) {
    std::fprintf(stderr, "kestrune: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
    return 1;
  }
  // InitInstance runs the application to its end; the process then exits with theApp's m_exitCode.
  theApp.InitInstance();
  return theApp.m_exitCode;
}
