// The command line: the option table, what it parses to, what it refuses, and the
// administrator's guide and --help that tell it.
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

TEST(Options, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    bool valid;
    Mode mode;
    bool silent;
    std::optional<std::string> root;
    std::optional<std::string> log;
    bool strict = false;
    std::vector<std::string> ignored = {};
  };
  const std::nullopt_t none = std::nullopt;
  const Case cases[] = {
      {{}, true, Mode::kInstall, false, none, none},
      {{"--silent"}, true, Mode::kInstall, true, none, none},
      {{"--verify"}, true, Mode::kVerify, false, none, none},
      {{"--list"}, true, Mode::kList, false, none, none},
      {{"--silent", "--verify"}, true, Mode::kVerify, true, none, none},
      {{"--help"}, true, Mode::kHelp, false, none, none},
      {{"--version"}, true, Mode::kVersion, false, none, none},
      {{"--list", "--list"}, true, Mode::kList, false, none, none},
      {{"--list", "--verify"}, false, Mode::kInstall, false, none, none},
      {{"--silently"}, false, Mode::kInstall, false, none, none},
      {{"c:\\vexon7"}, false, Mode::kInstall, false, none, none},
      {{"--SILENT"}, false, Mode::kInstall, false, none, none},
      // What follows --help or --version is not looked at.
      {{"--version", "--bogus"}, true, Mode::kVersion, false, none, none},
      {{"--list", "--help", "--verify"}, true, Mode::kHelp, false, none, none},
      {{"--silent", "-h", "c:\\vexon7"}, true, Mode::kHelp, true, none, none},
      {{"--bogus", "--version"}, false, Mode::kInstall, false, none, none},
      // An install root and a log, either spelling.
      {{"--root", "D:\\Sistemas\\A\xC3\xA7\xC3\xA3o\\vexon7"},
       true,
       Mode::kInstall,
       false,
       "D:\\Sistemas\\A\xC3\xA7\xC3\xA3o\\vexon7",
       none},
      {{"--root=/srv/vexon7", "--list"}, true, Mode::kList, false, "/srv/vexon7", none},
      {{"--log", "x.log", "--silent"}, true, Mode::kInstall, true, none, "x.log"},
      {{"--log=c:\\a b\\x.log"}, true, Mode::kInstall, false, none, "c:\\a b\\x.log"},
      {{"--root"}, false, Mode::kInstall, false, none, none},
      {{"--root="}, false, Mode::kInstall, false, none, none},
      {{"--log"}, false, Mode::kInstall, false, none, none},
      // The switches of installer templates, in any letter case.
      {{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/DIR=d:\\vexon7", "/LOG=d:\\log.txt"},
       true,
       Mode::kInstall,
       true,
       "d:\\vexon7",
       "d:\\log.txt",
       false,
       {"/NORESTART"}},
      {{"/silent"}, true, Mode::kInstall, true, none, none},
      {{"/s"}, true, Mode::kInstall, true, none, none},
      {{"/qn"}, true, Mode::kInstall, true, none, none},
      {{"/dir=D:\\V"}, true, Mode::kInstall, false, "D:\\V", none},
      {{"/Log"}, true, Mode::kInstall, false, none, ""},
      {{"/LOG="}, true, Mode::kInstall, false, none, ""},
      {{"/?"}, true, Mode::kHelp, false, none, none},
      {{"/help"}, true, Mode::kHelp, false, none, none},
      {{"/DIR="}, false, Mode::kInstall, false, none, none},
      {{"/DIR"}, false, Mode::kInstall, false, none, none},
      {{"/X"}, false, Mode::kInstall, false, none, none},
      {{"/SILENTLY"}, false, Mode::kInstall, false, none, none},
      // --verify --strict: extra files fail the check too; alone it means nothing.
      {{"--verify", "--strict"}, true, Mode::kVerify, false, none, none, true},
      {{"--strict", "--root", "d:\\v", "--verify"},
       true,
       Mode::kVerify,
       false,
       "d:\\v",
       none,
       true},
      {{"--strict"}, false, Mode::kInstall, false, none, none},
      {{"--strict", "--list"}, false, Mode::kInstall, false, none, none},
      {{"--strict", "--help"}, true, Mode::kHelp, false, none, none, true},
      // A line copied from an Inno Setup deployment: its switches that mean nothing here are
      // accepted as given and reported.
      {{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-", "/CLOSEAPPLICATIONS",
        "/DIR=C:\\vexon7"},
       true,
       Mode::kInstall,
       true,
       "C:\\vexon7",
       none,
       false,
       {"/NORESTART", "/SP-", "/CLOSEAPPLICATIONS"}},
      {{"/sp-", "/NoCancel", "/NOCLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS", "/NOICONS",
        "/LANG=portuguese", "/TASKS=\"desktopicon,quicklaunch\"", "/COMPONENTS=", "/TYPE=full",
        "/GROUP=Varnel Sistemas", "--verify"},
       true,
       Mode::kVerify,
       false,
       none,
       none,
       false,
       {"/sp-", "/NoCancel", "/NOCLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS", "/NOICONS",
        "/LANG=portuguese", "/TASKS=\"desktopicon,quicklaunch\"", "/COMPONENTS=", "/TYPE=full",
        "/GROUP=Varnel Sistemas"}},
      // Per machine or per user (Inno Setup), no check of the installer's own data (NSIS): the
      // same files either way.
      {{"/S", "/NCRC", "/AllUsers", "/CURRENTUSER", "/DIR=d:\\vexon7"},
       true,
       Mode::kInstall,
       true,
       "d:\\vexon7",
       none,
       false,
       {"/NCRC", "/AllUsers", "/CURRENTUSER"}},
      {{"/ALLUSERS=1"}, false, Mode::kInstall, false, none, none},
      {{"/ALLUSER"}, false, Mode::kInstall, false, none, none},
      {{"/NCRC-"}, false, Mode::kInstall, false, none, none},
      {{"--allusers"}, false, Mode::kInstall, false, none, none},
      {{"/SP"}, false, Mode::kInstall, false, none, none},
      {{"/LANG"}, false, Mode::kInstall, false, none, none},
      {{"/NOCANCEL=1"}, false, Mode::kInstall, false, none, none},
      {{"/LOADINF=c:\\setup.inf"}, false, Mode::kInstall, false, none, none},
      // /D=: the rest of the command line is the folder. Split by a shell, its words are
      // joined with single spaces; as one argument (the Windows build) it stays as it is.
      {{"/S", "/D=C:\\Sistemas Varnel\\vexon7"},
       true,
       Mode::kInstall,
       true,
       "C:\\Sistemas Varnel\\vexon7",
       none},
      {{"/S", "/D=C:\\Sistemas", "Varnel", "Lda\\vexon7"},
       true,
       Mode::kInstall,
       true,
       "C:\\Sistemas Varnel Lda\\vexon7",
       none},
      {{"/d=/srv/a", "/b"}, true, Mode::kInstall, false, "/srv/a /b", none},
      {{"/D=C:\\a  b"}, true, Mode::kInstall, false, "C:\\a  b", none},
      {{"/DIR=d:\\x", "/D=d:\\y"}, true, Mode::kInstall, false, "d:\\y", none},
      // /D= not last: a switch after it would be taken for part of the folder.
      {{"/D=C:\\vexon7", "/S"}, false, Mode::kInstall, false, none, none},
      {{"/D=C:\\Sistemas Varnel\\vexon7 /LOG=c:\\x.log"}, false, Mode::kInstall, false, none, none},
      {{"/D=C:\\vexon7", "--verify"}, false, Mode::kInstall, false, none, none},
      {{"/D="}, false, Mode::kInstall, false, none, none},
      // A value that ends in a backslash, as a batch file's /DIR="...\" gives it.
      {{"/DIR=D:\\Sistemas Varnel\\vexon7\\", "/LOG=D:\\logs\\"},
       true,
       Mode::kInstall,
       false,
       "D:\\Sistemas Varnel\\vexon7\\",
       "D:\\logs\\"},
  };
  for (const Case& c : cases) {
    const auto options = ParseOptions(c.args);
    const std::string& error = options.message();
    const std::string shown = DescribeArguments(c.args);
    ASSERT_EQ(options.ok(), c.valid) << shown << ": " << error;
    if (!c.valid) {
      EXPECT_FALSE(error.empty()) << shown;
      continue;
    }
    EXPECT_EQ(options->mode, c.mode) << shown;
    EXPECT_EQ(options->silent, c.silent) << shown;
    EXPECT_EQ(options->root, c.root) << shown;
    EXPECT_EQ(options->log, c.log) << shown;
    EXPECT_EQ(options->strict, c.strict) << shown;
    EXPECT_EQ(options->ignored, c.ignored) << shown;
  }
  EXPECT_EQ(ParseOptions({"--bogus"}).message(),
            "Unknown argument \"--bogus\". Run instalador --help to see the options.");
  EXPECT_EQ(ParseOptions({"/VERYSILENT", "/BOGUS=1"}).message(),
            "Unknown argument \"/BOGUS=1\". Run instalador --help to see the options.");
  EXPECT_EQ(ParseOptions({"/D=C:\\vexon7", "/SUPPRESSMSGBOXES"}).message(),
            "/D= takes the rest of the command line as the folder, so it comes last; "
            "\"/SUPPRESSMSGBOXES\" follows it. Put it before /D=, or give /DIR=\"PATH\" instead.");
}

