/*
 * Parses a stored layout's text values into typed members and runs the form life cycle.
 * SetProperty hands each key down the ApplyProperty overrides, whose parsers raise an Exception
 * naming key, value and component; keys without a member are kept only as text. TApplication owns
 * the forms, which reach it through application_. Window close requests and Release calls are
 * queued, and ProcessMessages carries them out in each round of Run's message loop. MessageOf and
 * WithFullStop shape the error box's text.
 */
#include "forms/Forms.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <new>
#include <system_error>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace forms {

namespace {

// A stored property's value that the property cannot take.
Exception InvalidValue(std::string_view key, const std::string& value,
                       const std::string& component) {
  return Exception("Invalid value '" + value + "' for property " + std::string(key) + " of " +
                   component);
}

// The value named `text` in `names`, compared without regard to ASCII case; else an error naming
// the property and the component.
template <class E, std::size_t N>
E EnumValue(const std::pair<const char*, E> (&names)[N], std::string_view key,
            const std::string& value, const std::string& component) {
  for (const auto& [text, e] : names)
    if (platform::EqualsIgnoreAsciiCase(value, text)) return e;
  throw InvalidValue(key, value, component);
}

// A set as stored, "[biSystemMenu, biMinimize]": the bits of its elements, named in `names`.
template <std::size_t N>
unsigned SetValue(const std::pair<const char*, unsigned> (&names)[N], std::string_view key,
                  const std::string& value, const std::string& component) {
  const auto invalid = [&] { return InvalidValue(key, value, component); };
  // The brackets are required: "biHelp" without them, or a lone "[", is refused before any element
  // is read.
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') throw invalid();
  unsigned bits = 0;
  const std::string_view inside = std::string_view(value).substr(1, value.size() - 2);
  std::size_t start = 0;
  // The `<=` lets the element after the last comma be read (the whole inside when there is none),
  // find's npos being clamped to the end. Example: "[biSystemMenu, biMinimize]" yields
  // "biSystemMenu" then " biMinimize", which is trimmed of spaces, giving 1 | 2 = 3.
  while (start <= inside.size()) {
    const std::size_t comma = std::min(inside.find(',', start), inside.size());
    std::string_view element = inside.substr(start, comma - start);
    while (!element.empty() && element.front() == ' ') element.remove_prefix(1);
    while (!element.empty() && element.back() == ' ') element.remove_suffix(1);
    // An empty element is allowed only as the whole inside, so "[]" and "[ ]" give 0, while
    // "[,fsBold]" and "[fsBold,]" are refused.
    if (!element.empty()) {
      const auto* found =
          std::find_if(std::begin(names), std::end(names), [element](const auto& name) {
            return platform::EqualsIgnoreAsciiCase(element, name.first);
          });
      // An unknown name refuses the whole set; a repeated name just sets the same bit again.
      if (found == std::end(names)) throw invalid();
      bits |= found->second;
    } else if (comma < inside.size() || start > 0) {
      throw invalid();  // an empty element between commas
    }
    start = comma + 1;
  }
  return bits;
}

}  // namespace

std::string MessageOf(const std::exception& error) {
  using platform::SysError;
  // An allocation failure gets the Windows wording for lack of memory in place of the library's
  // what() text.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
    return platform::WindowsErrorText(SysError::kNotEnoughMemory);
  if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
    const std::error_code code = system->code();
    // A thread that cannot be started (EAGAIN) lacks memory for its stack, or the system's
    // room for one more thread.
    if (code == std::errc::not_enough_memory || code == std::errc::resource_unavailable_try_again)
      return platform::WindowsErrorText(SysError::kNotEnoughMemory);
    // Descriptors used up, whether for the process or for the system, read as too many open files.
    if (code == std::errc::too_many_files_open || code == std::errc::too_many_files_open_in_system)
      return platform::WindowsErrorText(SysError::kTooManyOpenFiles);
  }
  return error.what();
}

Exception Plainly(const std::exception& error) {
  // A forms::Exception is returned as a copy, its message untouched by MessageOf; any other error
  // becomes a new Exception carrying only MessageOf's text.
  if (const auto* ours = dynamic_cast<const Exception*>(&error)) return *ours;
  return Exception(MessageOf(error));
}

