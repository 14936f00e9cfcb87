/*
 * Decodes device-information records from search answers into NET_DEV_SADPINFO and keeps them in a
 * fixed-capacity table guarded by one mutex. AddDevice decodes outside the lock. Under the lock it
 * rejects records of type 0, duplicates and overflow, then appends and reports the index and the
 * table's generation. The Store methods find an entry by the sender's id and fill its status, P2P
 * or manufacturing record. Clear zeroes everything and bumps the generation. Separate helpers turn
 * an entry into the list's column texts, order entries by a column and format run time.
 */
#include "app/DeviceTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/AppLog.h"
#include "app/ModelTable.h"

namespace {

// Wire integers are big-endian: bytes {0x12, 0x34} give 0x1234 on any host.
uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t ReadBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The block's fields are taken byte for byte, with no byte-order conversion, unlike the top-level
// integers decoded below.
void CopyBlock(const uint8_t* p, NET_DEV_NETBLOCK* b) {
  // The block is bytes only; its layout is the wire layout.
  std::memcpy(b, p, sizeof(*b));
}

// Copies a text into a fixed field, cut to leave a terminating zero.
void SetField(char* field, size_t size, const char* text) {
  // At most size - 1 bytes are taken and the rest is zeroed, so a 70-byte text in a 64-byte field
  // keeps 63 bytes plus a terminating zero.
  size_t n = strnlen(text, size - 1);
  std::memset(field, 0, size);
  std::memcpy(field, text, n);
}

}  // namespace

// The field need not be terminated; at most size bytes are read.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void DecodeDeviceRecord(const void* data, size_t len, NET_DEV_SADPINFO* out) {
  // A short or null payload leaves the missing bytes zero: with len 100, dev_type at offset 194
  // reads 0 and AddDevice later reports NotListed.
  uint8_t raw[kDevInfoSize] = {};
  if (data != nullptr) std::memcpy(raw, data, std::min(len, kDevInfoSize));
  std::memset(out, 0, sizeof(*out));
  std::memcpy(out->dev_id, raw + 0, 64);
  std::memcpy(out->reserved0, raw + 64, 32);
  std::memcpy(out->sw_version, raw + 96, 32);
  std::memcpy(out->hw_version, raw + 128, 32);
  std::memcpy(out->serial, raw + 160, 32);
  out->word192 = ReadBe16(raw + 192);
  out->dev_type = raw[194];
  out->byte195 = raw[195];
  std::memcpy(out->product, raw + 196, 36);
  CopyBlock(raw + 232, &out->net1);
  CopyBlock(raw + 576, &out->net2);
  out->use_net3 = ReadBe32(raw + 920);
  CopyBlock(raw + 924, &out->net3);
  out->cmd_port = ReadBe16(raw + 1268);
  out->rtsp_port = ReadBe16(raw + 1270);
  out->http_port = ReadBe16(raw + 1272);
  out->rtmp_port = ReadBe16(raw + 1274);
}

// A nonzero use_net3 selects the third block, otherwise the first; net2 is never chosen here.
const NET_DEV_NETBLOCK& BlockInUse(const NET_DEV_SADPINFO& d) { return d.use_net3 != 0 ? d.net3 : d.net1; }

const char* DeviceTypeName(uint8_t code) {
  static const char* const kNames[] = {"DVR", "NVR", "IPC", "DEC", "IPDome", "INTEG", "NETINTEG", "ENC"};
  return code < 8 ? kNames[code] : "Unknown";
}

const char* ResLimitName(uint8_t code) {
  // Remainder 6 has no name of its own and shows like 0.
  static const char* const kNames[] = {"-", "720P", "1080P", "3Mega", "4Mega", "5Mega", "-"};
  // Any code maps by its remainder, so 9 shows as "1080P".
  return kNames[code % 7];
}

std::string FormatRunTime(uint32_t seconds, const RunTimeWords& w, bool trailing_blank) {
  // Zero prints without unit words. Otherwise 90061 seconds gives 1 day, 25 % 24 = 1 hour, 61 / 60
  // = 1 minute and 1 second.
  if (seconds == 0) return "0";
  char buf[256];
  std::snprintf(buf, sizeof buf, "%u %s %u %s %u %s %u %s%s", seconds / 86400, w.day.c_str(), seconds / 3600 % 24,
                w.hour.c_str(), seconds % 3600 / 60, w.minute.c_str(), seconds % 60, w.second.c_str(),
                trailing_blank ? " " : "");
  return buf;
}

uint32_t Ipv4SortKey(const std::string& text) { return ParseIPv4(text.c_str()); }

