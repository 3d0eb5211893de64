#include "tools/exchange/day_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <stdexcept>

#include "base/century.h"
#include "base/cp437.h"
#include "base/text.h"
#include "layout/day_fields.h"
#include "layout/stored_text.h"
#include "tools/exchange/day_rows.h"

namespace lunker {

void TextBuffer::Grow(std::size_t n) { bytes_.resize(std::max(bytes_.size() * 2, used_ + n)); }

void TextBuffer::Append(std::string_view text) {
  char* p = Room(text.size());
  std::memcpy(p, text.data(), text.size());
  EndAt(p + text.size());
}

namespace {

// Room enough for one record's fields in either form: at most three bytes of
// UTF-8 for a stored byte, a few for quotes and marks, a member's name each.
constexpr std::size_t kRecordRoom = 4096;
// The same for one remarks line.
constexpr std::size_t kRemarkRoom = 512;

// Each code page 437 byte as its UTF-8 glyph, as AppendTrimmedUtf8 writes it.
struct Glyphs {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> lengths{};

  Glyphs() {
    for (int b = 0; b < 256; ++b) {
      // A NUL within a text is the glyph of 0, a blank; only trailing ones trim.
      const std::string_view glyph = Cp437Glyph(static_cast<std::uint8_t>(b));
      assert(!glyph.empty() && glyph.size() <= 3);
      std::memcpy(bytes[b].data(), glyph.data(), glyph.size());
      lengths[b] = static_cast<std::uint8_t>(glyph.size());
    }
  }
};

const Glyphs& GlyphTable() {
  static const Glyphs glyphs;
  return glyphs;
}

// Eight bytes at a time: 0x80 in each byte that is zero, exactly (no carry
// runs from one byte into the next).
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t Each(unsigned char c) { return 0x0101010101010101ull * c; }

inline std::uint64_t ZeroBytes(std::uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); }

inline std::uint64_t Load8(const std::uint8_t* at) {
  std::uint64_t w;
  std::memcpy(&w, at, 8);
  return w;
}

// 0x80 in each byte that is not printable ASCII, or is a comma, a quote or a
// backslash: what either form may have to write otherwise than as it is.
inline std::uint64_t NotPlain(std::uint64_t w) {
  const std::uint64_t below = ~((w & kLow7) + Each(0x60)) & kHigh;
  return (w & kHigh) | below | ZeroBytes(w ^ Each(0x7F)) | ZeroBytes(w ^ Each(',')) |
         ZeroBytes(w ^ Each('"')) | ZeroBytes(w ^ Each('\\'));
}

constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[b] = b != ',' && b != '"' && b != '\\';
  return plain;
}();

// Stored text's length without its trailing blanks and NULs.
inline std::size_t TrimmedLength(const std::uint8_t* text, std::size_t n) {
  while (n >= 8) {
    const std::uint64_t w = Load8(text + n - 8);
    const std::uint64_t kept = ~(ZeroBytes(w ^ Each(' ')) | ZeroBytes(w)) & kHigh;
    if (kept != 0) {
      // Little-endian: the last byte kept is the highest bit set.
      const int bit = 63 - __builtin_clzll(kept);
      return n - 8 + static_cast<std::size_t>(bit / 8) + 1;
    }
    n -= 8;
  }
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return n;
}

// Whether the n bytes are all plain (see NotPlain); the loads overlap rather
// than read past the text.
inline bool AllPlain(const std::uint8_t* text, std::size_t n) {
  if (n >= 8) {
    std::uint64_t bad = NotPlain(Load8(text + n - 8));
    for (std::size_t k = 0; k + 8 <= n; k += 8) bad |= NotPlain(Load8(text + k));
    return bad == 0;
  }
  bool plain = true;
  for (std::size_t k = 0; k < n; ++k) plain &= kPlainBytes[text[k]];
  return plain;
}

template <class Word>
inline void CopyWord(char* to, const std::uint8_t* from) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  std::memcpy(to, &word, sizeof word);
}

