// The workers of the firmware upgrade, parameter import and parameter export
// jobs, one thread per device, and the callbacks through which the device
// client library reports to them. Every callback's user value is the job's
// TaskSlot.
#pragma once

#include <cstdint>
#include <string>

#include "app/TaskSlot.h"
#include "sdk/vmx_net_api.h"

class CWnd;

enum class JobKind { Upgrade, Import, Export };

// The window that receives the job-row messages (null: none; messages are
// then dropped).
void SetJobWindow(CWnd* wnd);

// Posts a job-row message for `index` (WM_INSERT_STATUS_ROW and
// WM_UPDATE_STATUS_ROW with the address, WM_STATUS_ROW_TEXT with a text) with
// a JobRowNote.
void PostJobRow(unsigned msg, int index, int polls, const std::string& text);

// Waits written into the jobs (scaled by the window layer's time scale).
constexpr int kLoginWaitSeconds = 60;
constexpr unsigned kPollMs = 1000;
constexpr unsigned kCleanupPauseMs = 1000;
// Spacing of the worker starts of one command.
constexpr int kUpgradeStartSpacingMs = 10;
constexpr int kParamStartSpacingMs = 20;
// Most bytes one read callback returns.
constexpr int kMaxReadChunk = 0x8000;

// Library callbacks (SDK threads).
int event_callback(vmx_conn_cb_t* block, vmx_event_t* ev);
// `block` points at a pair whose second word is a device id text.
int notify_callback(void* block, vmx_event_t* ev);
int64_t __file_size_cb(vmx_file_cb_t* block);
int __file_read_cb(vmx_file_cb_t* block, int64_t offset, void* buf, int* size);
int __progress_cb(vmx_progress_cb_t* block, int percent);
int export_stream_callback(vmx_stream_cb_t* block, vmx_event_t* ev);

// Worker steps.
// 0 logged in; 2 stop requested; -1 no slot; -2 no connection handle; -3
// log-in failed or timed out.
int LoginDev(TaskSlot* slot, int port);
// 0 session open; -1 file not opened; -2 no session.
int OpenDevUpg(TaskSlot* slot, const std::string& addr);
int OpenDevImport(TaskSlot* slot, const std::string& addr);
// The export writes a temporary file beside the target and renames it over
// the target only once the whole file is written and flushed.
int OpenDevExport(TaskSlot* slot, const std::string& addr);
// Closes the job's file; an export's temporary file that was not renamed
// over its target is removed.
void CloseJobFile(TaskSlot* slot);

// The job's percent has stayed unchanged for the stall limit: ends the job
// as timed out, under the slot's lock, unless it has ended meanwhile (its 100
// taken, refused or failed), in which case that end stands. A timed-out job
// keeps the percent of this decision: the callbacks keep every later value
// out, as they do after a finish or a refusal. True when the job timed out.
bool TimeOutStalledJob(TaskSlot* slot);

// On the way out, after the client library has stopped: closes the file of
// every export still under way and removes its temporary file (the targets
// keep their earlier files). The workers themselves are not waited for; an
// export that a worker opens after this fails without creating its file,
// until ResetTaskSlots.
void DropAbandonedExports();

// The workers (thread functions); each returns 0.
int UpgradeThreadProc(TaskSlot* slot);
int RunJobWorker(TaskSlot* slot, JobKind kind);

// Starts the worker of `slot` on a thread of its own; false (after the log
// line) when no thread could be made, in which case the slot is released.
bool StartJobThread(int num, TaskSlot* slot, JobKind kind);

namespace jobs_test {
// Makes the next `n` thread starts fail (test code only).
void FailThreadStarts(int n);
// The worker polls `n` times per poll interval (1 to kPollMs; 1 is the
// default), and its log-in wait and stall limit count `n` times as many
// polls, so that both keep their length: a run that wants quick answers
// without shorter waits.
void SetPollSplit(int n);
}  // namespace jobs_test