std::string WithFullStop(std::string message) {
  // The byte is compared as unsigned, so bytes of non-ASCII characters (0x80 and up) count as
  // after '.'. Example: "Cannot open" gains a full stop, while "Done." and "(see log)" end at or
  // below '.' and stay as they are; an empty message stays empty.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

const std::string* TComponent::FindProperty(std::string_view key) const {
  // A linear scan in layout order, returning the first key that matches.
  for (const auto& [name, value] : Properties)
    if (platform::EqualsIgnoreAsciiCase(name, key)) return &value;
  return nullptr;
}

void TComponent::SetProperty(const std::string& key, const std::string& value) {
  // ApplyProperty runs first, so a value it refuses throws before Properties changes, and the old
  // text, or none, stays.
  ApplyProperty(key, value);
  // A key already stored, in any ASCII case, has its value replaced in place, keeping its first
  // spelling and its position in layout order; a new key is appended.
  for (auto& [name, stored] : Properties) {
    if (platform::EqualsIgnoreAsciiCase(name, key)) {
      stored = value;
      return;
    }
  }
  Properties.emplace_back(key, value);
}

int TComponent::IntegerValue(std::string_view key, const std::string& value) const {
  int result = 0;
  const char* end = value.data() + value.size();
  // from_chars takes an optional '-' and decimal digits only. "+5", " 5" and "5px" fail, by an
  // error or by ptr stopping short of end, and so does a value beyond int's range
  // (result_out_of_range).
  auto [ptr, error] = std::from_chars(value.data(), end, result);
  if (value.empty() || error != std::errc() || ptr != end) throw InvalidValue(key, value, Name);
  return result;
}

bool TComponent::BooleanValue(std::string_view key, const std::string& value) const {
  // Only "True" and "False" are accepted, in any ASCII case; "1", "yes" and "" are refused.
  if (platform::EqualsIgnoreAsciiCase(value, "True")) return true;
  if (platform::EqualsIgnoreAsciiCase(value, "False")) return false;
  throw InvalidValue(key, value, Name);
}

void TComponent::RefuseValue(std::string_view key, const std::string& value) const {
  throw InvalidValue(key, value, Name);
}

TColor TComponent::ColorValue(std::string_view key, const std::string& value) const {
  static constexpr std::pair<const char*, TColor> kColors[] = {
      {"clBlack", clBlack},    {"clMaroon", clMaroon},   {"clGreen", clGreen},
      {"clOlive", clOlive},    {"clNavy", clNavy},       {"clPurple", clPurple},
      {"clTeal", clTeal},      {"clGray", clGray},       {"clSilver", clSilver},
      {"clRed", clRed},        {"clLime", clLime},       {"clYellow", clYellow},
      {"clBlue", clBlue},      {"clFuchsia", clFuchsia}, {"clAqua", clAqua},
      {"clWhite", clWhite},    {"clWindow", clWindow},   {"clWindowText", clWindowText},
      {"clBtnFace", clBtnFace}};
  // A leading '-' or digit selects the numeric form. Example: clBtnFace (0xFF00000F) is written as
  // -16777201, the same 32 bits read as a signed int. Anything else must be one of the names
  // above.
  if (!value.empty() && (value.front() == '-' || (value.front() >= '0' && value.front() <= '9')))
    return static_cast<TColor>(IntegerValue(key, value));
  return EnumValue(kColors, key, value, Name);
}

void TControl::ApplyProperty(std::string_view key, const std::string& value) {
  static constexpr std::pair<const char*, unsigned> kFontStyles[] = {{"fsBold", fsBold},
                                                                     {"fsItalic", fsItalic},
                                                                     {"fsUnderline", fsUnderline},
                                                                     {"fsStrikeOut", fsStrikeOut}};
  // Keys matched by none of the branches below fall through without effect, so such a property is
  // kept only as text in Properties.
  if (platform::EqualsIgnoreAsciiCase(key, "Font.Name"))
    Font.Name = value;
  else if (platform::EqualsIgnoreAsciiCase(key, "Font.Height"))
    Font.Height = IntegerValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Font.Style"))
    Font.Style = SetValue(kFontStyles, key, value, Name);
  else if (platform::EqualsIgnoreAsciiCase(key, "Font.Color"))
    Font.Color = ColorValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Left"))
    Left = IntegerValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Top"))
    Top = IntegerValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Width"))
    Width = IntegerValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Height"))
    Height = IntegerValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Visible"))
    Visible = BooleanValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Align")) {
    static constexpr std::pair<const char*, TAlign> kAligns[] = {
        {"alNone", TAlign::alNone}, {"alTop", TAlign::alTop},     {"alBottom", TAlign::alBottom},
        {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}};
    Align = EnumValue(kAligns, key, value, Name);
  }
}