// n bytes to p by whole words, the last overlapping the one before rather
// than reading past the text: fields are short, and a call per field costs.
inline char* CopyBytes(char* p, const std::uint8_t* text, std::size_t n) {
  if (n >= 8) {
    for (std::size_t k = 0; k + 8 < n; k += 8) CopyWord<std::uint64_t>(p + k, text + k);
    CopyWord<std::uint64_t>(p + n - 8, text + n - 8);
  } else if (n >= 4) {
    CopyWord<std::uint32_t>(p, text);
    CopyWord<std::uint32_t>(p + n - 4, text + n - 4);
  } else if (n > 0) {
    p[0] = static_cast<char>(text[0]);
    p[n / 2] = static_cast<char>(text[n / 2]);
    p[n - 1] = static_cast<char>(text[n - 1]);
  }
  return p + n;
}

inline char* CopyText(char* p, std::string_view text) {
  return CopyBytes(p, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Each byte as its glyph; a quote doubled for the CSV, a quote and a backslash
// escaped for JSON (the glyphs hold no control character to escape).
template <bool Json>
char* GlyphText(char* p, const std::uint8_t* text, std::size_t n) {
  const Glyphs& glyphs = GlyphTable();
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint8_t b = text[k];
    if (b == '"' || (Json && b == '\\')) *p++ = Json ? '\\' : '"';
    std::memcpy(p, glyphs.bytes[b].data(), 4);
    p += glyphs.lengths[b];
  }
  return p;
}

inline bool StartsFormula(std::uint8_t first) {
  // The glyph of every control is no ASCII, so only these can begin one.
  return first == '=' || first == '+' || first == '-' || first == '@' || first == kSpreadsheetMark;
}

inline bool NeedsQuotes(const std::uint8_t* text, std::size_t n) {
  return std::find_if(text, text + n, [](std::uint8_t b) { return b == ',' || b == '"'; }) !=
         text + n;
}

#if defined(__SSE2__)
// A text of at most 32 bytes looked at 16 bytes a time, where its record
// holds them after the text's start: one load per 16 bytes and no loop.
struct Loaded {
  __m128i bytes[2];
  std::size_t length;  // without the trailing blanks and NULs
  bool plain;          // those bytes all plain (see NotPlain)
};

inline std::uint32_t KeptMask(__m128i v) {
  const __m128i blank =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_setzero_si128()));
  return ~static_cast<std::uint32_t>(_mm_movemask_epi8(blank)) & 0xFFFF;
}

inline std::uint32_t NotPlainMask(__m128i v) {
  // Signed: the bytes from 0x80 up are below zero, so not above 0x1F.
  const __m128i printable =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
  const __m128i special = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
  return (~static_cast<std::uint32_t>(_mm_movemask_epi8(printable)) |
          static_cast<std::uint32_t>(_mm_movemask_epi8(special))) &
         0xFFFF;
}

inline Loaded Load(const std::uint8_t* text, std::size_t width, int vectors) {
  Loaded loaded;
  loaded.bytes[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  std::uint64_t kept = KeptMask(loaded.bytes[0]), bad = NotPlainMask(loaded.bytes[0]);
  if (vectors == 2) {
    loaded.bytes[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16));
    kept |= static_cast<std::uint64_t>(KeptMask(loaded.bytes[1])) << 16;
    bad |= static_cast<std::uint64_t>(NotPlainMask(loaded.bytes[1])) << 16;
  }
  kept &= (1ull << width) - 1;
  loaded.length = kept == 0 ? 0 : static_cast<std::size_t>(64 - __builtin_clzll(kept));
  loaded.plain = (bad & ((1ull << loaded.length) - 1)) == 0;
  return loaded;
}

// The loaded bytes at p, the whole vectors: what follows writes over the
// blanks after the text.
inline char* Store(char* p, const Loaded& loaded, int vectors) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), loaded.bytes[0]);
  if (vectors == 2) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), loaded.bytes[1]);
  return p + loaded.length;
}
#endif