// A command line of installer-style switches is answered in its own terms: a message that tells
// how to give the install root names /DIR= beside --root. A value that starts with "/" (a Linux
// path after --root or --log) is not a switch.
TEST(Options, InstallerSwitchesAreNamedInTheRootOption) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "--root"},
      {{"--silent", "--root", "/srv/vexon7", "--log", "/tmp/i.log"}, "--root"},
      {{"--root=/srv/vexon7", "--report=/tmp/r.json"}, "--root"},
      {{"/VERYSILENT"}, "/DIR= or --root"},
      {{"--silent", "/LOG=/tmp/i.log"}, "/DIR= or --root"},
      {{"/SP-", "--repair"}, "/DIR= or --root"},
      {{"--silent", "/D=/srv/vexon7"}, "/DIR= or --root"},
      {{"--repair", "/repair"}, "/DIR= or --root"},
  };
  for (const auto& [args, name] : cases) {
    const auto options = ParseOptions(args);
    const std::string& error = options.message();
    ASSERT_TRUE(options) << DescribeArguments(args) << ": " << error;
    EXPECT_EQ(RootOptionName(*options), name) << DescribeArguments(args);
  }
}

// A folder named by /DIR= or /D= (Inno Setup's and NSIS's own) is made when missing; one named by
// --root is not. The last folder given decides.
TEST(Options, OnlyAnInstallersSwitchAsksForTheRootToBeCreated) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{}, false},
      {{"/VERYSILENT"}, false},
      {{"--root", "d:\\a"}, false},
      {{"--root=d:\\a"}, false},
      {{"/DIR=d:\\a"}, true},
      {{"/dir=d:\\a", "--silent"}, true},
      {{"/S", "/D=d:\\a b"}, true},
      {{"/DIR=d:\\a", "--root", "d:\\b"}, false},
      {{"--root", "d:\\b", "/DIR=d:\\a"}, true},
  };
  for (const auto& [args, create] : cases) {
    const auto options = ParseOptions(args);
    const std::string& error = options.message();
    ASSERT_TRUE(options) << DescribeArguments(args) << ": " << error;
    EXPECT_EQ(options->createRoot, create) << DescribeArguments(args);
  }
}

