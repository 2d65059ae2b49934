// instalador-actions.dll: the package's own custom action, carried in its Binary table.
//
// The package runs instalador.exe as a deferred action, and a deferred action can neither set a
// property nor ask for a restart. So the program runs with --keep-going /RESTARTEXITCODE=0 (a
// run that left files for the next restart is a success there), and this immediate action,
// sequenced after InstallFinalize, looks at what the run left: files of the program's, under
// INSTALLROOT, that Windows is to move into place at the next restart. When there are any it
// asks Windows Installer for a restart at the end (MsiSetMode MSIRUNMODE_REBOOTATEND), so that
// msiexec ends with 3010 (with /norestart or REBOOT=ReallySuppress; a deployment tool restarts
// when it chooses) and a person installing it is offered the restart. It never fails the
// installation: what it cannot read, it leaves alone.
#include "platform/win32/Windows.h"
//
#include <msi.h>
#include <msiquery.h>

#include <string>

#include "platform/win32/PendingRenames.h"

namespace {

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
  wchar_t none[1] = L"";
  DWORD size = 0;
  if (MsiGetPropertyW(install, name, none, &size) != ERROR_MORE_DATA) return std::wstring();
  std::wstring value(size + 1, L'\0');
  size = static_cast<DWORD>(value.size());
  if (MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) return std::wstring();
  value.resize(size);
  return value;
}

std::wstring Lower(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// A line in Windows Installer's log (/l*v).
void Log(MSIHANDLE install, const std::wstring& text) {
  const MSIHANDLE record = MsiCreateRecord(1);
  if (record == 0) return;
  MsiRecordSetStringW(record, 0, text.c_str());
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
}

}  // namespace

// The files a run kept for the next restart are named ~instalador-restart-<digits>.new, beside
// the file they replace (export/PictureFile.h, kRestartPrefix).
extern "C" __declspec(dllexport) UINT __stdcall AskForARestartWhenFilesWait(MSIHANDLE install) {
  const std::wstring root = Property(install, L"INSTALLROOT");
  if (root.empty()) return ERROR_SUCCESS;
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(root.c_str(), MAX_PATH * 4, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return ERROR_SUCCESS;
  std::wstring below = Lower(platform::PendingRenameForm(full));
  if (below.empty() || below.back() != L'\\') below += L'\\';
  int waiting = 0;
  for (const platform::PendingRename& rename : platform::PendingRenames()) {
    const std::wstring from = Lower(rename.from);
    const std::size_t name = from.find_last_of(L'\\');
    if (Lower(rename.to).rfind(below, 0) == 0 && name != std::wstring::npos &&
        from.compare(name + 1, 20, L"~instalador-restart-") == 0)
      ++waiting;
  }
  if (waiting == 0) {
    Log(install, L"instalador: no file under " + root + L" waits for a restart");
    return ERROR_SUCCESS;
  }
  Log(install, L"instalador: " + std::to_wstring(waiting) + L" file(s) under " + root +
                   L" wait for the next restart to take their place; a restart is asked for");
  MsiSetMode(install, MSIRUNMODE_REBOOTATEND, TRUE);
  return ERROR_SUCCESS;
}
