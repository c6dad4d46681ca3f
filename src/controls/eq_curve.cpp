/*
 * Draws an equaliser's response. Each band becomes seven control points on a logarithmic frequency
 * axis, a clamped cubic spline through them gives one value per pixel column, and the band curves
 * are summed. ComputeResponse caches each band's columns by its parameters and the plot size, so
 * only changed bands are recomputed, and FrequencyAxis caches its factors per width.
 */
#include "controls/eq_curve.h"

#include <algorithm>
#include <cmath>

namespace velmora::controls {

// --- Axes ------------------------------------------------------------------------------

void FrequencyAxis::Update(Factors& f, int width) {
  // The factors depend only on the width, so they are recomputed only when it changes.
  if (f.width == width) return;
  f.width = width;
  f.c = width / (std::log10(kEqMaxFrequency) - std::log10(kEqMinFrequency));
  f.d = f.c * std::log10(kEqMinFrequency);
}

double FrequencyAxis::ToColumn(double frequency, int width) {
  Update(to_column_, width);
  // c*log10(f) - d equals c*(log10 f - log10 kEqMinFrequency), so the minimum frequency maps to
  // column 0 and kEqMaxFrequency to column width.
  return to_column_.c * std::log10(frequency) - to_column_.d;
}

double FrequencyAxis::ToFrequency(double column, int width) {
  Update(to_frequency_, width);
  return std::pow(10.0, (column + to_frequency_.d) / to_frequency_.c);
}

int DragGain(int dy, int height) {
  if (height <= 0) return 0;
  // Integer arithmetic: a dy equal to the height gives 2800 before the clamp to ±1200; example: dy
  // 14 on height 280 gives 140.
  return std::clamp(dy * 2800 / height, -1200, 1200);
}

// Each tenth adds 10; example: 1195 plus one step gives 1205, which is clamped to 1200.
int StepGain(int gain, int tenths) { return std::clamp(gain + 10 * tenths, -1200, 1200); }

// --- One band's shape ---------------------------------------------------------------------

bool MakeShapePoints(float frequency, float g, float q, int type, int width, int height,
                     FrequencyAxis& axis, ShapePoints& out) {
  if (type == kShapeNone) return false;
  const bool pass = type >= kShapeHighPass && type <= kShapeLowPass2;
  // This relies on the pass types lying in value from kShapeHighPass to kShapeLowPass2; their
  // depth is fixed at -30 whatever the band's gain.
  if (pass) g = -30.0f;
  // A q below 0.5 is treated as 0.5, so the spread C is at most 0.16.
  const float C = 0.08f / std::max(0.5f, q);
  const float t = static_cast<float>(axis.ToColumn(frequency, width));
  const float K = static_cast<float>(axis.ToColumn(kEqMinFrequency, width));
  const float L = static_cast<float>(axis.ToColumn(kEqMaxFrequency, width));
  // The height of k times the gain: the product in single precision, the scaling in double.
  auto G = [&](float k) {
    const float kg = k * g;
    return static_cast<float>(static_cast<double>(kg) * height / kEqGainSpanDb);
  };
  // Points are placed at multiples of the centre column, not of the frequency; example: q 1 and t
  // 200 give C 0.08, at(-1) 184, at(1) 216 and at(9) 344.
  auto at = [&](float factor) { return (1.0f + factor * C) * t; };
  auto set = [&](std::array<float, 7> x, std::array<float, 7> y) {
    out.x = x;
    out.y = y;
  };
  switch (type) {
    // The shelf holds full gain from the plot's left edge to at(-3), then falls through 0.9, 0.5
    // and 0.2 of it to zero at the centre.
    case kShapeLowShelf:
      set({K, at(-3), at(-2.5f), at(-2), at(-1.5f), at(-1), t},
          {G(1), G(1), G(1), G(0.9f), G(0.5f), G(0.2f), 0});
      break;
    case kShapeHighShelf:
      set({t, at(1), at(1.5f), at(2), at(2.5f), at(3), L},
          {0, G(0.2f), G(0.5f), G(0.9f), G(1), G(1), G(1)});
      break;
    case kShapeHighPass:
    case kShapeHighPass2:
      set({K, at(-5), at(-4), at(-3), at(-2), at(-1), t},
          {G(1), G(1), G(1), G(0.9f), G(0.5f), G(0.2f), 0});
      break;
    case kShapeLowPass:
    case kShapeLowPass2:
      set({t, at(1), at(2), at(3), at(4), at(5), L},
          {0, G(0.2f), G(0.5f), G(0.9f), G(1), G(1), G(1)});
      break;
    default:  // peaking, and any unknown type
      set({at(-9), at(-4), at(-1), t, at(1), at(4), at(9)},
          {0, G(0.3f), G(0.8f), G(1), G(0.8f), G(0.3f), 0});
      break;
  }
  return true;
}

bool ClampedSplineMoments(const float* x, const float* y, int n, float* m) {
  constexpr int kMax = 51;
  // The point count must be 3 to 51, the size of the stack arrays.
  if (n < 3 || n > kMax) return false;
  float h[kMax], diag[kMax], upper[kMax], rhs[kMax];
  for (int i = 0; i + 1 < n; ++i) {
    h[i] = x[i + 1] - x[i];
    // Coinciding points (a band at the very edge of the plot) have no spline. Points
    // that fall back (a low-pass shape reaching past the right edge) still solve.
    if (h[i] == 0.0f) return false;
  }
  // Zero slope at both ends; the inner rows are the usual continuity conditions.
  diag[0] = 2.0f * h[0];
  upper[0] = h[0];
  rhs[0] = 6.0f * ((y[1] - y[0]) / h[0]);
  for (int i = 1; i + 1 < n; ++i) {
    diag[i] = 2.0f * (h[i - 1] + h[i]);
    upper[i] = h[i];
    rhs[i] = 6.0f * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
  }
  diag[n - 1] = 2.0f * h[n - 2];
  rhs[n - 1] = 6.0f * (0.0f - (y[n - 1] - y[n - 2]) / h[n - 2]);
  // Forward elimination: the sub-diagonal of row i is h[i-1].
  for (int i = 1; i < n; ++i) {
    // There is no pivoting: a zero diagonal yields a non-finite moment, which the check below
    // turns into false.
    const float factor = h[i - 1] / diag[i - 1];
    diag[i] -= factor * upper[i - 1];
    rhs[i] -= factor * rhs[i - 1];
  }
  m[n - 1] = rhs[n - 1] / diag[n - 1];
  for (int i = n - 2; i >= 0; --i) m[i] = (rhs[i] - upper[i] * m[i + 1]) / diag[i];
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(m[i])) return false;
  return true;
}

