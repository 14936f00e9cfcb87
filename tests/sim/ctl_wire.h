// Wire helpers of the simulated device: control frames (16-byte header and
// an XML message) and data-channel messages (tag, length, 12-byte header and
// body), written from the documented layouts and independent of the client
// library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

constexpr uint32_t kCtlMagic = 0xF0F1F2F3u;
constexpr size_t kCtlHeader = 16;

void put_be32(std::string& out, uint32_t v);
void put_be16(std::string& out, uint16_t v);
uint32_t get_be32(const void* p);
uint16_t get_be16(const void* p);

// One control frame: header with the magic, the sequence number and the
// payload length, bytes 12..15 = 0 1 1 0, then the text, a NUL and zero
// bytes up to a multiple of 4.
std::string ctl_frame(uint32_t seq, const std::string& xml);

// An XML message as a device writes it: declaration, Message with Name, Type
// and (answers) Err, then Session (when not empty), Channel (when >= 0) and
// Content whose inner text is given verbatim.
std::string ctl_message(const std::string& name, bool response, int err,
                        const std::string& session, int channel,
                        const std::string& content_inner);

// Escapes &, <, > and " for element text.
std::string xml_escape(const std::string& s);

// What the simulated device reads out of a received XML text.
struct CtlParsed {
  bool ok = false;            // a Message element with a Name was found
  std::string name;           // Name attribute
  std::string type;           // Type attribute
  std::string err;            // Err attribute (empty when absent)
  std::string session;        // Session text
  std::string channel;        // Channel text
  std::string content_xml;    // inner XML of Content, as saved again
};
CtlParsed ctl_parse(const std::string& xml);
// Text of the first element named `path` ("A/B/C") below Content, or "".
std::string ctl_content_text(const std::string& xml, const std::string& path);

// Data channel: tag 0x24 0x63, length of header + body, then id, flag,
// reserved, sequence and body length, then the body.
std::string data_msg(uint16_t id, uint8_t flag, uint8_t reserved, uint32_t seq,
                     const std::string& body);

}  // namespace sim
