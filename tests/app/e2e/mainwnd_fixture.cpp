#include "tests/app/e2e/mainwnd_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

void InitOffscreenGui() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "test_app_e2e";
  static char* argv[] = {name, nullptr};
  compat::ui::InitGui(argc, argv);
}

ProgramFiles::ProgramFiles() {
  char tmpl[] = "/tmp/kestrune-mainwnd-XXXXXX";
  const char* d = mkdtemp(tmpl);
  dir_ = d != nullptr ? d : "/tmp";
}

ProgramFiles::~ProgramFiles() {
  compat::set_program_dir_override("");
  std::error_code ec;
  if (dir_ != "/tmp") fs::remove_all(dir_, ec);
}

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
  const std::string lang = dir_ + (language == 0 ? "/Language/CHS.xml" : "/Language/ENU.xml");
  EXPECT_TRUE(g_optionObject.Load(lang.c_str())) << lang;
}

void RunMainWindow(const std::function<void(CQuorvaneDlg&)>& script,
                   const std::function<void(CDialog&)>& other) {
  CQuorvaneDlg dlg;
  bool ran = false;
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
    if (dlg.IsCreated()) dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  compat::ui::test::SetModalHook(nullptr);
  EXPECT_TRUE(ran) << "the main window did not run";
}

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
  vuri_zer_test::set_adapter_filter({net_->host_if});
  return started;
}

DeviceNetwork::~DeviceNetwork() {
  sim_.reset();
  vuri_zer_test::set_adapter_filter({});
  host_.reset();
  net_.reset();
}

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
  std::vector<uint8_t> frame(ss::kLinkHeader + dgram.size(), 0);
  std::memcpy(frame.data(), req.src_mac, 6);
  std::memcpy(frame.data() + 6, sim.mac(), 6);
  uint16_t type = req.mode == 1 ? ss::kEtherTypeMode1 : ss::kEtherTypeMode0;
  frame[12] = static_cast<uint8_t>(type >> 8);
  frame[13] = static_cast<uint8_t>(type);
  std::copy(dgram.begin(), dgram.end(), frame.begin() + ss::kLinkHeader);
  return sim.send_raw_frame(req.mode, frame);
}

}  // namespace mainwnd_test

// The picture is taken from the window layer's widget of the dialog.
#include <QPixmap>
#include <QWidget>

#include "compat/ui/detail.h"

namespace mainwnd_test {
bool SavePicture(CWnd& wnd, const std::string& path) {
  const auto& impl = wnd.impl();
  if (!impl || !impl->widget) return false;
  QPixmap pic = impl->widget->grab();
  return !pic.isNull() && pic.save(QString::fromStdString(path), "PNG");
}
}  // namespace mainwnd_test
