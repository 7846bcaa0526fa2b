#include "qt/qt_canvas.h"

#include "platform/desktop.h"
#include "qt/pictures.h"

namespace px {
namespace {

QColor ToQColor(Color c) { return QColor(c.r, c.g, c.b); }

}  // namespace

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