void TEdit::ApplyProperty(std::string_view key, const std::string& value) {
  if (platform::EqualsIgnoreAsciiCase(key, "Text"))
    Text = value;
  else
    TControl::ApplyProperty(key, value);
}

// Clears the CreateForm variable if it still points here. This runs whether the form goes through
// ProcessMessages, through DestroyForms or through a failed LoadLayout.
TForm::~TForm() {
  if (forgetVariable_) forgetVariable_();
}

void TForm::ApplyProperty(std::string_view key, const std::string& value) {
  static constexpr std::pair<const char*, unsigned> kIcons[] = {{"biSystemMenu", biSystemMenu},
                                                                {"biMinimize", biMinimize},
                                                                {"biMaximize", biMaximize},
                                                                {"biHelp", biHelp}};
  static constexpr std::pair<const char*, TFormBorderStyle> kBorderStyles[] = {
      {"bsNone", TFormBorderStyle::bsNone},
      {"bsSingle", TFormBorderStyle::bsSingle},
      {"bsSizeable", TFormBorderStyle::bsSizeable},
      {"bsDialog", TFormBorderStyle::bsDialog},
      {"bsToolWindow", TFormBorderStyle::bsToolWindow},
      {"bsSizeToolWin", TFormBorderStyle::bsSizeToolWin}};
  static constexpr std::pair<const char*, TFormStyle> kFormStyles[] = {
      {"fsNormal", TFormStyle::fsNormal},
      {"fsMDIChild", TFormStyle::fsMDIChild},
      {"fsMDIForm", TFormStyle::fsMDIForm},
      {"fsStayOnTop", TFormStyle::fsStayOnTop}};
  static constexpr std::pair<const char*, TPosition> kPositions[] = {
      {"poDesigned", TPosition::poDesigned},
      {"poDefault", TPosition::poDefault},
      {"poDefaultPosOnly", TPosition::poDefaultPosOnly},
      {"poDefaultSizeOnly", TPosition::poDefaultSizeOnly},
      {"poScreenCenter", TPosition::poScreenCenter},
      {"poDesktopCenter", TPosition::poDesktopCenter},
      {"poMainFormCenter", TPosition::poMainFormCenter},
      {"poOwnerFormCenter", TPosition::poOwnerFormCenter}};
  const auto is = [key](const char* name) { return platform::EqualsIgnoreAsciiCase(key, name); };
  // A form has no font or alignment members and no base handling, so any key other than these
  // changes only Properties.
  if (is("Caption"))
    Caption = value;
  else if (is("Visible"))
    Visible = BooleanValue(key, value);
  else if (is("Left"))
    Left = IntegerValue(key, value);
  else if (is("Top"))
    Top = IntegerValue(key, value);
  else if (is("Width"))
    Width = IntegerValue(key, value);
  else if (is("Height"))
    Height = IntegerValue(key, value);
  else if (is("ClientWidth"))
    ClientWidth = IntegerValue(key, value);
  else if (is("ClientHeight"))
    ClientHeight = IntegerValue(key, value);
  else if (is("BorderStyle"))
    BorderStyle = EnumValue(kBorderStyles, key, value, Name);
  else if (is("BorderIcons"))
    BorderIcons = SetValue(kIcons, key, value, Name);
  else if (is("FormStyle"))
    FormStyle = EnumValue(kFormStyles, key, value, Name);
  else if (is("Position"))
    Position = EnumValue(kPositions, key, value, Name);
}

