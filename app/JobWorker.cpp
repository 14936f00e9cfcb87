#include "app/JobWorker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "app/AppLog.h"
#include "app/OptionObject.h"
#include "compat/ui/afx.h"

namespace {

std::mutex g_wnd_mu;
CWnd* g_job_wnd = nullptr;
std::atomic<int> g_fail_thread_starts{0};
// Polls per poll interval (test seam): the log-in wait and the stall limit
// count as many more polls, so that their length stays.
std::atomic<int> g_poll_split{1};
// Stream objects copy the library's current credentials when they are made.
std::mutex g_stream_cred_mu;

std::string Prompt(const char* key) { return g_optionObject.GetString("PromptMsg", key); }

TaskSlot* SlotOf(void* user) { return static_cast<TaskSlot*>(user); }

void EventThunk(vmx_conn_cb_t* block, vmx_event_t* ev) { event_callback(block, ev); }
int64_t SizeThunk(vmx_file_cb_t* block) { return __file_size_cb(block); }
int ReadThunk(vmx_file_cb_t* block, int64_t offset, void* buf, int* len) {
  return __file_read_cb(block, offset, buf, len);
}
void ProgressThunk(vmx_progress_cb_t* block, int value) { __progress_cb(block, value); }
void StreamThunk(vmx_stream_cb_t* block, vmx_event_t* ev) { export_stream_callback(block, ev); }

struct JobTraits {
  const char* worker;  // name in the log lines
  int (*open)(TaskSlot*, const std::string&);
  void (*close)(void* session);
  const char* running_log;
  const char* port_log;
};

void CloseUpload(void* session) { tarn_cu_net_upg_close(static_cast<vmx_upload_handle_t*>(session)); }
void CloseExport(void* session) { tarn_cu_net_export_param_close(static_cast<vmx_stream_t*>(session)); }

const JobTraits& TraitsOf(JobKind kind) {
  static const JobTraits kUpgrade{"UpgradeThreadProc", OpenDevUpg, CloseUpload,
                                  "Current thread index %d, ip %s , dst_id %s Upgrading...\n",
                                  "[%d] Dev %s upg cmd %d, rtsp %d, http %d, rtmp %d\n"};
  static const JobTraits kImport{"CQuorvaneDlg::ImportParamThread", OpenDevImport, CloseUpload,
                                 "Current thread index %d, ip %s , dst_id %s param exporting...\n",
                                 "[%d] Dev %s service port cmd %d, rtsp %d, http %d, rtmp %d\n"};
  static const JobTraits kExport{"CQuorvaneDlg::ExportParamThread", OpenDevExport, CloseExport,
                                 "Current thread index %d, ip %s , dst_id %s param exporting...\n",
                                 "[%d] Dev %s service port cmd %d, rtsp %d, http %d, rtmp %d\n"};
  switch (kind) {
    case JobKind::Import: return kImport;
    case JobKind::Export: return kExport;
    default: return kUpgrade;
  }
}

std::string DevId(const TaskSlot& s) { return FieldText(s.dev.dev_id, sizeof s.dev.dev_id); }

void DataUrl(const TaskSlot& s, const std::string& addr, char (&url)[256]) {
  vmx_net_url_make(nullptr, url, sizeof url, addr.c_str(), s.dev.rtsp_port, 0, 0, 0, 0, 0);
}

// Removes the export's temporary file, if any (slot lock held).
void DropExportTemp(TaskSlot* slot) {
  if (slot->tempPath.empty()) return;
  if (unlink(slot->tempPath.c_str()) != 0 && errno != ENOENT)
    ZK_LOG(LOG_ERR, "unlink export temp file %s err %m\n", slot->tempPath.c_str());
  slot->tempPath.clear();
}

// The folder part of `path` with its final "/" ("" for a bare name).
std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Makes a rename in the folder of `path` durable: without it a power loss
// can bring back the file that the rename replaced. A file system that
// cannot sync a folder (EINVAL) has nothing more to do, and neither has a
// folder that the operator may write into but not open (EACCES, EPERM): the
// new file is in place, unsynced, which the log says.
bool SyncFolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  const std::string dir = folder.empty() ? std::string(".") : folder;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) {
      ZK_LOG(LOG_WARN, "folder %s cannot be opened to sync it (%m): %s is in place, unsynced\n", dir.c_str(),
             path.c_str());
      return true;
    }
    ZK_LOG(LOG_ERR, "open folder %s err %m\n", dir.c_str());
    return false;
  }
  const bool ok = fsync(fd) == 0 || errno == EINVAL;
  if (!ok) ZK_LOG(LOG_ERR, "sync folder %s err %m\n", dir.c_str());
  close(fd);
  return ok;
}

