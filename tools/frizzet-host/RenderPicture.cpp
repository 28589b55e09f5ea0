#include "tools/frizzet-host/RenderPicture.h"

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/frizzet-host/StepTimeline.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

constexpr int kWidth = 1200;
constexpr double kLabelWidth = 96.0;
constexpr double kRightMargin = 8.0;
constexpr double kTitleHeight = 26.0;
constexpr double kRowHeight = 12.0;
constexpr double kLaneHeight = 140.0;
constexpr double kGap = 10.0;
constexpr double kSpectrumHeight = static_cast<double>(kSpectrumRows);
constexpr double kAxisRowHeight = 16.0;   // the beat numbers, then the times
constexpr double kLabelGap = 12.0;        // pixels at least between two labels of a row
constexpr double kSpectrumFloor = -90.0;  // dB drawn as the background
static_assert(kPictureColumns == static_cast<size_t>(kWidth - kLabelWidth - kRightMargin), "a column a pixel");

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBackground{1.0, 1.0, 1.0};
constexpr Rgb kText{0.15, 0.15, 0.15};
constexpr Rgb kBeatLine{0.88, 0.88, 0.88};
constexpr Rgb kBarLine{0.6, 0.6, 0.6};
constexpr Rgb kStart{0.85, 0.35, 0.1};
constexpr Rgb kHold{0.98, 0.7, 0.45};
constexpr Rgb kMutedRow{0.93, 0.93, 0.93};
constexpr Rgb kChannelColours[2] = {{0.12, 0.35, 0.75}, {0.1, 0.6, 0.35}};

struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

