#include "core/render/BitmapFile.h"

#include <openjpeg.h>
#include <tiffio.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/util/AtomicWrite.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"

namespace {

void PutBE16(unsigned char *p, unsigned v) {
  p[0] = (unsigned char)(v >> 8);
  p[1] = (unsigned char)v;
}

void PutBE32(unsigned char *p, uint32_t v) {
  p[0] = (unsigned char)(v >> 24);
  p[1] = (unsigned char)(v >> 16);
  p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}

void PutLE16(unsigned char *p, unsigned v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
}

size_t RowBytes(int width) { return (size_t)width * 3; }

const unsigned char *Row(const unsigned char *rgb, int width, int y) {
  return rgb + RowBytes(width) * (size_t)y;
}

void WriteEps(FILE *f, const unsigned char *rgb, int width, int height) {
  std::fprintf(f, "%%!PS-Adobe-3.0 EPSF-3.0\n");
  std::fprintf(f, "%%%%Creator: NORIX raster image export\n");
  std::fprintf(f, "%%%%BoundingBox: %d %d %d %d\n", 0, 0, width, height);
  std::fprintf(f, "%%%%LanguageLevel: 2\n%%%%Pages: 1\n%%%%DocumentData: Clean7Bit\n");
  std::fprintf(f, "%d %d scale\n", width, height);
  std::fprintf(f, "%d %d 8 [%d 0 0 -%d 0 %d]\n", width, height, width, height, height);
  std::fprintf(f, "{currentfile 3 %d mul string readhexstring pop} bind\n", width);
  std::fprintf(f, "false 3 colorimage\n");
  // Lines break on a character count that runs across rows: at 72
  // characters, or earlier for pictures narrower than that, where the count
  // is compared with the width in pixels.
  static const char hex[] = "0123456789abcdef";
  std::string line;
  line.reserve(96);
  int count = 0;
  const size_t n = RowBytes(width) * (size_t)height;
  for (size_t i = 0; i < n; i += 3) {
    for (int c = 0; c < 3; ++c) {
      line.push_back(hex[rgb[i + c] >> 4]);
      line.push_back(hex[rgb[i + c] & 15]);
    }
    count += 6;
    if (count >= 72 || count >= width) {
      line.push_back('\n');
      std::fwrite(line.data(), 1, line.size(), f);
      line.clear();
      count = 0;
    }
  }
  std::fwrite(line.data(), 1, line.size(), f);
  std::fprintf(f, "\n%%%%EOF\n");
}

void WritePpm(FILE *f, const unsigned char *rgb, int width, int height) {
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  std::fwrite(rgb, 1, RowBytes(width) * (size_t)height, f);
}

void WriteRaw(FILE *f, const unsigned char *rgb, int width, int height) {
  std::fwrite(rgb, 1, RowBytes(width) * (size_t)height, f);
}

void WriteSgi(FILE *f, const unsigned char *rgb, int width, int height) {
  unsigned char header[512] = {0};
  PutBE16(header + 0, 474);
  header[2] = 0;  // verbatim
  header[3] = 1;  // bytes per channel
  PutBE16(header + 4, 3);
  PutBE16(header + 6, (unsigned)width);
  PutBE16(header + 8, (unsigned)height);
  PutBE16(header + 10, 3);
  PutBE32(header + 12, 0);
  PutBE32(header + 16, 255);
  std::memcpy(header + 24, "RGB file", 8);
  std::fwrite(header, 1, sizeof header, f);
  // One plane per channel, each from the bottom row up.
  std::vector<unsigned char> plane((size_t)width);
  for (int c = 0; c < 3; ++c) {
    for (int y = height - 1; y >= 0; --y) {
      const unsigned char *src = Row(rgb, width, y) + c;
      for (int x = 0; x < width; ++x) plane[(size_t)x] = src[(size_t)x * 3];
      std::fwrite(plane.data(), 1, plane.size(), f);
    }
  }
}

void WriteTga(FILE *f, const unsigned char *rgb, int width, int height) {
  unsigned char header[18] = {0};
  header[2] = 2;  // uncompressed true colour
  PutLE16(header + 12, (unsigned)width);
  PutLE16(header + 14, (unsigned)height);
  header[16] = 24;
  header[17] = 0;  // origin at the lower left
  std::fwrite(header, 1, sizeof header, f);
  std::vector<unsigned char> line(RowBytes(width));
  for (int y = height - 1; y >= 0; --y) {
    const unsigned char *src = Row(rgb, width, y);
    for (size_t i = 0; i < line.size(); i += 3) {
      line[i] = src[i + 2];
      line[i + 1] = src[i + 1];
      line[i + 2] = src[i];
    }
    std::fwrite(line.data(), 1, line.size(), f);
  }
}

// libtiff reports through process-wide handlers by default; this writer
// prints nothing, so the file is opened with handlers that stay silent.
int QuietTiffHandler(TIFF *, void *, const char *, const char *, va_list) { return 1; }

bool WriteTiff(const char *path, const unsigned char *rgb, int width, int height) {
  TIFFOpenOptions *opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, QuietTiffHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, QuietTiffHandler, nullptr);
  // Classic TIFF addresses 4 GiB; larger pictures need the 64-bit variant.
  const uint64_t bytes = (uint64_t)RowBytes(width) * (uint64_t)height;
  const char *mode = bytes + 4096 < (uint64_t)UINT32_MAX ? "w" : "w8";
  TIFF *tif = TIFFOpenExt(path, mode, opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) return false;
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, (uint32_t)width) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, (uint32_t)height) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
            TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, (uint32_t)height);
  std::vector<unsigned char> line(RowBytes(width));
  for (int y = 0; ok && y < height; ++y) {
    // libtiff may scribble on the row it is given; hand it a copy.
    std::memcpy(line.data(), Row(rgb, width, y), line.size());
    ok = TIFFWriteScanline(tif, line.data(), (uint32_t)y, 0) == 1;
  }
  ok = ok && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  return ok;
}

