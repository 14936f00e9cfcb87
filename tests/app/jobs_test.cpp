// What the jobs do with the client library's callbacks, without a device:
// the slot's log-in flag and percent, the file reads of an upload, the
// export's file, and the file names of a several-device export.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/AppLog.h"
#include "app/JobWorker.h"
#include "app/TaskSlot.h"
#include "helpers.h"

namespace {

class JobCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTaskSlots();
    slot_ = &TaskSlots()[5];
  }
  void TearDown() override {
    std::lock_guard<std::recursive_mutex> g(slot_->lock);
    if (slot_->file != nullptr) fclose(slot_->file);
    slot_->file = nullptr;
    ResetTaskSlots();
  }
  // From a fresh slot with a connection: hands the upload callbacks
  // `values` in order, where 0 stands for the control connection's close;
  // `at_close` runs after each close.
  void Feed(const std::vector<int>& values, const std::function<void()>& at_close = {}) {
    ResetTaskSlots();
    slot_->pUsrHdl = reinterpret_cast<vmx_conn_t*>(&conn_);
    FeedMore(values, at_close);
  }
  // Hands on more values as Feed does, to the slot as it is.
  void FeedMore(const std::vector<int>& values, const std::function<void()>& at_close = {}) {
    vmx_progress_cb_t progress{slot_, nullptr};
    vmx_conn_cb_t events{slot_, nullptr};
    for (int v : values) {
      if (v == 0) {
        vmx_event_t close{VMX_EVENT_CLOSE, 0, 0, nullptr};
        EXPECT_EQ(event_callback(&events, &close), 0);
        if (at_close) at_close();
      } else {
        EXPECT_EQ(__progress_cb(&progress, v), 0);
      }
    }
  }
  TaskSlot* slot_ = nullptr;
  TempDir dir_;
  int conn_ = 0;  // stands in for a job's connection; never used as one
};

TEST_F(JobCallbacks, EventsSetTheLogInFlagAndAnOfflineDeviceNegatesThePercent) {
  vmx_conn_cb_t block{slot_, nullptr};
  vmx_event_t open{VMX_EVENT_OPEN, 0, 0, nullptr};
  int conn = 0;  // stands in for the job's connection; never used as one
  slot_->pUsrHdl = reinterpret_cast<vmx_conn_t*>(&conn);
  slot_->loginFlag = 0;
  EXPECT_EQ(event_callback(&block, &open), 0);
  EXPECT_EQ(slot_->loginFlag.load(), 1);

  struct {
    int err, flag;
  } errors[] = {{1, -1}, {9, -9}, {-7, -7}, {INT_MIN, INT_MIN}, {INT_MAX, -INT_MAX}};
  for (auto& e : errors) {
    vmx_event_t ev{VMX_EVENT_OPEN, e.err, 0, nullptr};
    EXPECT_EQ(event_callback(&block, &ev), e.err);
    EXPECT_EQ(slot_->loginFlag.load(), e.flag) << e.err;
  }

  struct {
    int before, after;
  } offline[] = {{37, -37}, {1, -1}, {0, 0}, {100, 100}, {-3, -3}};
  vmx_event_t close{VMX_EVENT_CLOSE, 0, 0, nullptr};
  for (auto& o : offline) {
    slot_->percent = o.before;
    EXPECT_EQ(event_callback(&block, &close), 0);
    EXPECT_EQ(slot_->percent.load(), o.after) << o.before;
  }
  vmx_event_t alarm{1012, 0, 0, nullptr};
  EXPECT_EQ(event_callback(&block, &alarm), 0);
  vmx_conn_cb_t none{nullptr, nullptr};
  EXPECT_EQ(event_callback(&none, &open), -1);
  EXPECT_EQ(event_callback(nullptr, &open), 0);
  slot_->pUsrHdl = nullptr;
}

