/*
 * Answers file-type questions from one fixed table: a file name leads to a display text, and a
 * MIME type leads to an extension or a description. Lookups by name first cut out the extension
 * and then scan the extension column, while lookups by type share one scan of the type column.
 * Both scans run from the top and stop at the first match, so row order decides the answers. A
 * failed lookup is reported in the return value, as a fixed text or an empty string.
 */
#include "codec/MimeType.h"

#include "platform/AsciiCase.h"

#include <algorithm>

namespace nx {

// Order matters where a key repeats. "mp2" stands first as audio/x-mpeg and later as
// video/x-mpeg2, so a file x.mp2 is described as audio, yet video/x-mpeg2 still yields the
// extension "mp2". Likewise image/jpeg yields "jpeg", its first row. The size must follow the
// number of rows here and in the header: too many rows fail to compile, too few leave rows of
// empty strings at the end, which an empty key would match.
const std::array<TMimeInfo, 79> MimeTable = {{
    {"txt", "text/plain", "Plain Text"},
    {"text", "text/plain", "Plain Text"},
    {"html", "text/html", "Hypertext Markup Language"},
    {"htm", "text/html", "Hypertext Markup Language"},
    {"rtf", "application/rtf", "Rich Text Format"},
    {"avi", "video/x-msvideo", "Microsoft Video"},
    {"zip", "application/x-zip-compressed", "Zip Compressed Data"},
    {"pdf", "application/pdf", "Portable Document Format"},
    {"mid", "audio/midi", "MIDI"},
    {"ra", "audio/x-pn-realaudio", "RealAudio"},
    {"ram", "audio/x-pn-realaudio", "RealAudio"},
    {"gif", "image/gif", "GIF Image"},
    {"jpeg", "image/jpeg", "JPEG Image"},
    {"jpg", "image/jpeg", "JPEG Image"},
    {"jpe", "image/jpeg", "JPEG Image"},
    {"jfif", "image/jpeg", "JPEG Image"},
    {"pjpeg", "image/jpeg", "JPEG Image"},
    {"pjp", "image/jpeg", "JPEG Image"},
    {"tiff", "image/tiff", "TIFF Image"},
    {"tif", "image/tiff", "TIFF Image"},
    {"ras", "image/x-cmu-raster", "CMU Raster Image"},
    {"xbm", "image/x-xbitmap", "X Bitmap"},
    {"xpm", "image/x-xpixmap", "X Pixmap"},
    {"xwd", "image/x-xwindowdump", "X Window Dump Image"},
    {"pnm", "image/x-portable-anymap", "PBM Image"},
    {"pbm", "image/x-portable-bitmap", "PBM Image"},
    {"pgm", "image/x-portable-graymap", "PGM Image"},
    {"ppm", "image/x-portable-pixmap", "PPM Image"},
    {"rgb", "image/x-rgb", "RGB Image"},
    {"bmp", "image/x-MS-bmp", "Windows Bitmap"},
    {"pcd", "image/x-photo-cd", "PhotoCD"},
    {"png", "image/x-png", "PNG Image"},
    {"fif", "application/fractals", "Fractal Image Format"},
    {"au", "audio/basic", "ULAW Audio"},
    {"snd", "audio/basic", "ULAW Audio"},
    {"aif", "audio/x-aiff", "AIFF Audio"},
    {"aiff", "audio/x-aiff", "AIFF Audio"},
    {"aifc", "audio/x-aiff", "AIFF Audio"},
    {"wav", "audio/x-wav", "WAV Audio"},
    {"mp2", "audio/x-mpeg", "MPEG"},
    {"mpa", "audio/x-mpeg", "MPEG"},
    {"mpeg", "video/mpeg", "MPEG Video"},
    {"mpega", "audio/x-mpeg", "MPEG"},
    {"mpg", "video/mpeg", "MPEG Video"},
    {"mpe", "video/mpeg", "MPEG Video"},
    {"mpv", "video/mpeg", "MPEG Video"},
    {"mp2", "video/x-mpeg2", "MPEG2 Video"},
    {"mp2v", "video/x-mpeg2", "MPEG2 Video"},
    {"qt", "video/quicktime", "Quicktime Video"},
    {"mov", "video/quicktime", "Quicktime Video"},
    {"moov", "video/quicktime", "Quicktime Video"},
    {"hqx", "application/mac-binhex40", "Macintosh BinHex Archive"},
    {"sit", "application/x-stuffit", "Macintosh StuffIt Archive"},
    {"shar", "application/x-shar", "Unix Shell Archive"},
    {"tar", "application/x-tar", "Unix Tape Archive"},
    {"gtar", "application/x-gtar", "GNU Tape Archive"},
    {"cpio", "application/x-cpio", "Unix CPIO Archive"},
    {"exe", "application/octet-stream", "Binary Executable"},
    {"bin", "application/octet-stream", "Binary Executable"},
    {"ai", "application/postscript", "Postscript Document"},
    {"eps", "application/postscript", "Postscript Document"},
    {"ps", "application/postscript", "Postscript Document"},
    {"csh", "application/x-csh", "C Shell Program"},
    {"sh", "application/x-sh", "Bourne Shell Program"},
    {"tcl", "application/x-tcl", "TCL Program"},
    {"pl", "application/x-perl", "Perl Program"},
    {"js", "application/x-javascript", "JavaScript Program"},
    {"mocha", "application/x-javascript", "JavaScript Program"},
    {"pac", "application/x-ns-proxy-autoconfig", "Proxy Auto-Config"},
    {"uu", "x-uuencode", "UUEncoded Data"},
    {"uue", "x-uuencode", "UUEncoded Data"},
    {"Z", "application/x-compress", "Compressed Data"},
    {"gz", "application/x-gzip", "GNU Zip Compressed Data"},
    {"tex", "application/x-tex", "TeX Document"},
    {"latex", "application/x-latex", "LaTeX Document"},
    {"dvi", "application/x-dvi", "TeX DVI Data"},
    {"texi", "application/x-texinfo", "GNU TeXinfo Document"},
    {"texinfo", "application/x-texinfo", "GNU TeXinfo Document"},
    {"ief", "image/ief", ""},
}};

namespace {

// The text from the last "." on, unless a "\" or ":" follows it; empty otherwise.
std::string_view ExtensionOf(std::string_view fileName) {
  // One backward search covers the dot and both separators, so a dot in a folder name does not
  // count: "C:\a.b\readme" stops at the last "\" and has no extension, while "a.tar.gz" gives
  // ".gz".
  const std::size_t dot = fileName.find_last_of(".\\:");
  if (dot == std::string_view::npos || fileName[dot] != '.') return {};
  // The dot stays in the result, and the view points into the caller's characters.
  return fileName.substr(dot);
}

// The result points into the constant table, so callers need not free it; null means that no row
// has this type.
const TMimeInfo* FirstOfType(std::string_view mimeType) {
  for (const TMimeInfo& row : MimeTable) {
    if (ascii::EqualNoCase(row.MimeType, mimeType)) return &row;
  }
  return nullptr;
}

}  // namespace

std::string MimeDescriptionForFile(std::string_view fileName) {
  const std::string_view extension = ExtensionOf(fileName);
  if (!extension.empty()) {
    for (const TMimeInfo& row : MimeTable) {
      // Dropping the dot is possible because the extension is not empty here. A name ending in "."
      // leaves an empty key, which equals no row's extension.
      if (ascii::EqualNoCase(extension.substr(1), row.Ext)) {
        // For "photo.JPG" this gives "JPEG Image (image/jpeg)".
        return std::string(row.Description) + " (" + std::string(row.MimeType) + ")";
      }
    }
  }
  return "File attachment";
}

std::string MimeExtForType(std::string_view mimeType) {
  const TMimeInfo* row = FirstOfType(mimeType);
  return row ? std::string(row->Ext) : std::string();
}

std::string MimeDescForType(std::string_view mimeType) {
  const TMimeInfo* row = FirstOfType(mimeType);
  // An empty result does not prove the type unknown: the image/ief row has an empty description
  // too.
  return row ? std::string(row->Description) : std::string();
}

}  // namespace nx
