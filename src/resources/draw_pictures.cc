// Draws the program's pictures, icons and cursor into PNG files. The PNGs in this folder were made
// with it and are committed; run it again (target draw_pictures) only to change a picture:
//   draw_pictures OUTPUT_FOLDER
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Arrow with a square tail and a triangular head, pointing right when `right`.
void DrawArrow(QPainter& p, QRectF r, bool right, QColor fill) {
  const double shaft = r.height() * 0.44;
  const double head = r.width() * 0.42;
  const double midY = r.center().y();
  QPainterPath path;
  if (right) {
    path.moveTo(r.left(), midY - shaft / 2);
    path.lineTo(r.right() - head, midY - shaft / 2);
    path.lineTo(r.right() - head, r.top());
    path.lineTo(r.right(), midY);
    path.lineTo(r.right() - head, r.bottom());
    path.lineTo(r.right() - head, midY + shaft / 2);
    path.lineTo(r.left(), midY + shaft / 2);
  } else {
    path.moveTo(r.right(), midY - shaft / 2);
    path.lineTo(r.left() + head, midY - shaft / 2);
    path.lineTo(r.left() + head, r.top());
    path.lineTo(r.left(), midY);
    path.lineTo(r.left() + head, r.bottom());
    path.lineTo(r.left() + head, midY + shaft / 2);
    path.lineTo(r.right(), midY + shaft / 2);
  }
  path.closeSubpath();
  p.setPen(QPen(fill.darker(160), r.height() / 24.0 + 0.5));
  p.setBrush(fill);
  p.drawPath(path);
}

// A 3.5-inch disk seen from the front: body, metal shutter at the top, paper label below.
void DrawDisk(QPainter& p, QRectF r) {
  const double s = r.width();
  QPainterPath body;
  body.moveTo(r.left(), r.top());
  body.lineTo(r.right() - s * 0.1, r.top());
  body.lineTo(r.right(), r.top() + s * 0.1);
  body.lineTo(r.right(), r.bottom());
  body.lineTo(r.left(), r.bottom());
  body.closeSubpath();
  p.setPen(QPen(QColor(20, 24, 40), 1.2));
  p.setBrush(QColor(52, 62, 96));
  p.drawPath(body);
  QRectF shutter(r.left() + s * 0.25, r.top(), s * 0.48, s * 0.36);
  p.setBrush(QColor(196, 200, 208));
  p.setPen(QPen(QColor(110, 114, 124), 1));
  p.drawRect(shutter);
  p.setBrush(QColor(52, 62, 96));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(shutter.left() + s * 0.29, shutter.top() + s * 0.05, s * 0.1, s * 0.24));
  QRectF label(r.left() + s * 0.12, r.top() + s * 0.48, s * 0.76, r.bottom() - r.top() - s * 0.52);
  p.setBrush(QColor(250, 250, 244));
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.drawRect(label);
  p.setPen(QPen(QColor(120, 140, 200), 1));
  for (int i = 1; i <= 3; ++i) {
    const double y = label.top() + label.height() * i / 4.0;
    p.drawLine(QPointF(label.left() + 3, y), QPointF(label.right() - 3, y));
  }
}

// An open laptop: screen with a light picture on a dark frame, keyboard base below.
void DrawLaptop(QPainter& p, QRectF r) {
  const double w = r.width();
  const double h = r.height();
  QRectF lid(r.left() + w * 0.1, r.top(), w * 0.8, h * 0.68);
  p.setPen(QPen(QColor(30, 30, 34), 1.2));
  p.setBrush(QColor(56, 58, 66));
  p.drawRoundedRect(lid, 3, 3);
  QRectF screen = lid.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06);
  QLinearGradient glow(screen.topLeft(), screen.bottomRight());
  glow.setColorAt(0, QColor(170, 214, 250));
  glow.setColorAt(1, QColor(90, 150, 220));
  p.setBrush(glow);
  p.setPen(Qt::NoPen);
  p.drawRect(screen);
  p.setBrush(QColor(255, 255, 255, 170));
  for (int i = 0; i < 3; ++i) {
    p.drawRect(QRectF(screen.left() + screen.width() * 0.1,
                      screen.top() + screen.height() * (0.2 + 0.22 * i),
                      screen.width() * (i == 1 ? 0.5 : 0.7), screen.height() * 0.1));
  }
  QPainterPath base;
  base.moveTo(lid.left(), lid.bottom() + 1);
  base.lineTo(lid.right(), lid.bottom() + 1);
  base.lineTo(r.right(), r.bottom() - h * 0.06);
  base.lineTo(r.left(), r.bottom() - h * 0.06);
  base.closeSubpath();
  p.setPen(QPen(QColor(30, 30, 34), 1.2));
  p.setBrush(QColor(150, 154, 164));
  p.drawPath(base);
  p.setBrush(QColor(100, 104, 114));
  p.drawRect(QRectF(r.left(), r.bottom() - h * 0.07, w, h * 0.07));
  p.setPen(QPen(QColor(80, 84, 94), 1));
  const double keysTop = lid.bottom() + 3;
  const double keysBottom = r.bottom() - h * 0.09;
  for (int row = 0; row < 3; ++row) {
    const double y = keysTop + (keysBottom - keysTop) * (row + 0.5) / 3.0;
    const double inset = (keysBottom - y) * 0.45 + w * 0.03;
    p.drawLine(QPointF(r.left() + inset + w * 0.06, y), QPointF(r.right() - inset - w * 0.06, y));
  }
}