float SplineValue(const float* x, const float* y, const float* m, int i, float at) {
  const float h = x[i + 1] - x[i];
  const float right = x[i + 1] - at;
  const float left = at - x[i];
  // Evaluates the cubic on interval i from its end values and moments; at at == x[i], right is h
  // and left is 0, and the terms reduce to y[i].
  return m[i] / (6.0f * h) * right * right * right + (y[i] / h - m[i] * h / 6.0f) * right +
         m[i + 1] / (6.0f * h) * left * left * left + (y[i + 1] / h - m[i + 1] * h / 6.0f) * left;
}

namespace {

void RunningMax(float* c, int n) {
  for (int j = 1; j < n; ++j) c[j] = std::max(c[j], c[j - 1]);
}
void RunningMin(float* c, int n) {
  for (int j = 1; j < n; ++j) c[j] = std::min(c[j], c[j - 1]);
}

}  // namespace

void BandColumns(float frequency, float gain_db, float q, int type, bool enabled, int width,
                 int height, FrequencyAxis& axis, float* columns) {
  if (width <= 0) return;
  // All width columns are zeroed first, so a disabled band, a rejected shape or a failed spline
  // contributes nothing.
  std::fill(columns, columns + width, 0.0f);
  if (!enabled) return;
  // A pass filter at the edge of the audio band is off.
  if ((type == kShapeHighPass && frequency == 20.0f) || (type == kShapeLowPass && frequency == 20000.0f))
    return;
  ShapePoints p;
  if (!MakeShapePoints(frequency, gain_db, q, type, width, height, axis, p)) return;
  float m[7];
  if (!ClampedSplineMoments(p.x.data(), p.y.data(), 7, m)) return;
  for (int i = 0; i < 6; ++i) {
    // Covers columns from the truncated x[i] up to, but not including, x[i+1]; columns outside the
    // plot are skipped, an interval whose points fall back covers none, and columns past the last
    // point stay 0.
    for (int j = static_cast<int>(p.x[i]); static_cast<float>(j) < p.x[i + 1]; ++j) {
      if (j >= width) break;
      if (j < 0) continue;
      columns[j] = SplineValue(p.x.data(), p.y.data(), m, i, static_cast<float>(j));
    }
  }
  // The running extreme keeps each curve monotone, so ripples of the spline between points are
  // flattened; peaking bands are left as computed.
  switch (type) {
    case kShapePeaking:
      break;
    case kShapeHighPass:
    case kShapeHighPass2:
      RunningMax(columns, width);
      break;
    case kShapeLowShelf:
      if (gain_db < 0) RunningMax(columns, width);
      else RunningMin(columns, width);
      break;
    case kShapeHighShelf:
      if (gain_db > 0) RunningMax(columns, width);
      else RunningMin(columns, width);
      break;
    default:  // low-pass shapes and unknown types
      RunningMin(columns, width);
      break;
  }
}

