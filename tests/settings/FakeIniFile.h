#pragma once

#include "settings/IniFile.h"

#include <map>
#include <string>
#include <vector>

namespace dq::test {

// Settings held in memory; records every primitive access in order. A write
// of the key named in FailingKey fails as a full disk would: it is logged,
// nothing is stored, and EIniFileException is raised.
class TFakeIniFile : public TCustomIniFile {
public:
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultText) override {
    Log.push_back("read " + std::string(section) + "/" + std::string(key));
    const auto found = Values.find(std::string(section) + "/" + std::string(key));
    return found == Values.end() ? std::string(defaultText) : found->second;
  }
  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override {
    Log.push_back("write " + std::string(section) + "/" + std::string(key) + "=" +
                  std::string(value));
    if (key == FailingKey)
      throw EIniFileException(CannotWriteMessage("fake.ini"));
    Values[std::string(section) + "/" + std::string(key)] = std::string(value);
  }

  std::map<std::string, std::string> Values; // "section/key" -> value text
  std::vector<std::string> Log;
  std::string FailingKey;
};

} // namespace dq::test
