/*
 * Maps a stored image's or panel's properties onto its typed members. Each key a class does not
 * handle is passed on to its base: TPanel falls through TCaptionedControl, which handles Caption,
 * to TControl, and a key TControl does not know changes nothing here. Keys and enum names are
 * matched without regard to ASCII case.
 */
#include "forms/Components.h"

#include "platform/Text.h"

namespace forms {

// Only the slot named "Picture", in any ASCII case, exists; "Picture1" and the like yield null.
TPicture* TImage::PictureSlot(std::string_view slot) {
  return platform::EqualsIgnoreAsciiCase(slot, "Picture") ? &Picture : nullptr;
}

void TImage::ApplyProperty(std::string_view key, const std::string& value) {
  if (platform::EqualsIgnoreAsciiCase(key, "AutoSize"))
    AutoSize = BooleanValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Center"))
    Center = BooleanValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Stretch"))
    Stretch = BooleanValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "Transparent"))
    Transparent = BooleanValue(key, value);
  else
    TControl::ApplyProperty(key, value);
}

void TCaptionedControl::ApplyProperty(std::string_view key, const std::string& value) {
  if (platform::EqualsIgnoreAsciiCase(key, "Caption"))
    Caption = value;
  else
    TControl::ApplyProperty(key, value);
}

void TPanel::ApplyProperty(std::string_view key, const std::string& value) {
  if (platform::EqualsIgnoreAsciiCase(key, "BevelOuter")) {
    static constexpr std::pair<const char*, TBevelCut> kCuts[] = {
        {"bvNone", TBevelCut::bvNone},
        {"bvLowered", TBevelCut::bvLowered},
        {"bvRaised", TBevelCut::bvRaised},
        {"bvSpace", TBevelCut::bvSpace}};
    for (const auto& [name, cut] : kCuts) {
      if (platform::EqualsIgnoreAsciiCase(value, name)) {
        BevelOuter = cut;
        return;
      }
    }
    // A name outside the four, such as "bvLow", raises the error naming key and value. RefuseValue
    // does not return, so control never reaches the BevelWidth test below.
    RefuseValue(key, value);
  }
  if (platform::EqualsIgnoreAsciiCase(key, "BevelWidth"))
    BevelWidth = IntegerValue(key, value);
  else
    TCaptionedControl::ApplyProperty(key, value);
}

}  // namespace forms
