// The program's pictures, icons and hand cursor, drawn for this program (src/resources) and
// built into the executable.
#pragma once
#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include "app/canvas.h"

namespace px {

// The picture of a resource number; a null pixmap when the program has none.
const QPixmap& PicturePixmap(Picture picture);
QIcon ProgramIcon();            // icon 100
const QPixmap& QuestionIcon();  // icon 112 of the four-button dialog
const QCursor& HandCursor();

}  // namespace px
