// The files of a test's install tree d:\vexon7: where a write lands below btn, and the files
// found there on the host.
#pragma once

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/Text.h"

namespace testing_support {

inline const std::string kBtn = "d:\\vexon7\\btn\\";

// Where a write lands: "folder/file" below btn, lower case, whichever separator the path used
// (Windows reads "/" and "\" alike).
inline std::string FileKey(const std::string& path) {
  std::string rest = path.substr(kBtn.size());
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return platform::LowerAscii(rest);
}

// Every file under `root`, as "folder/file" relative to it.
inline std::set<std::string> FilesUnder(const std::filesystem::path& root) {
  std::set<std::string> out;
  if (!std::filesystem::exists(root)) return out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      out.insert(std::filesystem::relative(entry.path(), root).generic_string());
  return out;
}

}  // namespace testing_support