// --- The channel's response ----------------------------------------------------------------

void ComputeResponse(const std::array<EqBand, kEqBandCount>& bands, const EqBand& high_pass,
                     const EqBand& low_pass, int selected_band, int width, int height,
                     FrequencyAxis& axis, EqResponse& out) {
  const std::size_t n = width > 0 ? static_cast<std::size_t>(width) : 0;
  out.total.assign(n, 0.0f);
  out.selected.assign(n, 0.0f);
  // rebuilt counts the shapes recomputed in this call; example: dragging one band leaves it at 1.
  out.rebuilt = 0;
  if (n == 0) return;
  auto add = [&](EqResponse::Shape& shape, const EqBand& b, int type, bool into_selected) {
    // The cache key is the plot size, the type, and the band's frequency, gain, q and enabled
    // flag.
    const bool same = shape.width == width && shape.height == height && shape.type == type &&
                      shape.band.frequency == b.frequency && shape.band.gain == b.gain && shape.band.q == b.q &&
                      shape.band.enabled == b.enabled;
    if (!same) {
      shape.columns.assign(n, 0.0f);
      // Band gain and q are in hundredths; example: gain 350 becomes 3.5 and q 70 becomes 0.7.
      BandColumns(static_cast<float>(b.frequency), b.gain / 100.0f, b.q / 100.0f, type, b.enabled, width, height,
                  axis, shape.columns.data());
      shape.band = b;
      shape.type = type;
      shape.width = width;
      shape.height = height;
      ++out.rebuilt;
    }
    const float* columns = shape.columns.data();
    for (std::size_t j = 0; j < n; ++j) out.total[j] += columns[j];
    if (into_selected)
      for (std::size_t j = 0; j < n; ++j) out.selected[j] += columns[j];
  };
  // Only the band at selected_band goes into selected; an index outside the bands leaves it all
  // zero.
  for (int i = 0; i < kEqBandCount; ++i) add(out.shapes[i], bands[i], bands[i].type, i == selected_band);
  // The high-pass and low-pass entries always use their fixed types, whatever their own type field
  // holds.
  add(out.shapes[kEqBandCount], high_pass, kShapeHighPass, false);
  add(out.shapes[kEqBandCount + 1], low_pass, kShapeLowPass, false);
}

}  // namespace velmora::controls