// Trimmed stored text as one CSV field: marked when a free text begins as a
// formula, quoted when it holds a comma or a quote.
inline char* CsvText(char* p, const std::uint8_t* text, std::size_t width, bool freeText) {
  const std::size_t n = TrimmedLength(text, width);
  if (n == 0) return p;
  const bool mark = freeText && StartsFormula(text[0]);
  if (AllPlain(text, n)) {
    if (mark) *p++ = kSpreadsheetMark;
    return CopyBytes(p, text, n);
  }
  const bool quoted = NeedsQuotes(text, n);
  if (quoted) *p++ = '"';
  if (mark) *p++ = kSpreadsheetMark;
  p = GlyphText<false>(p, text, n);
  if (quoted) *p++ = '"';
  return p;
}

// The same as a JSON string; none when empty.
inline char* JsonText(char* p, const std::uint8_t* text, std::size_t n) {
  *p++ = '"';
  p = AllPlain(text, n) ? CopyBytes(p, text, n) : GlyphText<true>(p, text, n);
  *p++ = '"';
  return p;
}

inline std::int16_t Int16At(const std::uint8_t* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

inline void PutTwo(char* p, int n);

// Most numbers of a log are one or two digits: a line's number, a quantity,
// a temperature.
inline char* Number(char* p, long n) {
  if (n >= 0 && n < 10) {
    *p = static_cast<char>('0' + n);
    return p + 1;
  }
  if (n >= 10 && n < 100) {
    PutTwo(p, static_cast<int>(n));
    return p + 2;
  }
  return std::to_chars(p, p + 24, n).ptr;
}

inline void PutTwo(char* p, int n) {
  p[0] = static_cast<char>('0' + n / 10);
  p[1] = static_cast<char>('0' + n % 10);
}

inline bool Digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Two stored characters as TwoDigits reads them (a leading blank a zero), or -1.
inline int Two(const std::uint8_t* at) {
  const std::uint8_t tens = at[0] == ' ' ? '0' : at[0];
  if (!Digit(tens) || !Digit(at[1])) return -1;
  return (tens - '0') * 10 + (at[1] - '0');
}

inline char* Clock(char* p, int hour, int minutes) {
  PutTwo(p, hour % 24);
  p[2] = ':';
  PutTwo(p + 3, minutes);
  return p + 5;
}

DayWriter::Piece PieceOf(const std::string& text) {
  DayWriter::Piece piece;
  if (text.size() > piece.bytes.size()) throw std::length_error("a field's name is too long");
  std::memcpy(piece.bytes.data(), text.data(), text.size());
  piece.size = static_cast<std::uint8_t>(text.size());
  return piece;
}

inline char* Put(char* p, const DayWriter::Piece& piece) {
  std::memcpy(p, piece.bytes.data(), sizeof piece.bytes);
  return p + piece.size;
}

// '    "name": ' for a member of an object at indent.
std::string MemberStart(std::string_view indent, const char* name) {
  return std::string(indent) + '"' + name + "\": ";
}

DayWriter::Column ColumnOf(const DayField& field, std::string_view indent) {
  const std::string start = MemberStart(indent, field.name);
  DayWriter::Column column{&field,         DayWriter::Form::Text,  false, false, 0, 0, 0,
                           PieceOf(start), PieceOf(start + "null")};
  const std::size_t offset = ImagePlaceOf(field).offset;
  column.offset = static_cast<std::uint16_t>(offset);
  column.width = static_cast<std::uint16_t>(field.width);
  if (field.kind == FieldKind::Tendency) column.width = 1;
#if defined(__SSE2__)
  // Read 16 or 32 bytes from the text's start where its record holds them.
  const std::size_t record = field.of == FieldOf::Day ? kDayRecordLength : kDetailRecordLength;
  if (column.width <= 16 && offset + 16 <= record) {
    column.vectors = 1;
  } else if (column.width <= 32 && offset + 32 <= record) {
    column.vectors = 2;
  }
#endif
  switch (field.kind) {
    case FieldKind::Text:
      column.freeText = true;
      break;
    case FieldKind::Tendency:
      break;
    case FieldKind::Whole:
      column.form = DayWriter::Form::Whole;
      column.alwaysEntered = WholeEntered(field, 0);
      break;
    case FieldKind::Hundredths:
      column.form = DayWriter::Form::Hundredths;
      break;
    case FieldKind::Date:
      column.form = DayWriter::Form::Date;
      break;
    case FieldKind::SolunarTime:
      column.form = DayWriter::Form::SolunarTime;
      break;
    case FieldKind::LineTime:
      column.form = DayWriter::Form::LineTime;
      break;
  }
  return column;
}

}  // namespace

