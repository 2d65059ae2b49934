// How the Windows build splits its command line into arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "app/Options.h"
#include "export/PictureFile.h"
#include "platform/CommandLine.h"
#include "platform/InstanceLock.h"
#include "platform/ReadOnlyFileSystem.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/Ok.h"
#include "tests/TempDir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::Ok;
using testing_support::TempDir;
using testing_support::WriteText;

// The Windows build's command line, split: a backslash before a closing quote stays, the quote
// closes; /D= takes the rest of the line.
TEST(WindowsCommandLine, Splitting) {
  struct Case {
    std::string_view line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"instalador.exe", {}},
      {"  \"C:\\Program Files\\Varnel\\instalador.exe\" --silent", {"--silent"}},
      {"\"C:\\Program Files\\Varnel\\instalador.exe\"", {}},
      // A deployment library's line: the folder's final backslash before the closing quote.
      {"instalador.exe /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /CLOSEAPPLICATIONS "
       "/DIR=\"D:\\Sistemas Varnel\\vexon7\\\" /LOG=\"D:\\Sistemas Varnel\\i.log\"",
       {"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-", "/CLOSEAPPLICATIONS",
        "/DIR=D:\\Sistemas Varnel\\vexon7\\", "/LOG=D:\\Sistemas Varnel\\i.log"}},
      {"x.exe /DIR=\"d:\\Sistemas Varnel\\vexon7\\\" /SUPPRESSMSGBOXES",
       {"/DIR=d:\\Sistemas Varnel\\vexon7\\", "/SUPPRESSMSGBOXES"}},
      {"x.exe \"/LOG=C:\\Logs\\\"", {"/LOG=C:\\Logs\\"}},
      {"x.exe --root \"a b\\\\\" c", {"--root", "a b\\\\", "c"}},
      {"x.exe /DIR=\"D:\\A\xC3\xA7\xC3\xA3o\\vexon7\\\"",
       {"/DIR=D:\\A\xC3\xA7\xC3\xA3o\\vexon7\\"}},
      // Blanks, empty arguments, quotes inside an argument, a quote left open.
      {"x.exe  a\tb   \"\"  \"\" ", {"a", "b", "", ""}},
      {"x.exe \"a b\"c d\"e f\"", {"a bc", "de f"}},
      {"x.exe a\"\"b", {"ab"}},
      {"x.exe \"open  end", {"open  end"}},
      // /D=: the rest of the line as it stands, trailing blanks left out.
      {"x.exe /S /D=C:\\Sistemas Varnel\\vexon7  ", {"/S", "/D=C:\\Sistemas Varnel\\vexon7"}},
      {"x.exe /d=C:\\a  \"b\" /S", {"/d=C:\\a  \"b\" /S"}},
      {"x.exe \"/D=C:\\a b\" /S", {"/D=C:\\a b", "/S"}},
      {"x.exe /DIR=c:\\x /D /Dx=1", {"/DIR=c:\\x", "/D", "/Dx=1"}},
      // /D= with one pair of quotes around the whole folder: taken off; other quotes stay.
      {"x.exe /S /D=\"e:\\Sistemas Varnel\\vexon7\"", {"/S", "/D=e:\\Sistemas Varnel\\vexon7"}},
      {"x.exe /D=\"e:\\Sistemas Varnel\\vexon7\\\"  ", {"/D=e:\\Sistemas Varnel\\vexon7\\"}},
      {"x.exe /D=\"\"", {"/D="}},
      {"x.exe /D=\"", {"/D=\""}},
      {"x.exe /D=\"C:\\a b", {"/D=\"C:\\a b"}},
      {"x.exe /D=\"C:\\a b\" /S", {"/D=\"C:\\a b\" /S"}},
      {"x.exe /D=\"C:\\a\" \"b\"", {"/D=\"C:\\a\" \"b\""}},
      {"/D=x.exe /S", {"/S"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::SplitWindowsCommandLine(c.line), c.args) << c.line;
}

}  // namespace
}  // namespace varnel