// Writes the exported file: all of it into the slot's file, flushed to the
// disk, then the temporary file renamed over the target and the folder
// synced, so that the target is either the earlier file or the whole new
// one. A file of no bytes is no parameter file: it replaces nothing. False
// after any failure (the temporary file is then gone); a failure of the
// folder's sync comes after the rename, and the new file is then in place.
// Slot lock held.
bool FinishExportFile(TaskSlot* slot, const void* data, int size) {
  if (size <= 0 || data == nullptr) {
    ZK_LOG(LOG_ERR, "export param file %s: the device sent %d bytes\n", slot->filePath.c_str(), size);
    DropExportTemp(slot);
    return false;
  }
  bool ok = slot->file != nullptr && fwrite(data, static_cast<size_t>(size), 1, slot->file) == 1;
  if (ok) ok = fflush(slot->file) == 0 && fsync(fileno(slot->file)) == 0;
  if (ok && !slot->tempPath.empty()) {
    ok = rename(slot->tempPath.c_str(), slot->filePath.c_str()) == 0;
    if (ok) {
      slot->tempPath.clear();
      ok = SyncFolderOf(slot->filePath);
    } else {
      ZK_LOG(LOG_ERR, "rename %s to %s err %m\n", slot->tempPath.c_str(), slot->filePath.c_str());
    }
  }
  if (!ok) DropExportTemp(slot);
  return ok;
}

// Creates the export's temporary file beside the target (a new name, never
// an existing file) and keeps it open in the slot (slot lock held). It takes
// the mode of the file it will replace, or the one a new file gets.
bool OpenExportTemp(TaskSlot* slot) {
  const std::string& target = slot->filePath;
  const std::string dir = FolderPart(target);
  // A short base keeps the name within the file system's name length.
  std::string base = target.substr(dir.size()).substr(0, 200);
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[32];
    std::snprintf(tag, sizeof tag, ".%08x%04x.tmp", seed ^ static_cast<unsigned>(getpid()),
                  counter.fetch_add(1) & 0xFFFFu);
    const std::string temp = dir + "." + base + tag;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
    FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
      const int e = errno;
      close(fd);
      unlink(temp.c_str());
      errno = e;
      return false;
    }
    slot->file = f;
    slot->tempPath = temp;
    return true;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

void SetJobWindow(CWnd* wnd) {
  std::lock_guard<std::mutex> g(g_wnd_mu);
  g_job_wnd = wnd;
}

void PostJobRow(unsigned msg, int index, int polls, const std::string& text) {
  std::lock_guard<std::mutex> g(g_wnd_mu);
  auto* t = new JobRowNote{text, 0, 0};
  if (index >= 0 && index < kMaxTaskSlots) {
    t->job = TaskSlots()[index].job.load();
    t->refused = TaskSlots()[index].refused.load();
    t->percent = TaskSlots()[index].percent.load();
  }
  const WPARAM w = (static_cast<WPARAM>(polls & 0xFFFF) << 16) | static_cast<WPARAM>(index & 0xFFFF);
  if (g_job_wnd == nullptr || !g_job_wnd->PostMessage(msg, w, reinterpret_cast<LPARAM>(t))) delete t;
}

// ---- library callbacks --------------------------------------------------------

