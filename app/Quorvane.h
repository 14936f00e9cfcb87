// The application object: chooses the language, loads its texts and runs
// the main window.
#pragma once

class CQuorvaneApp {
 public:
  // Always false: the program ends when it returns.
  bool InitInstance();
  // The process's exit status after InitInstance: 1 when the language file
  // could not be loaded, else 0 (also after Cancel in the language dialog).
  int m_exitCode = 0;
};

extern CQuorvaneApp theApp;
