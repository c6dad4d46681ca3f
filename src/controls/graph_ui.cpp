/*
 * Draws one channel's equaliser graph and turns pointer, key and wheel input into band changes for
 * its owner. Each paint copies a static layer (background, plot window, grid and scales), which is
 * rebuilt only when its LayerKey changes. It then computes the response into reused buffers, draws
 * the curve, shades the selected band and draws the handles, recording each handle's hit
 * rectangle. Presses, moves, keys and the wheel edit bands_ or the pass filters in place and call
 * Notify. Hit tests use the rectangles from the last paint, so they only work once the control has
 * painted. A timer makes the selected handle pulse by changing its drawn size.
 */
#include "controls/graph_ui.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>
#include <QTransform>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/ui/render.h"

namespace velmora::controls {

using ui::ARGB;
using ui::CRenderEngine;
using ui::UiRect;
using ui::UiEvent;

namespace {

// Default band frequencies: 25 Hz, then 30..90, 100..900, 1000..14000 in steps of a decade.
std::array<EqBand, kEqBandCount> DefaultBands() {
  std::array<EqBand, kEqBandCount> bands{};
  int i = 0;
  // Exactly 31 calls fill indices 0..30: one for 25 Hz, seven for 30..90, nine for 100..900 and
  // fourteen for 1000..14000. Any change to these ranges must keep the total at kEqBandCount, or i
  // runs past the array.
  auto put = [&](int f) { bands[i++] = EqBand{f, 0, 100, kShapePeaking, false}; };
  put(25);
  for (int f = 30; f <= 90; f += 10) put(f);
  for (int f = 100; f <= 900; f += 100) put(f);
  for (int f = 1000; f <= 14000; f += 1000) put(f);
  return bands;
}

// snprintf always terminates the buffer and cuts any output longer than 31 characters.
std::string Format(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A separate function because %d must receive an int, while Format passes a double.
std::string FormatInt(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The selected-band shading: half-transparent grey.
constexpr ARGB kShadeColor = 0x80808080;
// Colours are 0xAARRGGBB, the top byte being alpha as the opacity test in PaintBkImage reads it;
// the curve is opaque green.
constexpr ARGB kCurveColor = 0xFF008000;
// Handles without a band image: a dark disc with a ring, the selected one in the
// console's accent colour.
constexpr ARGB kHandleFill = 0xD01F2126;
constexpr ARGB kHandleRing = 0xFF9AA0A8;
constexpr ARGB kHandleRingSelected = 0xFF7DC8FA;

}  // namespace

// Bands start at the default frequencies, flat, Q 1.00 and disabled. The pass filters keep their
// member defaults: 20 Hz and 20 kHz, both disabled.
CGraphUI::CGraphUI() : bands_(DefaultBands()) {}

CGraphUI::~CGraphUI() = default;

ui::CControlUI* CreateGraphControl() { return new CGraphUI; }

// --- Attributes and the owner's operations ---------------------------------------------------

void CGraphUI::SetAttribute(const std::string& name, const std::string& value) {
  // Every attribute also goes to the base class. atoi gives 0 when the value does not start with a
  // number, so a non-numeric bandradius makes the radius 0.
  CControlUI::SetAttribute(name, value);
  const int number = std::atoi(value.c_str());
  if (name == "bandradius") handle_radius_ = number;
  else if (name == "gridcolor") grid_color_ = ui::ParseColor(value);
  else if (name == "passfont") pass_font_ = number;
  else if (name == "scaletextcolor") scale_text_color_ = ui::ParseColor(value);
  else if (name == "scalefont") scale_font_ = number;
  else if (name == "tipstextcolor") tip_text_color_ = ui::ParseColor(value);
  else if (name == "showbandnumber") shown_band_count_ = number;
  else if (name == "windowbkcolor") window_bk_color_ = ui::ParseColor(value);
  else if (name == "windowlinecolor") window_line_color_ = ui::ParseColor(value);
  else if (name == "windowlinewidth") window_line_width_ = number;
  else if (name.size() > 9 && name.compare(0, 4, "band") == 0 &&
           name.compare(name.size() - 5, 5, "image") == 0) {
    // The check above requires the name to be longer than "band" plus "image" (9 characters).
    // "band12image" therefore yields digits "12" (11 - 9 = 2 characters). Only an all-digit N from
    // 1 to 31 is kept, at index N-1.
    const std::string digits = name.substr(4, name.size() - 9);
    const auto is_digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return;
    const int n = std::atoi(digits.c_str());
    if (n >= 1 && n <= kEqBandCount) band_images_[n - 1] = value;
  }
}

bool CGraphUI::SetBand(int index, int frequency, int gain, int q, int type, bool enabled) {
  if (index < 0 || index >= kEqBandCount) return false;
  if (frequency < 10 || frequency > 30000 || gain < -1400 || gain > 1400 || q < 50 || q > 12800)
    return false;
  bands_[index] = EqBand{frequency, gain, q, type, enabled};
  // Repaints only while the control is visible, whereas SetHighPass and SetLowPass always
  // invalidate. A refused call changes nothing and requests no repaint.
  if (IsVisible()) Invalidate();
  return true;
}

// Nothing is range-checked, and type and gain keep their defaults. The gain of -600 only places
// the H handle 6 dB below the centre row, since the response draws pass filters at -30 dB.
void CGraphUI::SetHighPass(int frequency, int q, bool enabled) {
  high_pass_.frequency = frequency;
  high_pass_.q = q;
  high_pass_.enabled = enabled;
  Invalidate();
}

void CGraphUI::SetLowPass(int frequency, int q, bool enabled) {
  low_pass_.frequency = frequency;
  low_pass_.q = q;
  low_pass_.enabled = enabled;
  Invalidate();
}

// Out-of-range indices are ignored. No repaint is requested, so the change shows at the next
// paint; the same holds for SetBandLabel.
void CGraphUI::SetBandMarkerHidden(int index, bool hidden) {
  if (index >= 0 && index < kEqBandCount) marker_hidden_[index] = hidden;
}

void CGraphUI::SetBandLabel(int index, const std::string& text) {
  if (index >= 0 && index < kEqBandCount) band_labels_[index] = text;
}

EqBand CGraphUI::GetBand(int index) const {
  // An out-of-range index returns a default EqBand (1000 Hz, flat, Q 1.00, peaking, disabled)
  // rather than failing.
  return index >= 0 && index < kEqBandCount ? bands_[index] : EqBand{};
}

void CGraphUI::ClearBandSelection() {
  // Returns early when no band is selected, so a selected H or L handle keeps its selection and
  // its blink.
  if (selected_band_ < 0) return;
  selected_band_ = -1;
  if (manager_) manager_->KillTimer(this, kBlinkTimer);
  Invalidate();
}

// --- Painting ---------------------------------------------------------------------------------

const ui::TFontInfo& CGraphUI::FontInfo(int index) const {
  // Without a paint manager, a 12-pixel default font is measured once and shared by every graph.
  if (manager_) return manager_->GetFontInfo(index);
  static const ui::TFontInfo fallback = [] {
    ui::TFontInfo info;
    info.font.setPixelSize(12);
    const QFontMetrics metrics(info.font);
    info.height = metrics.height();
    info.ave_char_width = metrics.averageCharWidth();
    return info;
  }();
  return fallback;
}

void CGraphUI::PaintBkImage(QPainter& painter) {
  const ui::TFontInfo& scale = FontInfo(scale_font_);
  // plot_ is set before the empty check, so Column and the hit tests use this paint's layout. With
  // cw 6 and lh 14, the plot is inset 30 pixels on the left, 21 on top, 9 on the right and 14 at
  // the bottom, where the frequency labels go.
  const int cw = scale.ave_char_width, lh = scale.height;
  // Room on the left for the widest gain label ("-12", three characters).
  plot_ = {rect_.left + cw / 2 + (9 * cw) / 2, rect_.top + lh + lh / 2, rect_.right - (3 * cw) / 2,
           rect_.bottom - lh};
  if (rect_.empty()) return;
  // The layer is sized in device pixels (logical size times ratio, rounded up), so it is copied at
  // full resolution on scaled screens.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QFont& font = manager_ ? manager_->GetFont(scale_font_) : scale.font;
  // Holds everything the static layer is drawn from, including the font through QFont::key. Any
  // difference from the stored key rebuilds the layer.
  LayerKey key{rect_.width(), rect_.height(), ratio, bk_color_, window_bk_color_, grid_color_,
               scale_text_color_, window_line_color_, window_line_width_, border_round_, bk_image_,
               font.key().toStdString()};
  if (layer_.isNull() || !(key == layer_key_)) {
    layer_ = QImage(static_cast<int>(std::ceil(rect_.width() * ratio)),
                    static_cast<int>(std::ceil(rect_.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    if (layer_.isNull()) {  // no memory for it: paint in place
      CControlUI::PaintBkColor(painter);
      PaintStaticLayer(painter, cw, lh);
      return;
    }
    layer_.setDevicePixelRatio(ratio);
    layer_.fill(Qt::transparent);
    {
      // The painter is scoped so that it ends before the image is reinterpreted or drawn.
      QPainter layer_painter(&layer_);
      // The shift lets PaintStaticLayer draw in control coordinates (rect_, plot_) into an image
      // whose origin is rect_'s top-left corner.
      layer_painter.translate(-rect_.left, -rect_.top);
      CControlUI::PaintBkColor(layer_painter);
      PaintStaticLayer(layer_painter, cw, lh);
    }
    // An opaque background covers every pixel: the copy is then a plain copy of
    // rows instead of a blend.
    if ((bk_color_ >> 24) == 0xFF && border_round_ == 0) layer_.reinterpretAsFormat(QImage::Format_RGB32);
    // The key is stored last, so later paints reuse only a layer that was fully built.
    layer_key_ = std::move(key);
  }
  // The layer's device pixel ratio makes it cover rect_ in logical units when drawn at the
  // control's corner.
  painter.drawImage(QPointF(rect_.left, rect_.top), layer_);
}

void CGraphUI::PaintStaticLayer(QPainter& painter, int cw, int lh) {
  // Drawn in this order so that later steps cover earlier ones: the base background image, the
  // plot window fill, bk_image_ inside the plot, then the grid and scales.
  CControlUI::PaintBkImage(painter);
  CRenderEngine::DrawColor(painter, plot_, window_bk_color_);
  if (!bk_image_.empty()) CRenderEngine::DrawImageString(painter, manager_, plot_, bk_image_);
  PaintGrid(painter, cw, lh);
}

void CGraphUI::PaintGrid(QPainter& painter, int cw, int lh) {
  // A plot with no area gets no grid and no scales.
  if (plot_.width() <= 0 || plot_.height() <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(manager_ ? manager_->GetFont(scale_font_) : FontInfo(scale_font_).font);
  painter.setPen(ui::ToQColor(scale_text_color_));
  const int H = plot_.height();
  // Vertical lines at 1..9 x 10^m Hz up to 30 kHz; the plot's edges in the window line.
  for (int m = 1; m <= 4; ++m) {
    const int decade = static_cast<int>(std::pow(10, m));
    for (int i = 1; i <= 9; ++i) {
      const int f = i * decade;
      if (f > 30000) break;
      const int x = static_cast<int>(Column(f) + plot_.left);
      const bool edge = f == 10 || f == 30000;
      CRenderEngine::DrawLine(painter, {x, plot_.top, x, plot_.bottom},
                              edge ? window_line_width_ : 1, edge ? window_line_color_ : grid_color_);
    }
  }
  // Only these frequencies are labelled; the edges at 10 Hz and 30 kHz have no label.
  static const int kLabelled[] = {20, 30, 50, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000, 20000};
  for (int f : kLabelled) {
    const std::string text = f < 1000 ? FormatInt("%d", f) : FormatInt("%dk", f / 1000);
    // Centred on its line, so that "100" reads as 100 Hz and not as the frequency
    // under its last digit.
    const QStaticText& label = ScaleLabel(text, painter.font());
    // Truncated to a whole pixel the same way as the grid lines, so each label's centre sits on
    // its line. The label hangs from plot_.bottom into the strip below the plot.
    const double centre = static_cast<int>(plot_.left + Column(f));
    painter.drawStaticText(QPointF(centre - label.size().width() / 2, plot_.bottom), label);
  }
  // Horizontal lines every 4 dB from the top (+14, +10, ... -14); no 0 dB line.
  for (int k = 0; k <= 28; k += 4) {
    // H / 28.0 spreads any remainder over the rows. For example, with H 200, k = 4 lands at 28.57
    // and is truncated to row 28 below the top.
    const int y = static_cast<int>(k * (H / 28.0) + plot_.top);
    const bool edge = k == 0 || k == 28;
    CRenderEngine::DrawLine(painter, {plot_.left, y, plot_.right, y}, edge ? window_line_width_ : 1,
                            edge ? window_line_color_ : grid_color_);
  }
  // k counts 2 dB steps down from +14, so label n sits k x 2H/28 below the top, raised by half a
  // line to centre it on its row. Labels come every 2 dB while lines come every 4 dB, and the
  // edges +-14 are skipped.
  for (int k = 0, n = 14; n >= -14; ++k, n -= 2) {
    if (n < -12 || n > 12) continue;
    const int top = static_cast<int>(k * (2 * H / 28.0) + (plot_.top - lh / 2));
    const QStaticText& label = ScaleLabel(FormatInt("%d", n), painter.font());
    painter.drawStaticText(QPointF(plot_.left - 5 - label.size().width(), top), label);
  }
  painter.restore();
}

void CGraphUI::PaintForeImage(QPainter& painter) {
  // Painted in this order: curve, then shading over it, then the pass text, then the handles on
  // top.
  PaintResponse(painter);
  // "EQ PASS" depends only on the 31 bands; the pass filters do not count.
  const bool any_enabled =
      std::any_of(bands_.begin(), bands_.end(), [](const EqBand& b) { return b.enabled; });
  if (!any_enabled)
    CRenderEngine::DrawTextA(painter, manager_, plot_, "EQ PASS", 0xFFFFFFFF, pass_font_,
                             ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
  PaintHandles(painter);
}

void CGraphUI::PaintResponse(QPainter& painter) {
  const int W = plot_.width(), H = plot_.height();
  if (W <= 0 || H <= 0) return;
  // Both calls can allocate. On bad_alloc the paint skips the curve and the shading.
  try {
    ComputeResponse(bands_, high_pass_, low_pass_, selected_band_, W, H, axis_, response_);
    curve_points_.resize(static_cast<std::size_t>(W));
  } catch (const std::bad_alloc&) {
    return;  // no curve this time; the grid and the handles still show
  }
  // Each point's row is zero_row minus the column's pixels, clamped to the plot. With H 280, a 6
  // dB boost sits 60 rows above the centre row, the same row PaintHandle puts a +6 dB handle on.
  const double zero_row = plot_.top + H / 2;
  for (int j = 0; j < W; ++j)
    curve_points_[j] = QPointF(plot_.left + j, std::clamp(zero_row - response_.total[j],
                                                          double(plot_.top), double(plot_.bottom)));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(ui::ToQColor(kCurveColor), 2.0));
  CRenderEngine::DrawCurve(painter, curve_points_);
  painter.restore();
  // Relies on response_.selected from this paint's ComputeResponse, so it must run after it.
  PaintShading(painter);
}

void CGraphUI::PaintShading(QPainter& painter) {
  if (selected_band_ < 0 || selected_band_ >= kEqBandCount) return;
  const EqBand& band = bands_[selected_band_];
  if (band.frequency < 10) return;
  const int W = plot_.width(), H = plot_.height();
  const int zero_row = plot_.top + H / 2;
  // A pass shape shades from its curve down to the bottom, and only while it draws.
  const bool high_pass = band.type == kShapeHighPass, low_pass = band.type == kShapeLowPass;
  // These tests match BandColumns' all-zero cases, a disabled band or a pass shape at exactly 20
  // Hz or 20 kHz. Types 4 and 5 are not pass shapes here and shade from the 0 dB row like a band.
  if (high_pass && !(band.frequency > 20 && band.enabled)) return;
  if (low_pass && !(band.frequency < 20000 && band.enabled)) return;
  // One-pixel columns, blended by their alpha, filled as one polygon: the
  // column tops left to right, then their bottoms back (an empty column has
  // its top on its bottom). A fill per column would be hundreds of fills, and
  // at 200 % each tall one is spread over worker threads and waited for.
  const int columns = W - 1;
  // The shading spans W - 1 columns, so a plot one pixel wide has nothing to shade.
  if (columns <= 0) return;
  // The outline holds four points per column: the tops left to right in the first half, then the
  // bottoms right to left. With 3 columns, column 0's top corners are points 0 and 1 and its
  // bottom corners points 11 and 10.
  shade_outline_.resize(static_cast<std::size_t>(4 * columns));
  bool any = false;
  for (int j = 0; j < columns; ++j) {
    // A band column spans from its curve row to the 0 dB row, on either side of it; a pass column
    // spans from its curve to the plot's bottom. For example, with zero_row 150 and a 20-pixel
    // boost, row is 130, so top is 130 and bottom is 150.
    const int row = plot_.top + static_cast<int>(H / 2 - response_.selected[j]);
    int top = high_pass || low_pass ? row : std::min(row, zero_row);
    const int bottom = high_pass || low_pass ? plot_.bottom : std::max(row, zero_row);
    if (bottom > top) any = true;
    else top = bottom;
    const int x = plot_.left + j;
    shade_outline_[2 * j] = QPoint(x, top);
    shade_outline_[2 * j + 1] = QPoint(x + 1, top);
    shade_outline_[4 * columns - 1 - 2 * j] = QPoint(x, bottom);
    shade_outline_[4 * columns - 2 - 2 * j] = QPoint(x + 1, bottom);
  }
  if (!any) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ui::ToQColor(kShadeColor));
  painter.drawPolygon(shade_outline_.data(), static_cast<int>(shade_outline_.size()), Qt::WindingFill);
  painter.restore();
}

void CGraphUI::PaintHandles(QPainter& painter) {
  // Rebuilt on every paint. Bands at or past showbandnumber get no rectangle and cannot be clicked
  // or wheeled.
  handle_rects_.clear();
  // Tips and labels use font -1, the same font that HandleImage keys its images on.
  const ui::TFontInfo& font = FontInfo(-1);
  const int cw = font.ave_char_width, lh = font.height;
  const int shown = std::clamp(shown_band_count_, 0, kEqBandCount);
  for (int i = 0; i < shown; ++i) {
    const EqBand& b = bands_[i];
    // Gain and Q go in as dB and units (hundredths / 100). A marker hidden with
    // SetBandMarkerHidden still gets its hit rectangle and its tip.
    const UiRect r = PaintHandle(painter,
                                 {b.frequency, b.gain / 100.0f, b.q / 100.0f, &band_images_[i],
                                  band_labels_[i], marker_hidden_[i], i == selected_band_, true},
                                 cw, lh);
    if (static_cast<int>(handle_rects_.size()) < shown) handle_rects_.push_back(r);
  }
  // Handle holds its label by reference; these statics give "H" and "L" a lifetime beyond the
  // call.
  static const std::string kHigh = "H", kLow = "L";
  // Pass handles have no band image, show only their frequency in the tip and are never hidden.
  // They are drawn after the bands, but OnButtonDown tests bands before them.
  high_pass_rect_ = PaintHandle(painter,
                                {high_pass_.frequency, high_pass_.gain / 100.0f, high_pass_.q / 100.0f,
                                 nullptr, kHigh, false, high_pass_selected_, false},
                                cw, lh);
  low_pass_rect_ = PaintHandle(painter,
                               {low_pass_.frequency, low_pass_.gain / 100.0f, low_pass_.q / 100.0f,
                                nullptr, kLow, false, low_pass_selected_, false},
                               cw, lh);
}

UiRect CGraphUI::PaintHandle(QPainter& painter, const Handle& h, int cw, int lh) {
  const int H = plot_.height(), r = handle_radius_;
  UiRect hit;
  // The hit rectangle is 2r square, centred on the frequency's column and the gain's row,
  // truncated to pixels. For example, r 18, H 280 and -6 dB put the centre 60 rows below the 0 dB
  // row.
  hit.left = static_cast<int>(Column(h.frequency) + plot_.left - r);
  hit.top = static_cast<int>((plot_.top + H / 2) - H * static_cast<double>(h.gain_db) / 28.0 - r);
  hit.right = hit.left + 2 * r;
  hit.bottom = hit.top + 2 * r;
  UiRect shown = hit;
  // Only the drawn rectangle grows, by blink_inflation_ on each side; the returned hit rectangle
  // never does.
  if (h.selected) {
    const int grow = blink_inflation_;
    shown = {hit.left - grow, hit.top - grow, hit.right + grow, hit.bottom + grow};
    std::vector<std::string> lines;
    // Frequencies below 1000 show in whole hertz, others in kHz with three decimals, so 1250 gives
    // "1.250kHz".
    lines.push_back(h.frequency < 1000 ? FormatInt("%dHz", h.frequency)
                                       : Format("%.3fkHz", h.frequency / 1000.0));
    if (h.full_tip) {
      lines.push_back(Format("%.1fdB", h.gain_db));
      lines.push_back(Format("Q:%1.1f", h.q));
    }
    int n = 0;
    for (const auto& line : lines) n = std::max(n, static_cast<int>(line.size()));
    // With cw 6 and "1.250kHz" (8 characters), the box starts 24 pixels left of the handle's
    // centre and is 96 wide.
    const int left = shown.left + shown.width() / 2 - cw * n / 2;
    const int right = left + 2 * cw * n;
    // Below the handle for a boost, above it for a cut: the tip never covers the curve's peak.
    const bool below = h.gain_db >= 0;
    int top = below ? shown.bottom : shown.top - lh;
    for (const auto& line : lines) {
      CRenderEngine::DrawTextA(painter, manager_, {left, top, right, top + lh}, line, tip_text_color_,
                               -1, ui::DT_LEFT | ui::DT_TOP | ui::DT_SINGLELINE);
      // Below a boost the lines run downward. Above a cut they run upward, so the frequency line
      // ends up nearest the handle.
      top += below ? lh : -lh;
    }
  }
  if (!h.hidden) {
    // The band image counts only if DrawImageString reports success. Otherwise, and for pass
    // handles whose image is null, the cached disc is drawn.
    const bool has_image = h.image && !h.image->empty() &&
                           CRenderEngine::DrawImageString(painter, manager_, shown, *h.image);
    if (has_image) {
      CRenderEngine::DrawTextA(painter, manager_, shown, h.label, EffectiveTextColor(), -1,
                               ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    } else if (!shown.empty()) {
      // The disc is drawn at the inflated size, so each blink step uses its own cached image.
      const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
      painter.drawImage(QPointF(shown.left, shown.top),
                        HandleImage(shown.width(), shown.height(), h.label, h.selected, ratio));
    }
  }
  return hit;
}

// The scales' texts keep their layout from paint to paint; each is laid out
// in the font it is drawn in before its size centres it (a text not yet laid
// out measures in the default font, and the layer keeps what it was painted
// with).
const QStaticText& CGraphUI::ScaleLabel(const std::string& text, const QFont& font) {
  auto found = scale_labels_.find(text);
  if (found == scale_labels_.end()) {
    QStaticText label(QString::fromStdString(text));
    label.setTextFormat(Qt::PlainText);
    found = scale_labels_.emplace(text, std::move(label)).first;
  }
  // Prepared on every use with the current font, because the map is keyed by text alone.
  found->second.prepare(QTransform(), font);
  return found->second;
}

// A handle without a band image: a dark disc with a ring and its label. Each look
// (label, size, selection, pixel ratio) is painted once and then copied: 33 discs
// and labels drawn anew cost more than the rest of a paint at 200 %.
const QImage& CGraphUI::HandleImage(int width, int height, const std::string& label, bool selected, qreal ratio) {
  const ARGB text_color = EffectiveTextColor();
  char key_text[64];
  // The key joins label, size, selection, ratio, text colour and font. Blinking gives a selected
  // handle of radius r sizes from 2r to 2r + 8, so one handle can have several images.
  std::snprintf(key_text, sizeof key_text, "|%dx%d|%d|%.3f|%08X", width, height, selected ? 1 : 0, ratio,
                static_cast<unsigned>(text_color));
  const std::string key = label + key_text + FontInfo(-1).font.key().toStdString();
  if (auto found = handle_images_.find(key); found != handle_images_.end()) return found->second;
  // Clearing drops every image and invalidates references returned earlier. PaintHandle draws each
  // returned image at once and keeps no reference.
  if (handle_images_.size() > 256) handle_images_.clear();  // fonts or sizes changed many times
  QImage image(static_cast<int>(std::ceil(width * ratio)), static_cast<int>(std::ceil(height * ratio)),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ui::ToQColor(selected ? kHandleRingSelected : kHandleRing), 1.5));
    painter.setBrush(ui::ToQColor(kHandleFill));
    // The ellipse is inset by 0.75, half the 1.5 pen width, so the ring stays inside the image.
    painter.drawEllipse(QRectF(0.75, 0.75, width - 1.5, height - 1.5));
    CRenderEngine::DrawTextA(painter, manager_, {0, 0, width, height}, label, text_color, -1,
                             ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
  }
  return handle_images_.emplace(key, std::move(image)).first->second;
}

// --- Mouse, keys, wheel, focus and the blink ---------------------------------------------------

void CGraphUI::DoEvent(ui::TEventUI& event) {
  // Press, move, key and wheel act only while enabled, but release and leave always end a drag.
  // Only kill-focus and unlisted events reach the base class; timer events never do.
  switch (event.type) {
    case UiEvent::kButtonDown:
      if (IsEnabled()) OnButtonDown(event.x, event.y);
      return;
    case UiEvent::kMouseMove:
      if (IsEnabled()) OnMouseMove(event.x, event.y);
      return;
    case UiEvent::kButtonUp:
    case UiEvent::kMouseLeave:
      dragging_ = false;
      return;
    case UiEvent::kKeyDown:
      if (IsEnabled()) OnKey(event.key);
      return;
    case UiEvent::kWheel:
      if (IsEnabled()) OnWheel(event.x, event.y, event.wheel_up);
      return;
    case UiEvent::kKillFocus:
      ClearBandSelection();
      CControlUI::DoEvent(event);  // the owner hears "killfocus"
      return;
    case UiEvent::kTimer:
      if (event.timer_id == kBlinkTimer) OnBlinkTick();
      return;
    default:
      CControlUI::DoEvent(event);
      return;
  }
}

void CGraphUI::StartBlink() {
  // From inflation 0 with growing false, the first tick takes inflation to -1 before it turns.
  // After that it cycles 0..4, since OnBlinkTick sets the timer again on each tick.
  blink_growing_ = false;
  if (manager_) manager_->SetTimer(this, kBlinkTimer, kBlinkMs);
  Invalidate();
}

int CGraphUI::BandAt(int x, int y) const {
  // Returns the first hit in band order, which is how the lower band wins.
  for (std::size_t i = 0; i < handle_rects_.size(); ++i)
    if (handle_rects_[i].contains(x, y)) return static_cast<int>(i);
  return -1;
}

void CGraphUI::OnButtonDown(int x, int y) {
  press_x_ = x;
  press_y_ = y;
  const bool had_band = selected_band_ >= 0;
  const bool had_any = had_band || high_pass_selected_ || low_pass_selected_;
  // In band order: where handles overlap, the lower band wins.
  selected_band_ = BandAt(x, y);
  if (selected_band_ >= 0) {
    press_frequency_ = bands_[selected_band_].frequency;
    press_gain_ = bands_[selected_band_].gain;
    high_pass_selected_ = low_pass_selected_ = false;
    dragging_ = true;
    // Runs when no band was selected before, even if a pass handle was. "selectchanged" is sent
    // even when the same band is pressed again.
    if (!had_band) StartBlink();
    Notify("selectchanged", 0, selected_band_);
    return;
  }
  // H is tested before L, so H wins where the two overlap. Selecting a pass handle sends no
  // notification.
  const bool high = high_pass_rect_.contains(x, y);
  if (high || low_pass_rect_.contains(x, y)) {
    press_frequency_ = high ? high_pass_.frequency : low_pass_.frequency;
    if (!had_any) StartBlink();
    dragging_ = true;
    high_pass_selected_ = high;
    low_pass_selected_ = !high;
    return;
  }
  // BandAt has already set selected_band_ to -1, so a press away from every handle deselects a
  // band without sending "selectchanged".
  dragging_ = false;
  high_pass_selected_ = low_pass_selected_ = false;
  if (manager_) manager_->KillTimer(this, kBlinkTimer);
  Invalidate();
}

int CGraphUI::FrequencyAt(int x) {
  // Back over the column it was grabbed at, a handle has the frequency it had: a
  // purely vertical drag changes only the gain (the column of a frequency is not
  // a whole pixel, so the column's own frequency would be a few hertz off).
  if (x == press_x_) return press_frequency_;
  // Other columns map back through the axis, are held to 20..20000 Hz (narrower than the 10..30000
  // SetBand accepts) and are truncated to whole hertz.
  const double f = axis_.ToFrequency(x - plot_.left, plot_.width());
  return static_cast<int>(std::clamp(f, 20.0, 20000.0));
}

void CGraphUI::OnMouseMove(int x, int y) {
  // Leaving rect_ ends the drag; it does not resume when the pointer comes back.
  if (!rect_.contains(x, y)) {
    dragging_ = false;
    return;
  }
  if (!dragging_ || plot_.width() <= 0 || plot_.height() <= 0) return;
  if (selected_band_ >= 0) {
    EqBand& band = bands_[selected_band_];
    band.frequency = FrequencyAt(x);
    // Only peaking and shelf bands take gain from vertical movement; types 0, 2, 3, 4 and 5 move
    // in frequency only.
    if (band.type == kShapePeaking || band.type == kShapeLowShelf || band.type == kShapeHighShelf)
      band.gain = y == press_y_ ? press_gain_ : DragGain(plot_.height() / 2 - y + plot_.top, plot_.height());
    Invalidate();
    Notify("valuechanged", 0, selected_band_);
  } else if (high_pass_selected_) {
    high_pass_.frequency = FrequencyAt(x);
    Invalidate();
    Notify("valuechanged", 0, kHighPassId);
  } else if (low_pass_selected_) {
    low_pass_.frequency = FrequencyAt(x);
    Invalidate();
    Notify("valuechanged", 0, kLowPassId);
  }
}

void CGraphUI::OnKey(int key) {
  // Left and right move the frequency by 1 Hz within 20..20000. Up and down step the gain by 0.1
  // dB through StepGain, for any band type. Other keys change nothing and send nothing.
  const int step = key == ui::VK_RIGHT ? 1 : key == ui::VK_LEFT ? -1 : 0;
  const int tenths = key == ui::VK_UP ? 1 : key == ui::VK_DOWN ? -1 : 0;
  if (selected_band_ >= 0) {
    EqBand& band = bands_[selected_band_];
    if (step) band.frequency = std::clamp(band.frequency + step, 20, 20000);
    else if (tenths) band.gain = StepGain(band.gain, tenths);
    else return;
    Invalidate();
    Notify("valuechanged", 0, selected_band_);
    return;
  }
  // Pass handles take left and right only.
  if (!step || !(high_pass_selected_ || low_pass_selected_)) return;
  EqBand& filter = high_pass_selected_ ? high_pass_ : low_pass_;
  filter.frequency = std::clamp(filter.frequency + step, 20, 20000);
  Invalidate();
  Notify("valuechanged", 0, high_pass_selected_ ? kHighPassId : kLowPassId);
}

// The wheel works on the handle under the pointer, selecting it as a click
// would; elsewhere on the graph, on the selected band.
void CGraphUI::OnWheel(int x, int y, bool up) {
  // Only band handles are hit-tested here. Over an H or L handle, the wheel acts on the selected
  // band.
  const int under = BandAt(x, y);
  if (under >= 0 && under != selected_band_) {
    const bool had_band = selected_band_ >= 0;
    selected_band_ = under;
    high_pass_selected_ = low_pass_selected_ = false;
    if (!had_band) StartBlink();
    Notify("selectchanged", 0, selected_band_);
  }
  if (selected_band_ < 0) return;
  EqBand& band = bands_[selected_band_];
  // Each notch moves Q by 0.10, held to 0.50..128.00.
  band.q = std::clamp(band.q + (up ? 10 : -10), 50, 12800);
  Invalidate();
  Notify("valuechanged", 1, selected_band_);
}

void CGraphUI::OnBlinkTick() {
  if (blink_growing_) {
    // Inflation turns around at 4 and at 0 and keeps cycling until the timer is killed by a
    // deselecting press or ClearBandSelection.
    if (++blink_inflation_ >= 4) blink_growing_ = false;
  } else {
    if (--blink_inflation_ <= 0) blink_growing_ = true;
  }
  Invalidate();
  if (manager_) manager_->SetTimer(this, kBlinkTimer, kBlinkMs);
}

}  // namespace velmora::controls
