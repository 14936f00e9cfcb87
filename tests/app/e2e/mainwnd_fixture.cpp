/*
 * Prepares main-window end-to-end runs: a temporary program directory with copied language, option
 * and model files, an offscreen GUI, and simulated devices on a test network that the search
 * library is limited to. The dialog's four answer windows (search, status, P2P, manufacturing) are
 * held, so that their timers fire only when a test fires them. SearchSteps waits until the
 * simulator has seen each broadcast request and the device table holds the answers the devices'
 * scenarios let through, and only then fires the matching timer. Its since_ mark separates a
 * step's requests from earlier ones, and SearchCycle calls Begin, EndSearch, EndStatus, EndP2P and
 * EndManuf in that order.
 */
#include "tests/app/e2e/mainwnd_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "compat/sys.h"
#include "compat/ui/testing.h"
#include "search/vuri_zer_test.h"
#include "sim/search_wire.h"
#include "app/OptionObject.h"
#include "app/Settings.h"
#include "compat/profile.h"

namespace fs = std::filesystem;
namespace ss = sim::search;

namespace mainwnd_test {

// With overwrite 0, setenv keeps a platform already set in the environment; argc and argv are
// static so that they stay valid after return, as a Qt application object requires.
void InitOffscreenGui() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "test_app_e2e";
  static char* argv[] = {name, nullptr};
  compat::ui::InitGui(argc, argv);
}

// mkdtemp fills in the XXXXXX and creates the directory; on failure dir_ falls back to "/tmp"
// itself, which the destructor then leaves in place.
ProgramFiles::ProgramFiles() {
  char tmpl[] = "/tmp/kestrune-mainwnd-XXXXXX";
  const char* d = mkdtemp(tmpl);
  dir_ = d != nullptr ? d : "/tmp";
}

ProgramFiles::~ProgramFiles() {
  // The override is cleared before the directory goes, so that no later path lookup points into
  // it.
  compat::set_program_dir_override("");
  std::error_code ec;
  if (dir_ != "/tmp") fs::remove_all(dir_, ec);
}

// Copies overwrite what an earlier test changed or removed, such as a deleted depends.dll; copy
// errors are dropped into ec, so a missing source file just stays absent.
void ProgramFiles::Prepare(int language) {
  compat::set_program_dir_override(dir_);
  std::error_code ec;
  fs::create_directories(dir_ + "/Language", ec);
  const std::string src = APP_SOURCE_DIR;
  for (const char* f : {"Language/CHS.xml", "Language/ENU.xml", "depends.dll", "Options.ini"})
    fs::copy_file(src + "/" + f, dir_ + "/" + f, fs::copy_options::overwrite_existing, ec);
  // A device password of the test's own, so that nothing checks the shipped one.
  EXPECT_TRUE(compat::profile_write_string(kSettingsSection, "DefaultDevicePassword", kTestDevicePassword,
                                           OptionsIniPath()));
  // Language 0 loads the Chinese file; any other value loads the English one.
  const std::string lang = dir_ + (language == 0 ? "/Language/CHS.xml" : "/Language/ENU.xml");
  EXPECT_TRUE(g_optionObject.Load(lang.c_str())) << lang;
}

