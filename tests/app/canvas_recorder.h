// A canvas for the painter tests: every character is 7 pixels wide, and every fill, text and
// picture is recorded in order.
#pragma once
#include <string>
#include <vector>

#include "app/canvas.h"

namespace px {

class RecordingCanvas : public Canvas {
 public:
  static constexpr int kCharWidth = 7;

  struct Text {
    int x, y;
    std::string text;
    Color color, background;
  };
  struct Fill {
    Rect rect;
    Color color;
  };
  struct Drawn {
    Picture picture;
    Rect rect;
  };

  void FillRect(const Rect& r, Color color) override { fills.push_back({r, color}); }
  void DrawText(int x, int y, std::string_view text, Color color, Color background) override {
    texts.push_back({x, y, std::string(text), color, background});
  }
  int TextWidth(std::string_view text) override { return int(text.size()) * kCharWidth; }
  void DrawPicture(Picture picture, const Rect& r) override { pictures.push_back({picture, r}); }

  // The first text drawn that equals `text`, or null.
  const Text* Find(std::string_view text) const {
    for (const Text& t : texts) {
      if (t.text == text) return &t;
    }
    return nullptr;
  }

  std::vector<Text> texts;
  std::vector<Fill> fills;
  std::vector<Drawn> pictures;
};

}  // namespace px
