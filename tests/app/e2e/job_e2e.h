// Shared pieces of the end-to-end job suites: the simulated devices' control
// and data servers, and the steps of a job run in the main window.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "app/TaskSlot.h"
#include "app/UpgradeFileDlg.h"
#include "compat/ui/testing.h"
#include "sim/ctl_data_server.h"
#include "sim/ctl_server.h"
#include "sim/netns.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace job_e2e {

// The search chain runs this many times faster; the jobs' own waits (1 s
// poll, 180-poll stall limit, 60 s log-in wait, 1 s clean-up pause) run at
// this scale: a 50 ms poll, a 9 s stall limit, a 3 s log-in wait.
constexpr int kSearchSpeed = 5;
constexpr double kJobScale = 0.05;

inline sim::CtlDeviceIdentity JobIdentity() {
  sim::CtlDeviceIdentity id;
  id.password = mainwnd_test::kTestDevicePassword;
  return id;
}

// Servers of the simulated devices (every device address of the device
// namespace, one port each).
struct Servers {
  sim::CtlServer ctl{JobIdentity()};
  sim::CtlServer ctl_range{JobIdentity()};
  sim::CtlServer ctl_drop{JobIdentity()};
  sim::CtlServer ctl_refuse{JobIdentity()};
  sim::DataServer data;
  sim::DataServer data_drop;
  sim::DataServer data_stall;
  Servers() {
    for (sim::CtlServer* c : {&ctl, &ctl_range, &ctl_drop, &ctl_refuse}) c->set_check_credentials(true);
  }
};

// Starts `server` on every address of namespace `ns` at `port`.
inline bool StartIn(const std::string& ns, sim::CtlTcpServer& server, uint16_t port) {
  sim::NetnsScope in(ns);
  return in.ok() && server.start("0.0.0.0", port);
}

inline std::string P(const char* key) { return g_optionObject.GetString("PromptMsg", key); }

inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

inline std::string WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The file's bytes from `from` on.
inline std::string Slurp(const std::string& path, size_t from = 0) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::vector<std::string>> DevRows(CWnd& d) {
  return compat::ui::test::State(d, IDC_LIST_DEVICES).rows;
}

// A search through the whole chain: each answer window ends once the
// devices of `sim` have delivered every answer (a silent one's window ends
// once the others' answers are in).
inline bool FullCycle(CQuorvaneDlg& d, const sim::search::SearchSim& sim, int devices, int timeout_ms = 8000) {
  return mainwnd_test::SearchCycle(d, sim, devices, timeout_ms);
}

// Selects the device rows of `ips` (a click, then control-clicks).
inline void SelectRows(CQuorvaneDlg& d, const std::vector<std::string>& ips) {
  auto rows = DevRows(d);
  bool first = true;
  for (const std::string& ip : ips) {
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].size() > 4 && rows[r][4] == ip) {
        compat::ui::test::ClickRow(d, IDC_LIST_DEVICES, static_cast<int>(r), !first);
        first = false;
        break;
      }
    }
  }
}

// The job row of a device address (empty when none; the last one when
// several).
inline std::vector<std::string> JobRow(CWnd& d, const std::string& ip) {
  std::vector<std::string> found;
  for (auto& r : compat::ui::test::State(d, IDC_LIST_JOBS).rows)
    if (r.size() > 1 && r[1] == ip) found = r;
  return found;
}

inline bool AnySlotTaken() {
  for (int i = 0; i < kMaxTaskSlots; ++i)
    if (TaskSlots()[i].nUsing.load() != 0) return true;
  return false;
}

// Waits until the job list has at least `rows` rows and every slot is free.
inline bool WaitJobsEnd(CWnd& d, size_t rows, int timeout_ms) {
  namespace t = compat::ui::test;
  bool ok = t::PumpUntil([&] { return t::State(d, IDC_LIST_JOBS).rows.size() >= rows && !AnySlotTaken(); },
                         timeout_ms);
  t::Pump(50);
  return ok;
}

// The job dialog: the file through Browse, then Start and OK.
inline std::function<void(CDialog&)> ChooseFileAndStart(const std::string& file) {
  return [file](CDialog& dlg) {
    namespace t = compat::ui::test;
    t::QueueFileDialogAnswer({file});
    t::Click(dlg, CUpgradeFileDlg::IDC_BTN_BROWSE);
    t::QueueMessageBoxAnswer(IDOK);
    t::Click(dlg, CUpgradeFileDlg::IDC_BTN_START);
  };
}

// Files of the upload sessions (opening id `open_id`) from session `from`
// on, by the device address they reached.
inline std::map<std::string, std::string> Uploads(const sim::DataServer& data, size_t from, uint16_t open_id) {
  std::map<std::string, std::string> out;
  auto sessions = data.sessions();
  for (size_t i = from; i < sessions.size(); ++i)
    if (sessions[i].open_id == open_id) out[sessions[i].local] = sessions[i].file;
  return out;
}

}  // namespace job_e2e