void RunMainWindow(const std::function<void(CQuorvaneDlg&)>& script,
                   const std::function<void(CDialog&)>& other) {
  CQuorvaneDlg dlg;
  bool ran = false;
  // The hook runs for each modal dialog: the script runs once, for the main window, and every
  // other dialog goes to `other` or, without one, ends with IDOK.
  compat::ui::test::SetModalHook([&](CDialog& d) {
    if (&d != &dlg) {
      if (other) other(d);
      else d.EndDialog(IDOK);
      return;
    }
    if (ran) return;
    ran = true;
    script(dlg);
    // Closing may be refused (a running job); the window ends all the same.
    compat::ui::test::CloseWindow(dlg);
    // If a running job made the window refuse to close, EndDialog still ends the modal loop, so
    // DoModal returns.
    if (dlg.IsCreated()) dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  // Cleared so that no later dialog calls a hook that refers to this call's dlg and flags.
  compat::ui::test::SetModalHook(nullptr);
  EXPECT_TRUE(ran) << "the main window did not run";
}

// Returns null when the test network cannot be made, with `why` filled in by the network; the
// simulator then runs in the device namespace, on its interface and address.
std::unique_ptr<DeviceNetwork> DeviceNetwork::Create(std::string* why) {
  std::unique_ptr<DeviceNetwork> d(new DeviceNetwork());
  d->net_ = sim::TestNetwork::create(why);
  if (!d->net_) return nullptr;
  d->host_ = std::make_unique<sim::NetnsScope>(d->net_->host_ns);
  ss::SearchSim::Options o;
  o.netns = d->net_->dev_ns;
  o.ifname = d->net_->dev_if;
  o.ipv4 = d->net_->dev_ip;
  d->sim_ = std::make_unique<ss::SearchSim>(o);
  return d;
}

bool DeviceNetwork::Start(std::string* why) {
  bool started = sim_->start(why);
  // The filter is set even if start failed, so that the library opens only the host side of the
  // test network.
  vuri_zer_test::set_adapter_filter({net_->host_if});
  return started;
}

DeviceNetwork::~DeviceNetwork() {
  // The simulator goes first and the network last, because the simulator runs in the network's
  // device namespace.
  sim_.reset();
  vuri_zer_test::set_adapter_filter({});
  host_.reset();
  net_.reset();
}

// Each failure writes its reason into `skip` and returns null; the time scale and retry delay are
// set only once the devices run.
std::unique_ptr<DeviceNetwork> StartSuiteNetwork(const std::vector<ss::DeviceIdentity>& devices, unsigned speed,
                                                 std::string* skip) {
  InitOffscreenGui();
  std::string why;
  std::unique_ptr<DeviceNetwork> net = DeviceNetwork::Create(&why);
  if (!net) {
    *skip = "no test network here: " + why;
    return nullptr;
  }
  if (!net->in_host()) {
    *skip = "cannot enter the host namespace";
    return nullptr;
  }
  for (const ss::DeviceIdentity& d : devices) net->sim().add(d);
  if (!net->Start(&why)) {
    *skip = "simulated devices do not start: " + why;
    return nullptr;
  }
  vuri_zer_test::set_time_scale(speed);
  quorvane_test::SetLibraryRetryDelayMs(10);
  return net;
}

// Answers a seen request as device `src_id`: the ids are swapped, and the message id, request
// number and port are kept, so that the library matches the answer to its query.
bool Answer(ss::SearchSim& sim, const ss::SeenRequest& req, const std::string& src_id,
            const std::vector<uint8_t>& payload) {
  ss::Wire w;
  w.src_id = src_id;
  w.dst_id = req.wire.src_id;
  w.msg_id = req.wire.msg_id;
  w.req_no = req.wire.req_no;
  w.type = 2;
  w.dir = 2;
  w.port = req.wire.port;
  w.version = ss::wire_version(w.dst_id);
  w.payload = payload;
  std::vector<uint8_t> dgram = ss::encode_wire(w);
  if (req.transport == ss::Transport::Udp) return sim.send_udp(req.mode, req.wire.port, dgram);
  // For link-layer requests the frame goes back to the requester's MAC from the simulator's, with
  // the EtherType big-endian in bytes 12 and 13, so a type of 0x1234 gives 0x12 and then 0x34.
  std::vector<uint8_t> frame(ss::kLinkHeader + dgram.size(), 0);
  std::memcpy(frame.data(), req.src_mac, 6);
  std::memcpy(frame.data() + 6, sim.mac(), 6);
  uint16_t type = req.mode == 1 ? ss::kEtherTypeMode1 : ss::kEtherTypeMode0;
  frame[12] = static_cast<uint8_t>(type >> 8);
  frame[13] = static_cast<uint8_t>(type);
  std::copy(dgram.begin(), dgram.end(), frame.begin() + ss::kLinkHeader);
  return sim.send_raw_frame(req.mode, frame);
}

void HoldAnswerWindows(CQuorvaneDlg& d) {
  for (UINT_PTR timer : {kTimerSearch, kTimerStatus, kTimerP2P, kTimerManuf}) compat::ui::test::HoldTimer(d, timer);
}

bool EndWindowOnce(CQuorvaneDlg& d, UINT_PTR timer, const std::function<bool()>& delivered, int timeout_ms) {
  // The timer is fired only if the wait succeeds in time; either failure gives false.
  return compat::ui::test::PumpUntil(delivered, timeout_ms) && compat::ui::test::FireTimer(d, timer);
}

namespace {

// Whether the program takes the answer of `dev` to `msg_id` into the table.
bool AnswerTaken(const ss::Device& dev, uint32_t msg_id) {
  const ss::Scenario& s = dev.scenario;
  // A silent device with only_msg_id 0 is silent for every message; otherwise only for that one.
  if (s.silent && (s.only_msg_id == 0 || s.only_msg_id == msg_id)) return false;
  if (s.spoof_requester || s.wrong_length) return false;
  switch (msg_id) {
    case J_MB_SysStatus_Id:
      return s.status == 0;
    case J_MB_ManufCfg_Id:
      return s.status == 0 && !s.manuf_828;
    default:
      return true;
  }
}

// Reads a big-endian 32-bit value: bytes 00 01 5F CD give 90061.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// Holds the table lock for the whole check; devices whose answer is not taken are skipped, so an
// empty or all-silent list gives true.
bool TableHoldsAnswers(const std::vector<ss::Device>& devices, uint32_t msg_id) {
  DeviceTable& table = TheDeviceTable();
  std::lock_guard<std::mutex> g(table.mutex());
  for (const ss::Device& dev : devices) {
    if (!AnswerTaken(dev, msg_id)) continue;
    const int i = table.FindDeviceIndex(dev.id.device_id.c_str());
    if (i < 0) return false;
    const DeviceEntry& e = table.entry(i);
    switch (msg_id) {
      case J_MB_SysStatus_Id:
        // The run time is compared with the first four bytes of the device's status answer.
        if (e.status.run_time != Be32(dev.status.data())) return false;
        break;
      case SADP_MSG_ID_P2P_CFG:
        if (std::memcmp(e.p2p, dev.p2p.data(), kP2PCfgSize) != 0) return false;
        break;
      case J_MB_ManufCfg_Id:
        if (std::memcmp(e.manuf, dev.manuf.data(), kManufCfgSize) != 0) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

namespace {

// Highest probe number answered so far.
std::atomic<unsigned> g_probes_answered{0};

// The user pointer carries the probe's number; the loop only ever raises the counter, so a late
// answer to an older probe cannot lower it.
int ProbeAnswered(void** user, sadp_rsp_t* rsp) {
  if (rsp == nullptr || rsp->src_id[0] == 0) return 0;  // a time-out
  const unsigned n = static_cast<unsigned>(reinterpret_cast<uintptr_t>(*user));
  unsigned seen = g_probes_answered.load();
  while (seen < n && !g_probes_answered.compare_exchange_weak(seen, n)) {
  }
  return 0;
}

// Waits until the search library has handed out every answer that reached it
// before the answer to a query of its own to device `dev_id`: the simulator
// answers requests in the order they come, and the library hands answers
// out in the order they arrive, each callback returning before the next.
bool LibraryCaughtUp(const std::string& dev_id, int timeout_ms) {
  static std::atomic<unsigned> probes{0};
  // Each call gets a new number, so a wait cannot be satisfied by the answer to an earlier probe.
  const unsigned n = ++probes;
  const sadp_cb_t cb = {reinterpret_cast<void*>(uintptr_t{n}), ProbeAnswered};
  if (sadp_query_dev(dev_id.c_str(), SADP_MSG_ID_DEV_INFO, &cb) != 0) return false;
  return compat::ui::test::PumpUntil([n] { return g_probes_answered.load() >= n; }, timeout_ms);
}

// Waits until the simulated devices have had a request to all devices of
// each of `msg_ids` sent from `since` on.
bool AnswersAsked(const ss::SearchSim& sim, const std::vector<uint32_t>& msg_ids,
                  std::chrono::steady_clock::time_point since, int timeout_ms) {
  return compat::ui::test::PumpUntil(
      [&] {
        // A fresh snapshot is read on each poll, and each message id needs at least one broadcast
        // request stamped at or after `since`.
        const std::vector<ss::SeenRequest> seen = sim.seen();
        for (uint32_t id : msg_ids) {
          bool found = false;
          for (const ss::SeenRequest& s : seen)
            found = found || (s.wire.msg_id == id && s.wire.dst_id == SADP_DST_ALL_DEVICE && s.at >= since);
          if (!found) return false;
        }
        return true;
      },
      timeout_ms);
}

// Waits until every device of `devs` has delivered its answers to the
// requests to all devices of `msg_ids` sent from `since` on: the simulator
// has answered them, the library has handed the answers out, and the table
// holds them. (An answer a scenario delays is waited for through the table.)
bool AnswersDelivered(const ss::SearchSim& sim, const std::vector<ss::Device>& devs,
                      const std::vector<uint32_t>& msg_ids, std::chrono::steady_clock::time_point since,
                      int timeout_ms) {
  namespace t = compat::ui::test;
  if (!AnswersAsked(sim, msg_ids, since, timeout_ms)) return false;
  for (const ss::Device& dev : devs) {
    // One probe, to the first device whose search answer is taken, is enough, since the library
    // hands answers out in arrival order; with no such device, only the table is waited for.
    if (!AnswerTaken(dev, SADP_MSG_ID_DEV_INFO)) continue;
    if (!LibraryCaughtUp(dev.id.device_id, timeout_ms)) return false;
    break;
  }
  return t::PumpUntil(
      [&] {
        for (uint32_t id : msg_ids)
          if (!TableHoldsAnswers(devs, id)) return false;
        return true;
      },
      timeout_ms);
}

}  // namespace

SearchSteps::SearchSteps(CQuorvaneDlg& d, const ss::SearchSim& sim, int timeout_ms)
    : d_(d), sim_(sim), timeout_ms_(timeout_ms) {
  // Copies the devices, scenarios included, as they are now; later scenario changes are not seen.
  for (size_t i = 0; i < sim.device_count(); ++i) devices_.push_back(sim.device(i));
  HoldAnswerWindows(d);
}

void SearchSteps::Begin() {
  // Taken before the click, so that the requests the click sends count.
  since_ = std::chrono::steady_clock::now();
  compat::ui::test::Click(d_, IDC_BTN_SEARCH);
}

bool SearchSteps::EndSearch() {
  // A silent device is waited for only until it had the request.
  if (!AnswersAsked(sim_, {SADP_MSG_ID_DEV_INFO}, since_, timeout_ms_)) return false;
  // The end of the search window lists the devices and opens the status
  // window.
  since_ = std::chrono::steady_clock::now();
  // The table must hold the search answers before the timer fires, because the end of the window
  // lists the rows.
  return EndWindowOnce(d_, kTimerSearch, [&] { return TableHoldsAnswers(devices_, SADP_MSG_ID_DEV_INFO); },
                       timeout_ms_);
}

bool SearchSteps::EndStatus() {
  if (!AnswersDelivered(sim_, devices_, {J_MB_SysStatus_Id}, since_, timeout_ms_)) return false;
  // Reset before firing, because the end of the status window opens the P2P and manufacturing
  // windows together; EndP2P keeps this mark, so EndManuf uses it too.
  since_ = std::chrono::steady_clock::now();
  return compat::ui::test::FireTimer(d_, kTimerStatus);
}

bool SearchSteps::EndP2P() {
  return AnswersDelivered(sim_, devices_, {SADP_MSG_ID_P2P_CFG}, since_, timeout_ms_) &&
         compat::ui::test::FireTimer(d_, kTimerP2P);
}

bool SearchSteps::EndManuf() {
  return AnswersDelivered(sim_, devices_, {J_MB_ManufCfg_Id}, since_, timeout_ms_) &&
         compat::ui::test::FireTimer(d_, kTimerManuf);
}

bool SearchCycle(CQuorvaneDlg& d, const ss::SearchSim& sim, int devices, int timeout_ms) {
  SearchSteps steps(d, sim, timeout_ms);
  steps.Begin();
  if (!steps.EndSearch()) return false;
  std::string want = g_optionObject.GetString("MainWnd", "SearchResult");
  // The X is replaced with the expected count, so "X devices found" with 3 gives "3 devices
  // found"; with 0 the cycle stops there, since no status window opens.
  want.replace(want.find('X'), 1, std::to_string(devices));
  if (compat::ui::test::State(d, IDC_STATIC_SEARCH).text != want) return false;
  if (devices == 0) return true;
  return steps.EndStatus() && steps.EndP2P() && steps.EndManuf();
}

}  // namespace mainwnd_test

// The picture is taken from the window layer's widget of the dialog.
#include <QPixmap>
#include <QWidget>

#include "compat/ui/detail.h"

namespace mainwnd_test {
// Gives false when the window has no widget, the grab is empty or the PNG cannot be written.
bool SavePicture(CWnd& wnd, const std::string& path) {
  const auto& impl = wnd.impl();
  if (!impl || !impl->widget) return false;
  QPixmap pic = impl->widget->grab();
  return !pic.isNull() && pic.save(QString::fromStdString(path), "PNG");
}
}  // namespace mainwnd_test