// Rewrites the listed big-endian fields in host order in place, and skips any field that would run
// past len. On a little-endian host each call reverses the bytes again, so a record must pass
// through it exactly once.
void ManufCfgToHost(uint8_t* rec, size_t len) {
  static const size_t k32[] = {112, 156, 160, 164, 416, 420, 424, 820};
  static const size_t k16[] = {360, 362, 364, 366};
  for (size_t off : k32) {
    if (off + 4 > len) continue;
    uint32_t v = ReadBe32(rec + off);
    std::memcpy(rec + off, &v, 4);
  }
  for (size_t off : k16) {
    if (off + 2 > len) continue;
    uint16_t v = ReadBe16(rec + off);
    std::memcpy(rec + off, &v, 2);
  }
}

// Columns 0 to 5 and 8 are the ones CompareByColumn can order; the DHCP flag and netmask in 6 and
// 7 have no sort key.
DeviceRowTexts DeviceRow(const DeviceEntry& e, const RunTimeWords& words) {
  DeviceRowTexts r;
  const NET_DEV_NETBLOCK& b = BlockInUse(e.dev);
  r.col[0] = DEV_TEXT(e.dev.serial);
  r.col[1] = DeviceTypeName(e.dev.dev_type);
  r.col[2] = DEV_TEXT(e.dev.sw_version);
  r.col[3] = DEV_TEXT(e.dev.hw_version);
  r.col[4] = DEV_TEXT(b.ipv4);
  r.col[5] = DEV_TEXT(b.mac);
  for (char& ch : r.col[5]) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  r.col[6] = std::to_string(b.dhcp);
  r.col[7] = DEV_TEXT(b.netmask);
  r.col[8] = FormatRunTime(e.status.run_time, words, true);
  return r;
}

std::string P2PIdText(const DeviceEntry& e) {
  // A zero first byte means no P2P record. Otherwise the id is read up to the record's end and the
  // first byte is appended in brackets, e.g. "ABC[2]".
  if (e.p2p[0] == 0) return std::string();
  std::string id(reinterpret_cast<const char*>(e.p2p + kP2PIdOffset),
                 strnlen(reinterpret_cast<const char*>(e.p2p + kP2PIdOffset), kP2PCfgSize - kP2PIdOffset));
  return id + "[" + std::to_string(e.p2p[0]) + "]";
}

// All kMaxDevices entries are allocated once and zeroed; count_ marks how many are in use.
DeviceTable::DeviceTable() : entries_(new DeviceEntry[kMaxDevices]) {
  std::memset(entries_, 0, sizeof(DeviceEntry) * kMaxDevices);
}

DeviceTable::~DeviceTable() { delete[] entries_; }

void DeviceTable::Clear() {
  std::lock_guard<std::mutex> g(mu_);
  ClearLocked();
}

// The caller holds mu_. full_logged_ is reset so that the next overflow is logged again.
void DeviceTable::ClearLocked() {
  std::memset(entries_, 0, sizeof(DeviceEntry) * kMaxDevices);
  count_ = 0;
  ++generation_;
  full_logged_ = false;
}

// The caller holds mu_. Ids compare over at most the field's size, and the first match wins.
int DeviceTable::FindDeviceIndex(const char* id) const {
  for (int i = 0; i < count_; ++i)
    if (std::strncmp(entries_[i].dev.dev_id, id, sizeof(entries_[i].dev.dev_id)) == 0) return i;
  return -1;
}

// Type 0 counts as a duplicate. Otherwise a match needs serial, IPv4 and MAC of the block in use
// to be equal, so a known device answering with a new address gets a row of its own.
int DeviceTable::IsDuplicateDevice(const NET_DEV_SADPINFO& rec) const {
  if (rec.dev_type == 0) return 1;
  const std::string_view serial = DEV_VIEW(rec.serial);
  const std::string_view ip = DEV_VIEW(BlockInUse(rec).ipv4);
  const std::string_view mac = DEV_VIEW(BlockInUse(rec).mac);
  for (int i = 0; i < count_; ++i) {
    const NET_DEV_SADPINFO& d = entries_[i].dev;
    if (DEV_VIEW(d.serial) == serial && DEV_VIEW(BlockInUse(d).ipv4) == ip && DEV_VIEW(BlockInUse(d).mac) == mac) {
      ZK_LOG(LOG_DEBUG, "重复 ==> serial %s <=> %s, ipv4 %s <=> %s, mac %s <=> %s\n", DEV_TEXT(d.serial).c_str(),
             std::string(serial).c_str(), DEV_TEXT(BlockInUse(d).ipv4).c_str(), std::string(ip).c_str(),
             DEV_TEXT(BlockInUse(d).mac).c_str(), std::string(mac).c_str());
      return 1;
    }
  }
  return 0;
}

