// Pictures of the main window after a search of three simulated devices, in
// Chinese and in English, for a person to look at. They land in the build
// tree: <build>/pictures/mainwnd_chs.png and mainwnd_enu.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "compat/ui/testing.h"
#include "search/vuri_zer_test.h"
#include "sim/search_sim.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;
namespace ss = sim::search;

namespace {

TEST(MainWndPicture, AfterASearchOfThreeDevices) {
  mainwnd_test::InitOffscreenGui();
  std::string why;
  auto net = mainwnd_test::DeviceNetwork::Create(&why);
  if (!net) GTEST_SKIP() << "no test network here: " << why;
  ASSERT_TRUE(net->in_host());
  for (unsigned n = 1; n <= 3; ++n) {
    ss::DeviceIdentity id = ss::numbered_identity(n);
    id.run_time_s = 90061 * n;
    id.res_limit = static_cast<uint8_t>(n + 1);
    id.use_block3 = n == 2;
    net->sim().add(id);
  }
  ASSERT_TRUE(net->Start(&why)) << why;
  vuri_zer_test::set_time_scale(10);
  std::filesystem::create_directories(PICTURE_DIR);

  for (int lang : {0, 1}) {
    mainwnd_test::ProgramFiles files;
    files.Prepare(lang);
    ui::test::Reset();
    ui::test::SetTimeScale(0.1);
    const std::string path = std::string(PICTURE_DIR) + (lang == 0 ? "/mainwnd_chs.png" : "/mainwnd_enu.png");
    std::filesystem::remove(path);
    mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
      ui::test::Click(d, IDC_BTN_SEARCH);
      ASSERT_TRUE(ui::test::PumpUntil(
          [&] {
            auto rows = ui::test::State(d, IDC_LIST_DEVICES).rows;
            return rows.size() == 3 && !rows[0][9].empty();
          },
          6000));
      ui::test::Pump(100);
      EXPECT_TRUE(mainwnd_test::SavePicture(d, path));
    });
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    std::printf("[ picture ] %s\n", path.c_str());
  }
  vuri_zer_test::set_time_scale(1);
}

}  // namespace
