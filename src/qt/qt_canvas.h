// The engine's Canvas over a QPainter: texts in the main font, converted from the engine's
// bytes for display, on an opaque background one line high.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "app/canvas.h"
#include "platform/local_time.h"

namespace px {

class QtCanvas : public Canvas {
 public:
  QtCanvas(QPainter& painter, const QFont& font, int lineHeight);
  void FillRect(const Rect& r, Color color) override;
  void DrawText(int x, int y, std::string_view text, Color color, Color background) override;
  int TextWidth(std::string_view text) override;
  void DrawPicture(Picture picture, const Rect& r) override;
  std::string LocalSize(long long bytes) override;
  std::string LocalDate(std::string_view listDate) override;
  std::string LocalTime(std::string_view listTime) override;

 private:
  QPainter& painter_;
  QFontMetrics metrics_;
  int lineHeight_;
};

// Measures only (no painter): for the column layout outside a paint.
class MeasuringCanvas : public Canvas {
 public:
  explicit MeasuringCanvas(const QFont& font) : metrics_(font) {}
  void FillRect(const Rect&, Color) override {}
  void DrawText(int, int, std::string_view, Color, Color) override {}
  int TextWidth(std::string_view text) override;
  void DrawPicture(Picture, const Rect&) override {}
  std::string LocalSize(long long bytes) override;
  std::string LocalDate(std::string_view listDate) override;
  std::string LocalTime(std::string_view listTime) override;

 private:
  QFontMetrics metrics_;
};

QString ToQString(std::string_view bytes);  // DisplayText, as a QString

// The list's size, date ("MM-DD-YY" or "MM/DD/YY", the month perhaps blank-padded; years 80-99
// in the 1900s) and time ("HH:MM:SS", the hour perhaps blank-padded) as the
// user's locale writes them (QLocale, short formats; sizes with digit groups); a text that is
// no date or time stays as it is.
std::string LocaleSize(long long bytes);
std::string LocaleDate(std::string_view listDate);
std::string LocaleTime(std::string_view listTime);
// A date and time to the second (the short date and time of the locale, seconds added); empty
// for a time that is no date.
std::string LocaleDateTimeText(const LocalTime& t);

}  // namespace px
