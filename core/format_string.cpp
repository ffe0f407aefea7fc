/*
 * Formats printf-style text into a caller's buffer of char16_t or char units. The public functions
 * hand over to run, which walks the format, fills a Conversion for each '%' and takes the matching
 * argument. formatInteger and formatFloat turn numbers into digits, and padded sets prefix, digits
 * and fill in order. Text goes out through a Sink that drops what does not fit, so a long result
 * is cut and still terminated. No state is kept between calls.
 */
#include "core/format_string.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace core {
namespace {

// A negative int passed as the size turns into a huge size_t and lands at or above this bound.
constexpr size_t kRefusedSize = size_t(1) << 31;

// Collects output up to a limit; counting past it is not needed.
template <typename Char>
struct Sink {
  Char* out;
  size_t limit;  // units that may be written (size - 1)
  size_t length = 0;
  void put(char16_t c) {
    if (length >= limit) return;
    // Narrow output is the system code page: one byte a unit, '?' beyond it.
    if constexpr (sizeof(Char) == 1) {
      if (c > 0xFF) c = u'?';
    }
    out[length++] = static_cast<Char>(c);
  }
  void repeat(char16_t c, int n) {
    for (int i = 0; i < n; ++i) put(c);
  }
  bool full() const { return length >= limit; }
};

// What one '%' sequence asks for, filled afresh each time. A precision of -1 means none was
// written, which differs from 0: for the value 0, "%d" prints "0" and "%.0d" prints nothing.
struct Conversion {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  int precision = -1;
  int lengthBits = 32;  // 32, 64, or 16 for h
  bool narrowText = false;
  bool wideText = false;
};

// Zero fill goes between prefix and digits, so "%05d" of -42 gives "-0042"; space fill goes before
// the prefix. The left flag wins over the zero flag, and a body longer than the width is kept
// whole.
template <typename Char>
void padded(Sink<Char>& sink, const Conversion& conversion, const std::u16string& prefix, const std::u16string& body,
            bool zeroPadAllowed) {
  const int len = static_cast<int>(prefix.size() + body.size());
  const int pad = conversion.width > len ? conversion.width - len : 0;
  if (conversion.left) {
    for (char16_t c : prefix) sink.put(c);
    for (char16_t c : body) sink.put(c);
    sink.repeat(u' ', pad);
  } else if (conversion.zero && zeroPadAllowed) {
    for (char16_t c : prefix) sink.put(c);
    sink.repeat(u'0', pad);
    for (char16_t c : body) sink.put(c);
  } else {
    sink.repeat(u' ', pad);
    for (char16_t c : prefix) sink.put(c);
    for (char16_t c : body) sink.put(c);
  }
}

std::u16string widen(const char* s, size_t n) {
  std::u16string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(s[i]));
  return out;
}

// Takes magnitude and sign apart, so one digit loop serves signed and unsigned values. Digits are
// gathered lowest first and copied in reverse; zero yields none, and the minimum digit count
// supplies its "0".
template <typename Char>
void formatInteger(Sink<Char>& sink, const Conversion& conversion, char conv, uint64_t magnitude, bool negative) {
  int base = 10;
  bool upper = false;
  if (conv == 'x') base = 16;
  if (conv == 'X') base = 16, upper = true;
  if (conv == 'o') base = 8;
  char digits[80];
  int n = 0;
  uint64_t v = magnitude;
  while (v) {
    const int d = static_cast<int>(v % base);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
    v /= base;
  }
  std::u16string body;
  const int minDigits = conversion.precision < 0 ? 1 : conversion.precision;
  for (int i = n; i < minDigits; ++i) body.push_back(u'0');
  for (int i = n - 1; i >= 0; --i) body.push_back(static_cast<char16_t>(digits[i]));
  // The '#' flag for octal adds a leading zero only if none is there: 8 gives "010", and 0 stays
  // "0".
  if (conv == 'o' && conversion.alt && (body.empty() || body[0] != u'0')) body.insert(body.begin(), u'0');
  std::u16string prefix;
  if (conv == 'd' || conv == 'i') {
    if (negative) prefix = u"-";
    else if (conversion.plus) prefix = u"+";
    else if (conversion.space) prefix = u" ";
  }
  if (conversion.alt && base == 16 && magnitude != 0) prefix = upper ? u"0X" : u"0x";
  // A written precision switches zero fill off: "%05.3d" of 7 gives two spaces and "007".
  padded(sink, conversion, prefix, body, conversion.precision < 0);
}

