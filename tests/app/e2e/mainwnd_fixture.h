// Shared pieces of the main-window suites: an offscreen GUI, a program
// directory of our own with the files the program reads, a modal run of the
// main window with a script, and hand-made answers of simulated devices.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/QuorvaneDlg.h"
#include "sim/search_sim.h"

namespace mainwnd_test {

// The device password the fixture writes into the test's own "Options.ini".
inline constexpr const char* kTestDevicePassword = "e2e-pass-3";

void InitOffscreenGui();

// A temporary program directory holding the model table and the language
// files; Prepare loads language 0 (Chinese) or 1 (English).
class ProgramFiles {
 public:
  ProgramFiles();
  ~ProgramFiles();
  void Prepare(int language);
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// Runs the main window modally, runs `script` once it shows, then closes it.
// Other modal dialogs go to `other`, or end with IDOK.
void RunMainWindow(const std::function<void(CQuorvaneDlg&)>& script,
                   const std::function<void(CDialog&)>& other = nullptr);

// Sends an answer to a request the simulator saw, from `src_id`, with the
// payload as given.
bool Answer(sim::search::SearchSim& sim, const sim::search::SeenRequest& req, const std::string& src_id,
            const std::vector<uint8_t>& payload);

}  // namespace mainwnd_test

namespace mainwnd_test {
// Saves a PNG of a window as it is drawn now.
bool SavePicture(CWnd& wnd, const std::string& path);
}  // namespace mainwnd_test
