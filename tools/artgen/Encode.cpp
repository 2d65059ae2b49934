/*
 * Turns a canvas of float colours into the bytes of a BMP or JPEG file. EncodeBmp writes the
 * headers and then the rows, bottom row first, each padded to its stride. At 24 and 32 bits it
 * writes each pixel's bytes directly. At 8 bits it writes the 256-entry table from Palette() and
 * the indices that PaletteIndices picks from that same table. EncodeJpeg flattens the canvas to
 * RGB bytes, top row first, and hands them to Compress. Compress runs libjpeg into a malloc'd
 * buffer and turns libjpeg errors into a false return through longjmp.
 */
#include "tools/artgen/Encode.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include <jpeglib.h>

#include "store/Bmp.h"

namespace artgen {
namespace {

// Clamps first, so channels outside 0..1 saturate; 0.5 gives 127.5, which rounds to 128.
std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// 6 levels per channel, 51 apart, make a 216-colour cube; with the 40 greys the palette has
// exactly 256 entries, as many as a byte index can address.
constexpr int kCubeLevels = 6;
constexpr int kGreys = 40;

// The palette entry nearest to a colour in 0..255 per channel, weighted by how bright each
// channel looks.
int NearestEntry(const float want[3]) {
  // Scans all 256 entries; only a strictly smaller distance replaces the best, so on a tie the
  // lower index wins.
  const auto& palette = Palette();
  int best = 0;
  float best_distance = 1e30f;
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& e = palette[static_cast<std::size_t>(i)];
    const float dr = want[0] - e.r, dg = want[1] - e.g, db = want[2] - e.b;
    const float distance = dr * dr * 0.30f + dg * dg * 0.59f + db * db * 0.11f;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

// Maps the canvas to palette indices, top row first. With kDiffuse by Floyd-Steinberg error
// diffusion onto the nearest palette colour, for smooth gradients with a 256-colour table; a
// pixel that is exactly a palette colour (the white paper, a flat fill) keeps it and passes no
// error on, so flat areas stay flat and the paper around a shape stays clean. With kNearest
// every pixel takes its nearest palette colour.
std::vector<std::uint8_t> PaletteIndices(const Canvas& canvas, Dither dither) {
  const auto& palette = Palette();
  const int width = canvas.width();
  const int height = canvas.height();
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
  // Carried error of two rows, the current one and the next, alternating; three channels per
  // pixel, with a margin pixel on each side.
  const std::size_t stride = static_cast<std::size_t>(width + 2) * 3;
  std::vector<float> carried(stride * 2, 0.0f);
  for (int y = 0; y < height; ++y) {
    // The two halves swap roles each row: row 0 reads the first half and fills the second, row 1
    // the reverse.
    const std::size_t current = (static_cast<std::size_t>(y) % 2) * stride;
    const std::size_t next = stride - current;
    // The next row is cleared before this row spreads error into it; the current half keeps what
    // the previous row pushed down.
    std::fill_n(carried.begin() + static_cast<std::ptrdiff_t>(next), stride, 0.0f);
    for (int x = 0; x < width; ++x) {
      const Rgb c = canvas.at(x, y);
      const float exact[3] = {c.r * 255.0f, c.g * 255.0f, c.b * 255.0f};
      const int own = NearestEntry(exact);
      const PaletteEntry& mine = palette[static_cast<std::size_t>(own)];
      // A channel within half a level of the entry counts as exact; for example pure white
      // (255,255,255) is cube entry 5*36+5*6+5 = 215.
      const bool flat = std::fabs(exact[0] - mine.r) < 0.5f &&
                        std::fabs(exact[1] - mine.g) < 0.5f && std::fabs(exact[2] - mine.b) < 0.5f;
      int chosen = own;
      // A flat pixel neither uses the error carried to it nor passes any on.
      if (dither == Dither::kDiffuse && !flat) {
        const std::size_t at = current + static_cast<std::size_t>(x + 1) * 3;
        float want[3];
        // Clamping keeps piled-up error from asking for a colour outside 0..255.
        for (int k = 0; k < 3; ++k) want[k] = std::clamp(exact[k] + carried[at + k], 0.0f, 255.0f);
        chosen = NearestEntry(want);
        const PaletteEntry& e = palette[static_cast<std::size_t>(chosen)];
        const float diff[3] = {want[0] - e.r, want[1] - e.g, want[2] - e.b};
        // With the one-pixel margin, below, below+3 and below+6 are pixels x-1, x and x+1 of the
        // next row; the weights 7, 3, 5 and 1 sixteenths add up to the whole error.
        const std::size_t below = next + static_cast<std::size_t>(x) * 3;
        for (int k = 0; k < 3; ++k) {
          carried[at + 3 + k] += diff[k] * 7 / 16;
          carried[below + k] += diff[k] * 3 / 16;
          carried[below + 3 + k] += diff[k] * 5 / 16;
          carried[below + 6 + k] += diff[k] * 1 / 16;
        }
      }
      indices[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(chosen);
    }
  }
  return indices;
}

// The libjpeg manager must be the first member so that info->err can be cast back to the whole
// struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default exit with a jump back to the setjmp in Compress.
void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

// Runs the compressor; false when libjpeg reported an error. Kept free of C++ objects with
// destructors because of the longjmp.
bool Compress(const std::uint8_t* rgb, int width, int height, int dpi, unsigned char** buffer,
              unsigned long* size) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  // setjmp returns nonzero only when OnJpegError jumps here; destroying the struct releases
  // libjpeg's own memory.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults come first because jpeg_set_defaults resets quality, density and the other fields
  // set below.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 88, TRUE);
  info.dct_method = JDCT_ISLOW;
  info.optimize_coding = FALSE;
  info.write_JFIF_header = TRUE;
  // A density unit of 1 means dots per inch; the dpi is stored in 16 bits.
  info.density_unit = 1;
  info.X_density = static_cast<UINT16>(dpi);
  info.Y_density = static_cast<UINT16>(dpi);
  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  while (info.next_scanline < info.image_height) {
    // libjpeg takes a non-const row pointer but only reads it.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

// Built once on first call; cube entry (r,g,b) sits at index r*36 + g*6 + b, and the greys take
// indices 216..255.
const std::vector<PaletteEntry>& Palette() {
  static const std::vector<PaletteEntry> palette = [] {
    std::vector<PaletteEntry> p;
    for (int r = 0; r < kCubeLevels; ++r) {
      for (int g = 0; g < kCubeLevels; ++g) {
        for (int b = 0; b < kCubeLevels; ++b) {
          p.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                       static_cast<std::uint8_t>(b * 51)});
        }
      }
    }
    // Greys that fall between the cube's own greys (multiples of 51).
    for (int i = 0; i < kGreys; ++i) {
      const int step = i / 8;        // which gap between cube greys
      const int within = i % 8 + 1;  // 1..8 of 9 parts
      // For example, i=0 gives 51/9 = 5, i=7 gives 408/9 = 45, and i=8 starts the next gap at 51+5
      // = 56; five gaps of eight greys span 0..255.
      const auto v = static_cast<std::uint8_t>(step * 51 + within * 51 / 9);
      p.push_back({v, v, v});
    }
    return p;
  }();
  return palette;
}

std::vector<std::uint8_t> EncodeBmp(const Canvas& canvas, int depth, std::int32_t pixels_per_metre,
                                    Dither dither) {
  // Depth is checked before any sizes are derived from it.
  if (depth != 8 && depth != 24 && depth != 32) {
    throw std::invalid_argument("artgen: bitmap depth must be 8, 24 or 32, not " +
                                std::to_string(depth));
  }
  const int width = canvas.width();
  const int height = canvas.height();
  const auto row_bytes =
      static_cast<std::uint32_t>(varnel::bmp::RowStride(static_cast<std::uint64_t>(width), depth));
  const std::uint32_t image_size = row_bytes * static_cast<std::uint32_t>(height);
  const std::uint32_t table_entries = depth == 8 ? 256 : 0;
  // Only 8-bit files carry a colour table, so only they shift the pixel offset.
  const auto offset = static_cast<std::uint32_t>(varnel::bmp::kHeadersSize +
                                                 varnel::bmp::kColourEntrySize * table_entries);

  varnel::bmp::Headers headers;
  headers.fileSize = offset + image_size;
  headers.pixelOffset = offset;
  headers.width = width;
  headers.height = height;  // rows bottom-up
  headers.depth = static_cast<std::uint16_t>(depth);
  headers.imageSize = image_size;
  headers.xPixelsPerMetre = pixels_per_metre;
  headers.yPixelsPerMetre = pixels_per_metre;
  headers.coloursUsed = table_entries;
  std::vector<std::uint8_t> out(varnel::bmp::kHeadersSize);
  out.reserve(offset + image_size);
  varnel::bmp::WriteHeaders(headers, out);
  if (depth == 8) {
    for (const PaletteEntry& e : Palette()) {
      // Table entries are stored blue, green, red, then a zero byte.
      out.push_back(e.b);
      out.push_back(e.g);
      out.push_back(e.r);
      out.push_back(0);
    }
  }
  const std::vector<std::uint8_t> indices =
      depth == 8 ? PaletteIndices(canvas, dither) : std::vector<std::uint8_t>();
  // Rows are written bottom row first, while the indices stay top-down and are looked up by
  // y*width+x.
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t row_start = out.size();
    for (int x = 0; x < width; ++x) {
      const Rgb c = canvas.at(x, y);
      if (depth == 8) {
        out.push_back(indices[static_cast<std::size_t>(y) * width + x]);
      } else {
        out.push_back(Byte(c.b));
        out.push_back(Byte(c.g));
        out.push_back(Byte(c.r));
        if (depth == 32) out.push_back(255);
      }
    }
    // Zero bytes fill each row out to the stride from RowStride.
    out.resize(row_start + row_bytes, 0);
  }
  return out;
}

std::vector<std::uint8_t> EncodeJpeg(const Canvas& canvas, int dots_per_inch) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(canvas.width()) * canvas.height() * 3);
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const Rgb c = canvas.at(x, y);
      rgb.push_back(Byte(c.r));
      rgb.push_back(Byte(c.g));
      rgb.push_back(Byte(c.b));
    }
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok =
      Compress(rgb.data(), canvas.width(), canvas.height(), dots_per_inch, &buffer, &size);
  std::vector<std::uint8_t> out;
  if (ok) out.assign(buffer, buffer + size);
  // The buffer is freed before a failure is thrown, so neither path leaks it.
  std::free(buffer);
  if (!ok) throw std::runtime_error("artgen: libjpeg could not encode the picture");
  return out;
}

}  // namespace artgen
