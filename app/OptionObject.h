// The option (language) file object: sections of named, typed items read
// from and written to an XML file:
//   <options><section name="S"><item name="K" type="3">text</item>...
// Types: 1 integer, 2 boolean, 3 string, 4 accepted and ignored. Texts are
// UTF-8; a file that is not valid UTF-8 does not load.
#pragma once

#include <map>
#include <memory>
#include <string>

class TiXmlElement;

class COptionItem {
 public:
  explicit COptionItem(const std::string& name) : m_name(name) {}
  virtual ~COptionItem() = default;
  void Load(const TiXmlElement* element);

  std::string m_name;
  int m_type = 0;  // 0 not read, 1 integer, 2 boolean, 3 string, 4 ignored
  int m_pending = 0;
  int m_new = 0;
  int m_value = 0;
  int m_pendingValue = 0;
  int m_typeBefore = 0;  // the type before the first staged value
  std::string m_text;
  std::string m_pendingText;
};

class COptionSection {
 public:
  explicit COptionSection(const std::string& name) : m_name(name) {}
  virtual ~COptionSection() = default;
  void Load(const TiXmlElement* element);
  COptionItem* FindItem(const char* name, bool create);

  std::string m_name;
  std::map<std::string, std::unique_ptr<COptionItem>> m_items;
};

class COptionObject {
 public:
  COptionObject() = default;
  virtual ~COptionObject() = default;

  // True when the file was read as XML (also when it holds no sections);
  // false when it cannot be opened, is not valid UTF-8 or does not parse.
  virtual bool Load(const char* path);
  // Writes the store to the file of the last Load.
  virtual bool Save();
  virtual int GetInt(const char* section, const char* item, int def);
  virtual void SetInt(const char* section, const char* item, int value);
  virtual bool GetBool(const char* section, const char* item, bool def);
  virtual void SetBool(const char* section, const char* item, bool value);
  // The text of a string item, else def (null: empty). Texts may hold the
  // placeholders "X" and "Y" that callers replace; never use one as a format.
  virtual std::string GetString(const char* section, const char* item, const char* def = nullptr);
  virtual void SetString(const char* section, const char* item, const char* text);
  // Applies staged values; true when any changed.
  virtual bool Commit();
  // Drops staged values and items created by setters.
  virtual void Rollback();

  COptionSection* FindSection(const char* name, bool create);
  const std::string& FileName() const { return m_fileName; }

 private:
  COptionItem* Lookup(const char* section, const char* item);
  COptionItem* Stage(const char* section, const char* item, int type);

  std::string m_fileName;
  std::map<std::string, std::unique_ptr<COptionSection>> m_sections;
};

// The program's one options object, filled from the language file at
// start-up and read everywhere afterwards.
extern COptionObject g_optionObject;

// Replaces every occurrence of placeholder ("X" or "Y") in a language text.
std::string ReplacePlaceholder(std::string text, const char* placeholder, const std::string& value);

// True when s is valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string& s);
