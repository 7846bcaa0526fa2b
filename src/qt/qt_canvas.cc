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

std::string LocaleDate(std::string_view listDate) {
  const QString text = QString::fromLatin1(listDate.data(), qsizetype(listDate.size()));
  QDate date = QDate::fromString(text, "MM/dd/yy");
  if (!date.isValid()) return std::string(listDate);
  if (date.year() < 1980) date = date.addYears(100);  // "yy" reads 1900-1999
  return QLocale().toString(date, QLocale::ShortFormat).toStdString();
}

namespace {

// The short format drops the seconds in many locales; the list and the boxes show them.
QString TimeFormatWithSeconds() {
  QString format = QLocale().timeFormat(QLocale::ShortFormat);
  if (!format.contains('s')) format.replace("mm", "mm:ss");
  return format;
}

}  // namespace

std::string LocaleTime(std::string_view listTime) {
  const QString text = QString::fromLatin1(listTime.data(), qsizetype(listTime.size()));
  const QTime time = QTime::fromString(text, "HH:mm:ss");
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
  if (width > 0) painter_.fillRect(x, y, width, lineHeight_, ToQColor(background));
  painter_.setPen(ToQColor(color));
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

std::string QtCanvas::LocalSize(long long bytes) { return LocaleSize(bytes); }
std::string QtCanvas::LocalDate(std::string_view listDate) { return LocaleDate(listDate); }
std::string QtCanvas::LocalTime(std::string_view listTime) { return LocaleTime(listTime); }
std::string MeasuringCanvas::LocalSize(long long bytes) { return LocaleSize(bytes); }
std::string MeasuringCanvas::LocalDate(std::string_view listDate) { return LocaleDate(listDate); }
std::string MeasuringCanvas::LocalTime(std::string_view listTime) { return LocaleTime(listTime); }

}  // namespace px