DayWriter::DayWriter(int currentYear)
    : currentYear_(currentYear), remarkAt_(ImageOffsetOf(&RemarksRecord::text)) {
  for (int year = 0; year < 100; ++year) {
    const int full = FullYear(year, currentYear);
    yearFits_[year] = full >= 0 && full <= 9999;
    if (yearFits_[year]) {
      PutTwo(years_[year], full / 100);
      PutTwo(years_[year] + 2, full % 100);
    }
  }
  for (const DayField& field : GeneralFields()) general_.push_back(ColumnOf(field, "    "));
  for (const DayField& field : LineFields()) lines_.push_back(ColumnOf(field, "        "));
  GlyphTable();
}

inline char* DayWriter::Converted(char* p, const Column& column, const std::uint8_t* image,
                                  const char* where, std::int32_t number,
                                  std::vector<std::string>& skipped, bool& given) {
  const std::uint8_t* at = image + column.offset;
  given = true;
  switch (column.form) {
    case Form::Date: {
      const int month = Two(at), day = Two(at + 2), year = Two(at + 4);
      if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 0 && yearFits_[year]) {
        std::memcpy(p, years_[year], 4);
        p[4] = '-';
        PutTwo(p + 5, month);
        p[7] = '-';
        PutTwo(p + 8, day);
        return p + 10;
      }
      break;
    }
    case Form::SolunarTime: {
      const int hour = Two(at);
      // Minutes left blank are :00.
      const int minutes = at[2] == ' ' && at[3] == ' ' ? 0 : Two(at + 2);
      if (hour >= 0 && hour <= 24 && minutes >= 0 && minutes <= 59) return Clock(p, hour, minutes);
      if (at[0] == ' ' && at[1] == ' ' && at[2] == ' ' && at[3] == ' ') {
        given = false;
        return p;
      }
      break;
    }
    default: {
      const std::int16_t stored = Int16At(at);
      const int hour = stored / 100, minutes = stored % 100;
      if (stored > 0 && hour <= 24 && minutes <= 59) return Clock(p, hour, minutes);
      if (stored == 0) {
        given = false;
        return p;
      }
      break;
    }
  }
  return Unusual(p, column, at, where, number, skipped, given);
}

char* DayWriter::Unusual(char* p, const Column& column, const std::uint8_t* at, const char* where,
                         std::int32_t number, std::vector<std::string>& skipped, bool& given) {
  std::string shown;
  given = false;
  if (column.form == Form::LineTime) {
    shown = std::to_string(Int16At(at));
  } else {
    const std::string_view stored(reinterpret_cast<const char*>(at), column.width);
    // A year outside four digits is written as IsoDate writes it.
    if (column.form == Form::Date) {
      if (const auto iso = IsoDate(stored, currentYear_)) {
        given = true;
        std::memcpy(p, iso->data(), iso->size());
        return p + iso->size();
      }
    }
    if (Blank(stored)) return p;
    shown = "\"" + TrimmedUtf8(stored) + "\"";
  }
  skipped.push_back(where + std::to_string(number) + ": " + column.field->name + " " + shown +
                    " is not readable; left empty");
  return p;
}

