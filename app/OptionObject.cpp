/*
 * Keeps an XML options file in memory as named sections of typed items (1 integer, 2 boolean, 3
 * text) and writes it back. Load replaces all sections from the file, and the getters read only
 * committed values. Setters go through Stage, which creates missing sections and items and stores
 * into pending fields. Commit moves pending values into place, while Rollback drops them along
 * with the items created since the last commit. Save writes only the committed state, so Commit
 * must come before Save for staged values to reach the file.
 */
#include "app/OptionObject.h"

#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/LogTool.h"

COptionObject g_optionObject;

// Rejects truncated sequences, bad continuation bytes, overlong forms, surrogates and code points
// above U+10FFFF. For example, C0 80 decodes to 0 in two bytes and fails as overlong.
bool IsValidUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size(), i = 0;
  while (i < n) {
    unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string ReplacePlaceholder(std::string text, const char* placeholder, const std::string& value) {
  if (!placeholder || !*placeholder) return text;
  const size_t n = std::strlen(placeholder);
  // Searching resumes after the inserted value, so a value that contains the placeholder is not
  // replaced again: "a%Xb" with "%X" and "1%X" gives "a1%Xb". An empty placeholder returns early
  // because it would match everywhere.
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, n, value);
  return text;
}

namespace {

// "%d": leading blanks, a sign, digits; no digits gives 0.
int ReadInt(const char* s) {
  char* end = nullptr;
  long long v = std::strtoll(s, &end, 10);
  if (end == s) return 0;
  // Clamps to the int range, so "99999999999" yields INT_MAX.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

const char* Name(const TiXmlElement* e) {
  const char* n = e->Attribute("name");
  return n && *n ? n : nullptr;
}

// The walk of the loader: the first child node must be an element, then
// every following sibling element.
const TiXmlElement* FirstElement(const TiXmlNode* parent) {
  // A first child that is not an element, such as a comment, makes this null, so none of the
  // parent's children are read.
  const TiXmlNode* first = parent->FirstChild();
  return first ? first->ToElement() : nullptr;
}

}  // namespace

void COptionItem::Load(const TiXmlElement* element) {
  int type = 0;
  // A missing or out-of-range type, or empty text, leaves the item untyped, so every getter
  // returns its default. Type 4 is recorded but stores no value, and type 2 is true only for the
  // exact text "1".
  if (element->QueryIntAttribute("type", &type) != TIXML_SUCCESS || type < 1 || type > 4) return;
  const char* text = element->GetText();
  if (!text || !*text) return;
  m_type = type;
  switch (type) {
    case 1: m_value = ReadInt(text); break;
    case 2: m_value = std::strcmp(text, "1") == 0 ? 1 : 0; break;
    case 3: m_text = text; break;
    default: break;
  }
}

void COptionSection::Load(const TiXmlElement* element) {
  for (const TiXmlElement* e = FirstElement(element); e; e = e->NextSiblingElement()) {
    if (std::strcmp(e->Value(), "item") != 0) continue;
    const char* name = Name(e);
    if (!name) continue;
    auto item = std::make_unique<COptionItem>(name);
    item->Load(e);
    // A repeated item name replaces the earlier item, and repeated section names in Load work the
    // same way.
    m_items[name] = std::move(item);
  }
}

COptionItem* COptionSection::FindItem(const char* name, bool create) {
  if (!name || !*name) return nullptr;
  auto it = m_items.find(name);
  if (it != m_items.end()) return it->second.get();
  if (!create) return nullptr;
  auto item = std::make_unique<COptionItem>(name);
  // Marked new so that Rollback erases it and Save writes it as an empty element until Commit.
  item->m_new = 1;
  COptionItem* raw = item.get();
  m_items[name] = std::move(item);
  return raw;
}

bool COptionObject::Load(const char* path) {
  LogTool::Trace(0, 0, __LINE__, "COptionObject::Load", "Filename = %s", path ? path : "");
  // Sections are cleared and the file name is kept before any check. A failed load therefore
  // leaves an empty table that Save still writes to this path.
  m_sections.clear();
  m_fileName = path ? path : "";
  if (!path) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();
  if (!IsValidUtf8(text)) return false;
  // TinyXML's whitespace setting is global; turning condensing off keeps item text exactly as
  // written.
  TiXmlBase::SetCondenseWhiteSpace(false);
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (doc.Error()) return false;
  const TiXmlNode* options = doc.FirstChild("options");
  // A document without an options root loads as empty but still succeeds.
  if (!options) return true;
  for (const TiXmlElement* e = FirstElement(options); e; e = e->NextSiblingElement()) {
    if (std::strcmp(e->Value(), "section") != 0) continue;
    const char* name = Name(e);
    if (!name) continue;
    auto section = std::make_unique<COptionSection>(name);
    section->Load(e);
    m_sections[name] = std::move(section);
  }
  return true;
}

bool COptionObject::Save() {
  LogTool::Trace(0, 0, __LINE__, "COptionObject::Save", "Filename = %s", m_fileName.c_str());
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("options");
  doc.LinkEndChild(root);
  for (auto& [sname, section] : m_sections) {
    auto* se = new TiXmlElement("section");
    se->SetAttribute("name", sname.c_str());
    root->LinkEndChild(se);
    for (auto& [iname, item] : section->m_items) {
      auto* ie = new TiXmlElement("item");
      se->LinkEndChild(ie);
      if (item->m_new) continue;  // not committed yet: an empty element
      ie->SetAttribute("name", iname.c_str());
      ie->SetAttribute("type", item->m_type);
      std::string value;
      if (item->m_type == 1 || item->m_type == 2)
        value = std::to_string(item->m_value);
      else if (item->m_type == 3)
        value = item->m_text;
      ie->LinkEndChild(new TiXmlText(value.c_str()));
    }
  }
  // With no file name nothing is written and false is returned.
  return !m_fileName.empty() && doc.SaveFile(m_fileName.c_str());
}

COptionSection* COptionObject::FindSection(const char* name, bool create) {
  if (!name || !*name) return nullptr;
  auto it = m_sections.find(name);
  if (it != m_sections.end()) return it->second.get();
  if (!create) return nullptr;
  auto section = std::make_unique<COptionSection>(name);
  COptionSection* raw = section.get();
  m_sections[name] = std::move(section);
  return raw;
}

COptionItem* COptionObject::Lookup(const char* section, const char* item) {
  if (!section || !*section || !item || !*item) return nullptr;
  COptionSection* s = FindSection(section, false);
  return s ? s->FindItem(item, false) : nullptr;
}

COptionItem* COptionObject::Stage(const char* section, const char* item, int type) {
  if (!section || !*section || !item || !*item) return nullptr;
  COptionItem* it = FindSection(section, true)->FindItem(item, true);
  // The previous type is recorded only on the first stage after a commit or rollback, so repeated
  // setters still let Rollback restore the original type.
  if (!it->m_pending) it->m_typeBefore = it->m_type;
  it->m_type = type;
  it->m_pending = 1;
  return it;
}

int COptionObject::GetInt(const char* section, const char* item, int def) {
  COptionItem* it = Lookup(section, item);
  // Staged values are not seen here until Commit. An item of any type other than integer gives the
  // default.
  return it && it->m_type == 1 ? it->m_value : def;
}

bool COptionObject::GetBool(const char* section, const char* item, bool def) {
  COptionItem* it = Lookup(section, item);
  return it && it->m_type == 2 ? it->m_value == 1 : def;
}

std::string COptionObject::GetString(const char* section, const char* item, const char* def) {
  COptionItem* it = Lookup(section, item);
  if (it && it->m_type == 3) return it->m_text;
  return def ? def : "";
}

void COptionObject::SetInt(const char* section, const char* item, int value) {
  if (COptionItem* it = Stage(section, item, 1)) it->m_pendingValue = value;
}

void COptionObject::SetBool(const char* section, const char* item, bool value) {
  if (COptionItem* it = Stage(section, item, 2)) it->m_pendingValue = value ? 1 : 0;
}

void COptionObject::SetString(const char* section, const char* item, const char* text) {
  if (COptionItem* it = Stage(section, item, 3)) it->m_pendingText = text ? text : "";
}

bool COptionObject::Commit() {
  bool changed = false;
  for (auto& [sname, section] : m_sections)
    for (auto& [iname, item] : section->m_items) {
      // Clears the new mark on every item, so items created by setters since the last commit
      // become permanent.
      item->m_new = 0;
      if (!item->m_pending) continue;
      if (item->m_type == 1 || item->m_type == 2)
        item->m_value = item->m_pendingValue;
      else if (item->m_type == 3)
        item->m_text = item->m_pendingText;
      item->m_pending = 0;
      changed = true;
    }
  // True when at least one staged value was applied.
  return changed;
}

void COptionObject::Rollback() {
  // Items created since the last commit are erased. Sections that Stage created stay, possibly
  // empty, and Save still writes them.
  for (auto& [sname, section] : m_sections) {
    for (auto it = section->m_items.begin(); it != section->m_items.end();) {
      if (it->second->m_new) {
        it = section->m_items.erase(it);
      } else {
        // A setter may have changed the item's type: that is undone too.
        if (it->second->m_pending) it->second->m_type = it->second->m_typeBefore;
        it->second->m_pending = 0;
        ++it;
      }
    }
  }
}
