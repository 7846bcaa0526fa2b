/*
 * Loads the built-in pictures from the executable's Qt resources on first use and hands out
 * references to function-local statics, so each reference stays valid for the program's life and
 * all callers share one copy.
 */
#include "qt/pictures.h"

#include <QHash>

namespace px {

const QPixmap& PicturePixmap(Picture picture) {
  static const QHash<int, QPixmap> pictures = [] {
    QHash<int, QPixmap> p;
    p.insert(int(Picture::kSendPicture), QPixmap(":/pictures/send_129.png"));
    p.insert(int(Picture::kReceivePicture), QPixmap(":/pictures/receive_130.png"));
    p.insert(int(Picture::kSendLabel), QPixmap(":/pictures/send_label_146.png"));
    p.insert(int(Picture::kReceiveLabel), QPixmap(":/pictures/receive_label_147.png"));
    p.insert(int(Picture::kSendArrow), QPixmap(":/pictures/send_arrow_140.png"));
    p.insert(int(Picture::kReceiveArrow), QPixmap(":/pictures/receive_arrow_141.png"));
    return p;
  }();
  // A picture without an entry gets this null pixmap, never a reference to a temporary.
  static const QPixmap none;
  auto it = pictures.find(int(picture));
  return it == pictures.end() ? none : *it;
}

QIcon ProgramIcon() { return QIcon(":/pictures/paxtrel_100.png"); }

const QPixmap& QuestionIcon() {
  static const QPixmap icon(":/pictures/question_112.png");
  return icon;
}

const QCursor& HandCursor() {
  // The finger tip is the hot spot.
  static const QCursor hand(QPixmap(":/pictures/hand_cursor.png"), 10, 1);
  return hand;
}

}  // namespace px