void setColour(cairo_t* cr, const Rgb& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void label(cairo_t* cr, double x, double y, const std::string& text, double size = 10.0) {
  setColour(cr, kText);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// Maps frames of the render to x positions in the plot area.
struct TimeAxis {
  size_t frames;
  double plotWidth() const { return kWidth - kLabelWidth - kRightMargin; }
  double x(double frame) const {
    return kLabelWidth + (frames ? frame / static_cast<double>(frames) : 0.0) * plotWidth();
  }
};

// A line at every beat of the time signature (every eighth in 7/8) and a darker one at every bar,
// bars that start between quarter notes included; beat lines are left out where they would be
// less than 4 pixels apart, and so are bar lines.
void drawBeatLines(cairo_t* cr, const TimeAxis& axis, const HostSetup& host, double sampleRate, double top,
                   double bottom) {
  const double framesPerQuarter = sampleRate * 60.0 / host.tempo;
  const double unit = 4.0 / host.signature.denominator;  // a beat of the signature, in quarter notes
  const int64_t beatsPerBar = host.signature.numerator;
  const double pixelsPerUnit =
      unit * framesPerQuarter / static_cast<double>(std::max<size_t>(axis.frames, 1)) * axis.plotWidth();
  const bool beats = pixelsPerUnit >= 4.0;
  if (!beats && pixelsPerUnit * static_cast<double>(beatsPerBar) < 4.0) return;
  const auto first = static_cast<int64_t>(std::ceil(host.startBeat / unit - 1e-9));
  for (int64_t k = first;; ++k) {
    const double frame = (static_cast<double>(k) * unit - host.startBeat) * framesPerQuarter;
    if (frame > static_cast<double>(axis.frames)) break;
    const bool bar = k % beatsPerBar == 0;
    if (!bar && !beats) continue;
    setColour(cr, bar ? kBarLine : kBeatLine);
    cairo_rectangle(cr, std::round(axis.x(frame)), top, 1.0, bottom - top);
    cairo_fill(cr);
  }
}

void drawSteps(cairo_t* cr, const TimeAxis& axis, const PictureSteps& steps, double top) {
  const FrizzetPattern& pattern = steps.pattern;
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    const double y = top + t * kRowHeight;
    label(cr, 4.0, y + kRowHeight - 2.0, kDeviceNames[t], 9.0);
    if (pattern.muted[static_cast<size_t>(t)]) {
      setColour(cr, kMutedRow);
      cairo_rectangle(cr, kLabelWidth, y, axis.plotWidth(), kRowHeight - 1.0);
      cairo_fill(cr);
      continue;
    }
    // Runs of one step, each drawn as a cell; a Start cell gets a dark edge where it begins.
    for (size_t i = 0; i < steps.timeline.size(); ++i) {
      const StepRun& run = steps.timeline[i];
      if (run.step < 0) continue;
      const size_t end = i + 1 < steps.timeline.size() ? steps.timeline[i + 1].firstFrame : axis.frames;
      const int32_t value = pattern.steps[static_cast<size_t>(t)][static_cast<size_t>(run.step)];
      const double x0 = axis.x(static_cast<double>(run.firstFrame));
      const double x1 = axis.x(static_cast<double>(std::min(end, axis.frames)));
      if (value == StepStart || value == StepHold) {
        setColour(cr, kHold);
        cairo_rectangle(cr, x0, y, x1 - x0, kRowHeight - 1.0);
        cairo_fill(cr);
      }
      if (value == StepStart) {
        setColour(cr, kStart);
        cairo_rectangle(cr, x0, y, std::min(2.0, x1 - x0), kRowHeight - 1.0);
        cairo_fill(cr);
      }
    }
  }
}

void drawWaveform(cairo_t* cr, const TimeAxis& axis, const WaveformSummary& summary, double top,
                  const std::string& name) {
  label(cr, 4.0, top + 14.0, name);
  const double middle = top + kLaneHeight / 2.0;
  setColour(cr, kBarLine);
  cairo_rectangle(cr, kLabelWidth, middle, axis.plotWidth(), 1.0);
  cairo_fill(cr);
  for (size_t c = 0; c < summary.channelCount(); ++c) {
    setColour(cr, kChannelColours[c % 2], 0.65);
    const std::vector<WaveformColumn>& columns = summary.channel(c);
    // The input, without the tail, ends before the output: its last columns are never reached.
    for (size_t column = 0; column < columns.size() && columns[column].reached; ++column) {
      const double scale = kLaneHeight / 2.0 - 2.0;
      const double yHigh = middle - std::clamp(static_cast<double>(columns[column].high), -1.0, 1.0) * scale;
      const double yLow = middle - std::clamp(static_cast<double>(columns[column].low), -1.0, 1.0) * scale;
      cairo_rectangle(cr, kLabelWidth + static_cast<double>(column), yHigh, 1.0, std::max(1.0, yLow - yHigh));
      cairo_fill(cr);
    }
  }
}

double textWidth(cairo_t* cr, const std::string& text, double size) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// A row of labels at increasing x positions, each left out where it would come closer than
// kLabelGap to the one before it; the last is moved in from the right edge if it would reach
// past it.
class LabelRow {
 public:
  LabelRow(cairo_t* context, double baseline) : cr(context), y(baseline) {}

  void add(double x, const std::string& text) {
    const double width = textWidth(cr, text, kAxisFontSize);
    x = std::min(x, kWidth - kRightMargin - width);
    if (x < end + kLabelGap) return;
    label(cr, x, y, text, kAxisFontSize);
    end = x + width;
  }

  static constexpr double kAxisFontSize = 9.0;

 private:
  cairo_t* cr;
  double y;
  double end = -kLabelGap;
};

// "12.5 s" (as many decimals as the step has) below a minute, "2:30" from a minute on, "1:02:30"
// from an hour on.
std::string timeLabel(double seconds, double step, double length) {
  char text[40];
  if (step >= 60.0) {
    const auto whole = static_cast<long long>(std::llround(seconds));
    if (length >= 3600.0)
      std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
      std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  } else {
    const int decimals = step < 0.01 ? 3 : step < 0.1 ? 2 : step < 1.0 ? 1 : 0;
    std::snprintf(text, sizeof text, "%.*f s", decimals, seconds);
  }
  return text;
}

// The widest label of a row of count labels made by text(n) for n = 0, 1, ...
template <typename Text>
double widestLabel(cairo_t* cr, int64_t count, const Text& text) {
  double widest = 0.0;
  for (int64_t n = 0; n < count; ++n) widest = std::max(widest, textWidth(cr, text(n), LabelRow::kAxisFontSize));
  return widest;
}

// At most one label in this many pixels is even measured, so a short step on a long render
// costs nothing.
constexpr double kNarrowestLabel = 20.0;

// Time labels at the smallest round step whose labels, as wide as they are drawn, keep apart.
void drawSecondsAxis(cairo_t* cr, const TimeAxis& axis, double sampleRate, double top) {
  constexpr double kSteps[] = {0.001, 0.002, 0.005, 0.01,  0.02,  0.05,  0.1,   0.2,    0.5,   1,
                               2,     5,     10,    15,    30,    60,    120,   300,    600,   900,
                               1800,  3600,  7200,  14400, 21600, 43200, 86400, 172800, 345600};
  const double seconds = static_cast<double>(axis.frames) / sampleRate;
  const double pixelsPerSecond = seconds > 0.0 ? axis.plotWidth() / seconds : axis.plotWidth();
  double step = kSteps[std::size(kSteps) - 1];
  for (const double candidate : kSteps) {
    const double spacing = candidate * pixelsPerSecond;
    if (spacing < kNarrowestLabel) continue;
    const auto count = static_cast<int64_t>(seconds / candidate + 1e-9) + 1;
    const auto text = [&](int64_t n) { return timeLabel(static_cast<double>(n) * candidate, candidate, seconds); };
    if (spacing >= widestLabel(cr, count, text) + kLabelGap) {
      step = candidate;
      break;
    }
  }
  label(cr, 4.0, top + 13.0, "Time", 9.0);
  LabelRow row(cr, top + 13.0);
  for (int64_t n = 0;; ++n) {
    const double s = static_cast<double>(n) * step;
    if (s > seconds + 1e-9) break;
    row.add(axis.x(s * sampleRate), timeLabel(s, step, seconds));
  }
}

// A beat of the host's position in quarter notes, as --start-beat and --automate take it:
// "12", "3.5", "0.375".
std::string beatLabel(double beat) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", beat);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown == "-0" ? "0" : shown;
}