uint32_t GetLE32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

unsigned GetLE16(const unsigned char *p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }

bool ReadWholeFile(const char *path, std::vector<unsigned char> &data) {
  FileHandle f(std::fopen(path, "rb"));
  if (!f) return false;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.insert(data.end(), buf, buf + n);
  return !std::ferror(f.get());
}

void QuietOpjHandler(const char *, void *) {}

// The largest side OpenJPEG's default code-block and precinct layout allows
// the given number of resolution levels for.
int ResolutionsFor(int width, int height) {
  int side = width < height ? width : height;
  int levels = 6;  // OpenJPEG's default
  while (levels > 1 && (1 << (levels - 1)) > side) --levels;
  return levels;
}

// OpenJPEG's stream over the temporary file of the JPEG 2000 output: a write
// that does not take all its bytes is a failure (a full disk, the file-size
// limit), which stops the encoder; what reached the file is checked once
// more when it is committed.
OPJ_SIZE_T WriteToFile(void *data, OPJ_SIZE_T bytes, void *file) {
  return std::fwrite(data, 1, bytes, static_cast<FILE *>(file)) == bytes ? bytes
                                                                         : (OPJ_SIZE_T)-1;
}

OPJ_OFF_T SkipInFile(OPJ_OFF_T bytes, void *file) {
  return fseeko(static_cast<FILE *>(file), (off_t)bytes, SEEK_CUR) == 0 ? bytes : -1;
}

