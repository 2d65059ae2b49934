// instalador: lays down the Varnel product's button images under the install root.
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ProgramInfo.h"
#include "app/Options.h"
#include "app/Plan.h"
#include "app/Program.h"
#include "app/Root.h"
#include "app/RunRecord.h"
#include "app/StopGate.h"
#include "platform/InstanceLock.h"
#include "platform/Native.h"
#include "platform/NativeScreen.h"
#include "platform/Process.h"
#include "platform/System.h"

namespace {

// The log file's path: the one given, or instalador.log in the temporary folder.
std::string LogPath(const std::string& given) {
  if (!given.empty()) return given;
  std::string folder = platform::TemporaryFolder();
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
  return folder + "instalador.log";
}

}  // namespace

int main(int argc, char** argv) {
  // A closed output pipe loses the progress and messages, never the installation.
  platform::IgnoreBrokenPipes();
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  std::string error;
  auto options = varnel::ParseOptions(args, error);
  if (!options) {
    platform::UseParentConsole();
    std::fprintf(stderr, "%s\n", error.c_str());
    return varnel::kUsageExitCode;
  }
  const bool install = options->mode == varnel::Mode::kInstall;
  // Where nobody could see a window or answer an error box, the run is a silent one.
  std::string unattended;
  if (install && !options->silent && !platform::InteractiveSession(unattended))
    options->silent = true;
  else
    unattended.clear();
  if (!install || options->silent) platform::UseParentConsole();
  switch (options->mode) {
    case varnel::Mode::kHelp:
      std::fputs(varnel::HelpText().c_str(), stdout);
      return varnel::kExitDone;
    case varnel::Mode::kVersion:
      std::printf("instalador %s\n%s\n", VARNEL_VERSION, VARNEL_COPYRIGHT);
      return varnel::kExitDone;
    default:
      break;
  }

  auto files = platform::MakeNativeFileSystem();
  // A log that fails part-way is said once on stderr; the run goes on and ends with an error.
  varnel::RunRecord record(*files, [](const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  });
  // Held by whoever ends the process (never given back): the run's end, or a stop signal once
  // the picture in hand is written. Each picture is written holding it.
  std::mutex gate;
  platform::RootLock lock;
  std::optional<varnel::FileSink> fileSink;
  std::optional<varnel::GatedSink> gatedSink;
  // SIGINT, SIGTERM or SIGHUP: the file in hand is finished, the stop is logged and the lock
  // given up as at a normal end, then the process ends by the signal.
  platform::StopOnSignals([&](int signal) {
    gate.lock();
    record.Stopped(signal, gatedSink ? gatedSink->Written() : 0);
    lock.lock.reset();
  });
  // Ends the process with `code`: the signal thread may still use what main holds.
  const auto end = [&](int code) -> int {
    gate.lock();
    platform::ExitProcess(code);
  };

  std::unique_ptr<platform::Screen> screen;
  if (install) screen = platform::MakeNativeScreen(/*window=*/!options->silent);
  // A message before the run starts: in the error box of an installation, else on stderr.
  const auto tell = [&](const std::string& text) {
    if (screen)
      screen->ShowError(varnel::kApplicationTitle, text);
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  };

  // The root is chosen before the log is opened, so that a log inside the tree the run writes
  // is refused before anything is written; a root that cannot be used is still logged.
  const std::optional<varnel::InstallRoot> root =
      varnel::ChooseInstallRoot(*files, options->root, error);
  if (options->log) {
    const std::string path = LogPath(*options->log);
    if (root) {
      if (const std::string refused = varnel::LogPathRefused(*files, *root, path);
          !refused.empty()) {
        tell(refused);
        return end(varnel::kExitError);
      }
    }
    std::string why;
    if (const platform::Status opened = record.OpenLog(path, &why); !opened.ok()) {
      if (const std::string cwd = varnel::CurrentFolderUnreadable(*files, path); !cwd.empty()) {
        tell(cwd + " Nothing was installed.");
        return end(varnel::kExitError);
      }
      tell("Cannot open the log file \"" + files->FullPath(path) +
           "\": " + (why.empty() ? opened.text() : why) + " Nothing was installed.");
      return end(varnel::kExitError);
    }
  }
  record.Note("start: instalador " + std::string(VARNEL_VERSION) + ", arguments " +
              varnel::DescribeArguments(args) + ", user " + platform::UserName() + ", machine " +
              platform::MachineName());
  if (!unattended.empty()) record.Note("unattended (" + unattended + "): running as --silent");
  const auto fail = [&](const std::string& text, int code) {
    tell(text);
    record.Note("error: " + text);
    return end(record.Finish(code));
  };

  if (!root) return fail(error, varnel::kExitError);
  record.Note("install root " + files->FullPath(root->Folder()) +
              (options->root ? " (given)" : " (the current folder)"));

  if (!install) {
    const int code = options->mode == varnel::Mode::kList
                         ? varnel::ListPlan(*files, *root, stdout, stderr)
                         : varnel::VerifyTree(*files, *root, stdout, stderr);
    return end(record.Finish(code));
  }

  // One installation at a time on an install root; a second one writes nothing and asks the
  // deployment tool to try again later.
  // Taken holding the gate, so that a stop meanwhile finds the lock to give up.
  {
    const std::lock_guard<std::mutex> hold(gate);
    lock = platform::LockInstallRoot(root->Folder());
  }
  if (lock.outcome == platform::RootLock::Outcome::kHeld)
    return fail("Another installation is running in " + files->FullPath(root->Folder()) +
                    ". Nothing was installed; try again when it has ended.",
                varnel::kExitAnotherInstallation);
  // Not locked for another reason: going on could work beside another run.
  if (lock.outcome != platform::RootLock::Outcome::kTaken)
    return fail("Cannot lock the install root " + files->FullPath(root->Folder()) + ": " +
                    lock.reason + " Nothing was installed.",
                varnel::kExitError);
  {
    const std::lock_guard<std::mutex> hold(gate);
    fileSink.emplace(*files);
    gatedSink.emplace(gate, *fileSink);
  }
  // The lock is given up (its file deleted) and the log closed before the process ends.
  return varnel::RunInstaller({*files, *root, *screen,
                               [&](int code) {
                                 gate.lock();
                                 lock.lock.reset();
                                 platform::ExitProcess(record.Finish(code));
                               },
                               &*gatedSink, &record});
}