TEST_F(JobCallbacks, AnEventOfAClosedConnectionLeavesTheReleasedSlotFree) {
  // The job's clean-up released slot 0 while the library was delivering an
  // event of the connection it closed.
  TaskSlot& s = TaskSlots()[0];
  s.nUsing = 1;
  {
    std::lock_guard<std::recursive_mutex> g(s.lock);
    LogoutDev(0);
  }
  s.percent = 40;
  vmx_conn_cb_t block{&s, nullptr};
  vmx_event_t late[] = {{VMX_EVENT_OPEN, 9, 0, nullptr}, {VMX_EVENT_OPEN, 0, 0, nullptr},
                        {VMX_EVENT_CLOSE, 0, 0, nullptr}};
  for (vmx_event_t& ev : late) event_callback(&block, &ev);
  EXPECT_EQ(s.loginFlag.load(), -1);
  EXPECT_EQ(s.percent.load(), 40);
  std::lock_guard<std::mutex> g(SlotAllocLock());
  EXPECT_EQ(AllocTaskSlot(), 0);
}

TEST_F(JobCallbacks, UploadReadsAreCutTo32KiBAndFollowTheOffset) {
  std::string data(100000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + 3);
  Spit(dir_ / "fw.bin", data);
  vmx_file_cb_t block{slot_, nullptr, nullptr};
  std::vector<char> buf(65536);
  int size = 65536;
  EXPECT_EQ(__file_read_cb(&block, 0, buf.data(), &size), 0);
  EXPECT_EQ(size, 0);  // no file yet
  EXPECT_EQ(__file_size_cb(&block), -1);

  slot_->file = fopen((dir_ / "fw.bin").c_str(), "rb");
  ASSERT_NE(slot_->file, nullptr);
  EXPECT_EQ(__file_size_cb(&block), 100000);
  size = 65536;
  EXPECT_EQ(__file_read_cb(&block, 1000, buf.data(), &size), 0);
  ASSERT_EQ(size, 32768);
  EXPECT_EQ(std::string(buf.data(), 32768), data.substr(1000, 32768));
  size = 8192;
  EXPECT_EQ(__file_read_cb(&block, 99000, buf.data(), &size), 0);
  ASSERT_EQ(size, 1000);  // the rest of the file
  EXPECT_EQ(std::string(buf.data(), 1000), data.substr(99000));

  vmx_progress_cb_t progress{slot_, nullptr};
  EXPECT_EQ(__progress_cb(&progress, 42), 0);
  EXPECT_EQ(slot_->percent.load(), 42);
  vmx_progress_cb_t none{nullptr, nullptr};
  EXPECT_EQ(__progress_cb(&none, 42), -1);
}

TEST_F(JobCallbacks, TheFileSizeLogNamesTheSlotAndItsFile) {
  log_uninit();
  ASSERT_EQ(log_set_default(), 0);
  ASSERT_EQ(log_set_path(dir_ / "ZK.log"), 0);
  ASSERT_EQ(log_init(), 0);
  vmx_file_cb_t block{slot_, nullptr, nullptr};
  EXPECT_EQ(__file_size_cb(&block), -1);  // the slot has no file
  log_uninit();
  char want[96];
  std::snprintf(want, sizeof want, "__file_size_cb param invalid upg %p, upgFp %p", static_cast<void*>(slot_),
                static_cast<void*>(nullptr));
  EXPECT_NE(Slurp(dir_ / "ZK.log").find(want), std::string::npos) << Slurp(dir_ / "ZK.log");
}