inline char* DayWriter::CsvValue(char* p, const Column& column, const std::uint8_t* image,
                                 const char* where, std::int32_t number,
                                 std::vector<std::string>& skipped) {
  const std::uint8_t* at = image + column.offset;
  switch (column.form) {
    case Form::Text:
#if defined(__SSE2__)
      if (column.vectors != 0) {
        const Loaded loaded = Load(at, column.width, column.vectors);
        if (loaded.length == 0) return p;
        if (!loaded.plain) return CsvText(p, at, column.width, column.freeText);
        if (column.freeText && StartsFormula(at[0])) *p++ = kSpreadsheetMark;
        return Store(p, loaded, column.vectors);
      }
#endif
      return CsvText(p, at, column.width, column.freeText);
    case Form::Whole: {
      const std::int16_t stored = Int16At(at);
      return stored != 0 || column.alwaysEntered ? Number(p, stored) : p;
    }
    case Form::Hundredths: {
      const std::int16_t stored = Int16At(at);
      if (stored == 0) return p;
      return CopyText(p, InchesText(stored));
    }
    default: {
      bool given;
      return Converted(p, column, image, where, number, skipped, given);
    }
  }
}

inline char* DayWriter::JsonMember(char* p, const Column& column, const std::uint8_t* image,
                                   bool last, const char* where, std::int32_t number,
                                   std::vector<std::string>& skipped) {
  const std::uint8_t* at = image + column.offset;
  const auto start = [&] { p = Put(p, column.jsonStart); };
  bool given = true;
  switch (column.form) {
    case Form::Text: {
#if defined(__SSE2__)
      if (column.vectors != 0) {
        const Loaded loaded = Load(at, column.width, column.vectors);
        given = loaded.length > 0;
        if (given) {
          start();
          *p++ = '"';
          p = loaded.plain ? Store(p, loaded, column.vectors)
                           : GlyphText<true>(p, at, loaded.length);
          *p++ = '"';
        }
        break;
      }
#endif
      const std::size_t n = TrimmedLength(at, column.width);
      given = n > 0;
      if (given) {
        start();
        p = JsonText(p, at, n);
      }
      break;
    }
    case Form::Whole: {
      const std::int16_t stored = Int16At(at);
      given = stored != 0 || column.alwaysEntered;
      if (given) {
        start();
        p = Number(p, stored);
      }
      break;
    }
    case Form::Hundredths: {
      const std::int16_t stored = Int16At(at);
      given = stored != 0;
      if (given) {
        start();
        p = CopyText(p, InchesText(stored));
      }
      break;
    }
    default: {
      // Written after the member's start and its quote, taken back when none.
      char* const from = p;
      start();
      *p++ = '"';
      p = Converted(p, column, image, where, number, skipped, given);
      if (given) {
        *p++ = '"';
      } else {
        p = from;
      }
      break;
    }
  }
  if (!given) p = Put(p, column.jsonNull);
  if (!last) *p++ = ',';
  *p++ = '\n';
  return p;
}

