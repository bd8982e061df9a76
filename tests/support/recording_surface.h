#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "score/surface.h"

namespace cantorelle::testing {

// A surface that keeps every print (text, point, colour, font) and every clear, for tests of the
// drawing passes and the window's repaints. Each glyph is 500 twips wide and each line 480 high.
class RecordingSurface : public Surface {
 public:
  struct PrintRecord {
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    int color = 0;
    std::string font;
    double size = 0;
    bool operator==(const PrintRecord&) const = default;
  };

  // A filled rectangle, in twips, and its colour.
  struct RuleRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int color = 0;
    bool operator==(const RuleRecord&) const = default;
  };

  std::vector<PrintRecord> prints;
  std::vector<RuleRecord> rules;
  int clears = 0;
  // The cursor band: its X and width (0: none).
  int32_t bandX = 0;
  int32_t bandWidth = 0;
  std::vector<std::string> fontChanges;  // every SetFontName, in order

  void Clear() override {
    ++clears;
    prints.clear();
    rules.clear();
    bandWidth = 0;
    x_ = y_ = 0;
  }
  void SetCurrentX(int32_t x) override { x_ = x; }
  void SetCurrentY(int32_t y) override { y_ = y; }
  int32_t CurrentX() const override { return x_; }
  int32_t CurrentY() const override { return y_; }
  void Print(std::string_view text) override {
    prints.push_back({std::string(text), x_, y_, color_, font_, size_});
    x_ = 0;
    y_ += kLineHeight;
  }
  void SetFontName(std::string_view name) override {
    font_ = std::string(name);
    fontChanges.push_back(font_);
  }
  void SetFontSize(double points) override { size_ = points; }
  std::string FontName() const override { return font_; }
  double FontSize() const override { return size_; }
  int32_t TextWidth(std::string_view text) const override {
    return static_cast<int32_t>(text.size()) * kGlyphWidth;
  }
  void SetForeColor(int paletteIndex) override { color_ = paletteIndex; }
  int ForeColor() const override { return color_; }
  void FillRect(int32_t x, int32_t y, int32_t width, int32_t height) override {
    rules.push_back({x, y, width, height, color_});
  }
  void SetCursorBand(int32_t x, int32_t width) override {
    bandX = x;
    bandWidth = width;
  }

  // Forgets the prints so far, keeping the font, colour and point.
  void ResetLog() {
    prints.clear();
    rules.clear();
    fontChanges.clear();
    clears = 0;
  }

  static constexpr int32_t kGlyphWidth = 500;
  static constexpr int32_t kLineHeight = 480;

 private:
  int32_t x_ = 0;
  int32_t y_ = 0;
  int color_ = 0;
  std::string font_ = kMusicFontName;
  double size_ = kMusicFontSize;
};

}  // namespace cantorelle::testing
