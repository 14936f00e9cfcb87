// Shared pieces of the main-window suites: an offscreen GUI, a program
// directory of our own with the files the program reads, a modal run of the
// main window with a script, and hand-made answers of simulated devices.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/QuorvaneDlg.h"
#include "sim/netns.h"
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

// Simulated devices on the far side of a throw-away test network. The calling
// thread lives in the host namespace, and once started the search library
// opens only the host's end of the link. The destructor lifts that
// restriction and removes it all.
class DeviceNetwork {
 public:
  // Null with `why` set when no test network can be made here.
  static std::unique_ptr<DeviceNetwork> Create(std::string* why);
  ~DeviceNetwork();
  DeviceNetwork(const DeviceNetwork&) = delete;
  DeviceNetwork& operator=(const DeviceNetwork&) = delete;

  // False when the calling thread could not enter the host namespace.
  bool in_host() const { return host_->ok(); }
  // The simulator, empty until devices are added.
  sim::search::SearchSim& sim() { return *sim_; }
  // Starts the devices added so far and restricts the search library to the
  // host's end of the link; false with `why` set when they do not start.
  bool Start(std::string* why);
  const std::string& host_if() const { return net_->host_if; }
  sim::TestNetwork& net() { return *net_; }

 private:
  DeviceNetwork() = default;
  std::unique_ptr<sim::TestNetwork> net_;
  std::unique_ptr<sim::NetnsScope> host_;
  std::unique_ptr<sim::search::SearchSim> sim_;
};

// A test network with `devices` for a whole suite, started, the library's
// clock `speed` times faster and its start-up retries quick. Null with
// `skip` set when no test network can run here.
std::unique_ptr<DeviceNetwork> StartSuiteNetwork(const std::vector<sim::search::DeviceIdentity>& devices,
                                                 unsigned speed, std::string* skip);

// Sends an answer to a request the simulator saw, from `src_id`, with the
// payload as given.
bool Answer(sim::search::SearchSim& sim, const sim::search::SeenRequest& req, const std::string& src_id,
            const std::vector<uint8_t>& payload);

// The main window's answer windows (search, status, P2P, manufacturing),
// held: each stays open until the test ends it with EndWindowOnce, whatever
// the timers' scale. Call before the search starts.
void HoldAnswerWindows(CQuorvaneDlg& d);
// Ends the held answer window of `timer` once `delivered` holds; false when
// it did not hold within `timeout_ms` (a hang bound) or the window was not
// open.
bool EndWindowOnce(CQuorvaneDlg& d, UINT_PTR timer, const std::function<bool()>& delivered, int timeout_ms);
// Whether the device table holds what each of `devices` answers to `msg_id`
// (for the search: the device is listed). Devices whose scenario keeps that
// answer from being taken (silent, refusing, spoofed, malformed) are not
// looked at.
bool TableHoldsAnswers(const std::vector<sim::search::Device>& devices, uint32_t msg_id);
// One search through the whole chain, a window at a time, with the answer
// windows held, so that a test can look at what each window's end shows.
// The search window ends once the devices of `sim` have had the search
// request and every one that answers it is listed; each later window ends
// once the devices have answered its request, the search library has handed
// out every answer sent before a query of the test's own, and the table
// holds the answers. `timeout_ms` bounds each wait (a hang bound). Each End
// is false when its wait ran out or its window was not open.
class SearchSteps {
 public:
  // Holds the windows of `d`; `sim` must outlive the steps.
  SearchSteps(CQuorvaneDlg& d, const sim::search::SearchSim& sim, int timeout_ms);
  // Presses the search button.
  void Begin();
  bool EndSearch();
  // Its end opens the P2P and manufacturing windows.
  bool EndStatus();
  bool EndP2P();
  bool EndManuf();

 private:
  CQuorvaneDlg& d_;
  const sim::search::SearchSim& sim_;
  std::vector<sim::search::Device> devices_;
  int timeout_ms_;
  // When the requests of the windows now open were sent at the earliest.
  std::chrono::steady_clock::time_point since_;
};
// A search through the whole chain with the answer windows held, as
// SearchSteps goes; the result line at the end of the search window must
// count `devices`.
bool SearchCycle(CQuorvaneDlg& d, const sim::search::SearchSim& sim, int devices, int timeout_ms);

}  // namespace mainwnd_test

namespace mainwnd_test {
// Saves a PNG of a window as it is drawn now.
bool SavePicture(CWnd& wnd, const std::string& path);
}  // namespace mainwnd_test