platform::FormWindowLayout TForm::PlainWindowLayout() const {
  platform::FormWindowLayout layout;
  layout.caption = Caption;
  // The client size is used only when both values are positive. Example: ClientWidth 400 with
  // ClientHeight 0 falls back to Width and Height for both.
  layout.clientSize = ClientWidth > 0 && ClientHeight > 0;
  layout.width = layout.clientSize ? ClientWidth : Width;
  layout.height = layout.clientSize ? ClientHeight : Height;
  layout.sizeable =
      BorderStyle == TFormBorderStyle::bsSizeable || BorderStyle == TFormBorderStyle::bsSizeToolWin;
  // Dialog and tool-window borders carry the close button alone; without the system menu
  // there are no title-bar buttons at all.
  const bool buttons =
      BorderStyle == TFormBorderStyle::bsSingle || BorderStyle == TFormBorderStyle::bsSizeable;
  // With bsNone there is no system menu, whatever BorderIcons holds, and so no buttons. With
  // bsDialog and biMinimize set, systemMenu holds but minimizeButton does not.
  layout.systemMenu = (BorderIcons & biSystemMenu) != 0 && BorderStyle != TFormBorderStyle::bsNone;
  layout.minimizeButton = layout.systemMenu && buttons && (BorderIcons & biMinimize) != 0;
  layout.maximizeButton = layout.systemMenu && buttons && (BorderIcons & biMaximize) != 0;
  layout.stayOnTop = FormStyle == TFormStyle::fsStayOnTop;
  // Only the two centre positions carry over; poDefault, poMainFormCenter and the rest are placed
  // as designed, at Left and Top.
  switch (Position) {
    case TPosition::poScreenCenter:
      layout.placement = platform::FormWindowLayout::Placement::kScreenCenter;
      break;
    case TPosition::poDesktopCenter:
      layout.placement = platform::FormWindowLayout::Placement::kDesktopCenter;
      break;
    default:
      layout.placement = platform::FormWindowLayout::Placement::kDesigned;
      break;
  }
  layout.left = Left;
  layout.top = Top;
  return layout;
}

void TForm::VisibleChanged() {
  if (!Visible) {
    if (window_) window_->Hide();
    return;
  }
  // The window is opened on the first show and kept while the form is hidden. When the screen
  // gives none, nothing is shown and the next show tries again; a form with no application gets no
  // window.
  if (!window_ && application_ != nullptr) {
    window_ = application_->Screen().OpenFormWindow(PlainWindowLayout());
    if (!window_) return;
    // The user's close is carried out between messages, where the form's OnClose may end the
    // process.
    window_->OnCloseRequest = [this] { application_->RequestClose(this); };
  }
  if (window_) window_->Show();
}

void TForm::Show() {
  if (Visible) return;
  Visible = true;
  VisibleChanged();
}

void TForm::Hide() {
  if (!Visible) return;
  Visible = false;
  VisibleChanged();
}

void TForm::Close() {
  TCloseAction action = TCloseAction::caHide;
  // A handler may replace or remove itself while it runs; run a copy.
  if (auto handler = OnClose) handler(action);
  if (action == TCloseAction::caNone) return;
  // Any action but caNone on the main form terminates the application rather than hiding or
  // freeing it. On other forms caMinimize hides like caHide, and caFree schedules the release.
  if (application_ != nullptr && application_->MainForm() == this) {
    application_->Terminate();
  } else if (action == TCloseAction::caHide || action == TCloseAction::caMinimize) {
    Hide();
  } else {
    Release();
  }
}

void TForm::Release() {
  if (application_ != nullptr) application_->ScheduleRelease(this);
}

TComponent* TForm::AddComponent(std::unique_ptr<TComponent> component) {
  TComponent* raw = component.get();
  components_.push_back(std::move(component));
  // components_ owns the component, and byName_ only points into it under the lower-cased name.
  // emplace leaves an existing entry in place, so after "Edit1" then "EDIT1" the first is found.
  byName_.emplace(platform::LowerAscii(raw->Name), raw);  // keeps the first of a repeated name
  return raw;
}

