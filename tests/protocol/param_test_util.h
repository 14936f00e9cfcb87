// Helpers of the video, alarm and PTZ parameter tests: texts compared as
// element sequences, Content bodies written by hand, and random contents
// reduced to what the wire can carry.
#pragma once

#include <gtest/gtest.h>
#include <mxml.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codec_test_util.h"
#include "protocol/device/alm_common.h"
#include "protocol/device/vid_common.h"

namespace param_test {

using namespace sys_codec;
using devtest::occurrences;

// The elements, attributes and texts of an XML text in document order, one
// token each: "<Name", "@Attr=value", "=text", ">". Texts made of blanks
// only (indentation) and empty texts are left out, so a hand-written text
// may be laid out freely.
inline std::vector<std::string> element_sequence(const std::string& text) {
  std::vector<std::string> out;
  mxml_node_t* tree = mxmlLoadString(nullptr, text.c_str(), MXML_OPAQUE_CALLBACK);
  if (!tree) {
    out.push_back("<not XML>");
    return out;
  }
  struct Walk {
    std::vector<std::string>& out;
    void node(mxml_node_t* n) {
      for (; n; n = mxmlGetNextSibling(n)) {
        switch (mxmlGetType(n)) {
          case MXML_ELEMENT: {
            const char* name = mxmlGetElement(n);
            if (name[0] == '?' || name[0] == '!') break;  // declaration, comment
            out.push_back(std::string("<") + name);
            for (int i = 0; i < mxmlElementGetAttrCount(n); i++) {
              const char* attr = nullptr;
              const char* value = mxmlElementGetAttrByIndex(n, i, &attr);
              out.push_back(std::string("@") + attr + "=" + (value ? value : ""));
            }
            node(mxmlGetFirstChild(n));
            out.push_back(">");
            break;
          }
          case MXML_OPAQUE: {
            std::string t = mxmlGetOpaque(n) ? mxmlGetOpaque(n) : "";
            if (!std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }))
              out.push_back("=" + t);
            break;
          }
          default: break;
        }
      }
    }
  } walk{out};
  walk.node(mxmlGetFirstChild(tree));
  if (mxmlGetType(tree) == MXML_ELEMENT && std::strncmp(mxmlGetElement(tree), "?xml", 4) != 0) {
    out.clear();
    walk.node(tree);
  }
  mxmlDelete(tree);
  return out;
}

inline std::string joined(const std::vector<std::string>& seq) {
  std::string s;
  for (const auto& t : seq) s += t + " ";
  return s;
}

inline void expect_same_elements(const std::string& got, const std::string& want, const std::string& what = "") {
  EXPECT_EQ(joined(element_sequence(got)), joined(element_sequence(want))) << what;
}

// A whole message around a hand-written Content body, as the GET answer
// (Err 0) or SET request of `id`.
inline std::string answer_text(int id, const std::string& content) {
  return message_text(id, PT_GSET_GET, true, content);
}
inline std::string request_text(int id, const std::string& content) {
  return message_text(id, PT_GSET_SET, false, content);
}

// `body` packs as the GET answer of `id` to the same elements as `golden` (a
// whole message, laid out freely), and `golden` decodes back to its bytes;
// the SET request carries the same Content.
template <class T>
void expect_golden(int id, const T& body, const std::string& golden) {
  expect_same_elements(pack_answer(id, body), golden, "GET answer of id " + std::to_string(id));
  T back = unpack_text<T>(golden, id, PT_GSET_GET);
  expect_same_bytes(&back, &body, sizeof body, "golden text of id " + std::to_string(id) + " decoded");
  EXPECT_EQ(content_of(pack_request(id, body)), content_of(pack_answer(id, body)));
}

// Elements of the Content a struct packs to, for encode cases.
template <class T>
std::string packed_content(int id, const T& body) {
  return content_of(pack_answer(id, body));
}

// Encode cases compare element sequences too.
inline void run_element_cases(const std::vector<EncodeCase>& cases) {
  for (const auto& c : cases)
    expect_same_elements("<C>" + c.got + "</C>", "<C>" + c.expected + "</C>", c.what);
}

// Hand-written pieces.
inline std::string el(const std::string& name, const std::string& inner) {
  return "<" + name + ">" + inner + "</" + name + ">";
}
inline std::string el(const std::string& name, long long v) { return el(name, std::to_string(v)); }
inline std::string items(const std::string& item, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += el("Item", item);
  return s;
}
inline std::string zero_seg() {
  return "<Enable>0</Enable><StartHour>0</StartHour><StartMin>0</StartMin><EndHour>0</EndHour><EndMin>0</EndMin>";
}
inline std::string empty_week() { return "<Week><Count>0</Count><Days></Days></Week>"; }

// ---- random contents, reduced to what the format carries ----------------------

// Entries from the count on do not travel.
template <class E, size_t K>
void zero_tail(E (&list)[K], uint32_t count) {
  for (size_t i = std::min<uint32_t>(count, K); i < K; i++) std::memset(&list[i], 0, sizeof(E));
}

// A count: mostly within or just beyond the cap, at times negative or any word.
inline int32_t random_count(Rng& rng, int cap) {
  switch (rng.pick(6)) {
    case 0: return -1 - rng.pick(3);
    case 1: return rng.i32();
    default: return rng.pick(cap + 3);
  }
}

inline void fill_week(Rng& rng, NET_DEV_WEEK_SCHED_T& w) {
  rng.bytes(&w, sizeof w);
  w.Count = random_count(rng, 8);
  for (auto& d : w.Days) {
    d.Count = random_count(rng, 4);
    zero_tail(d.Segs, static_cast<uint32_t>(d.Count));
  }
  zero_tail(w.Days, static_cast<uint32_t>(w.Count));
}

inline void fill_area(Rng& rng, NET_DEV_AREA_T& a) {
  rng.bytes(&a, sizeof a);
  a.Count = static_cast<uint16_t>(rng.pick(3) == 0 ? rng.u16() : rng.pick(7));
  zero_tail(a.Rects, a.Count);
}

}  // namespace param_test