// A refused line still names its log, so the refusal reaches the log the deployment reads.
TEST(Options, TheLogOfARefusedLine) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> log;
  };
  const Case cases[] = {
      {{"/VERYSILENT", "/BOGUS", "/LOG=c:\\windows\\temp\\i.log"}, "c:\\windows\\temp\\i.log"},
      {{"--log", "x.log", "--bogus"}, "x.log"},
      {{"--bogus", "--log=y.log"}, "y.log"},
      {{"--log=a.log", "/LOG=b.log", "--strict"}, "b.log"},
      {{"/log", "--strict"}, ""},
      {{"--strict", "--log"}, std::nullopt},
      {{"--log=", "--bogus"}, std::nullopt},
      {{"--bogus", "/DIR=c:\\v"}, std::nullopt},
      // /D= not last, kept whole by the Windows build: the log among its words still counts.
      {{"/D=C:\\vexon7 /LOG=C:\\Windows\\Temp\\i.log"}, "C:\\Windows\\Temp\\i.log"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(ParseOptions(c.args)) << DescribeArguments(c.args);
    EXPECT_EQ(NamedLog(c.args), c.log) << DescribeArguments(c.args);
  }
}

// The report goes with an installation or --verify, named either way; a report without a file,
// or with --list, is a usage error.
TEST(Options, ReportFile) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> report;  // nullopt: refused
  } cases[] = {
      {{"--report", "r.json"}, "r.json"},
      {{"--silent", "--report=c:\\a b\\r.json"}, "c:\\a b\\r.json"},
      {{"/REPORT=d:\\r.json", "/VERYSILENT"}, "d:\\r.json"},
      {{"/report=x"}, "x"},
      {{"--report"}, std::nullopt},
      {{"--report="}, std::nullopt},
      {{"/REPORT="}, std::nullopt},
      {{"--report", "r.json", "--verify"}, "r.json"},
      {{"--verify", "--strict", "/REPORT=v.json"}, "v.json"},
      {{"--list", "/REPORT=r.json"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<Options> options = ParseOptions(c.args);
    const std::string& error = options.message();
    ASSERT_EQ(options.ok(), c.report.has_value()) << c.args.front() << ": " << error;
    if (options) {
      EXPECT_EQ(options->report, c.report);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// The report names the run's mode: what it does, and whether it goes on past a failed file.
TEST(Options, TheModeTheReportNames) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "install"},          {{"/VERYSILENT", "/DIR=c:\\v"}, "install"},
      {{"--repair"}, "repair"}, {{"/SILENT", "/repair"}, "repair"},
      {{"--verify"}, "verify"}, {{"--verify", "--strict", "--report", "r.json"}, "verify"},
  };
  for (const auto& [args, mode] : cases) {
    Result<Options> options = ParseOptions(args);
    const std::string& error = options.message();
    ASSERT_TRUE(options) << DescribeArguments(args) << ": " << error;
    EXPECT_EQ(RunModeName(*options), mode) << DescribeArguments(args);
    options->keepGoing = true;
    EXPECT_EQ(RunModeName(*options), std::string(mode) + " keep-going") << DescribeArguments(args);
  }
}

// A repair goes with an installation, named either way.
TEST(Options, Repair) {
  const struct {
    std::vector<std::string> args;
    bool valid;
  } cases[] = {
      {{"--repair"}, true},
      {{"/VERYSILENT", "/REPAIR", "/DIR=c:\\vexon7"}, true},
      {{"/repair"}, true},
      {{"--repair", "--verify"}, false},
      {{"--list", "/REPAIR"}, false},
  };
  for (const auto& c : cases) {
    const Result<Options> options = ParseOptions(c.args);
    const std::string& error = options.message();
    ASSERT_EQ(options.ok(), c.valid) << c.args.front() << ": " << error;
    if (options) {
      EXPECT_TRUE(options->repair) << c.args.front();
    }
  }
  EXPECT_FALSE(ParseOptions({"--silent"})->repair);
}

// How long to wait for a held install root, in whole seconds, named either way.
TEST(Options, Wait) {
  const struct {
    std::vector<std::string> args;
    int seconds;  // -1: refused
  } cases[] = {
      {{}, 0},
      {{"--wait", "300"}, 300},
      {{"--wait=0"}, 0},
      {{"/WAIT=45", "/VERYSILENT"}, 45},
      {{"/wait=86400"}, 86400},
      {{"--wait"}, -1},
      {{"--wait", "-1"}, -1},
      {{"--wait", "5s"}, -1},
      {{"/WAIT="}, -1},
      {{"/WAIT=86401"}, -1},
      {{"--wait", "99999999999"}, -1},
  };
  for (const auto& c : cases) {
    const Result<Options> options = ParseOptions(c.args);
    const std::string& error = options.message();
    ASSERT_EQ(options.ok(), c.seconds >= 0) << ::testing::PrintToString(c.args) << error;
    if (options) {
      EXPECT_EQ(options->waitSeconds, c.seconds) << ::testing::PrintToString(c.args);
    }
  }
}

// --keep-going and its installer switch, and the exit code of a run that needs a restart:
// a number from 0 to 65535, anything else refused with the switch's own message.
TEST(Options, KeepGoingAndTheRestartsExitCode) {
  const struct {
    std::vector<std::string> args;
    bool keepGoing;
    int restartCode;  // -1: refused
  } cases[] = {
      {{}, false, 3010},
      {{"--keep-going"}, true, 3010},
      {{"/KEEPGOING", "/VERYSILENT"}, true, 3010},
      {{"/keepgoing"}, true, 3010},
      {{"--keep-going", "/RESTARTEXITCODE=0"}, true, 0},
      {{"/restartexitcode=65535"}, false, 65535},
      {{"/RESTARTEXITCODE=3010", "/RESTARTEXITCODE=1641"}, false, 1641},
      {{"/RESTARTEXITCODE="}, false, -1},
      {{"/RESTARTEXITCODE"}, false, -1},
      {{"/RESTARTEXITCODE=-1"}, false, -1},
      {{"/RESTARTEXITCODE=65536"}, false, -1},
      {{"/RESTARTEXITCODE=30x"}, false, -1},
      {{"/RESTARTEXITCODE=999999999999"}, false, -1},
      {{"--keep-going", "--verify"}, false, -1},
      {{"--keep-going=yes"}, false, -1},
      {{"--keepgoing"}, false, -1},
  };
  for (const auto& c : cases) {
    const Result<Options> options = ParseOptions(c.args);
    const std::string& error = options.message();
    ASSERT_EQ(options.ok(), c.restartCode >= 0) << ::testing::PrintToString(c.args);
    if (!options) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options->keepGoing, c.keepGoing) << ::testing::PrintToString(c.args);
    EXPECT_EQ(options->restartExitCode, c.restartCode) << ::testing::PrintToString(c.args);
  }
  const Result<Options> noCode = ParseOptions({"/RESTARTEXITCODE=soon"});
  EXPECT_FALSE(noCode);
  EXPECT_EQ(noCode.message(),
            "/RESTARTEXITCODE= needs an exit code from 0 to 65535: /RESTARTEXITCODE=N.");
  // After /D=, the switch is one of this program's, so the folder cannot swallow it.
  const Result<Options> swallowed = ParseOptions({"/S", "/D=C:\\a /KEEPGOING"});
  EXPECT_FALSE(swallowed);
  EXPECT_NE(swallowed.message().find("\"/KEEPGOING\" follows it"), std::string::npos)
      << swallowed.message();
}

