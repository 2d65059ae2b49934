/*
 * Checks that the pictures built into the program, and the two forms made from them, come out
 * exactly as stored. Each stored picture is written through both save functions, and both files
 * are compared byte for byte with the stored graphic. Embedded lookups are checked for names that
 * differ only in case. FormProceda and PictureShow are then created through one TApplication, and
 * their stored properties are checked. DestroyForms must clear both global form pointers at the
 * end. ScratchFolder gives one directory under two spellings: a Windows-style path for the code
 * under test, and a host path for reading the results back.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "app/Proceda.h"
#include "export/PictureFile.h"
#include "export/RunContext.h"
#include "forms/Forms.h"
#include "platform/Resources.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/terminal/TerminalScreen.h"
#include "run/PicShow.h"
#include "store/PictureStore.h"
#include "tests/TestPictures.h"

namespace varnel {
namespace {

using testing_pictures::ReadHostFile;
using testing_pictures::ScratchFolder;

// Every picture the program carries, written through both forms of SaveToFile, gives back
// exactly its stored bytes.
TEST(SmallForms, EveryStoredPictureWritesByteForByte) {
  // Windows() gives the path the program writes to; Host() gives the same directory as a host
  // path, so the written files can be read back directly.
  ScratchFolder folder;
  platform::PosixFileSystem fs;
  int written = 0;
  for (const char* resource : {"TFORMPROCEDA", "TPICTURESHOW"}) {
    SCOPED_TRACE(resource);
    // An empty result means the name is unknown, as the last check of EmbeddedNamesIgnoreCase
    // shows; so an empty result here stops this resource.
    const auto bytes = platform::FindEmbedded(resource);
    ASSERT_FALSE(bytes.empty());
    const PictureStore store = PictureStore::Load(bytes, resource);
    ASSERT_FALSE(store.Pictures().empty());
    for (const StoredPicture& p : store.Pictures()) {
      // The file is named by component and slot joined with a dot. Each picture then gives two
      // files, ".a" and ".b", one for each save function.
      const std::string name =
          std::string(store.Components()[p.component].name) + "." + std::string(p.slot);
      forms::TPicture picture;
      picture.Assign(p.graphic);
      SaveToFile(fs, picture, folder.Windows() + "\\" + name + ".a");
      SaveGraphicToFile(fs, picture, folder.Windows() + "\\" + name + ".b");
      // WholeFile gives the bytes the graphic holds as stored; both written files must equal them
      // exactly.
      const std::vector<std::uint8_t> stored = testing_pictures::WholeFile(p.graphic);
      EXPECT_EQ(ReadHostFile(folder.Host() / (name + ".a")), stored) << name;
      EXPECT_EQ(ReadHostFile(folder.Host() / (name + ".b")), stored) << name;
      ++written;
    }
  }
  // Two files per picture and nothing else in the folder. Two pictures with the same name would
  // overwrite each other and make this count fall short.
  EXPECT_EQ(folder.Names().size(), 2u * static_cast<std::size_t>(written));
}

TEST(SmallForms, EmbeddedNamesIgnoreCase) {
  // Comparing data() pointers checks that both spellings find the very same embedded buffer, not
  // just equal contents.
  EXPECT_EQ(platform::FindEmbedded("tpictureshow").data(),
            platform::FindEmbedded("TPICTURESHOW").data());
  EXPECT_TRUE(platform::FindEmbedded("TNOSUCHFORM").empty());
}

// The forms of the run build their components from their stored layouts.
TEST(SmallForms, FormsLoadTheirStoredLayouts) {
  // The screen draws into a temporary file, so nothing reaches the real terminal; the file is
  // closed at the end.
  std::FILE* out = std::tmpfile();
  platform::TerminalScreen screen(out);
  // The exit callback throws ProcessExit instead of ending the test process, so any exit asked for
  // while forms are built shows up as an exception.
  forms::TApplication app(screen, [](int code) { throw forms::ProcessExit{code}; });
  app.CreateForm(FormProceda);
  ASSERT_NE(FormProceda, nullptr);
  EXPECT_EQ(FormProceda->Caption, "FormProceda");
  EXPECT_FALSE(FormProceda->Visible);
  for (forms::TEdit* edit : {FormProceda->DriveLocal, FormProceda->DiretorioControl}) {
    EXPECT_EQ(edit->Text, "C:");
    EXPECT_FALSE(edit->Visible);
  }
  TImageTri* bege = FormProceda->ClienteBege;
  EXPECT_FALSE(bege->Visible);
  EXPECT_EQ(bege->Picture3Pos, TPicture3Pos::TopLeft);
  EXPECT_EQ(bege->Picture1.Width(), 81);
  EXPECT_EQ(bege->Picture1.Height(), 75);
  EXPECT_EQ(bege->Picture2.Height(), 79);
  // Picture must share Picture1's byte buffer, checked by pointer, so the shown picture is the
  // first of the three and not a separate buffer.
  EXPECT_EQ(bege->Picture.Graphic()->bytes.data(), bege->Picture1.Graphic()->bytes.data());

  // The window's folder preparation is not run here: the context is never used.
  ScratchFolder folder;
  platform::PosixFileSystem fs;
  const InstallRoot root = InstallRoot::FromDirectory(folder.Windows());
  PlanRecorder sink;
  RunEvents events;
  // Built only because this CreateForm overload takes a context; as noted above, nothing in it is
  // used.
  const RunContext context{fs, root, sink, nullptr, events};
  app.CreateForm(PictureShow, context);
  ASSERT_NE(PictureShow, nullptr);
  EXPECT_EQ(PictureShow->Caption, "Instalador");
  EXPECT_EQ(PictureShow->PnGeral->Width, 327);
  EXPECT_EQ(PictureShow->PnGeral->Height, 109);
  EXPECT_EQ(PictureShow->Image1->Parent, PictureShow->PnGeral);
  EXPECT_EQ(PictureShow->Image1->Align, forms::TAlign::alLeft);
  EXPECT_TRUE(PictureShow->Image1->Stretch);
  const forms::TGraphic* logo = PictureShow->Image1->Picture.Graphic();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->encoding, forms::TPictureEncoding::kJpeg);
  EXPECT_EQ(logo->width, 86);
  EXPECT_EQ(logo->height, 115);
  EXPECT_EQ(PictureShow->AlertaLabel->Caption, "Instalando sistema Varnel");
  EXPECT_EQ(PictureShow->Panel2->Caption, "Panel2");
  EXPECT_EQ(PictureShow->Progresso->Parent, PictureShow->Panel2);
  EXPECT_EQ(PictureShow->Progresso->Width, 197);
  EXPECT_EQ(*PictureShow->Progresso->FindProperty("ForeColor"), "6569500");
  // DestroyForms must set both global form pointers to null, which the next two checks confirm.
  app.DestroyForms();
  EXPECT_EQ(FormProceda, nullptr);
  EXPECT_EQ(PictureShow, nullptr);
  std::fclose(out);
}

}  // namespace
}  // namespace varnel