int event_callback(vmx_conn_cb_t* block, vmx_event_t* ev) {
  if (block == nullptr || ev == nullptr) {
    ZK_LOG(LOG_ERR, "event_callback: handle %p, param %p!!!\n", static_cast<void*>(block), static_cast<void*>(ev));
    return 0;
  }
  TaskSlot* slot = SlotOf(block->user);
  if (slot == nullptr) {
    ZK_LOG(LOG_ERR, "event_callback: user_arg = NULL!!!\n");
    return -1;
  }
  // The library may still deliver an event that started before the job
  // closed its connection; once the clean-up has released the slot (no
  // connection handle) such an event changes nothing. A log-in flag of 1 left
  // in a free slot would keep it from ever being taken again.
  if (ev->err != 0) {
    ZK_LOG(LOG_ERR, "event_callback: err (%d)!!!\n", ev->err);
    std::lock_guard<std::recursive_mutex> g(slot->lock);
    if (slot->pUsrHdl != nullptr) slot->loginFlag = ev->err < 0 ? ev->err : -ev->err;  // -abs() overflows on INT_MIN
    return ev->err;
  }
  switch (ev->id) {
    case VMX_EVENT_OPEN: {
      std::lock_guard<std::recursive_mutex> g(slot->lock);
      if (slot->pUsrHdl != nullptr) slot->loginFlag = 1;
      ZK_LOG(LOG_INFO, "event_callback: VMX_EVENT_OPEN (%d)!!!\n", ev->id);
      return 0;
    }
    case VMX_EVENT_CLOSE: {
      ZK_LOG(LOG_WARN, "event_callback: dev %s may offline, event notify VMX_EVENT_CLOSE (%d)\n",
             SlotAddress(*slot).c_str(), ev->id);
      std::lock_guard<std::recursive_mutex> g(slot->lock);
      if (slot->pUsrHdl == nullptr || slot->timedOut.load()) return 0;
      const int p = slot->percent.load();
      // A device that restarts after taking the whole file closes both its
      // connections, and this close may come before the data channel hands
      // on the 100: while the accepted upload's channel is open, the close is
      // noted and the channel's own end decides the job.
      if (slot->accepted.load() && !slot->finished.load() && !slot->refused.load() && p >= 1 && p <= 99) {
        slot->ctlClosed = true;
        ZK_LOG(LOG_WARN, "event_callback: dev %s closed its control connection at %d %%, the data channel decides\n",
               SlotAddress(*slot).c_str(), p);
        return 0;
      }
      // A refusal keeps the device's code.
      if (p >= 0 && p < 100 && !slot->refused.load()) slot->percent = -p;
      return 0;
    }
    case 1012:  // the device's alarm submission
      return 0;
    default:
      ZK_LOG(LOG_WARN, "event_callback: unhandle dev %s event notify id %d\n", SlotAddress(*slot).c_str(), ev->id);
      return 0;
  }
}

int notify_callback(void* block, vmx_event_t* ev) {
  const char* dst_id = block != nullptr ? static_cast<const char* const*>(block)[1] : nullptr;
  if (dst_id == nullptr) dst_id = "";
  const int index = FindSlotByDstId(dst_id);
  if (index < 0) {
    ZK_LOG(LOG_ERR, "notify_callback: Can't Find dst_id[%s]'s upgrade index !!!\n", dst_id);
    MessageBox(nullptr, ReplacePlaceholder(Prompt("CantFindDstid"), "X", dst_id), Prompt("Notice"),
               MB_OK | MB_ICONERROR);
  }
  ZK_LOG(LOG_INFO, "notify_callback: id = %d, error = %d , usr_arg(dst_id) = %s , index = %d\n",
         ev != nullptr ? ev->id : 0, ev != nullptr ? ev->err : 0, dst_id, index);
  return 0;
}

int64_t __file_size_cb(vmx_file_cb_t* block) {
  TaskSlot* slot = block != nullptr ? SlotOf(block->user) : nullptr;
  if (slot == nullptr) {
    ZK_LOG(LOG_ERR, "__file_size_cb param invalid upg %p, upgFp %p\n", static_cast<void*>(slot), nullptr);
    return -1;
  }
  std::lock_guard<std::recursive_mutex> g(slot->lock);
  if (slot->file == nullptr || fseeko(slot->file, 0, SEEK_END) != 0) {
    ZK_LOG(LOG_ERR, "__file_size_cb param invalid upg %p, upgFp %p\n", static_cast<void*>(slot),
           static_cast<void*>(slot->file));
    return -1;
  }
  return static_cast<int64_t>(ftello(slot->file));
}