TEST_F(JobCallbacks, ExportWritesTheDataEventAndEndsOnAnError) {
  slot_->file = fopen((dir_ / "out.param").c_str(), "wb");
  ASSERT_NE(slot_->file, nullptr);
  vmx_stream_cb_t block{slot_, nullptr};
  std::string file = "parameters\0with a zero and more";
  file.push_back('\0');
  vmx_event_t open{VMX_STREAM_OPEN, 0, 0, nullptr};
  EXPECT_EQ(export_stream_callback(&block, &open), 0);
  EXPECT_EQ(slot_->percent.load(), 0);
  vmx_event_t data{VMX_STREAM_DATA, 0, int32_t(file.size()), file.data()};
  EXPECT_EQ(export_stream_callback(&block, &data), 0);
  EXPECT_EQ(slot_->percent.load(), 100);
  // The channel closing after the whole file does not undo the export.
  vmx_event_t broken{VMX_STREAM_CLOSE, -1, 0, nullptr};
  EXPECT_EQ(export_stream_callback(&block, &broken), -1);
  EXPECT_EQ(slot_->percent.load(), 100);
  fclose(slot_->file);
  slot_->file = nullptr;
  EXPECT_EQ(Slurp(dir_ / "out.param"), file);

  // A refusal before any data ends the job as an I/O error.
  slot_->percent = 0;
  vmx_event_t refused{VMX_STREAM_CLOSE, 5, 0, nullptr};
  EXPECT_EQ(export_stream_callback(&block, &refused), -1);
  EXPECT_EQ(slot_->percent.load(), -1);

  // A file that does not take the data is a failed export, not a finished one.
  slot_->percent = 0;
  slot_->file = fopen("/dev/full", "wb");
  if (slot_->file == nullptr) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(export_stream_callback(&block, &data), 0);
  EXPECT_EQ(slot_->percent.load(), -1);
}

