#include "export/SheetRun.h"

#include "export/FormStore.h"
#include "export/PictureFile.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "store/PackedRows.h"
#include "widgets/ImageTri.h"

namespace varnel {

namespace {

const char* SlotName(Slot slot) {
  switch (slot) {
    case Slot::Picture:
      return "Picture";
    case Slot::Picture1:
      return "Picture1";
    case Slot::Picture2:
      return "Picture2";
  }
  return "";
}

}  // namespace

TSheet::TSheet(std::string className, const RunContext& context)
    : forms::TForm(className), className_(std::move(className)), context_(context) {
  // The run's events hear how the sheet's run ended; the error itself goes on to the error box.
  // A sheet ends once its files are closed: one whose close failed counts as failed.
  OnCreate = [this] {
    try {
      formcreate();
      SettleCloses(true);
    } catch (const std::exception& error) {
      // Said as the run says its errors: memory that ran out is "not enough memory".
      const forms::Exception plain = forms::Plainly(error);
      SettleCloses(true, /*mayStop=*/false);
      context_.events.SheetEnded(className_, written_, &plain);
      ShowFailures();
      throw plain;
    }
    context_.events.SheetEnded(className_, written_, nullptr);
    ShowFailures();
  };
  OnClose = [this](forms::TCloseAction& action) { formclose(action); };
}

void TSheet::LoadComponents() {
  // The store loaded ahead for the run, or loaded here; either way its pages go back once the
  // components are built from it.
  const std::string resource = platform::UpperAscii(className_);
  const PictureStore store =
      context_.stores != nullptr ? context_.stores->Take(resource) : LoadEmbeddedStore(resource);
  LoadStoredLayout(*this, store);
  platform::ReleaseEmbeddedPages(store.Bytes());
}

void TSheet::LoadLayout() {
  LoadComponents();
  Visible = false;
  // Bind: run every routine once with its writes learnt instead of saved; a component that is
  // missing raises here.
  coming_.clear();
  take_ = &TSheet::Learn;
  try {
    for (const Routine& routine : Routines()) {
      routine_ = routine.name;
      (this->*routine.run)();
    }
  } catch (...) {
    take_ = &TSheet::Save;
    throw;
  }
  take_ = &TSheet::Save;
  routine_.clear();
}

void TSheet::Pump() {
  Application().ProcessMessages();
}

void TSheet::Step() {
  if (context_.progressStep) context_.progressStep();
}

void TSheet::RunRoutine(void (TSheet::*routine)()) {
  routine_.clear();
  for (const Routine& known : Routines())
    if (known.run == routine) routine_ = known.name;
  // The sink may prepare the routine's pictures while it runs; whatever way the routine ends,
  // the preparing ends with it.
  struct Ahead {
    Ahead(PictureSink& to, const std::vector<ComingWrite>& coming) : sink(to) {
      sink.Coming(coming);
    }
    ~Ahead() { sink.Coming({}); }
    PictureSink& sink;
  } ahead(context_.sink, coming_[routine_]);
  (this->*routine)();
  routine_.clear();
  // The routine's pictures are written; their pages of the program file are not needed again.
  platform::ReleaseEmbeddedPages(platform::FindEmbedded(platform::UpperAscii(className_)));
}

const forms::TImage& TSheet::Find(std::string_view name, bool needsButtonSlots) {
  const std::string key = platform::LowerAscii(name);
  auto it = images_.find(key);
  if (it == images_.end()) {
    const forms::TComponent* found = FindComponent(std::string(name));
    const auto* image = dynamic_cast<const forms::TImage*>(found);
    if (image == nullptr) MissingComponent(*this, name, forms::TImage::kClassName);
    it = images_.emplace(key, image).first;
  }
  if (needsButtonSlots && dynamic_cast<const TImageTri*>(it->second) == nullptr)
    MissingComponent(*this, name, TImageTri::kClassName);
  return *it->second;
}

const forms::TGraphic* TSheet::SlotGraphic(const forms::TImage& component, Slot slot) {
  if (slot == Slot::Picture) return component.Picture.Graphic();
  const auto& tri = static_cast<const TImageTri&>(component);
  return (slot == Slot::Picture1 ? tri.Picture1 : tri.Picture2).Graphic();
}

void TSheet::Learn(const char*, const forms::TImage& component, Slot slot, const std::string& path,
                   bool) {
  if (const forms::TGraphic* graphic = SlotGraphic(component, slot))
    coming_[routine_].push_back({*graphic, path});
}

void TSheet::Save(const char* primitive, const forms::TImage& component, Slot slot,
                  const std::string& path, bool emptyIsError) {
  const forms::TGraphic* graphic = SlotGraphic(component, slot);
  if (graphic == nullptr) {
    if (!emptyIsError) return;
    // The files before it are put in place and told before the sheet stops.
    SettleCloses(true);
    throw forms::Exception(kEmptyPictureText);
  }
  const PlannedWrite write{className_,     routine_, primitive,          component.Name,
                           SlotName(slot), path,     graphic->FileSize()};
  WriteOutcome outcome = WriteOutcome::kWritten;
  try {
    outcome = context_.sink.Write(write, *graphic);
  } catch (const std::exception& error) {
    // The writes before it that were still under way have ended: told first, in order.
    TellLanded(true);
    Failed(write, error, true);
    return;
  }
  if (outcome == WriteOutcome::kPending || outcome == WriteOutcome::kNotMade)
    TellLanded(true);
  else
    Tell(write, outcome);
}

void TSheet::Tell(const PlannedWrite& write, WriteOutcome outcome) {
  if (outcome == WriteOutcome::kAlreadyRight) {
    context_.events.FileAlreadyRight(write);
    return;
  }
  if (outcome == WriteOutcome::kAtRestart) {
    if (context_.keepGoing != nullptr) ++context_.keepGoing->atRestart;
    context_.events.FileAtRestart(write, RestartPathOf(write.path));
    return;
  }
  ++written_;
  context_.events.FileWritten(write);
  // Closes that failed meanwhile are told as soon as they are found.
  SettleCloses(false);
}

void TSheet::Failed(const PlannedWrite& write, const std::exception& error, bool mayStop) {
  const forms::Exception plain = forms::Plainly(error);
  context_.events.FileFailed(write, plain);
  // The same message, with the file and picture it was about for the record.
  std::string detail = "file " + context_.files.FullPath(write.path) + ", picture " + write.sheet +
                       " " + write.component + "." + write.slot;
  if (!plain.Detail().empty()) detail += ": " + plain.Detail();
  // A run that keeps going counts it and writes the next file; the sheet's end shows it.
  if (context_.keepGoing != nullptr) {
    keptGoing_.emplace_back(plain.what(), detail);
    return;
  }
  if (mayStop) throw forms::Exception(plain.what(), detail);
}

void TSheet::TellLanded(bool mayStop) {
  for (const LandedWrite& landed : context_.sink.Landed()) {
    if (!landed.error) {
      Tell(landed.write, landed.outcome);
      continue;
    }
    try {
      std::rethrow_exception(landed.error);
    } catch (const std::exception& error) {
      Failed(landed.write, error, mayStop);
    }
  }
}

void TSheet::SettleCloses(bool wait, bool mayStop) {
  for (FailedClose& failed : context_.sink.Settle(wait)) {
    if (written_ > 0) --written_;
    context_.events.FileCloseFailed(failed.write, failed.why, failed.removed);
    if (context_.keepGoing != nullptr)
      keptGoing_.emplace_back(CannotCloseText(context_.files, failed.write.path, failed.why),
                              "file " + context_.files.FullPath(failed.write.path) + ", picture " +
                                  failed.write.sheet + " " + failed.write.component + "." +
                                  failed.write.slot +
                                  ": the system reported the failure at its close");
    else
      closeFailures_.push_back(std::move(failed));
  }
  // Waited for, every write under way has ended.
  if (wait) TellLanded(mayStop);
}

void TSheet::ShowFailures() {
  if (!keptGoing_.empty()) {
    // One error box for the sheet, at its end: how many of its files failed, the first one, and
    // where each is named.
    const std::size_t count = keptGoing_.size();
    std::string text = std::to_string(count) + (count == 1 ? " file" : " files") + " of sheet " +
                       className_ + " could not be written" +
                       (count == 1 ? ": " : "; the first: ") +
                       forms::WithFullStop(keptGoing_.front().what()) + " ";
    const std::string& log = context_.keepGoing->log;
    text += log.empty() ? std::string("No log was kept: run with --log FILE to have ") +
                              (count == 1 ? "it" : "each one") + " named."
                        : "The log \"" + log + "\" names " + (count == 1 ? "it." : "each one.");
    const std::string detail = keptGoing_.front().Detail();
    keptGoing_.clear();
    Application().ShowException(forms::Exception(text, detail));
    return;
  }
  if (closeFailures_.empty()) return;
  // One error box for the sheet, naming its first such file; the log names every one.
  const FailedClose& first = closeFailures_.front();
  std::string text = CannotCloseText(context_.files, first.write.path, first.why);
  if (closeFailures_.size() > 1)
    text += " (and " + platform::CountOf(closeFailures_.size() - 1, "more file") + " of sheet " +
            className_ + ")";
  text += closeFailures_.size() > 1 || !first.removed.ok()
              ? ". The files were removed where they could be; run the installer again to write "
                "them"
              : ". The file was removed; run the installer again to write it";
  const std::string detail = "file " + context_.files.FullPath(first.write.path) + ", picture " +
                             first.write.sheet + " " + first.write.component + "." +
                             first.write.slot + ": the system reported the failure at its close";
  closeFailures_.clear();
  Application().ShowException(forms::Exception(text, detail));
}

void TSheet::ReleaseReferenceRows() {
  for (const auto& [name, image] : images_) {
    const forms::TPicture* slots[] = {&image->Picture, nullptr, nullptr};
    if (const auto* tri = dynamic_cast<const TImageTri*>(image)) {
      slots[1] = &tri->Picture1;
      slots[2] = &tri->Picture2;
    }
    for (const forms::TPicture* slot : slots)
      if (slot != nullptr && slot->Graphic() != nullptr && slot->Graphic()->dictionary)
        slot->Graphic()->dictionary->Release();
  }
}

void TSheet::PairExport(std::string_view component, std::string_view stem, FolderList folders) {
  const forms::TImage& image = Find(component, true);
  const std::string lowerStem = platform::LowerAscii(stem);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // f1 is always written; each later folder only when it is given.
    if (i > 0 && folders[i].empty()) continue;
    const std::string path = context_.root.EditionFolder(folders[i]) + "/" + lowerStem;
    Take("PairExport", image, Slot::Picture1, path + "1.bmp", false);
    Take("PairExport", image, Slot::Picture2, path + "2.bmp", false);
  }
}

void TSheet::DirectSave(std::string_view component, Slot slot, std::string_view literal) {
  const forms::TImage& image = Find(component, slot != Slot::Picture);
  Take("DirectSave", image, slot, context_.root.Folder() + std::string(literal), false);
}

void TSheet::GraphicSave(std::string_view component, Slot slot, std::string_view literal) {
  const forms::TImage& image = Find(component, slot != Slot::Picture);
  Take("GraphicSave", image, slot, context_.root.Folder() + std::string(literal), true);
}

void TSheet::PairBlock(const Theme& theme, Stems stems) {
  for (std::string_view stem : stems)
    PairExport(std::string(stem) + std::string(theme.colour), stem, theme.folders);
}

void TSheet::DirectBlock(const Theme& theme, Stems stems) {
  for (std::string_view folder : theme.folders) {
    for (std::string_view stem : stems) {
      const forms::TImage& image = Find(std::string(stem) + std::string(theme.colour), true);
      const std::string path = context_.root.EditionFolder(folder) + "\\" + std::string(stem);
      Take("DirectSave", image, Slot::Picture1, path + "1.bmp", false);
      Take("DirectSave", image, Slot::Picture2, path + "2.bmp", false);
    }
  }
}

}  // namespace varnel