QImage NewImage(int width, int height, QColor background) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(background);
  return image;
}

bool Save(const QImage& image, const QString& folder, const char* name) {
  const QString path = folder + "/" + name;
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// The two idle-screen pictures: 181 x 80 on white.
QImage TransferPicture(bool send) {
  QImage image = NewImage(181, 80, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  if (send) {
    DrawLaptop(p, QRectF(2, 16, 64, 54));
    DrawArrow(p, QRectF(70, 26, 46, 30), true, QColor(30, 90, 230));
    DrawDisk(p, QRectF(124, 16, 52, 54));
  } else {
    // Receiving brings the files from the disk into the computer: the same pair, arrow reversed.
    DrawLaptop(p, QRectF(2, 16, 64, 54));
    DrawArrow(p, QRectF(70, 26, 46, 30), false, QColor(20, 170, 50));
    DrawDisk(p, QRectF(124, 16, 52, 54));
  }
  return image;
}

// A hover label: the words on a pale yellow tip with a thin border.
QImage Label(int width, const char* words) {
  QImage image = NewImage(width, 19, QColor(255, 255, 225));
  QPainter p(&image);
  p.setPen(QColor(0, 0, 0));
  p.drawRect(0, 0, width - 1, 18);
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.drawText(QRect(0, 0, width, 19), Qt::AlignCenter, words);
  return image;
}

// The status-line arrows, drawn at four times their 58 x 32 size so that they stay crisp when
// stretched to tall lines.
QImage StatusArrow(bool send) {
  QImage image = NewImage(232, 128, Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawArrow(p, QRectF(8, 12, 216, 104), send, send ? QColor(30, 90, 230) : QColor(20, 170, 50));
  return image;
}

// The program's icon: a disk and a laptop joined by two arrows.
QImage ProgramIcon() {
  QImage image = NewImage(256, 256, Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(232, 238, 248));
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
  DrawLaptop(p, QRectF(22, 30, 212, 110));
  DrawDisk(p, QRectF(150, 130, 86, 96));
  DrawArrow(p, QRectF(26, 152, 110, 32), true, QColor(30, 90, 230));
  DrawArrow(p, QRectF(26, 194, 110, 32), false, QColor(20, 170, 50));
  return image;
}

// The question icon of the four-button dialog: a question mark in a speech balloon.
QImage QuestionBalloon() {
  QImage image = NewImage(64, 64, Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath balloon;
  balloon.addRoundedRect(QRectF(3, 3, 58, 44), 14, 14);
  QPainterPath tail;
  tail.moveTo(16, 40);
  tail.lineTo(12, 61);
  tail.lineTo(32, 44);
  tail.closeSubpath();
  p.setPen(QPen(QColor(40, 60, 120), 2.5));
  p.setBrush(QColor(255, 255, 255));
  p.drawPath(balloon.united(tail));
  QFont font("DejaVu Sans");
  font.setPixelSize(36);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(30, 70, 200));
  p.drawText(QRectF(3, 3, 58, 44), Qt::AlignCenter, "?");
  return image;
}

// The hand cursor: a pointing hand, finger tip at (10, 1), which is its hot spot.
QImage HandCursor() {
  QImage image = NewImage(32, 32, Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath hand;
  hand.addRoundedRect(QRectF(7, 1, 6, 17), 3, 3);           // index finger
  hand.addRoundedRect(QRectF(12.5, 9, 5.5, 10), 2.7, 2.7);  // middle
  hand.addRoundedRect(QRectF(17.5, 10, 5.5, 9), 2.7, 2.7);  // ring
  hand.addRoundedRect(QRectF(22.5, 11.5, 5, 8), 2.5, 2.5);  // little
  QPainterPath palm;
  palm.moveTo(7, 14);
  palm.lineTo(3, 11);
  palm.quadTo(0.5, 12, 2, 15.5);
  palm.lineTo(8, 25);
  palm.quadTo(10, 30, 14, 30);
  palm.lineTo(23, 30);
  palm.quadTo(27.5, 30, 27.5, 23);
  palm.lineTo(27.5, 16);
  palm.lineTo(7, 16);
  palm.closeSubpath();
  QPainterPath outline = hand.united(palm);
  p.setPen(QPen(Qt::black, 1.4));
  p.setBrush(Qt::white);
  p.drawPath(outline);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(QPointF(12.8, 12), QPointF(12.8, 18));
  p.drawLine(QPointF(17.8, 12), QPointF(17.8, 18));
  p.drawLine(QPointF(22.8, 13), QPointF(22.8, 18.5));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_pictures OUTPUT_FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  bool ok = Save(TransferPicture(true), folder, "send_129.png") &&
            Save(TransferPicture(false), folder, "receive_130.png") &&
            Save(Label(72, "Send files"), folder, "send_label_146.png") &&
            Save(Label(91, "Receive files"), folder, "receive_label_147.png") &&
            Save(StatusArrow(true), folder, "send_arrow_140.png") &&
            Save(StatusArrow(false), folder, "receive_arrow_141.png") &&
            Save(ProgramIcon(), folder, "paxtrel_100.png") &&
            Save(QuestionBalloon(), folder, "question_112.png") &&
            Save(HandCursor(), folder, "hand_cursor.png");
  return ok ? 0 : 1;
}
