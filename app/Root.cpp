#include "app/Root.h"

#include <vector>

#include "platform/System.h"

namespace varnel {

Result<void> CheckCurrentFolder(platform::FileSystem& files, const std::string& path) {
  // A full path starts with its drive ("c:") or is a network path ("\\\\server").
  const std::string full = files.FullPath(path);
  if ((full.size() >= 2 && full[1] == ':') || full.rfind("\\\\", 0) == 0) return {};
  std::string directory;
  if (const platform::Status read = files.CurrentDirectory(directory); !read.ok())
    return Result<void>::Failed("Cannot read the current folder: " + read.text());
  return {};
}

namespace {

// The folder that holds `folder` (a full path in Windows form), or an empty text for a drive or
// share root: "c:\vexon7" → "c:\", "\\server\share\vexon7" → "\\server\share".
std::string ParentFolder(std::string folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  const std::size_t last = folder.rfind('\\');
  if (last == std::string::npos || last + 1 == folder.size()) return std::string();
  std::string parent = folder.substr(0, last);
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  // "\\server" alone is no folder.
  if (parent.rfind("\\\\", 0) == 0 && parent.find('\\', 2) == std::string::npos)
    return std::string();
  return parent;
}

}  // namespace

bool ShowsTheProduct(platform::FileSystem& files, const InstallRoot& root) {
  const std::string folder = root.Folder();
  return files.Inspect(folder + "\\dedudodevorud").kind == platform::PathKind::kDirectory ||
         files.Inspect(folder + "\\btn").kind == platform::PathKind::kDirectory ||
         files.FileExists(root.MarkerFile());
}

Result<InstallRoot> ChooseInstallRoot(platform::FileSystem& files,
                                      const std::optional<std::string>& given,
                                      const RootRules& rules, bool* created) {
  if (created) *created = false;
  if (given) {
    const std::string folder = files.FullPath(*given);
    std::vector<std::string> names;
    switch (files.Inspect(folder).kind) {
      case platform::PathKind::kDirectory:
        return InstallRoot::FromDirectory(folder);
      case platform::PathKind::kLink:
        // The install root itself may be reached through a link to a folder.
        if (files.ListDirectory(folder, names).ok()) return InstallRoot::FromDirectory(folder);
        [[fallthrough]];
      case platform::PathKind::kFile:
      case platform::PathKind::kOther:
        return Result<InstallRoot>::Failed("The install root \"" + folder +
                                           "\" is not a folder. Nothing was installed.");
      case platform::PathKind::kMissing: {
        if (const Result<void> readable = CheckCurrentFolder(files, *given); !readable)
          return Result<InstallRoot>::Failed(readable.message() + " Nothing was installed.");
        // Created when asked for, that one folder only: a parent that is missing too means a
        // mistyped path more likely than a tree to be made.
        const std::string parent = rules.createMissingGiven ? ParentFolder(folder) : "";
        if (parent.empty()) {
          return Result<InstallRoot>::Failed("The install root \"" + folder +
                                             "\" does not exist. Nothing was installed.");
        }
        if (files.Inspect(parent).kind != platform::PathKind::kDirectory) {
          return Result<InstallRoot>::Failed(
              "The install root \"" + folder + "\" does not exist, and neither does the folder \"" +
              parent + "\" it would be created in. Nothing was installed.");
        }
        // One made by someone else meanwhile is taken as it stands.
        const platform::Status made = files.CreateDirectory(folder);
        if (!made.ok() && files.Inspect(folder).kind != platform::PathKind::kDirectory) {
          return Result<InstallRoot>::Failed("Cannot create the install root \"" + folder +
                                             "\": " + made.text() + " Nothing was installed.");
        }
        if (created) *created = made.ok();
        return InstallRoot::FromDirectory(folder);
      }
    }
  }
  std::string directory;
  if (const platform::Status read = files.CurrentDirectory(directory); !read.ok()) {
    return Result<InstallRoot>::Failed("Cannot read the current folder: " + read.text());
  }
  InstallRoot root = InstallRoot::FromDirectory(directory);
  if (platform::IsSystemFolder(files.FullPath(root.Folder()))) {
    return Result<InstallRoot>::Failed(
        files.FullPath(root.Folder()) +
        " is a folder of the operating system, not the product's folder; nothing was "
        "installed. Start instalador from the product's folder, or give " +
        rules.rootOption + ".");
  }
  if (rules.currentMustShowProduct && !ShowsTheProduct(files, root)) {
    return Result<InstallRoot>::Failed(
        files.FullPath(root.Folder()) +
        " is not the product's folder (it holds no btn or dedudodevorud folder and no "
        "txt\\pict.txt); nothing was installed. Give the product's folder with /DIR=FOLDER.");
  }
  return root;
}

}  // namespace varnel