TComponent* TForm::FindComponent(const std::string& name) const {
  const auto found = byName_.find(platform::LowerAscii(name));
  return found == byName_.end() ? nullptr : found->second;
}

TApplication::TApplication(platform::Screen& screen, std::function<void(int)> exitProcess)
    : screen_(screen), exitProcess_(std::move(exitProcess)) {}

TApplication::~TApplication() {
  DestroyForms();
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  forms_.push_back(std::move(form));
}

void TApplication::RunOnCreate(TForm& form) {
  // The form's layout said whether it is visible; it is shown only once OnCreate is done.
  const bool markedVisible = form.Visible;
  // The form is kept hidden while OnCreate runs, so a Show from within it opens the window at
  // once, and the later Show returns early.
  form.Visible = false;
  try {
    if (auto handler = form.OnCreate) handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
  if (mainForm_ == nullptr) mainForm_ = &form;
  // Owns is asked before showing, as messages processed during OnCreate may already have released
  // the form.
  if (markedVisible && Owns(&form)) form.Show();
}

bool TApplication::Owns(const TForm* form) const {
  return std::any_of(forms_.begin(), forms_.end(),
                     [form](const auto& owned) { return owned.get() == form; });
}

void TApplication::ScheduleRelease(TForm* form) {
  if (std::find(pendingRelease_.begin(), pendingRelease_.end(), form) == pendingRelease_.end())
    pendingRelease_.push_back(form);
}

void TApplication::RequestClose(TForm* form) {
  if (std::find(pendingClose_.begin(), pendingClose_.end(), form) == pendingClose_.end())
    pendingClose_.push_back(form);
}

void TApplication::ProcessMessages() {
  screen_.ProcessMessages();
  std::vector<TForm*> closing;
  // Swapping the queues out first lets handlers queue more while they run. A close whose OnClose
  // leaves caFree schedules a release that the loop below carries out in this same call, while a
  // close requested during closing waits for the next call.
  closing.swap(pendingClose_);
  for (TForm* form : closing)
    if (Owns(form)) form->Close();
  std::vector<TForm*> releasing;
  releasing.swap(pendingRelease_);
  for (TForm* form : releasing) {
    auto it = std::find_if(forms_.begin(), forms_.end(),
                           [form](const auto& owned) { return owned.get() == form; });
    if (it == forms_.end()) continue;
    // Moved out before the erase, the form is destroyed at the end of this iteration, after it has
    // left forms_, and its destructor clears its form variable.
    std::unique_ptr<TForm> doomed = std::move(*it);
    forms_.erase(it);
    if (mainForm_ == form) mainForm_ = nullptr;
  }
}

void TApplication::Run() {
  // The main form is shown before the loop even if its layout left it hidden. In each round the
  // callback runs ProcessMessages and reports terminated_.
  if (mainForm_ != nullptr) mainForm_->Show();
  screen_.RunMessageLoop([this] {
    ProcessMessages();
    return terminated_;
  });
}

void TApplication::ShowException(const std::exception& error) {
  failed_ = true;
  const std::string text = WithFullStop(MessageOf(error));
  const auto* ours = dynamic_cast<const Exception*>(&error);
  // Only a forms::Exception has a detail. It goes to OnException and is shown after the error box;
  // any other error gives an empty detail, and no detail is shown.
  const std::string detail = ours != nullptr ? ours->Detail() : std::string();
  if (OnException) OnException(text, detail);
  screen_.ShowError(Title, text);
  if (!detail.empty()) screen_.ShowDetail(detail);
}

void TApplication::Halt(int code) {
  exitProcess_(code);
  // An exit hook that returns would let the caller run on past the end of the process.
  throw ProcessExit{code};
}

void TApplication::DestroyForms() {
  // The queues are emptied first, as they hold pointers to the forms about to be destroyed, and
  // mainForm_ is cleared with them.
  pendingRelease_.clear();
  pendingClose_.clear();
  mainForm_ = nullptr;
  // Newest first, as the forms were created on top of one another.
  while (!forms_.empty()) forms_.pop_back();
}

}  // namespace forms
