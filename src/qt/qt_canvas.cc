/*
 * Implements the engine's Canvas on Qt: QtCanvas paints through a caller's QPainter,
 * MeasuringCanvas only measures, and both take widths from the main font's metrics after
 * DisplayText. The list's dates, times and sizes go through shared free functions that either
 * write them in the user's locale or return them unchanged.
 */
#include "qt/qt_canvas.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include "platform/desktop.h"
#include "qt/pictures.h"

namespace px {
namespace {

QColor ToQColor(Color c) { return QColor(c.r, c.g, c.b); }

}  // namespace

std::string LocaleSize(long long bytes) { return QLocale().toString(bytes).toStdString(); }

namespace {

// The three numbers of a list's date or time as it stands in a line: "12-17-26", " 1-05-26" and
// "12/28/88" (month, day, year), " 4:24:43" (hour, minute, second). False for anything else.
bool ThreeNumbers(std::string_view text, char separator, char otherSeparator, int out[3]) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int part = 0;
  int digits = 0;
  out[0] = out[1] = out[2] = 0;
  for (char c : text) {
    // A fifth digit in one part fails the parse, so no number can exceed 9999 or overflow.
    if (c >= '0' && c <= '9' && digits < 4) {
      out[part] = out[part] * 10 + (c - '0');
      ++digits;
    } else if ((c == separator || c == otherSeparator) && digits > 0 && part < 2) {
      ++part;
      digits = 0;
    } else {
      return false;
    }
  }
  // "12-17" stops at part 1 and "12-17-" ends with no digits, so both fail; a trailing blank fails
  // in the loop too.
  return part == 2 && digits > 0;
}

// The short format drops the seconds in many locales; the list and the boxes show them.
QString TimeFormatWithSeconds() {
  QString format = QLocale().timeFormat(QLocale::ShortFormat);
  // A format without seconds such as "h:mm AP" becomes "h:mm:ss AP".
  if (!format.contains('s')) format.replace("mm", "mm:ss");
  return format;
}

}  // namespace

std::string LocaleDate(std::string_view listDate) {
  int n[3];
  if (!ThreeNumbers(listDate, '-', '/', n)) return std::string(listDate);
  // Two-digit years: 80-99 are the 1900s.
  const int year = n[2] >= 100 ? n[2] : n[2] + (n[2] >= 80 ? 1900 : 2000);
  const QDate date(year, n[0], n[1]);
  // A month or day that is zero or out of range makes the QDate invalid, and the text is shown as
  // it came.
  if (!date.isValid()) return std::string(listDate);
  return QLocale().toString(date, QLocale::ShortFormat).toStdString();
}

std::string LocaleTime(std::string_view listTime) {
  int n[3];
  if (!ThreeNumbers(listTime, ':', ':', n)) return std::string(listTime);
  // An hour above 23 or a minute or second above 59 likewise leaves the text unchanged.
  const QTime time(n[0], n[1], n[2]);
  if (!time.isValid()) return std::string(listTime);
  return QLocale().toString(time, TimeFormatWithSeconds()).toStdString();
}

std::string LocaleDateTimeText(const LocalTime& t) {
  const QDate date(t.year, t.month, t.day);
  const QTime time(t.hour, t.minute, t.second);
  if (!date.isValid() || !time.isValid()) return {};
  const QLocale locale;
  return (locale.toString(date, QLocale::ShortFormat) + " " +
          locale.toString(time, TimeFormatWithSeconds()))
      .toStdString();
}

// TextWidth and DrawText both convert here, so a text is measured exactly as it is painted.
QString ToQString(std::string_view bytes) {
  const std::string text = DisplayText(bytes);
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QtCanvas::QtCanvas(QPainter& painter, const QFont& font, int lineHeight)
    : painter_(painter), metrics_(font), lineHeight_(lineHeight) {
  painter_.setFont(font);
}

void QtCanvas::FillRect(const Rect& r, Color color) {
  if (!r.Empty()) painter_.fillRect(r.x, r.y, r.width, r.height, ToQColor(color));
}

void QtCanvas::DrawText(int x, int y, std::string_view text, Color color, Color background) {
  const QString s = ToQString(text);
  const int width = metrics_.horizontalAdvance(s);
  // The background covers the text's own width and one line, making the text opaque; an empty text
  // fills nothing.
  if (width > 0) painter_.fillRect(x, y, width, lineHeight_, ToQColor(background));
  painter_.setPen(ToQColor(color));
  // drawText places the baseline, so the ascent lowers it from the line's top at y.
  painter_.drawText(x, y + metrics_.ascent(), s);
}

int QtCanvas::TextWidth(std::string_view text) {
  return metrics_.horizontalAdvance(ToQString(text));
}

void QtCanvas::DrawPicture(Picture picture, const Rect& r) {
  const QPixmap& pixmap = PicturePixmap(picture);
  if (pixmap.isNull() || r.Empty()) return;
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter_.drawPixmap(QRect(r.x, r.y, r.width, r.height), pixmap);
}

int MeasuringCanvas::TextWidth(std::string_view text) {
  return metrics_.horizontalAdvance(ToQString(text));
}

}  // namespace px

namespace px {

// Both canvases give the same locale texts, so widths measured for the column layout match what is
// painted.
std::string QtCanvas::LocalSize(long long bytes) { return LocaleSize(bytes); }
std::string QtCanvas::LocalDate(std::string_view listDate) { return LocaleDate(listDate); }
std::string QtCanvas::LocalTime(std::string_view listTime) { return LocaleTime(listTime); }
std::string MeasuringCanvas::LocalSize(long long bytes) { return LocaleSize(bytes); }
std::string MeasuringCanvas::LocalDate(std::string_view listDate) { return LocaleDate(listDate); }
std::string MeasuringCanvas::LocalTime(std::string_view listTime) { return LocaleTime(listTime); }

}  // namespace px
