/*
 * Keeps the progress gauge's values in range and calls OnRepaint when what it shows may change;
 * stored layout properties go through the same setters, so loaded values are clamped or refused
 * alike.
 */
#include "run/Gauges.h"

#include <climits>
#include <string>

#include "platform/Text.h"
#include "run/GaugePaint.h"

namespace varnel {

void TGauge::SetMaxValue(int value) {
  if (value == max_) return;
  if (value < min_)
    throw forms::Exception("Value must be between " + std::to_string(min_ + 1) + " and " +
                           std::to_string(INT_MAX));
  max_ = value;
  // Keeps Progress within the new range: Max 50 with Progress 80 leaves Progress at 50.
  if (progress_ > max_) progress_ = max_;
  Repaint();
}

void TGauge::SetProgress(int value) {
  if (value < min_) value = min_;
  if (value > max_) value = max_;
  if (value == progress_) return;
  // Repaints only on a visible change: with Max 1000, Progress 5 to 6 stays at 0% and nothing is
  // redrawn.
  const int before = PercentDone();
  progress_ = value;
  if (PercentDone() != before) Repaint();
}

void TGauge::ApplyProperty(std::string_view key, const std::string& value) {
  if (platform::EqualsIgnoreAsciiCase(key, "MaxValue"))
    SetMaxValue(IntegerValue(key, value));
  else if (platform::EqualsIgnoreAsciiCase(key, "Progress"))
    SetProgress(IntegerValue(key, value));
  else if (platform::EqualsIgnoreAsciiCase(key, "ForeColor"))
    ForeColor = ColorValue(key, value);
  else if (platform::EqualsIgnoreAsciiCase(key, "BackColor"))
    BackColor = ColorValue(key, value);
  else
    forms::TControl::ApplyProperty(key, value);
}

int TGauge::PercentDone() const {
  return GaugePercent(min_, max_, progress_);
}

}  // namespace varnel