// The smallest multiple of m (m above 0) that is at least k.
int64_t ceilMultiple(int64_t k, int64_t m) { return k >= 0 ? (k + m - 1) / m * m : -(-k / m * m); }

// The beat numbers of the beat lines: at every beat of the time signature where they fit, else at
// every bar, every second bar, every fourth and so on.
void drawBeatAxis(cairo_t* cr, const TimeAxis& axis, const HostSetup& host, double sampleRate, double top) {
  const double framesPerQuarter = sampleRate * 60.0 / host.tempo;
  const double unit = 4.0 / host.signature.denominator;
  const int64_t beatsPerBar = host.signature.numerator;
  const double pixelsPerUnit =
      unit * framesPerQuarter / static_cast<double>(std::max<size_t>(axis.frames, 1)) * axis.plotWidth();
  const auto first = static_cast<int64_t>(std::ceil(host.startBeat / unit - 1e-9));
  const double lastBeat = host.startBeat + static_cast<double>(axis.frames) / framesPerQuarter;
  const auto last = static_cast<int64_t>(std::floor(lastBeat / unit + 1e-9));
  // The stride in beats of the signature: 1, then 1, 2, 4, ... bars, until one label fits the plot.
  int64_t stride = 1;
  for (int64_t bars = 0;; bars = bars == 0 ? 1 : bars * 2) {
    stride = bars == 0 ? 1 : bars * beatsPerBar;
    const double spacing = pixelsPerUnit * static_cast<double>(stride);
    if (spacing > axis.plotWidth()) break;
    if (spacing < kNarrowestLabel) continue;
    const int64_t firstLabel = ceilMultiple(first, stride);
    const int64_t count = firstLabel > last ? 0 : (last - firstLabel) / stride + 1;
    const auto text = [&](int64_t n) { return beatLabel(static_cast<double>(firstLabel + n * stride) * unit); };
    if (spacing >= widestLabel(cr, count, text) + kLabelGap) break;
  }
  label(cr, 4.0, top + 12.0, "Beat", 9.0);
  LabelRow row(cr, top + 12.0);
  for (int64_t k = ceilMultiple(first, stride); k <= last; k += stride) {
    const double frame = (static_cast<double>(k) * unit - host.startBeat) * framesPerQuarter;
    row.add(std::round(axis.x(frame)), beatLabel(static_cast<double>(k) * unit));
  }
}