namespace {

// Orders two entries by a column's key: negative, 0 or positive. Columns
// without a key compare equal.
int CompareByColumn(const DeviceEntry& a, const DeviceEntry& b, int column) {
  auto text = [](const std::string& x, const std::string& y) { return x.compare(y); };
  auto num = [](uint32_t x, uint32_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (column) {
    case 0: return text(DEV_TEXT(a.dev.serial), DEV_TEXT(b.dev.serial));
    case 1: return text(DeviceTypeName(a.dev.dev_type), DeviceTypeName(b.dev.dev_type));
    case 2: return text(DEV_TEXT(a.dev.sw_version), DEV_TEXT(b.dev.sw_version));
    case 3: return text(DEV_TEXT(a.dev.hw_version), DEV_TEXT(b.dev.hw_version));
    // Addresses compare by their Ipv4SortKey numbers rather than as text.
    case 4: return num(Ipv4SortKey(DEV_TEXT(BlockInUse(a.dev).ipv4)), Ipv4SortKey(DEV_TEXT(BlockInUse(b.dev).ipv4)));
    case 5: return text(DEV_TEXT(BlockInUse(a.dev).mac), DEV_TEXT(BlockInUse(b.dev).mac));
    case 8: return num(a.status.run_time, b.status.run_time);
    default: return 0;
  }
}

}  // namespace

// Exchange sort, ascending and not stable, swapping whole entries; it returns 1 if any pair moved.
int DeviceTable::SortDeviceTable(int column) {
  int moved = 0;
  for (int i = 0; i < count_; ++i) {
    for (int j = i + 1; j < count_; ++j) {
      if (CompareByColumn(entries_[j], entries_[i], column) < 0) {
        std::swap(entries_[i], entries_[j]);
        moved = 1;
      }
    }
  }
  return moved;
}

AddResult DeviceTable::AddDevice(const char* src_id, const void* payload, size_t len, int* index, unsigned* gen) {
  // An oversized payload is only logged; decoding still keeps its first kDevInfoSize bytes.
  if (len > kDevInfoSize)
    ZK_LOG(LOG_ERR, "SADP_MSG_ID_DEV_INFO param_size %d <==> sizeof(NET_DEV_SADPINFO) %d\n", static_cast<int>(len),
             static_cast<int>(kDevInfoSize));
  NET_DEV_SADPINFO rec;
  DecodeDeviceRecord(payload, len, &rec);
  // The sender's id replaces the id carried in the record, and a null id becomes empty.
  SetField(rec.dev_id, sizeof rec.dev_id, src_id != nullptr ? src_id : "");

  std::lock_guard<std::mutex> g(mu_);
  // This is checked before IsDuplicateDevice, which also matches type 0, so such records are
  // reported as NotListed.
  if (rec.dev_type == 0) return AddResult::NotListed;
  if (IsDuplicateDevice(rec)) return AddResult::Duplicate;
  if (count_ >= kMaxDevices) {
    if (!full_logged_) {
      full_logged_ = true;
      ZK_LOG(LOG_ERR, "device table full (%d devices), device %s serial %s not listed\n", kMaxDevices, rec.dev_id,
               DEV_TEXT(rec.serial).c_str());
    }
    return AddResult::TableFull;
  }
  DeviceEntry& e = entries_[count_];
  std::memcpy(&e.dev, &rec, sizeof rec);
  // Both outputs are optional and written only when the entry is added.
  if (index) *index = count_;
  if (gen) *gen = generation_;
  ++count_;
  return AddResult::Added;
}

int DeviceTable::StoreRunTime(const char* src_id, uint32_t run_time) {
  std::lock_guard<std::mutex> g(mu_);
  int i = FindDeviceIndex(src_id);
  // An id not in the table gives -1 and changes nothing.
  if (i < 0) return -1;
  entries_[i].status.run_time = run_time;
  return 0;
}

int DeviceTable::StoreP2P(const char* src_id, const void* data) {
  std::lock_guard<std::mutex> g(mu_);
  int i = FindDeviceIndex(src_id);
  if (i < 0) return -1;
  // Copies exactly kP2PCfgSize bytes, which data must hold.
  std::memcpy(entries_[i].p2p, data, kP2PCfgSize);
  return 0;
}

int DeviceTable::StoreManuf(const char* src_id, const void* data) {
  std::lock_guard<std::mutex> g(mu_);
  int i = FindDeviceIndex(src_id);
  if (i < 0) return -1;
  // Stored as received; byte order is converted only by ManufCfgToHost.
  std::memcpy(entries_[i].manuf, data, kManufCfgSize);
  return 0;
}
