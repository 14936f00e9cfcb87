// The application object: chooses the language, loads its texts and runs
// the main window.
#pragma once

class CQuorvaneApp {
 public:
  // Always false: the program ends when it returns.
  bool InitInstance();
};

extern CQuorvaneApp theApp;