// From the background (the quietest band drawn) through yellow and red to near black at 0 dB.
Rgb spectrumColour(double decibels) {
  constexpr Rgb kStops[] = {{1.0, 1.0, 1.0}, {0.98, 0.9, 0.55}, {0.95, 0.5, 0.15}, {0.6, 0.08, 0.2}, {0.12, 0.0, 0.15}};
  constexpr size_t kLast = std::size(kStops) - 1;
  const double t = std::clamp((decibels - kSpectrumFloor) / -kSpectrumFloor, 0.0, 1.0) * static_cast<double>(kLast);
  const size_t i = std::min(static_cast<size_t>(t), kLast - 1);
  const double f = t - static_cast<double>(i);
  return {kStops[i].r + (kStops[i + 1].r - kStops[i].r) * f, kStops[i].g + (kStops[i + 1].g - kStops[i].g) * f,
          kStops[i].b + (kStops[i + 1].b - kStops[i].b) * f};
}

uint32_t packedPixel(const Rgb& c) {
  const auto channel = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// The spectrum lane: a pixel per column and band, the lowest band at the bottom, with the
// frequencies of 100 Hz, 1 kHz and 10 kHz marked in the label column.
void drawSpectrum(cairo_t* cr, const SpectrogramSummary& spectrum, double top, const std::string& name) {
  const auto columns = static_cast<int>(spectrum.columnCount());
  const auto rows = static_cast<int>(spectrum.rowCount());
  std::unique_ptr<cairo_surface_t, CairoDeleter> image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns, rows));
  cairo_surface_flush(image.get());
  unsigned char* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (int column = 0; column < columns; ++column) {
    for (int row = 0; row < rows; ++row) {
      const bool reached = spectrum.reached(static_cast<size_t>(column));
      const Rgb colour =
          reached ? spectrumColour(spectrum.level(static_cast<size_t>(column), static_cast<size_t>(rows - 1 - row)))
                  : kBackground;
      const uint32_t pixel = packedPixel(colour);
      std::memcpy(data + row * stride + 4 * column, &pixel, sizeof pixel);
    }
  }
  cairo_surface_mark_dirty(image.get());
  cairo_set_source_surface(cr, image.get(), kLabelWidth, top);
  cairo_paint(cr);

  label(cr, 4.0, top + 14.0, name);
  const double ratio = spectrum.highestFrequency() / spectrum.lowestFrequency();
  for (const auto& [frequency, text] : {std::pair{100.0, "100 Hz"}, {1000.0, "1 kHz"}, {10000.0, "10 kHz"}}) {
    if (frequency > spectrum.highestFrequency()) continue;
    const double y = top + kSpectrumHeight * (1.0 - std::log(frequency / spectrum.lowestFrequency()) / std::log(ratio));
    setColour(cr, kBarLine);
    cairo_rectangle(cr, kLabelWidth - 6.0, std::round(y), 5.0, 1.0);
    cairo_fill(cr);
    label(cr, kLabelWidth - 8.0 - textWidth(cr, text, 8.0), y + 3.0, text, 8.0);
  }
}

