// The table of discovered devices behind the main window's device list, and
// the records the search chain stores in it. Nothing here touches a window:
// the main window turns the table into list rows on the GUI thread, the
// search library's receive thread writes the table under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <cstring>
#include <string>
#include <string_view>

// Sizes of the search payloads the chain reads.
constexpr size_t kDevInfoSize = 1276;   // NET_DEV_SADPINFO
constexpr size_t kSysStatusSize = 64;   // J_SysStatus_T
constexpr size_t kP2PCfgSize = 260;     // P2P configuration record
constexpr size_t kManufCfgSize = 832;   // J_ManufCfg_T
constexpr int kMaxDevices = 300;

// One network block of a device record (344 bytes).
struct NET_DEV_NETBLOCK {
  char ipv4[64];
  char netmask[64];
  char gateway[64];
  char mac[20];
  uint8_t dhcp;
  uint8_t auto_dns;
  uint8_t reserved[2];
  char dns1[64];
  char dns2[64];
};
static_assert(sizeof(NET_DEV_NETBLOCK) == 344);

// The device record of a search answer, numbers in host order. Texts are NUL
// terminated within their fields only when the device sent a terminator:
// read them through FieldText().
struct NET_DEV_SADPINFO {
  char dev_id[64];
  uint8_t reserved0[32];
  char sw_version[32];
  char hw_version[32];
  char serial[32];
  uint16_t word192;     // carried into the network-parameter request
  uint8_t dev_type;     // 0 = not listed
  uint8_t byte195;      // carried into the default manufacturing record
  char product[36];
  NET_DEV_NETBLOCK net1;
  NET_DEV_NETBLOCK net2;
  uint32_t use_net3;    // non-zero: block 3 is the one in use
  NET_DEV_NETBLOCK net3;
  uint16_t cmd_port;
  uint16_t rtsp_port;
  uint16_t http_port;
  uint16_t rtmp_port;
};
static_assert(sizeof(NET_DEV_SADPINFO) == kDevInfoSize);
static_assert(offsetof(NET_DEV_SADPINFO, word192) == 192);
static_assert(offsetof(NET_DEV_SADPINFO, dev_type) == 194);
static_assert(offsetof(NET_DEV_SADPINFO, net1) == 232);
static_assert(offsetof(NET_DEV_SADPINFO, use_net3) == 920);
static_assert(offsetof(NET_DEV_SADPINFO, net3) == 924);
static_assert(offsetof(NET_DEV_SADPINFO, cmd_port) == 1268);

// Status record: only the run time (seconds, host order) is used.
struct J_SysStatus_T {
  uint32_t run_time;
  uint8_t reserved[60];
};
static_assert(sizeof(J_SysStatus_T) == kSysStatusSize);

// One discovered device: its record, run time, P2P record as answered and
// manufacturing record as answered (network order).
struct DeviceEntry {
  NET_DEV_SADPINFO dev;
  J_SysStatus_T status;
  uint8_t p2p[kP2PCfgSize];
  uint8_t manuf[kManufCfgSize];
};
static_assert(sizeof(DeviceEntry) == 2432);

// Offsets the main window reads in the P2P and manufacturing records.
constexpr size_t kP2PIdOffset = 4;
constexpr size_t kManufResLimitOffset = 826;

// A text field of fixed size, up to its first NUL or its end.
std::string FieldText(const char* field, size_t size);
#define DEV_TEXT(f) FieldText((f), sizeof(f))
inline std::string_view FieldView(const char* field, size_t size) { return {field, strnlen(field, size)}; }
#define DEV_VIEW(f) FieldView((f), sizeof(f))

// Converts the bytes of a device-information answer (any length) into a
// record in host order: at most 1276 bytes are copied into a zeroed record
// before any field is read.
void DecodeDeviceRecord(const void* data, size_t len, NET_DEV_SADPINFO* out);

// The network block in use: block 3 when its flag is set, else block 1.
const NET_DEV_NETBLOCK& BlockInUse(const NET_DEV_SADPINFO& d);

// Device-type name of record byte 194.
const char* DeviceTypeName(uint8_t code);

// Resolution-limit name of a manufacturing record's byte 826 (code mod 7;
// "-" for the remainders 0 and 6).
const char* ResLimitName(uint8_t code);

// The words of the run-time text, from the language file.
struct RunTimeWords {
  std::string day, hour, minute, second;
};
// "0" for 0 seconds, else days, hours, minutes and seconds each followed by
// its word; `trailing_blank` adds the blank after the last word.
std::string FormatRunTime(uint32_t seconds, const RunTimeWords& words, bool trailing_blank);

// Dotted IPv4 text read as four decimal numbers, first number highest;
// 0xFFFFFFFF when it does not read as four numbers.
uint32_t Ipv4SortKey(const std::string& text);

// Converts the big-endian words of a manufacturing record to host order in
// place, only those lying wholly within `len` bytes.
void ManufCfgToHost(uint8_t* rec, size_t len);

// Texts of the ten device-list columns of one entry (column 9 empty; column
// 8 from the stored run time with the trailing blank).
struct DeviceRowTexts {
  std::string col[10];
};
DeviceRowTexts DeviceRow(const DeviceEntry& e, const RunTimeWords& words);
// Column 0 after the P2P window: the P2P id and "[type]", or "" when the
// entry has no P2P record.
std::string P2PIdText(const DeviceEntry& e);

// Outcome of an attempt to add a device.
enum class AddResult { Added, Duplicate, NotListed, TableFull };

class DeviceTable {
 public:
  DeviceTable();
  ~DeviceTable();
  DeviceTable(const DeviceTable&) = delete;
  DeviceTable& operator=(const DeviceTable&) = delete;

  // The device-table lock. Every reader and writer below that does not take
  // it itself expects it held.
  std::mutex& mutex() { return mu_; }

  // Zeroes every entry, sets the count to 0 and starts a new generation.
  // Clear takes the lock, ClearLocked expects it held.
  void Clear();
  void ClearLocked();

  // Lock held:
  int count() const { return count_; }
  unsigned generation() const { return generation_; }
  DeviceEntry& entry(int i) { return entries_[i]; }
  const DeviceEntry& entry(int i) const { return entries_[i]; }
  int FindDeviceIndex(const char* id) const;
  int IsDuplicateDevice(const NET_DEV_SADPINFO& rec) const;
  // Exchange sort ascending by the column's key; 1 if any entries moved.
  int SortDeviceTable(int column);

  // Receive-thread operations; each takes the lock.
  // Converts, tests and stores one device-information answer (source id and
  // payload of the reply). `index` and `gen` (may be null) tell where it
  // went and in which generation.
  AddResult AddDevice(const char* src_id, const void* payload, size_t len, int* index, unsigned* gen);
  // Stores the run time of a status answer; 0, or -1 when the device is not
  // in the table.
  int StoreRunTime(const char* src_id, uint32_t run_time);
  // Stores a P2P or manufacturing record as answered; 0, or -1 when the
  // device is not in the table.
  int StoreP2P(const char* src_id, const void* data);
  int StoreManuf(const char* src_id, const void* data);

 private:
  mutable std::mutex mu_;
  DeviceEntry* entries_;  // kMaxDevices entries, about 730 KB
  int count_ = 0;
  unsigned generation_ = 0;
  bool full_logged_ = false;
};
