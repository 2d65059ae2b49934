// A complete run of the program's five sheets on a temporary drive d:, install root d:\vexon7:
// every file the plan names holds the stored picture its write names, byte for byte, nothing
// else lies under btn, and the pictures shared between files, or not, are as the art says.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Program.h"
#include "export/PictureSinks.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/testing/RecordingScreen.h"
#include "sheets/SheetPlans.h"
#include "store/PictureStore.h"
#include "tests/TempDir.h"
#include "tests/TestPictures.h"
#include "tests/TreeFiles.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::FileKey;
using testing_support::FilesUnder;
using testing_support::ReadText;
using testing_support::TempDir;

TEST(CompleteRunTest, WritesExactlyThePlannedFilesWithTheStoredBytes) {
  TempDir tmp;
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  platform::RecordingScreen screen;
  const InstallRoot root = InstallRoot::FromDirectory("d:\\vexon7");
  FileSink fileSink{disk};
  PlanRecorder recorder{&fileSink};
  fs::create_directories(tmp / "vexon7");
  ASSERT_EQ(
      RunInstaller({disk, root, screen, [](int c) { throw forms::ProcessExit{c}; }, &recorder}), 0);
  EXPECT_TRUE(screen.errors.empty());
  const auto file = [&](const std::string& key) { return ReadText(tmp / ("vexon7/btn/" + key)); };

  // Each file holds the stored picture its write names, and nothing else lies under btn.
  ASSERT_EQ(recorder.plan.size(), PlannedFiles());
  std::map<std::string, PictureStore> stores;
  for (const char* sheet : {"tbotoes", "tbotoes1", "tbotoes2", "tbotoes3", "tBotoes5"}) {
    const std::string resource = platform::UpperAscii(sheet);
    stores.emplace(sheet, PictureStore::Load(platform::FindEmbedded(resource), resource));
  }
  std::set<std::string> planned;
  for (const PlannedWrite& w : recorder.plan) {
    const std::string key = FileKey(w.path);
    planned.insert(key);
    const StoredPicture* picture = stores.at(w.sheet).FindPicture(w.component, w.slot);
    ASSERT_NE(picture, nullptr) << w.component << "." << w.slot;
    const auto whole = testing_pictures::WholeFile(picture->graphic);
    const std::string stored(whole.begin(), whole.end());
    ASSERT_EQ(file(key), stored) << key << " holds " << w.component << "." << w.slot;
    // The extension agrees with what the bytes are.
    EXPECT_EQ(key.ends_with(".jpg"), stored.starts_with("\xFF\xD8")) << key;
    EXPECT_EQ(key.ends_with(".bmp"), stored.starts_with("BM")) << key;
  }
  EXPECT_EQ(FilesUnder(tmp / "vexon7/btn"), planned);

  // The art: files that hold one and the same picture (the folders of one colour block, and
  // pictures stored under two names), and pictures that differ (another colour, the hover
  // look, another picture under the same name).
  const std::vector<std::vector<std::string>> same = {
      {"frentedecaixa/cliente1.bmp", "clean/cliente1.bmp", "erp/cliente1.bmp"},
      {"caixa/cliente1.bmp", "mercado/cliente1.bmp"},
      {"dental/banco1.bmp", "sindicato/banco1.bmp"},
      {"producao/senhasiga1.bmp", "lexor/senhasiga1.bmp", "relatorio/senhasiga1.bmp"},
      {"frentedecaixa/peqconcluido1.bmp", "erp/peqconcluido1.bmp", "clean/peqconcluido1.bmp"},
      {"mercado/peqconcluido1.bmp", "caixa/peqconcluido1.bmp"},
      {"relatorio/previewpdf1.bmp", "lexor/previewpdf1.bmp"},
      {"gourmet/previewxls2.bmp", "padaria/previewxls2.bmp"},
      {"beauty/paf641.bmp", "otica/paf641.bmp"},
      {"oficina/peqnfc1.bmp", "oficina/peqnfce1.bmp"},
      {"oficina/peqnfc2.bmp", "oficina/peqnfce2.bmp"},
      {"selvo/fundo.jpg", "oficina/fundo.jpg"},
      {"dental/fundo.jpg", "beauty/fundo.jpg", "sindicato/fundo.jpg"},
      {"producao/fundo.jpg", "lexor/fundo.jpg"},
      {"erp/fundo.jpg", "orvix/fundo.jpg"},
      {"mercado/fundo.jpg", "mercado/fundomercado.jpg", "frentedecaixa/fundomercado.jpg"},
      {"mercado/mercado.jpg", "frentedecaixa/carrinho.jpg"},
      {"padaria/pao.bmp", "padaria/padaria.bmp"},
      {"otica/cxmedicao1.bmp", "beauty/cxmedicao1.bmp"},
  };
  for (const auto& group : same)
    for (const std::string& key : group) EXPECT_EQ(file(key), file(group[0])) << key;
  const std::vector<std::pair<std::string, std::string>> different = {
      {"frentedecaixa/cliente1.bmp", "caixa/cliente1.bmp"},
      {"frentedecaixa/cliente1.bmp", "frentedecaixa/cliente2.bmp"},
      {"frentedecaixa/peqconcluido1.bmp", "mercado/peqconcluido1.bmp"},
      {"frentedecaixa/peqconcluido1.bmp", "frentedecaixa/peqconcluido2.bmp"},
      {"control/pagarcalculo1.bmp", "producao/pagarcalculo1.bmp"},
      {"selvo/fundo.jpg", "pet/fundo.jpg"},
      {"varnel/golfinho.bmp", "varnel/golfinho.jpg"},
  };
  for (const auto& [a, b] : different) EXPECT_NE(file(a), file(b)) << a << " and " << b;
}

}  // namespace
}  // namespace varnel