TEST(Options, ArgumentsAsTheLogRecordsThem) {
  EXPECT_EQ(DescribeArguments({}), "(none)");
  EXPECT_EQ(DescribeArguments({"--silent", "--root", "c:\\Program Files\\x", "say \"hi\"", ""}),
            "--silent --root \"c:\\Program Files\\x\" \"say \\\"hi\\\"\" \"\"");
}

// The option table is the one list of options: the administrator's guide's table of options
// names each of this program's own options and nothing else, and its list of installer switches
// names every switch the table knows and none it does not.
TEST(Options, TheAdministratorsGuideNamesTheOptionsOfTheTable) {
  std::ifstream in(VARNEL_SOURCE_DIR "/docs/administration.md");
  ASSERT_TRUE(in) << "docs/administration.md";
  std::vector<std::string> section;
  bool inOptions = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("## ")) inOptions = line == "## Options";
    if (inOptions) section.push_back(line);
  }
  ASSERT_FALSE(section.empty()) << "docs/administration.md has no section \"## Options\"";
  // The table's rows: "| `--root FOLDER` | ...", the option's name first.
  std::set<std::string> inTable;
  for (const std::string& line : section) {
    if (!line.starts_with("| `")) continue;
    const std::size_t end = line.find_first_of(" `", 3);
    inTable.insert(line.substr(3, end - 3));
  }
  // The switches: every `/NAME` or `/NAME=...` in the text after the table, up to the sentence
  // that refuses the rest.
  std::set<std::string> switches;
  bool afterTable = false;
  for (const std::string& line : section) {
    if (line.starts_with("Anything else is refused")) break;
    if (line.starts_with("| `")) afterTable = true;
    if (!afterTable || line.starts_with("|")) continue;
    for (std::size_t at = line.find('`'); at != std::string::npos;) {
      const std::size_t end = line.find('`', at + 1);
      if (end == std::string::npos) break;
      const std::string quoted = line.substr(at + 1, end - at - 1);
      // A switch is written in capitals ("/tmp" is a folder); "/..." stands for any.
      if (quoted.size() > 1 && quoted[0] == '/' &&
          (std::isupper(static_cast<unsigned char>(quoted[1])) || quoted[1] == '?')) {
        const std::size_t equals = quoted.find('=');
        switches.insert(equals == std::string::npos ? quoted : quoted.substr(0, equals + 1));
      }
      at = line.find('`', end + 1);
    }
  }
  std::set<std::string> own, known;
  for (const OptionSpec& option : OptionTable()) {
    if (option.Own()) own.insert(std::string(option.name));
    for (std::string_view spelling : option.spellings)
      if (spelling.starts_with('/')) known.insert(std::string(spelling));
  }
  // What one names and the other lacks, for the message.
  const auto lacking = [](const std::set<std::string>& names, const std::set<std::string>& others) {
    std::string out;
    for (const std::string& name : names)
      if (!others.contains(name)) out += " " + name;
    return out.empty() ? std::string(" (none)") : out;
  };
  EXPECT_EQ(inTable, own) << "named by the guide only:" << lacking(inTable, own)
                          << "; by the option table only:" << lacking(own, inTable);
  EXPECT_EQ(switches, known) << "named by the guide only:" << lacking(switches, known)
                             << "; by the option table only:" << lacking(known, switches);
}

