// The painter routines of the main window draw through this small canvas, which the desktop
// implements over its own drawing (QPainter). Coordinates are pixels of one pane's client area;
// texts are bytes as the engine holds them (the canvas converts them for display).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(int px, int py) const {  // edges included, as the pictures' hit test wants
    return px >= x && px <= x + width && py >= y && py <= y + height;
  }
};

struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Color&) const = default;
};

constexpr Color kWhite{255, 255, 255};
constexpr Color kGrey{192, 192, 192};
constexpr Color kLightCyan{128, 255, 255};
constexpr Color kDarkRed{153, 0, 0};

// The pictures of the program, by their resource numbers.
enum class Picture {
  kSendPicture = 129,
  kReceivePicture = 130,
  kSendLabel = 146,
  kReceiveLabel = 147,
  kSendArrow = 140,
  kReceiveArrow = 141,
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void FillRect(const Rect& r, Color color) = 0;
  // Draws `text` with its top-left corner at (x, y) on an opaque background one line high.
  virtual void DrawText(int x, int y, std::string_view text, Color color, Color background) = 0;
  virtual int TextWidth(std::string_view text) = 0;
  // Stretches the whole picture into `r`; a picture the program lacks draws nothing.
  virtual void DrawPicture(Picture picture, const Rect& r) = 0;
  // A size, a date ("MM/DD/YY") and a time ("HH:MM:SS") of the lists as the user's locale
  // writes them; the lists on disk keep their own formats. By default as the lists have them.
  virtual std::string LocalSize(long long bytes) { return std::to_string(bytes); }
  virtual std::string LocalDate(std::string_view listDate) { return std::string(listDate); }
  virtual std::string LocalTime(std::string_view listTime) { return std::string(listTime); }
};

}  // namespace px