void DayWriter::AppendCsv(TextBuffer& out, const DayImages& day,
                          std::vector<std::string>& skipped) {
  // The day's own fields once, then at the head of each of its rows.
  dayPart_.Clear();
  char* p = dayPart_.Room(kRecordRoom);
  p = Number(p, day.number);
  for (const Column& column : general_) {
    *p++ = ',';
    p = CsvValue(p, column, day.day.data(), "day ", day.number, skipped);
  }
  *p++ = ',';
  dayPart_.EndAt(p);
  // The remarks lines are one field, joined by line feeds.
  remarkLengths_.clear();
  std::size_t chars = 0;
  bool plain = true;
  for (const RemarksImage& remark : day.remarks) {
    const std::uint8_t* text = remark.data() + remarkAt_;
    const std::size_t n = TrimmedLength(text, kRemarksTextWidth);
    remarkLengths_.push_back(n);
    chars += n;
    plain = plain && AllPlain(text, n);
  }
  if (chars > 0 || day.remarks.size() > 1) {
    bool quoted = day.remarks.size() > 1;
    for (std::size_t k = 0; !quoted && !plain && k < day.remarks.size(); ++k)
      quoted = NeedsQuotes(day.remarks[k].data() + remarkAt_, remarkLengths_[k]);
    p = dayPart_.Room(day.remarks.size() * (3 * kRemarksTextWidth + 1) + 8);
    if (quoted) *p++ = '"';
    const std::uint8_t* first = day.remarks.front().data() + remarkAt_;
    if (remarkLengths_.front() > 0 && StartsFormula(first[0])) *p++ = kSpreadsheetMark;
    for (std::size_t k = 0; k < day.remarks.size(); ++k) {
      if (k > 0) *p++ = '\n';
      const std::uint8_t* text = day.remarks[k].data() + remarkAt_;
      p = plain ? CopyBytes(p, text, remarkLengths_[k])
                : GlyphText<false>(p, text, remarkLengths_[k]);
    }
    if (quoted) *p++ = '"';
    dayPart_.EndAt(p);
  }
  const std::string_view part = dayPart_.View();
  if (day.lines.empty()) {
    p = out.Room(part.size() + lines_.size() + 3);
    p = CopyText(p, part);
    *p++ = ',';
    p = std::fill_n(p, lines_.size(), ',');
    *p++ = '\r';
    *p++ = '\n';
    out.EndAt(p);
    return;
  }
  for (std::size_t n = 0; n < day.lines.size(); ++n) {
    p = out.Room(part.size() + kRecordRoom);
    p = CopyText(p, part);
    *p++ = ',';
    p = Number(p, static_cast<long>(n + 1));
    for (const Column& column : lines_) {
      *p++ = ',';
      p = CsvValue(p, column, day.lines[n].data(), "detail record ", day.lineRecords[n], skipped);
    }
    *p++ = '\r';
    *p++ = '\n';
    out.EndAt(p);
  }
}

void DayWriter::AppendJson(TextBuffer& out, const DayImages& day,
                           std::vector<std::string>& skipped) {
  static constexpr std::string_view kDayStart = "  {\n    \"day\": ";
  char* p = out.Room(kRecordRoom);
  p = CopyText(p, kDayStart);
  p = Number(p, day.number);
  *p++ = ',';
  *p++ = '\n';
  for (const Column& column : general_)
    p = JsonMember(p, column, day.day.data(), false, "day ", day.number, skipped);
  out.EndAt(p);
  if (day.lines.empty()) {
    out.Append("    \"lines\": [],\n");
  } else {
    out.Append("    \"lines\": [\n");
    for (std::size_t n = 0; n < day.lines.size(); ++n) {
      p = out.Room(kRecordRoom);
      std::memcpy(p, "      {\n", 8);
      p += 8;
      for (std::size_t k = 0; k < lines_.size(); ++k) {
        p = JsonMember(p, lines_[k], day.lines[n].data(), k + 1 == lines_.size(), "detail record ",
                       day.lineRecords[n], skipped);
      }
      const std::string_view end = n + 1 < day.lines.size() ? "      },\n" : "      }\n";
      p = CopyText(p, end);
      out.EndAt(p);
    }
    out.Append("    ],\n");
  }
  if (day.remarks.empty()) {
    out.Append("    \"remarks\": []\n  }");
    return;
  }
  out.Append("    \"remarks\": [\n");
  for (std::size_t k = 0; k < day.remarks.size(); ++k) {
    p = out.Room(kRemarkRoom);
    std::memcpy(p, "      ", 6);
    p += 6;
    const std::uint8_t* text = day.remarks[k].data() + remarkAt_;
    p = JsonText(p, text, TrimmedLength(text, kRemarksTextWidth));
    if (k + 1 < day.remarks.size()) *p++ = ',';
    *p++ = '\n';
    out.EndAt(p);
  }
  out.Append("    ]\n  }");
}

}  // namespace lunker