// --help tells every option of the table: this program's own in its list and its usage lines,
// the installer switches in its paragraph on them.
TEST(Options, HelpTellsEveryOptionOfTheTable) {
  const std::string help = HelpText();
  const std::string usage = help.substr(0, help.find("\n\n"));
  for (const OptionSpec& option : OptionTable()) {
    SCOPED_TRACE(std::string(option.name));
    if (option.Own()) {
      EXPECT_NE(usage.find(option.name), std::string::npos) << "in the usage lines";
      EXPECT_NE(help.find("\n  " + std::string(option.name)), std::string::npos)
          << "in the list of options";
      EXPECT_FALSE(option.help.empty());
    }
    for (std::string_view spelling : option.spellings) {
      if (!spelling.starts_with('/')) continue;
      // "/RESTARTAPPLICATIONS" and its kin are told as "the other ...APPLICATIONS switches".
      if (spelling.ends_with("APPLICATIONS")) continue;
      EXPECT_NE(help.find(std::string(spelling)), std::string::npos) << spelling;
    }
    // Every spelling is found as this option, and nothing else is.
    for (std::string_view spelling : option.spellings) {
      if (!spelling.empty()) {
        EXPECT_EQ(FindOption(spelling), &option) << spelling;
      }
    }
  }
  EXPECT_EQ(FindOption("--bogus"), nullptr);
  EXPECT_EQ(FindOption("/LOADINF=c:\\setup.inf"), nullptr);
}

}  // namespace
}  // namespace varnel
