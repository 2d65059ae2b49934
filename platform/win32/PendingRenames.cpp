#include "platform/win32/PendingRenames.h"

#include "platform/win32/Windows.h"

namespace platform {

std::vector<PendingRename> PendingRenames() {
  std::vector<PendingRename> renames;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return renames;
  // Asked for its size first; a value that grows meanwhile is asked for again.
  std::vector<wchar_t> value;
  DWORD type = 0;
  DWORD bytes = 0;
  LONG read = ERROR_MORE_DATA;
  for (int attempt = 0; attempt < 4 && read == ERROR_MORE_DATA; ++attempt) {
    value.assign(bytes / sizeof(wchar_t) + 2, L'\0');
    bytes = static_cast<DWORD>((value.size() - 2) * sizeof(wchar_t));
    read = RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type,
                            reinterpret_cast<BYTE*>(value.data()), &bytes);
  }
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_MULTI_SZ && type != REG_SZ)) return renames;
  // Texts one after another, each ended by a NUL (the two NULs added above end the list): a
  // source, then its target.
  std::vector<std::wstring> texts;
  const std::size_t end = bytes / sizeof(wchar_t);
  for (std::size_t at = 0; at < end;) {
    texts.emplace_back(value.data() + at);
    at += texts.back().size() + 1;
  }
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    if (texts[i].empty()) break;  // the list's end
    std::wstring to = texts[i + 1];
    if (!to.empty() && to[0] == L'!') to.erase(0, 1);
    renames.push_back({texts[i], to});
  }
  return renames;
}

std::wstring PendingRenameForm(const std::wstring& fullPath) {
  if (fullPath.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\??\\UNC\\" + fullPath.substr(8);
  if (fullPath.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + fullPath.substr(4);
  if (fullPath.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + fullPath.substr(2);
  return L"\\??\\" + fullPath;
}

}  // namespace platform