TEST_F(JobCallbacks, TheFirstValueAnswersTheOpeningAndAHundredStays) {
  vmx_progress_cb_t block{slot_, nullptr};
  struct {
    const char* name;
    std::vector<int> values;  // progress values in order; 0: the control connection closes
    int percent;
    bool refused;
  } cases[] = {
      {"the device restarts after 100", {1, 40, 100, -1}, 100, false},
      {"restarts and its control connection closes first", {1, 100, 0, -1}, 100, false},
      {"falls silent after 100", {1, 100, -3}, 100, false},
      {"refuses with 5", {5}, 5, true},
      {"refuses, then goes away", {5, 0, -1}, 5, true},
      {"refuses with 100", {100}, 100, true},
      {"the channel fails before the answer", {-2}, -2, false},
      {"lost at 37 %", {1, 37, -1}, -1, false},
      {"reports a bad file", {1, 20, -12}, -12, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(c.values);
    EXPECT_EQ(slot_->percent.load(), c.percent);
    EXPECT_EQ(slot_->refused.load(), c.refused);
    EXPECT_TRUE(JobOver(*slot_));
    slot_->pUsrHdl = nullptr;
  }
  // Accepted and under way: the job goes on.
  ResetTaskSlots();
  EXPECT_EQ(__progress_cb(&block, 1), 0);
  EXPECT_EQ(__progress_cb(&block, 60), 0);
  EXPECT_FALSE(JobOver(*slot_));
  // A refusal has failed whatever its code; the same number from a running
  // upload is progress.
  EXPECT_EQ(JobStateText(5, true), JobStateText(150));
  EXPECT_EQ(JobStateText(100, true), JobStateText(150));
  EXPECT_EQ(JobStateText(5), JobStateText(50));
}

TEST_F(JobCallbacks, AControlCloseDuringAnAcceptedUploadLeavesTheEndToTheDataChannel) {
  struct {
    const char* name;
    std::vector<int> values;  // progress values in order; 0: the control connection closes
    bool over_at_close;       // the job has ended right after the (first) close
    int percent;
    bool finished;
  } cases[] = {
      {"100 after the close", {1, 78, 0, 100}, false, 100, true},
      {"100 after the close at once", {1, 0, 100, -1}, false, 100, true},
      {"two closes, then 100", {1, 40, 0, 0, 100}, false, 100, true},
      // The failure the close gives by itself: minus the percent reached.
      {"the data channel closes after it", {1, 78, 0, -1}, false, -78, false},
      {"the data channel times out after it", {1, 0, -3}, false, -1, false},
      {"the data channel fails twice after it", {1, 78, 0, -1, -2}, false, -78, false},
      {"the data channel has failed before", {1, 40, -1, 0}, true, -1, false},
      {"the device reports a bad file after it", {1, 20, 0, -12}, false, -12, false},
      {"not accepted yet", {0}, false, 0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    Feed(c.values, [&] {
      if (!closed) {
        EXPECT_EQ(JobOver(*slot_), c.over_at_close);
      }
      closed = true;
    });
    EXPECT_EQ(slot_->percent.load(), c.percent);
    EXPECT_EQ(slot_->finished.load(), c.finished);
    EXPECT_FALSE(slot_->refused.load());
    slot_->pUsrHdl = nullptr;
  }
}

TEST_F(JobCallbacks, AStalledJobEndsOnceAndItsRowKeepsThePercentOfThatEnd) {
  struct {
    const char* name;
    std::vector<int> before, after;  // progress values around the stall decision; 0: the control connection closes
    bool timed_out;
    bool finished;
    const char* progress;  // the row's percent column once the worker's last update is drawn
  } cases[] = {
      {"100 after the decision", {1}, {100}, true, false, "-1"},
      {"silent at 99, then 100 and the restart", {1, 99}, {100, 0, -1}, true, false, "-99"},
      {"the device goes away after the decision", {1, 40}, {0, -1}, true, false, "-40"},
      {"no answer to the opening yet", {}, {1, 100}, true, false, "-0"},
      {"100 just before the decision", {1, 100}, {}, false, true, "100"},
      {"refused just before the decision", {5}, {100}, false, false, "5"},
      {"lost just before the decision", {1, 37, -1}, {}, false, false, "-1"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(c.before);
    const bool timed_out = TimeOutStalledJob(slot_);
    FeedMore(c.after);
    EXPECT_EQ(timed_out, c.timed_out);
    EXPECT_EQ(slot_->finished.load(), c.finished);
    // The worker posts the time-out update only for a job that timed out;
    // the window draws it with the slot's percent when it gets to it.
    const JobRowTexts row = JobRowText(slot_->percent.load(), slot_->refused.load(), timed_out ? kStallPolls : 0);
    EXPECT_EQ(row.progress, c.progress);
    slot_->pUsrHdl = nullptr;
  }

  // An export that times out before its file came writes nothing afterwards.
  ResetTaskSlots();
  const std::string out = dir_ / "late.param";
  slot_->file = fopen(out.c_str(), "wb");
  ASSERT_NE(slot_->file, nullptr);
  ASSERT_TRUE(TimeOutStalledJob(slot_));
  vmx_stream_cb_t block{slot_, nullptr};
  const std::string file = "parameters";
  vmx_event_t data{VMX_STREAM_DATA, 0, int32_t(file.size()), const_cast<char*>(file.data())};
  EXPECT_EQ(export_stream_callback(&block, &data), 0);
  vmx_event_t broken{VMX_STREAM_CLOSE, -1, 0, nullptr};
  EXPECT_EQ(export_stream_callback(&block, &broken), -1);
  EXPECT_EQ(slot_->percent.load(), 0);
  fclose(slot_->file);
  slot_->file = nullptr;
  EXPECT_EQ(Slurp(dir_ / "late.param"), "");
}

TEST_F(JobCallbacks, AnExportReplacesItsTargetOnlyWithTheWholeFile) {
  const std::string earlier = "earlier parameters";
  std::string whole(5000, '\0');
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = char(i * 13 + 1);
  vmx_stream_cb_t block{slot_, nullptr};
  struct {
    const char* name;
    bool earlier_file;
    std::vector<vmx_event_t> events;
    int percent;
    bool replaced;
  } cases[] = {
      {"the whole file", true, {{VMX_STREAM_OPEN, 0, 0, nullptr}, {VMX_STREAM_DATA, 0, 5000, whole.data()}}, 100, true},
      {"a first export", false, {{VMX_STREAM_DATA, 0, 5000, whole.data()}}, 100, true},
      {"an empty file", true, {{VMX_STREAM_OPEN, 0, 0, nullptr}, {VMX_STREAM_DATA, 0, 0, whole.data()}}, -1, false},
      {"refused", true, {{VMX_STREAM_CLOSE, 5, 0, nullptr}}, -1, false},
      {"broken mid-way", true, {{VMX_STREAM_OPEN, 0, 0, nullptr}, {VMX_STREAM_CLOSE, -1, 0, nullptr}}, -1, false},
      {"never answered", true, {}, 0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir / "cfg.param";
    if (c.earlier_file) {
      Spit(target, earlier);
      chmod(target.c_str(), 0600);
    }
    ResetTaskSlots();
    SetSlotJob(*slot_, "admin", "", target);
    std::strcpy(slot_->dev.net1.ipv4, "198.51.100.14");
    // Without a running library no session opens, but the file does.
    const int r = OpenDevExport(slot_, "198.51.100.14");
    EXPECT_TRUE(r == 0 || r == -2) << r;
    ASSERT_NE(slot_->file, nullptr);
    if (c.earlier_file) {
      EXPECT_EQ(Slurp(target), earlier);  // untouched while the export runs
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
    for (vmx_event_t ev : c.events) export_stream_callback(&block, &ev);
    EXPECT_EQ(slot_->percent.load(), c.percent);
    if (slot_->session != nullptr) tarn_cu_net_export_param_close(static_cast<vmx_stream_t*>(slot_->session));
    slot_->session = nullptr;
    CloseJobFile(slot_);
    EXPECT_EQ(slot_->file, nullptr);
    if (c.replaced) {
      EXPECT_TRUE(Slurp(target) == whole);
    } else if (c.earlier_file) {
      EXPECT_EQ(Slurp(target), earlier);
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
    // Nothing else is left in the folder, and a replaced file keeps its mode.
    EXPECT_EQ(ListDir(dir.path), (std::vector<std::string>{"cfg.param"}));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    if (c.earlier_file) {
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
  }

  // A target that cannot be replaced (a folder of that name): the export
  // fails and leaves nothing behind.
  TempDir dir;
  const std::string target = dir / "cfg.param";
  std::filesystem::create_directory(target);
  ResetTaskSlots();
  SetSlotJob(*slot_, "admin", "", target);
  OpenDevExport(slot_, "198.51.100.14");
  ASSERT_NE(slot_->file, nullptr);
  vmx_event_t data{VMX_STREAM_DATA, 0, 5000, whole.data()};
  export_stream_callback(&block, &data);
  EXPECT_EQ(slot_->percent.load(), -1);
  if (slot_->session != nullptr) tarn_cu_net_export_param_close(static_cast<vmx_stream_t*>(slot_->session));
  slot_->session = nullptr;
  CloseJobFile(slot_);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(ListDir(dir.path), (std::vector<std::string>{"cfg.param"}));
}

TEST_F(JobCallbacks, NoExportOpensItsFileOnceTheAbandonedOnesAreDropped) {
  const std::string earlier = "earlier parameters";
  const std::string target = dir_ / "cfg.param";
  Spit(target, earlier);
  ResetTaskSlots();
  SetSlotJob(*slot_, "admin", "", target);
  std::strcpy(slot_->dev.net1.ipv4, "198.51.100.14");
  // The window closes while this worker is still in its pause after the
  // log-in; the worker then opens its export.
  DropAbandonedExports();
  EXPECT_EQ(OpenDevExport(slot_, "198.51.100.14"), -1);
  EXPECT_EQ(slot_->file, nullptr);
  EXPECT_EQ(slot_->session, nullptr);
  EXPECT_EQ(ListDir(dir_.path), (std::vector<std::string>{"cfg.param"}));
  EXPECT_TRUE(Slurp(target) == earlier);
  CloseJobFile(slot_);

  // Slots reset for the next run take exports again.
  ResetTaskSlots();
  SetSlotJob(*slot_, "admin", "", target);
  const int r = OpenDevExport(slot_, "198.51.100.14");
  EXPECT_TRUE(r == 0 || r == -2) << r;
  EXPECT_NE(slot_->file, nullptr);
  EXPECT_EQ(ListDir(dir_.path).size(), 2u);  // the target and the temporary file
  if (slot_->session != nullptr) tarn_cu_net_export_param_close(static_cast<vmx_stream_t*>(slot_->session));
  slot_->session = nullptr;
  CloseJobFile(slot_);
  EXPECT_EQ(ListDir(dir_.path), (std::vector<std::string>{"cfg.param"}));
}

// Runs the calling thread's file access as another user (root drops its
// right to read any folder) until the end of the scope.
class FileUserScope {
 public:
  explicit FileUserScope(uid_t uid) : before_(static_cast<uid_t>(setfsuid(uid))) {
    ok_ = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == uid;
  }
  ~FileUserScope() { setfsuid(before_); }
  bool ok() const { return ok_; }

 private:
  uid_t before_;
  bool ok_ = false;
};

TEST_F(JobCallbacks, AnExportIntoAFolderThatCannotBeReadFinishes) {
  // A folder the operator may write into but not read: the new file goes
  // in, but the folder cannot be opened to sync it.
  const bool root = geteuid() == 0;
  const uid_t user = root ? 65534 : geteuid();
  const std::string folder = dir_ / "write-only";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string target = folder + "/cfg.param";
  Spit(target, "earlier parameters");
  ASSERT_EQ(chmod(dir_.path.c_str(), 0711), 0);
  if (root) {
    ASSERT_EQ(chown(folder.c_str(), user, static_cast<gid_t>(-1)), 0);
  }
  ASSERT_EQ(chmod(folder.c_str(), 0300), 0);
  std::string whole(5000, '\0');
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = char(i * 7 + 3);

  // The log is written as that user too.
  const std::string logs = dir_ / "logs";
  ASSERT_EQ(mkdir(logs.c_str(), 0700), 0);
  ASSERT_EQ(chmod(logs.c_str(), 0777), 0);
  log_uninit();
  ASSERT_EQ(log_set_default(), 0);
  ASSERT_EQ(log_set_path(logs + "/ZK.log"), 0);
  ASSERT_EQ(log_init(), 0);
  ResetTaskSlots();
  SetSlotJob(*slot_, "admin", "", target);
  std::strcpy(slot_->dev.net1.ipv4, "198.51.100.14");
  vmx_stream_cb_t block{slot_, nullptr};
  vmx_event_t data{VMX_STREAM_DATA, 0, int32_t(whole.size()), whole.data()};
  {
    FileUserScope as_user(user);
    if (!as_user.ok()) GTEST_SKIP() << "cannot act as user " << user << " here";
    const int probe = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (probe >= 0) close(probe);
    if (probe >= 0) GTEST_SKIP() << "a write-only folder can be read here";
    const int r = OpenDevExport(slot_, "198.51.100.14");
    EXPECT_TRUE(r == 0 || r == -2) << r;
    ASSERT_NE(slot_->file, nullptr);
    export_stream_callback(&block, &data);
    if (slot_->session != nullptr) tarn_cu_net_export_param_close(static_cast<vmx_stream_t*>(slot_->session));
    slot_->session = nullptr;
    CloseJobFile(slot_);
  }
  log_uninit();
  // The whole new file is in place: the job has finished.
  EXPECT_EQ(slot_->percent.load(), 100);
  EXPECT_EQ(JobStateText(slot_->percent.load()), JobStateText(100));
  EXPECT_TRUE(Slurp(target) == whole);
  EXPECT_EQ(ListDir(folder), (std::vector<std::string>{"cfg.param"}));
  // The unsynced folder is logged.
  const std::string log = Slurp(logs + "/ZK.log");
  EXPECT_NE(log.find(folder), std::string::npos) << log;
}

TEST(JobSlots, LogoutReleasesTheSlotAndAllocationTakesTheLowestFree) {
  ResetTaskSlots();
  TaskSlot* s = TaskSlots();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AllocTaskSlot(), i);
  s[1].loginFlag = 1;
  s[1].upgFlag = 1;
  s[1].percent = 57;
  {
    std::lock_guard<std::recursive_mutex> g(s[1].lock);
    EXPECT_EQ(LogoutDev(1), 0);
  }
  EXPECT_EQ(s[1].nUsing.load(), 0);
  EXPECT_EQ(s[1].loginFlag.load(), -1);
  EXPECT_EQ(s[1].upgFlag.load(), 0);
  EXPECT_EQ(s[1].percent.load(), 0);
  EXPECT_EQ(LogoutDev(300), -1);
  EXPECT_EQ(AllocTaskSlot(), 1);
  // A slot whose log-in is not over is not free.
  s[3].loginFlag = 0;
  EXPECT_EQ(AllocTaskSlot(), 4);
  std::strcpy(s[4].dev.dev_id, "KSSIM-0004#v1");
  EXPECT_EQ(FindSlotByDstId("KSSIM-0004#v1"), 4);
  EXPECT_EQ(FindSlotByDstId("KSSIM-0004"), -1);
  ResetTaskSlots();
}

TEST(JobSlots, SeveralDeviceExportsGetAFileEachWithASafeName) {
  NET_DEV_SADPINFO dev{};
  std::strcpy(dev.serial, "KS00000004");
  std::strcpy(dev.net1.ipv4, "198.51.100.14");
  struct {
    std::string path;
    int devices;
    std::string serial;
    std::string want;
  } cases[] = {
      {"/tmp/out/cfg.param", 1, "KS00000004", "/tmp/out/cfg.param"},
      {"/tmp/out/cfg.param", 2, "KS00000004", "/tmp/out/cfg_KS00000004.param"},
      {"/tmp/out/cfg", 2, "KS00000004", "/tmp/out/cfg_KS00000004"},
      {"/tmp/out.d/cfg", 2, "KS00000004", "/tmp/out.d/cfg_KS00000004"},
      {"/tmp/out/cfg.param", 3, "../../etc/x", "/tmp/out/cfg_....etcx.param"},
      {"/tmp/out/cfg.param", 3, "/ \\:*", "/tmp/out/cfg_198.51.100.14.param"},
      {"/tmp/out/cfg.param", 3, "..", "/tmp/out/cfg_198.51.100.14.param"},
  };
  for (auto& c : cases) {
    std::memset(dev.serial, 0, sizeof dev.serial);
    std::memcpy(dev.serial, c.serial.data(), c.serial.size());
    EXPECT_EQ(ExportPathFor(c.path, c.devices, dev), c.want) << c.serial;
  }
  EXPECT_EQ(SafeFileNamePart("A-z_0.9/\\ \t:"), "A-z_0.9");

  // Devices of one command that share a serial number get files of their own.
  std::set<std::string> taken;
  std::memset(dev.serial, 0, sizeof dev.serial);
  std::strcpy(dev.serial, "KS-SAME");
  EXPECT_EQ(ExportPathFor("/tmp/out/cfg.param", 3, dev, &taken), "/tmp/out/cfg_KS-SAME.param");
  std::strcpy(dev.net1.ipv4, "198.51.100.15");
  EXPECT_EQ(ExportPathFor("/tmp/out/cfg.param", 3, dev, &taken), "/tmp/out/cfg_KS-SAME_2.param");
  EXPECT_EQ(ExportPathFor("/tmp/out/cfg.param", 3, dev, &taken), "/tmp/out/cfg_KS-SAME_3.param");
  EXPECT_EQ(taken.size(), 3u);
}

}  // namespace
