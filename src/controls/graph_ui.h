#pragma once
// CGraphUI: the equaliser graph of one channel. A logarithmic grid from 10 Hz to
// 30 kHz and +-14 dB, one draggable handle per parametric band plus the high-pass
// "H" and low-pass "L" handles, the summed response curve, the selected band's own
// contribution shaded, and a tip with the selected handle's values.
//
// The graph keeps no link to the device data: its owner sets the values (SetBand,
// SetHighPass, SetLowPass) and reads them back after the notifications:
//   "selectchanged" (0, band)  a band handle was clicked
//   "valuechanged"  (0, band)  a band's frequency or gain moved (drag, arrow keys)
//   "valuechanged"  (1, band)  a band's Q moved (wheel)
//   "valuechanged"  (0, 128)   the high-pass frequency moved
//   "valuechanged"  (0, 192)   the low-pass frequency moved
// plus the usual "setfocus" / "killfocus".
//
// Layout attributes: bandradius, gridcolor, passfont, scaletextcolor, scalefont,
// tipstextcolor, showbandnumber, windowbkcolor, windowlinecolor, windowlinewidth and
// band1image .. band31image; the control's textcolor colours the band labels.
//
// User-interface thread only.

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QStaticText>
#include <QRect>

#include "platform/ui/control.h"
#include "platform/ui/paint_manager.h"
#include "controls/eq_curve.h"

namespace velmora::controls {

class CGraphUI : public ui::CControlUI {
 public:
  static constexpr std::uint32_t kBlinkTimer = 1;
  static constexpr int kBlinkMs = 50;
  static constexpr ui::LPARAM kHighPassId = 128;
  static constexpr ui::LPARAM kLowPassId = 192;

  CGraphUI();
  ~CGraphUI() override;

  std::string GetClass() const override { return "GraphUI"; }
  bool IsFocusable() const override { return true; }
  void DoEvent(ui::TEventUI& event) override;
  void SetAttribute(const std::string& name, const std::string& value) override;

  // Owner's operations. SetBand refuses (false, nothing changes) an index above 30,
  // a frequency outside 10..30000 Hz, a gain outside -1400..1400 hundredths of a dB
  // or a Q outside 50..12800 hundredths; the type is drawn as given.
  bool SetBand(int index, int frequency, int gain, int q, int type, bool enabled);
  void SetHighPass(int frequency, int q, bool enabled);
  void SetLowPass(int frequency, int q, bool enabled);
  void SetBandMarkerHidden(int index, bool hidden);
  void SetBandLabel(int index, const std::string& text);
  int GetBandCount() const { return shown_band_count_; }
  EqBand GetBand(int index) const;
  int GetHighPassFrequency() const { return high_pass_.frequency; }
  int GetLowPassFrequency() const { return low_pass_.frequency; }
  // Deselects a selected band (not a selected pass handle).
  void ClearBandSelection();

  // What the graph shows now (the owner and tests).
  int GetSelectedBand() const { return selected_band_; }
  bool IsHighPassSelected() const { return high_pass_selected_; }
  bool IsLowPassSelected() const { return low_pass_selected_; }
  bool IsDragging() const { return dragging_; }
  int GetBlinkInflation() const { return blink_inflation_; }
  // Both from the last paint: the plot area, and where the handles were drawn.
  const ui::UiRect& GetPlotRect() const { return plot_; }
  const std::vector<ui::UiRect>& GetHandleRects() const { return handle_rects_; }
  const ui::UiRect& GetHighPassRect() const { return high_pass_rect_; }
  const ui::UiRect& GetLowPassRect() const { return low_pass_rect_; }

 protected:
  // The background, the plot's window and its grid and scales change only with
  // the control's size, colours and fonts: they are painted once into a layer
  // (PaintBkImage) and copied, so a paint draws only the curve, the shading and
  // the handles. Large fills are what the toolkit spreads over worker threads,
  // and on a busy machine the painting thread waits for each of them.
  void PaintBkColor(QPainter&) override {}
  void PaintBkImage(QPainter& painter) override;
  void PaintForeImage(QPainter& painter) override;
  // The graph writes only its own texts (scales, tips, labels).
  void PaintText(QPainter&) override {}