int __file_read_cb(vmx_file_cb_t* block, int64_t offset, void* buf, int* size) {
  if (size == nullptr) return 0;
  int want = *size;
  if (want > kMaxReadChunk) want = kMaxReadChunk;
  *size = 0;
  TaskSlot* slot = block != nullptr ? SlotOf(block->user) : nullptr;
  if (slot == nullptr) {
    ZK_LOG(LOG_ERR, "__file_read_cb upg NULL, offset %d, buf_size %d\n", static_cast<int>(offset), want);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(slot->lock);
  if (slot->file == nullptr) {
    ZK_LOG(LOG_ERR, "__file_read_cb fp NULL, dev %s, offset %d, buf_size %d\n", SlotAddress(*slot).c_str(),
           static_cast<int>(offset), want);
    return 0;
  }
  if (want <= 0 || buf == nullptr || offset < 0 || fseeko(slot->file, static_cast<off_t>(offset), SEEK_SET) != 0)
    return 0;
  *size = static_cast<int>(fread(buf, 1, static_cast<size_t>(want), slot->file));
  return 0;
}

int __progress_cb(vmx_progress_cb_t* block, int percent) {
  TaskSlot* slot = block != nullptr ? SlotOf(block->user) : nullptr;
  if (slot == nullptr) {
    ZK_LOG(LOG_ERR, "__progress_cb param upg invalid %p\n", static_cast<void*>(block));
    return -1;
  }
  std::lock_guard<std::recursive_mutex> g(slot->lock);
  if (slot->finished.load() || slot->refused.load() || slot->timedOut.load()) {
    // The job has its outcome. After 100 the device has the whole file: a
    // device that restarts into its new firmware closes the channel, which
    // is no failure of the job. A job that timed out keeps the percent it
    // stalled at, whatever the device reports afterwards.
    ZK_LOG(LOG_DEBUG, "__progress_cb dev %s progress %d after %d, kept\n", SlotAddress(*slot).c_str(), percent,
           slot->percent.load());
    return 0;
  }
  if (!slot->accepted.load()) {
    // The first value answers the opening request: 1 the device accepted,
    // a negative one the channel failed, any other the device's refusal code.
    if (percent == 1) slot->accepted = true;
    else if (percent > 0) slot->refused = true;
  } else if (percent == 100) {
    slot->finished = true;
  } else if (percent >= -3 && percent < 0 && slot->ctlClosed.load()) {
    // The data channel itself ended (closed, failed or timed out) after the
    // control connection had closed: the failure that close gives, minus
    // the percent reached. A code the device reports stays as it is.
    const int p = slot->percent.load();
    if (p >= 1 && p <= 99) percent = -p;
    else if (p < 0) percent = p;
  }
  slot->percent = percent;
  ZK_LOG(LOG_DEBUG, "__progress_cb dev %s progress %d\n", SlotAddress(*slot).c_str(), percent);
  return 0;
}

int export_stream_callback(vmx_stream_cb_t* block, vmx_event_t* ev) {
  TaskSlot* slot = block != nullptr ? SlotOf(block->user) : nullptr;
  if (ev == nullptr) return -1;
  if (ev->err != 0) {
    if (slot != nullptr) {
      std::lock_guard<std::recursive_mutex> g(slot->lock);
      // A channel that ends after the whole file was written does not undo
      // it, nor one that ends after the job timed out.
      if (slot->percent.load() != 100 && !slot->timedOut.load()) slot->percent = -1;
    }
    return -1;
  }
  if (slot == nullptr) return -1;
  switch (ev->id) {
    case VMX_STREAM_OPEN:
      std::printf("VMX_STREAM_OPEN \n");
      return 0;
    case VMX_STREAM_DATA: {
      std::lock_guard<std::recursive_mutex> g(slot->lock);
      // The first item is the whole file; once the export has ended either
      // way (timed out included), nothing more is written.
      if (slot->percent.load() != 0 || slot->timedOut.load()) return 0;
      slot->percent = FinishExportFile(slot, ev->data, ev->size) ? 100 : -1;
      return 0;
    }
    case VMX_STREAM_CLOSE:
      std::printf("VMX_STREAM_CLOSE \n");
      return 0;
    default:
      return 0;
  }
}

// ---- worker steps ------------------------------------------------------------------

int LoginDev(TaskSlot* slot, int port) {
  if (slot == nullptr) return -1;
  const std::string addr = SlotAddress(*slot);
  {
    std::lock_guard<std::recursive_mutex> g(slot->lock);
    if (slot->loginFlag.load() == -1) {
      slot->loginFlag = 0;
      slot->event.user = slot;
      slot->event.cb = EventThunk;
      slot->pUsrHdl = jcu_net_login(&slot->event, slot->user, slot->password, addr.c_str(),
                                    static_cast<uint16_t>(port), kLoginWaitSeconds);
      if (slot->pUsrHdl == nullptr) {
        ZK_LOG(LOG_ERR, "open login %s failure\n", addr.c_str());
        slot->loginFlag = -1;
        PostJobRow(WM_STATUS_ROW_TEXT, slot->index, 0, Prompt("LoginError"));
        return -2;
      }
    }
  }
  ZK_LOG(LOG_INFO, "jcu_net_login %s handle %p nStatusIndex %d\n", addr.c_str(), static_cast<void*>(slot->pUsrHdl),
         slot->nStatusIndex.load());
  const int split = g_poll_split.load();
  for (int i = 0; i < kLoginWaitSeconds * split && slot->loginFlag.load() == 0 && slot->stop.load() != 2; ++i)
    Sleep(1000 / static_cast<unsigned>(split));

  const int flag = slot->loginFlag.load();
  if (flag == 1 && slot->pUsrHdl != nullptr) {
    ZK_LOG(LOG_INFO, "login[%d] %s success, open upgrade....\n", slot->index, addr.c_str());
    PostJobRow(WM_STATUS_ROW_TEXT, slot->index, 0, Prompt("LoginSuccess"));
    return 0;
  }
  if (slot->stop.load() == 2) {
    PostJobRow(WM_STATUS_ROW_TEXT, slot->index, 0, Prompt("RequestDenied"));
    ZK_LOG(LOG_INFO, "login[%d] %s thrd exit\n", slot->index, addr.c_str());
    return 2;
  }
  PostJobRow(WM_STATUS_ROW_TEXT, slot->index, 0, LoginErrorText(flag));
  ZK_LOG(LOG_ERR, "login[%d] %s failure flag %d pUsrHdl %p\n", slot->index, addr.c_str(), flag,
         static_cast<void*>(slot->pUsrHdl));
  return -3;
}

namespace {

// Opens the slot's file in `mode` and keeps it in the slot (slot lock held);
// `err_log` takes the path and the address.
bool OpenJobFile(TaskSlot* slot, const std::string& addr, const char* mode, const char* err_log) {
  FILE* f = fopen(slot->filePath.c_str(), mode);
  if (f == nullptr) {
    ZK_LOG(LOG_ERR, err_log, slot->filePath.c_str(), addr.c_str());
    return false;
  }
  slot->file = f;
  ZK_LOG(LOG_INFO, "dev %s open file %s succ\n", addr.c_str(), slot->filePath.c_str());
  return true;
}

// Opens the slot's file for an upload and the upload session with `open`.
int OpenUpload(TaskSlot* slot, const std::string& addr,
               vmx_upload_handle_t* (*open)(const char*, const vmx_file_cb_t*, const vmx_progress_cb_t*),
               const char* open_name, const char* ok_log) {
  if (slot == nullptr) return -1;
  std::lock_guard<std::recursive_mutex> g(slot->lock);
  if (!OpenJobFile(slot, addr, "rb", "fopen upg file %s err %m, dev %s\n")) return -1;
  char url[256];
  DataUrl(*slot, addr, url);
  const vmx_file_cb_t file_cb{slot, SizeThunk, ReadThunk};
  const vmx_progress_cb_t progress_cb{slot, ProgressThunk};
  slot->accepted = false;
  slot->refused = false;
  slot->finished = false;
  slot->ctlClosed = false;
  slot->timedOut = false;
  vmx_upload_handle_t* h = open(url, &file_cb, &progress_cb);
  slot->session = h;
  if (h == nullptr) {
    ZK_LOG(LOG_ERR, "%s %s \n", open_name, addr.c_str());
    return -2;
  }
  ZK_LOG(LOG_INFO, ok_log, slot->index, addr.c_str(), slot->dev.rtsp_port);
  return 0;
}

}  // namespace

int OpenDevUpg(TaskSlot* slot, const std::string& addr) {
  return OpenUpload(slot, addr, tarn_cu_net_upg_open, "tarn_cu_net_upg_open", "index[%d] dev %s port %d upgrading...\n");
}

int OpenDevImport(TaskSlot* slot, const std::string& addr) {
  return OpenUpload(slot, addr, tarn_cu_net_import_param_open, "tarn_cu_net_import_param_open",
                    "index[%d] dev %s port %d param importing...\n");
}

int OpenDevExport(TaskSlot* slot, const std::string& addr) {
  if (slot == nullptr) return -1;
  std::lock_guard<std::recursive_mutex> g(slot->lock);
  // A worker that wakes after the window dropped the abandoned exports
  // would leave its temporary file behind the program's exit.
  if (slot->exportsClosed) {
    ZK_LOG(LOG_WARN, "export of dev %s to %s not opened: the program is closing\n", addr.c_str(),
           slot->filePath.c_str());
    return -1;
  }
  slot->timedOut = false;
  // The target itself is written only once the whole export is in.
  if (!OpenExportTemp(slot)) {
    ZK_LOG(LOG_ERR, "fopen export param file %s err %m, dev %s\n", slot->filePath.c_str(), addr.c_str());
    return -1;
  }
  ZK_LOG(LOG_INFO, "dev %s open file %s succ\n", addr.c_str(), slot->filePath.c_str());
  char url[256];
  DataUrl(*slot, addr, url);
  const vmx_stream_cb_t stream_cb{slot, StreamThunk};
  vmx_stream_t* st;
  {
    std::lock_guard<std::mutex> c(g_stream_cred_mu);
    vmx_stream_set_credentials(slot->user, slot->password);
    st = vmx_stream_new(url, &stream_cb);
  }
  if (st == nullptr) {
    ZK_LOG(LOG_ERR, "tarn_cu_net_import_param_open %s \n", addr.c_str());
    return -2;
  }
  if (tarn_cu_net_export_param_open(st, url) != 0) {
    // The library is shutting down.
    tarn_cu_net_export_param_close(st);
    ZK_LOG(LOG_ERR, "tarn_cu_net_import_param_open %s \n", addr.c_str());
    return -2;
  }
  slot->session = st;
  ZK_LOG(LOG_INFO, "index[%d] dev %s port %d param importing...\n", slot->index, addr.c_str(), slot->dev.rtsp_port);
  return 0;
}

void CloseJobFile(TaskSlot* slot) {
  if (slot == nullptr) return;
  std::lock_guard<std::recursive_mutex> g(slot->lock);
  if (slot->file != nullptr) {
    fclose(slot->file);
    slot->file = nullptr;
  }
  // An export that did not finish leaves the earlier file as it was.
  DropExportTemp(slot);
}

void DropAbandonedExports() {
  for (int i = 0; i < kMaxTaskSlots; ++i) {
    TaskSlot* slot = &TaskSlots()[i];
    std::lock_guard<std::recursive_mutex> g(slot->lock);
    slot->exportsClosed = true;
    if (slot->tempPath.empty()) continue;
    ZK_LOG(LOG_WARN, "export of dev %s to %s abandoned\n", SlotAddress(*slot).c_str(), slot->filePath.c_str());
    CloseJobFile(slot);
  }
}

bool TimeOutStalledJob(TaskSlot* slot) {
  if (slot == nullptr) return false;
  std::lock_guard<std::recursive_mutex> g(slot->lock);
  if (JobOver(*slot)) return false;
  slot->timedOut = true;
  return true;
}

// ---- the worker -----------------------------------------------------------------------

int RunJobWorker(TaskSlot* slot, JobKind kind) {
  const JobTraits& t = TraitsOf(kind);
  if (slot == nullptr) {
    if (kind == JobKind::Upgrade) ZK_LOG(LOG_ERR, "UpgradeThreadProc param %p error\n", static_cast<void*>(slot));
    else ZK_LOG(LOG_ERR, "%s param %p error\n", t.worker, static_cast<void*>(slot));
    return 0;
  }
  const std::string addr = SlotAddress(*slot);
  const int index = slot->index;
  ZK_LOG(LOG_INFO, "Current thread index %d, ip %s , port %d, nUsing %d, loginFlag %d, upgFlag %d\n", index,
         addr.c_str(), slot->dev.cmd_port, slot->nUsing.load(), slot->loginFlag.load(), slot->upgFlag.load());
  {
    std::unique_lock<std::recursive_mutex> g(slot->lock);
    if (slot->loginFlag.load() >= 0 && slot->upgFlag.load() == 1) {
      g.unlock();
      ZK_LOG(LOG_WARN, t.running_log, index, addr.c_str(), DevId(*slot).c_str());
      ShowUpgradeFailed(addr + ": " + Prompt("AlreadyUpgrading"));
      return 0;
    }
    slot->stop = 1;
    slot->upgFlag = 1;
  }
  slot->percent = 0;
  PostJobRow(WM_INSERT_STATUS_ROW, index, 0, addr);

  int ret = LoginDev(slot, slot->dev.cmd_port);
  if (ret != 0) {
    if (ret == 2) ZK_LOG(LOG_INFO, "LoginDev %s User Exit Thrd nRet %d\n", addr.c_str(), ret);
    else ZK_LOG(LOG_ERR, "LoginDev %s error %d\n", addr.c_str(), ret);
  } else {
    ZK_LOG(LOG_INFO, "LoginDev %s success!!\n", addr.c_str());
    ZK_LOG(LOG_INFO, t.port_log, index, addr.c_str(), slot->dev.cmd_port, slot->dev.rtsp_port, slot->dev.http_port,
           slot->dev.rtmp_port);
    ret = t.open(slot, addr);
    if (ret != 0) {
      ZK_LOG(LOG_ERR, "OpenDevUpg %s err %d\n", addr.c_str(), ret);
    } else {
      const int split = g_poll_split.load();
      const int stall_polls = kStallPolls * split;
      int last = 0, unchanged = 0;
      while (!JobOver(*slot) && unchanged < stall_polls && slot->stop.load() != 2) {
        Sleep(kPollMs / static_cast<unsigned>(split));
        const int p = slot->percent.load();
        if (p == last) {
          ++unchanged;
          if (unchanged % (30 * split) == 0)
            ZK_LOG(LOG_DEBUG, "[%d] Dev %s Percent %d nCount %d\n", index, addr.c_str(), p, unchanged / split);
        } else {
          PostJobRow(WM_UPDATE_STATUS_ROW, index, 0, addr);
          last = p;
          unchanged = 0;
        }
      }
      const bool timed_out = unchanged >= stall_polls && TimeOutStalledJob(slot);
      PostJobRow(WM_UPDATE_STATUS_ROW, index, 0, addr);
      const int p = slot->percent.load();
      if (timed_out) {
        ZK_LOG(LOG_ERR, "upgrade %s timeout %d\n", addr.c_str(), unchanged / split);
        PostJobRow(WM_UPDATE_STATUS_ROW, index, kStallPolls, addr);
      } else if (p < 0 || p > 100 || slot->refused.load()) {
        ZK_LOG(LOG_ERR, "upgrade %s failure, errno %d\n", addr.c_str(), p);
      } else if (slot->stop.load() == 2) {
        ZK_LOG(LOG_INFO, "User Stop Upgrade %s Percent Manual, Exiting Thrd...\n", addr.c_str());
      }
      ZK_LOG(LOG_INFO, "Thread %d dev %s exit, percent %d....\n", index, addr.c_str(), slot->percent.load());
    }
  }

  ZK_LOG(LOG_INFO, "\nbegin %d dev %s to close upg and logout....\n", index, addr.c_str());
  Sleep(kCleanupPauseMs);
  {
    std::lock_guard<std::recursive_mutex> g(slot->lock);
    if (slot->session != nullptr) {
      t.close(slot->session);
      slot->session = nullptr;
    }
    CloseJobFile(slot);
    LogoutDev(index);
  }
  ZK_LOG(LOG_INFO, "\nsuccess %d dev %s to close upg and logout....\n", index, addr.c_str());
  return 0;
}

int UpgradeThreadProc(TaskSlot* slot) { return RunJobWorker(slot, JobKind::Upgrade); }

bool StartJobThread(int num, TaskSlot* slot, JobKind kind) {
  const std::string addr = SlotAddress(*slot);
  const std::string dev_id = DevId(*slot);
  const int index = slot->index;
  {
    std::lock_guard<std::recursive_mutex> g(slot->lock);
    slot->thread = true;
  }
  bool started = false;
  if (g_fail_thread_starts.load() > 0 && g_fail_thread_starts.fetch_sub(1) > 0) {
    started = false;
  } else {
    try {
      std::thread([slot, kind] { RunJobWorker(slot, kind); }).detach();
      started = true;
    } catch (const std::system_error&) {
      started = false;
    }
  }
  if (started) return true;
  ZK_LOG(LOG_ERR, "Num[%d]: CreateThread Failed: Current Index %d, ip %s, dst_id %s\n", num, index, addr.c_str(),
         dev_id.c_str());
  std::lock_guard<std::recursive_mutex> g(slot->lock);
  LogoutDev(index);
  return false;
}

namespace jobs_test {
void FailThreadStarts(int n) { g_fail_thread_starts = n; }
void SetPollSplit(int n) { g_poll_split = n < 1 ? 1 : n > static_cast<int>(kPollMs) ? static_cast<int>(kPollMs) : n; }
}  // namespace jobs_test