// Exponents get at least three digits, as the game's runtime printed them.
std::string widenExponent(const std::string& s) {
  const size_t e = s.find_first_of("eE");
  if (e == std::string::npos || e + 1 >= s.size()) return s;
  size_t digitsStart = e + 1;
  if (s[digitsStart] == '+' || s[digitsStart] == '-') ++digitsStart;
  const size_t digits = s.size() - digitsStart;
  // to_chars writes at least two exponent digits, so "1.5e+07" becomes "1.5e+007", while "1e+100"
  // stays as it is.
  if (digits >= 3) return s;
  return s.substr(0, digitsStart) + std::string(3 - digits, '0') + s.substr(digitsStart);
}

// Formats the magnitude and adds the sign by hand from signbit, so -0.0 keeps its minus. to_chars
// ignores the locale, so the decimal mark is a point.
template <typename Char>
void formatFloat(Sink<Char>& sink, const Conversion& conversion, char conv, double value) {
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  std::string body;
  if (std::isnan(value)) {
    body = "nan";
  } else if (std::isinf(value)) {
    body = "inf";
  } else {
    const int precision = conversion.precision < 0 ? 6 : conversion.precision;
    char buffer[512];
    std::to_chars_result r{};
    const char lowerConv = static_cast<char>(std::tolower(static_cast<unsigned char>(conv)));
    if (lowerConv == 'f') {
      r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, precision);
    } else if (lowerConv == 'e') {
      r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, precision);
    } else {
      r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::general,
                        precision == 0 ? 1 : precision);
    }
    if (r.ec != std::errc()) {
      body = "inf";  // larger than any buffer we offer; never for game values
    } else {
      body.assign(buffer, r.ptr);
      if (conversion.alt && lowerConv == 'f' && precision == 0) body.push_back('.');
      body = widenExponent(body);
      if (std::isupper(static_cast<unsigned char>(conv))) {
        for (auto& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
  }
  std::u16string prefix;
  if (negative) prefix = u"-";
  else if (conversion.plus) prefix = u"+";
  else if (conversion.space) prefix = u" ";
  padded(sink, conversion, prefix, widen(body.data(), body.size()), std::isfinite(value));
}

// Returns the units in the buffer without the terminator: a size of 4 and the format "abcdef" give
// "abc" and 3, not the full length that snprintf would report. The scan stops once the buffer is
// full, leaving later arguments unread.
template <typename Char>
size_t run(Char* out, size_t size, const Char* format, va_list args) {
  if (!out || size == 0) return 0;
  // A refused size leaves the buffer as it is and returns the length of the text already there, so
  // that text must be terminated.
  if (size >= kRefusedSize) {
    size_t n = 0;
    while (out[n]) ++n;
    return n;
  }
  Sink<Char> sink{out, size - 1};
  if (!format) {
    out[0] = 0;
    return 0;
  }
  va_list ap;
  va_copy(ap, args);
  for (const Char* p = format; *p && !sink.full(); ++p) {
    if (*p != '%') {
      // The unsigned step keeps a narrow byte such as 0xE9 from being sign-extended, which put
      // would turn into '?'.
      sink.put(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(*p)));
      continue;
    }
    const Char* start = p;
    ++p;
    Conversion conversion;
    for (;; ++p) {
      if (*p == '-') conversion.left = true;
      else if (*p == '+') conversion.plus = true;
      else if (*p == ' ') conversion.space = true;
      else if (*p == '0') conversion.zero = true;
      else if (*p == '#') conversion.alt = true;
      else break;
    }
    if (*p == '*') {
      conversion.width = va_arg(ap, int);
      // A negative '*' width means left-aligned: -6 acts as the '-' flag with width 6.
      if (conversion.width < 0) conversion.left = true, conversion.width = -conversion.width;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') conversion.width = conversion.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      conversion.precision = 0;
      if (*p == '*') {
        conversion.precision = va_arg(ap, int);
        if (conversion.precision < 0) conversion.precision = -1;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') conversion.precision = conversion.precision * 10 + (*p++ - '0');
      }
    }
    // Length modifiers: l is 32-bit (as on the game's runtime), ll and I64 64-bit.
    for (;;) {
      if (*p == 'l') {
        if (p[1] == 'l') conversion.lengthBits = 64, ++p;
        else conversion.wideText = true;
        ++p;
      } else if (*p == 'h') {
        conversion.narrowText = true;
        conversion.lengthBits = 16;
        ++p;
      } else if (*p == 'I' && p[1] == '6' && p[2] == '4') {
        conversion.lengthBits = 64;
        p += 3;
      } else if (*p == 'I' && p[1] == '3' && p[2] == '2') {
        conversion.lengthBits = 32;
        p += 3;
      } else if (*p == 'z' || *p == 'j' || *p == 't') {
        conversion.lengthBits = 64;
        ++p;
      } else {
        break;
      }
    }
    const char conv = static_cast<char>(*p);
    switch (conv) {
      case '%': sink.put(u'%'); break;
      case 'd':
      case 'i': {
        int64_t v;
        if (conversion.lengthBits == 64) v = va_arg(ap, long long);
        else v = static_cast<int32_t>(va_arg(ap, int));
        // Short values arrive promoted to int and are cut back here: "%hd" of 40000 prints -25536.
        if (conversion.lengthBits == 16 && !conversion.wideText) v = static_cast<int16_t>(v);
        // Negating in unsigned arithmetic gives the right magnitude even for the lowest 64-bit
        // value, which has no positive counterpart.
        const uint64_t mag = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        formatInteger(sink, conversion, conv, mag, v < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        uint64_t v;
        if (conversion.lengthBits == 64) v = va_arg(ap, unsigned long long);
        else v = static_cast<uint32_t>(va_arg(ap, unsigned int));
        if (conversion.lengthBits == 16 && !conversion.wideText) v = static_cast<uint16_t>(v);
        formatInteger(sink, conversion, conv, v, false);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': formatFloat(sink, conversion, conv, va_arg(ap, double)); break;
      case 'c':
      case 'C': {
        const int v = va_arg(ap, int);
        // In a wide format %c is wide and %C/%hc narrow; in a narrow one the reverse.
        const bool narrow =
            (sizeof(Char) == 2) ? (conv == 'C' || conversion.narrowText) : !(conv == 'C' || conversion.wideText);
        const char16_t c = narrow ? static_cast<char16_t>(static_cast<unsigned char>(v)) : static_cast<char16_t>(v);
        Conversion s = conversion;
        s.precision = -1;
        padded(sink, s, u"", std::u16string(1, c), false);
        break;
      }
      case 's':
      case 'S': {
        const bool narrow =
            (sizeof(Char) == 2) ? (conv == 'S' || conversion.narrowText) : !(conv == 'S' || conversion.wideText);
        std::u16string text;
        if (narrow) {
          const char* s = va_arg(ap, const char*);
          if (!s) s = "(null)";
          // With a precision, narrow text is read no further than that many bytes, so it need not
          // be terminated.
          const size_t n =
              conversion.precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(conversion.precision));
          text = widen(s, n);
        } else {
          const char16_t* s = va_arg(ap, const char16_t*);
          if (!s) s = u"(null)";
          size_t n = 0;
          while (s[n] && (conversion.precision < 0 || n < static_cast<size_t>(conversion.precision))) ++n;
          text.assign(s, n);
        }
        padded(sink, conversion, u"", text, false);
        break;
      }
      case 'p': {
        const auto v = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
        Conversion s = conversion;
        // Two digits for each byte of the pointer: 0x10 prints as 0000000000000010 where pointers
        // have eight bytes.
        s.precision = static_cast<int>(sizeof(void*) * 2);
        formatInteger(sink, s, 'X', v, false);
        break;
      }
      // The pointer is still taken from the list, so the conversions after it read their own
      // arguments.
      case 'n': (void)va_arg(ap, void*); break;  // never writes through an argument
      default:
        // Unknown conversion: the text stands as written.
        for (const Char* q = start; q <= p && *q; ++q) sink.put(static_cast<char16_t>(*q));
        // A format that ends inside a conversion, such as "50%", leaves p on the terminator.
        // Stepping back lets the loop's own step land on the terminator again instead of passing
        // it.
        if (!*p) --p;
        break;
    }
    if (!*p) break;
  }
  va_end(ap);
  out[sink.length] = 0;
  return sink.length;
}

}  // namespace

size_t formatStringV(char16_t* out, size_t size, const char16_t* format, va_list args) {
  return run<char16_t>(out, size, format, args);
}

size_t formatString(char16_t* out, size_t size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t n = formatStringV(out, size, format, args);
  va_end(args);
  return n;
}

// Here %s takes char text and %ls or %S takes char16_t text; in a wide format %s takes char16_t
// text and %hs or %S takes char text.
size_t formatNarrowV(char* out, size_t size, const char* format, va_list args) {
  return run<char>(out, size, format, args);
}

size_t formatNarrow(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t n = formatNarrowV(out, size, format, args);
  va_end(args);
  return n;
}

}  // namespace core