OPJ_BOOL SeekInFile(OPJ_OFF_T position, void *file) {
  return fseeko(static_cast<FILE *>(file), (off_t)position, SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

// Encodes the picture losslessly as a JP2 file into `file`.
// 0 written, 1 the image could not be allocated, 2 encoding failed.
int EncodeJp2(FILE *file, const std::vector<unsigned char> &rgb, int width, int height) {
  opj_image_cmptparm_t parms[3];
  std::memset(parms, 0, sizeof parms);
  for (auto &p : parms) {
    p.dx = p.dy = 1;
    p.w = (OPJ_UINT32)width;
    p.h = (OPJ_UINT32)height;
    p.prec = 8;
    p.sgnd = 0;
  }
  opj_image_t *image = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
  if (!image) return 1;
  image->x0 = image->y0 = 0;
  image->x1 = (OPJ_UINT32)width;
  image->y1 = (OPJ_UINT32)height;
  const size_t pixels = (size_t)width * (size_t)height;
  for (size_t i = 0; i < pixels; ++i) {
    image->comps[0].data[i] = rgb[3 * i];
    image->comps[1].data[i] = rgb[3 * i + 1];
    image->comps[2].data[i] = rgb[3 * i + 2];
  }
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.numresolution = ResolutionsFor(width, height);
  params.tcp_mct = 1;  // the colour transform of RGB pictures
  opj_codec_t *codec = opj_create_compress(OPJ_CODEC_JP2);
  opj_set_error_handler(codec, QuietOpjHandler, nullptr);
  opj_set_warning_handler(codec, QuietOpjHandler, nullptr);
  opj_set_info_handler(codec, QuietOpjHandler, nullptr);
  opj_stream_t *stream = nullptr;
  bool ok = opj_setup_encoder(codec, &params, image);
  if (ok) {
    stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    ok = stream != nullptr;
  }
  if (ok) {
    opj_stream_set_user_data(stream, file, nullptr);
    opj_stream_set_write_function(stream, WriteToFile);
    opj_stream_set_skip_function(stream, SkipInFile);
    opj_stream_set_seek_function(stream, SeekInFile);
  }
  ok = ok && opj_start_compress(codec, image, stream);
  ok = ok && opj_encode(codec, stream);
  ok = ok && opj_end_compress(codec, stream);
  if (stream) opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok ? 0 : 2;
}

// Keeps the system's reason for a failed write in errno for the caller,
// whatever the clean-up after it (closing and removing the temporary file)
// does to errno. Declared before the AtomicWrite it outlives.
class FailureReason {
 public:
  ~FailureReason() {
    if (err_) errno = err_;
  }
  // The reason: `err` when it is one, else errno as the failed call left
  // it, else an input/output error.
  void Set(int err) {
    if (!err_) err_ = err ? err : errno ? errno : EIO;
  }

 private:
  int err_ = 0;
};

}  // namespace

int WriteBitmapFile(const char *path, const unsigned char *rgb, int width, int height,
                    int mode) {
  if (!path || !rgb || width <= 0 || height <= 0 || mode < BITMAP_EPS || mode > BITMAP_TIFF)
    return 0;
  if (!*path) {
    errno = ENOENT;
    return 0;
  }
  if ((mode == BITMAP_SGI || mode == BITMAP_TGA) &&
      (width > kBitmapMaxSide || height > kBitmapMaxSide))
    return 0;
  FailureReason reason;
  errno = 0;
  AtomicWrite out(path);
  FILE *f = out.file();
  if (!f) {
    reason.Set(out.error());
    return 0;
  }
  switch (mode) {
    case BITMAP_EPS: WriteEps(f, rgb, width, height); break;
    case BITMAP_PPM: WritePpm(f, rgb, width, height); break;
    case BITMAP_RAW: WriteRaw(f, rgb, width, height); break;
    case BITMAP_SGI: WriteSgi(f, rgb, width, height); break;
    case BITMAP_TGA: WriteTga(f, rgb, width, height); break;
    case BITMAP_TIFF:
      // libtiff writes the temporary file under its own name; a TIFF it
      // could not finish is never put in place.
      errno = 0;
      if (!WriteTiff(out.temp_path().c_str(), rgb, width, height)) {
        reason.Set(0);
        return 0;
      }
      break;
  }
  if (out.Commit()) return 1;
  reason.Set(out.error());
  return 0;
}

bool DecodeBmp(const unsigned char *data, size_t size, std::vector<unsigned char> &rgb,
               int &width, int &height) {
  if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t pixelOffset = GetLE32(data + 10);
  const uint32_t infoSize = GetLE32(data + 14);
  if (infoSize < 40 || infoSize > size - 14) return false;
  const int32_t w = (int32_t)GetLE32(data + 18);
  const int32_t h = (int32_t)GetLE32(data + 22);
  const unsigned bpp = GetLE16(data + 28);
  const uint32_t compression = GetLE32(data + 30);
  if (w <= 0 || h == 0 || h == INT32_MIN || GetLE16(data + 26) != 1) return false;
  if ((bpp != 24 && bpp != 32) || compression != 0) return false;
  const bool topDown = h < 0;
  const uint64_t rows = topDown ? (uint64_t)(-(int64_t)h) : (uint64_t)h;
  const uint64_t stride = ((uint64_t)w * bpp + 31) / 32 * 4;
  if (rows > (uint64_t)INT32_MAX || pixelOffset > size ||
      stride * rows > (uint64_t)(size - pixelOffset))
    return false;
  const unsigned step = bpp / 8;
  std::vector<unsigned char> out((size_t)w * (size_t)rows * 3);
  for (uint64_t y = 0; y < rows; ++y) {
    const uint64_t fileRow = topDown ? y : rows - 1 - y;
    const unsigned char *src = data + pixelOffset + fileRow * stride;
    unsigned char *dst = out.data() + y * (uint64_t)w * 3;
    for (int32_t x = 0; x < w; ++x, src += step, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  rgb.swap(out);
  width = w;
  height = (int)rows;
  return true;
}

int ConvertBmpToJp2(const char *bmpPath) {
  if (!bmpPath || !bmpPath[0] || !bmpPath[1]) {
    IO::PrintError("error: no name for the JPEG 2000 file\n");
    return 1;
  }
  const std::string jp2Path(bmpPath, std::strlen(bmpPath) - 1);
  IO::Printf("Convert image file from BMP to JPEG2000 format. Working...\n");
  std::vector<unsigned char> file;
  if (!ReadWholeFile(bmpPath, file)) {
    IO::PrintError("error: cannot open input image file\n");
    return 1;
  }
  std::vector<unsigned char> rgb;
  int width = 0, height = 0;
  if (!DecodeBmp(file.data(), file.size(), rgb, width, height)) {
    IO::PrintError("error: cannot load image data\n");
    return 1;
  }
  std::vector<unsigned char>().swap(file);
  FailureReason reason;
  errno = 0;
  AtomicWrite out(jp2Path);
  if (!out.file()) {
    reason.Set(out.error());
    IO::PrintError("error: cannot open output image file\n");
    return 1;
  }
  errno = 0;
  const int encoded = EncodeJp2(out.file(), rgb, width, height);
  if (encoded == 1) {
    reason.Set(ENOMEM);
    IO::PrintError("error: insufficient memory\n");
    return 1;
  }
  if (encoded != 0) {
    reason.Set(0);
    IO::PrintError("error: cannot encode image\n");
    return 1;
  }
  if (!out.Commit()) {
    reason.Set(out.error());
    IO::PrintError("error: cannot close output image file\n");
    return 1;
  }
  IO::Printf("...................OK!!!\n");
  return 0;
}