 private:
  struct Handle {
    int frequency;
    float gain_db;
    float q;
    const std::string* image;
    const std::string& label;
    bool hidden;
    bool selected;
    bool full_tip;
  };
  const ui::TFontInfo& FontInfo(int index) const;
  double Column(double frequency) { return axis_.ToColumn(frequency, plot_.width()); }
  int FrequencyAt(int x);
  // What the layer holds, painted in the control's own coordinates.
  void PaintStaticLayer(QPainter& painter, int cw, int lh);
  void PaintGrid(QPainter& painter, int cw, int lh);
  void PaintResponse(QPainter& painter);
  void PaintShading(QPainter& painter);
  void PaintHandles(QPainter& painter);
  ui::UiRect PaintHandle(QPainter& painter, const Handle& handle, int cw, int lh);
  const QStaticText& ScaleLabel(const std::string& text, const QFont& font);
  const QImage& HandleImage(int width, int height, const std::string& label, bool selected, qreal ratio);
  void StartBlink();
  void OnButtonDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnKey(int key);
  void OnWheel(int x, int y, bool up);
  // The band whose handle holds the point (the lower band where handles overlap), or -1.
  int BandAt(int x, int y) const;
  void OnBlinkTick();

  std::array<EqBand, kEqBandCount> bands_{};
  std::array<std::string, kEqBandCount> band_images_, band_labels_;
  std::array<bool, kEqBandCount> marker_hidden_{};
  EqBand high_pass_{20, -600, 100, kShapeHighPass, false};
  EqBand low_pass_{20000, -1000, 100, kShapeLowPass, false};
  int handle_radius_ = 18;
  int shown_band_count_ = kEqBandCount;
  int selected_band_ = -1;
  bool high_pass_selected_ = false, low_pass_selected_ = false;
  bool dragging_ = false;
  // Where the last press was and what the handle it grabbed held then.
  int press_x_ = -1, press_y_ = -1;
  int press_frequency_ = 0, press_gain_ = 0;
  bool blink_growing_ = false;
  int blink_inflation_ = 0;
  ui::ARGB grid_color_ = 0xFF404040;
  ui::ARGB scale_text_color_ = 0xFF404040;
  ui::ARGB tip_text_color_ = 0xFFFFFFFF;
  ui::ARGB window_bk_color_ = 0x00000000;
  ui::ARGB window_line_color_ = 0xFFFFFFFF;
  int window_line_width_ = 1;
  int pass_font_ = 0, scale_font_ = 0;

  // The layer and what it was painted from.
  struct LayerKey {
    int width = 0, height = 0;
    qreal ratio = 0;
    ui::ARGB bk = 0, window_bk = 0, grid = 0, scale_text = 0, window_line = 0;
    int window_line_width = 0, border_round = 0;
    std::string bk_image, font;
    bool operator==(const LayerKey&) const = default;
  };
  LayerKey layer_key_;
  QImage layer_;

  std::unordered_map<std::string, QStaticText> scale_labels_;  // by text (ScaleLabel)
  std::unordered_map<std::string, QImage> handle_images_;  // by look (HandleImage)

  ui::UiRect plot_, high_pass_rect_, low_pass_rect_;
  std::vector<ui::UiRect> handle_rects_;
  FrequencyAxis axis_;
  EqResponse response_;             // reused from paint to paint
  std::vector<QPointF> curve_points_;
  std::vector<QPoint> shade_outline_;  // the selected band's shading (PaintShading)
};

// Makes a graph with its defaults, for a window's builder callback ("Graph" tag).
ui::CControlUI* CreateGraphControl();

}  // namespace velmora::controls
