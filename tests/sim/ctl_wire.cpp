/*
 * Builds and reads the control wire format. Big-endian helpers write and read header fields.
 * ctl_message writes the Message XML and ctl_frame wraps it in a header with NUL padding.
 * ctl_parse and ctl_content_text read frames back with mxml, loading element text as opaque nodes.
 * data_msg builds a separate binary message for the data side.
 */
#include "sim/ctl_wire.h"

#include <mxml.h>

#include <cstdio>
#include <cstring>

namespace sim {

// Most significant byte first: 0x12345678 gives the bytes 12 34 56 78.
void put_be32(std::string& out, uint32_t v) {
  out.push_back(char(v >> 24));
  out.push_back(char(v >> 16));
  out.push_back(char(v >> 8));
  out.push_back(char(v));
}

void put_be16(std::string& out, uint16_t v) {
  out.push_back(char(v >> 8));
  out.push_back(char(v));
}

uint32_t get_be32(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

uint16_t get_be16(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return uint16_t((b[0] << 8) | b[1]);
}

std::string ctl_frame(uint32_t seq, const std::string& xml) {
  // One NUL terminator, then rounded up to a multiple of 4. XML of 10 or 11 bytes gives 12, and 12
  // bytes gives 16. The gap above the XML size is filled with NULs.
  size_t payload = xml.size() + 1;
  payload = (payload + 3) & ~size_t(3);
  std::string out;
  put_be32(out, kCtlMagic);
  put_be32(out, seq);
  put_be32(out, uint32_t(payload));
  out.push_back(0);
  out.push_back(1);
  out.push_back(1);
  out.push_back(0);
  out += xml;
  out.append(payload - xml.size(), '\0');
  return out;
}

std::string xml_escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: o.push_back(c);
    }
  }
  return o;
}

std::string ctl_message(const std::string& name, bool response, int err,
                        const std::string& session, int channel,
                        const std::string& content_inner) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message\nName=\"" +
                  xml_escape(name) + "\" Type=\"" + (response ? "RES" : "REQ") + "\"";
  if (response) x += " Err=\"" + std::to_string(err) + "\"";
  x += ">";
  if (!session.empty()) x += "<Session>" + xml_escape(session) + "</Session>";
  if (channel >= 0) x += "<Channel>" + std::to_string(channel) + "</Channel>";
  // content_inner is inserted unescaped because it is already XML.
  x += "<Content>" + content_inner + "</Content></Message>\n";
  return x;
}

namespace {

// The returned pointer lives inside the tree, so callers copy it into a std::string before
// mxmlDelete.
const char* first_text(mxml_node_t* el) {
  for (mxml_node_t* c = mxmlGetFirstChild(el); c; c = mxmlGetNextSibling(c)) {
    if (mxmlGetType(c) == MXML_OPAQUE) return mxmlGetOpaque(c);
  }
  return "";
}

mxml_node_t* message_of(mxml_node_t* tree) {
  if (!tree) return nullptr;
  // Searches depth-first, so Message is found wherever it sits. A failed parse gives a null tree
  // and nullptr.
  for (mxml_node_t* n = mxmlWalkNext(tree, tree, MXML_DESCEND); n;
       n = mxmlWalkNext(n, tree, MXML_DESCEND)) {
    if (mxmlGetType(n) == MXML_ELEMENT && mxmlGetElement(n) &&
        std::strcmp(mxmlGetElement(n), "Message") == 0)
      return n;
  }
  return nullptr;
}

mxml_node_t* child(mxml_node_t* el, const char* name) {
  for (mxml_node_t* c = mxmlGetFirstChild(el); c; c = mxmlGetNextSibling(c)) {
    if (mxmlGetType(c) == MXML_ELEMENT && std::strcmp(mxmlGetElement(c), name) == 0) return c;
  }
  return nullptr;
}

}  // namespace

CtlParsed ctl_parse(const std::string& xml) {
  CtlParsed p;
  mxml_node_t* tree = mxmlLoadString(nullptr, xml.c_str(), MXML_OPAQUE_CALLBACK);
  mxml_node_t* m = message_of(tree);
  if (m) {
    const char* a;
    if ((a = mxmlElementGetAttr(m, "Name"))) p.name = a;
    if ((a = mxmlElementGetAttr(m, "Type"))) p.type = a;
    if ((a = mxmlElementGetAttr(m, "Err"))) p.err = a;
    if (mxml_node_t* s = child(m, "Session")) p.session = first_text(s);
    if (mxml_node_t* s = child(m, "Channel")) p.channel = first_text(s);
    // Each child of Content is saved back to text and the pieces are joined, which yields the
    // inner XML.
    if (mxml_node_t* c = child(m, "Content")) {
      for (mxml_node_t* k = mxmlGetFirstChild(c); k; k = mxmlGetNextSibling(k)) {
        if (char* t = mxmlSaveAllocString(k, MXML_NO_CALLBACK)) {
          p.content_xml += t;
          free(t);
        }
      }
    }
    p.ok = !p.name.empty();
  }
  if (tree) mxmlDelete(tree);
  return p;
}

std::string ctl_content_text(const std::string& xml, const std::string& path) {
  std::string out;
  mxml_node_t* tree = mxmlLoadString(nullptr, xml.c_str(), MXML_OPAQUE_CALLBACK);
  mxml_node_t* n = message_of(tree);
  if (n) n = child(n, "Content");
  size_t pos = 0;
  // Walks direct children from Content: "User/UserName" finds User, then UserName under it. Any
  // missing step leaves n null and the result empty.
  while (n && pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    n = child(n, part.c_str());
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  if (n) out = first_text(n);
  if (tree) mxmlDelete(tree);
  return out;
}

std::string data_msg(uint16_t id, uint8_t flag, uint8_t reserved, uint32_t seq,
                     const std::string& body) {
  std::string out;
  out.push_back(0x24);
  out.push_back(0x63);
  // Counts the 12 bytes after this field (id, flag, reserved, seq, body size) plus the body, so a
  // 100-byte body gives 112.
  put_be16(out, uint16_t(12 + body.size()));
  put_be16(out, id);
  out.push_back(char(flag));
  out.push_back(char(reserved));
  put_be32(out, seq);
  put_be32(out, uint32_t(body.size()));
  out += body;
  return out;
}

}  // namespace sim