// The colours, from the right edge of the title row: the steps' Start and Hold where the grid is
// drawn, the waveforms' channels and the spectra's scale of levels.
void drawLegend(cairo_t* cr, bool steps, size_t channels) {
  struct Entry {
    const char* name;
    Rgb colour;
  };
  std::vector<Entry> entries;
  if (steps) entries.insert(entries.end(), {{"Start", kStart}, {"Hold", kHold}});
  if (channels == 1) {
    entries.push_back({"mono", kChannelColours[0]});
  } else {
    entries.insert(entries.end(), {{"left", kChannelColours[0]}, {"right", kChannelColours[1]}});
  }
  double x = kWidth - kRightMargin;
  constexpr double kScaleWidth = 60.0;
  const std::string loudest = "0 dB";
  const std::string quietest = std::to_string(static_cast<int>(kSpectrumFloor));
  x -= textWidth(cr, loudest, 9.0);
  label(cr, x, 17.0, loudest, 9.0);
  x -= 4.0 + kScaleWidth;
  for (int i = 0; i < static_cast<int>(kScaleWidth); ++i) {
    setColour(cr, spectrumColour(kSpectrumFloor * (1.0 - (i + 0.5) / kScaleWidth)));
    cairo_rectangle(cr, x + i, 9.0, 1.0, 9.0);
    cairo_fill(cr);
  }
  x -= 4.0 + textWidth(cr, quietest, 9.0);
  label(cr, x, 17.0, quietest, 9.0);
  x -= 16.0;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    cairo_set_font_size(cr, 9.0);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, entry->name, &extents);
    x -= extents.x_advance;
    label(cr, x, 17.0, entry->name, 9.0);
    x -= 14.0;
    setColour(cr, entry->colour);
    cairo_rectangle(cr, x, 9.0, 10.0, 9.0);
    cairo_fill(cr);
    x -= 12.0;
  }
}

cairo_status_t writeToDescriptor(void* closure, const unsigned char* data, unsigned int length) {
  const int descriptor = *static_cast<int*>(closure);
  while (length > 0) {
    const ssize_t written = write(descriptor, data, length);
    if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void writeRenderPicture(int descriptor, const std::string& path, const std::string& title, const PictureLane& input,
                        const PictureLane& output, size_t frames, double sampleRate, const HostSetup& host,
                        const std::optional<PictureSteps>& steps) {
  const double gridHeight = steps ? kDeviceTypeCount * kRowHeight + kGap : 0.0;
  const double height = kTitleHeight + gridHeight + 2.0 * kLaneHeight + kGap + 2.0 * (kGap + kSpectrumHeight) +
                        2.0 * kAxisRowHeight + 4.0;
  std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, static_cast<int>(std::ceil(height))));
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
  cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  setColour(cr.get(), kBackground);
  cairo_paint(cr.get());

  const TimeAxis axis{frames};
  label(cr.get(), 4.0, 17.0, title, 12.0);
  drawLegend(cr.get(), steps.has_value(), output.channelCount());
  const double gridTop = kTitleHeight;
  const double inputTop = gridTop + gridHeight;
  const double outputTop = inputTop + kLaneHeight + kGap;
  drawBeatLines(cr.get(), axis, host, sampleRate, gridTop, outputTop + kLaneHeight);
  if (steps) drawSteps(cr.get(), axis, *steps, gridTop);
  drawWaveform(cr.get(), axis, input.waveform, inputTop, "Input");
  drawWaveform(cr.get(), axis, output.waveform, outputTop, "Output");
  const double inputSpectrumTop = outputTop + kLaneHeight + kGap;
  const double outputSpectrumTop = inputSpectrumTop + kSpectrumHeight + kGap;
  drawSpectrum(cr.get(), input.spectrum, inputSpectrumTop, "Input");
  drawSpectrum(cr.get(), output.spectrum, outputSpectrumTop, "Output");
  const double axisTop = outputSpectrumTop + kSpectrumHeight;
  drawBeatAxis(cr.get(), axis, host, sampleRate, axisTop);
  drawSecondsAxis(cr.get(), axis, sampleRate, axisTop + kAxisRowHeight);

  int target = descriptor;
  if (cairo_surface_write_to_png_stream(surface.get(), writeToDescriptor, &target) != CAIRO_STATUS_SUCCESS)
    throw Failure("cannot write " + path);
}

}  // namespace fz::tool
