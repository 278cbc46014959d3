#include "message/DateHeader.h"

#include <array>
#include <string>
#include <vector>

#include "platform/AsciiCase.h"

namespace nx {

namespace {

// One piece of a date: a run of letters, a run of digits, or one of , : + -.
struct TToken {
  enum class Kind { Word, Number, Mark } kind;
  std::string_view text;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips a comment starting at text[i] == '(' (nested, with quoted pairs);
// false when it is not closed.
bool SkipComment(std::string_view text, std::size_t& i) {
  int depth = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) {
      ++i;
      return true;
    }
  }
  return false;
}

// The tokens of text, comments and blanks left out; nothing when another
// character appears.
std::optional<std::vector<TToken>> Tokens(std::string_view text) {
  std::vector<TToken> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == '(') {
      if (!SkipComment(text, i)) return std::nullopt;
    } else if (c == ',' || c == ':' || c == '+' || c == '-') {
      tokens.push_back({TToken::Kind::Mark, text.substr(i++, 1)});
    } else if (IsDigit(c) || IsLetter(c)) {
      const bool digits = IsDigit(c);
      const std::size_t start = i;
      while (i < text.size() && (digits ? IsDigit(text[i]) : IsLetter(text[i]))) ++i;
      tokens.push_back({digits ? TToken::Kind::Number : TToken::Kind::Word, text.substr(start, i - start)});
    } else {
      return std::nullopt;
    }
  }
  return tokens;
}

int NumberOf(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Index in names of word (any letter case), or -1.
template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (ascii::EqualNoCase(names[i], word)) return static_cast<int>(i);
  return -1;
}

constexpr std::array<std::string_view, 7> DayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The offset from UTC, in minutes, of a zone name.
std::optional<int> NamedZoneMinutes(std::string_view name) {
  struct TZone {
    std::string_view name;
    int hours;
  };
  static constexpr std::array<TZone, 11> zones = {{{"UT", 0}, {"UTC", 0}, {"GMT", 0}, {"EST", -5}, {"EDT", -4},
                                                   {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6},
                                                   {"PST", -8}, {"PDT", -7}}};
  for (const TZone& zone : zones)
    if (ascii::EqualNoCase(zone.name, name)) return zone.hours * 60;
  // Military letters (all but J): their signs were written both ways, so
  // they say no more than "-0000" does.
  if (name.size() == 1 && IsLetter(name[0]) && name[0] != 'J' && name[0] != 'j') return 0;
  return std::nullopt;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int DaysInMonth(std::int64_t year, int month) {
  static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Reads the tokens in their order; each Take consumes one when it fits.
class TDateReader {
 public:
  explicit TDateReader(const std::vector<TToken>& tokens) : tokens_(tokens) {}

  bool AtEnd() const { return next_ == tokens_.size(); }
  bool TakeMark(char mark) {
    if (AtEnd() || tokens_[next_].kind != TToken::Kind::Mark || tokens_[next_].text[0] != mark) return false;
    ++next_;
    return true;
  }
  std::optional<std::string_view> TakeWord() { return Take(TToken::Kind::Word); }
  // The digits of a number of minDigits to maxDigits digits.
  std::optional<std::string_view> TakeDigits(std::size_t minDigits, std::size_t maxDigits) {
    if (AtEnd() || tokens_[next_].kind != TToken::Kind::Number) return std::nullopt;
    const std::string_view digits = tokens_[next_].text;
    if (digits.size() < minDigits || digits.size() > maxDigits) return std::nullopt;
    ++next_;
    return digits;
  }
  std::optional<int> TakeNumber(std::size_t minDigits, std::size_t maxDigits) {
    const std::optional<std::string_view> digits = TakeDigits(minDigits, maxDigits);
    return digits ? std::optional<int>(NumberOf(*digits)) : std::nullopt;
  }
  bool PeekWord() const { return !AtEnd() && tokens_[next_].kind == TToken::Kind::Word; }

 private:
  std::optional<std::string_view> Take(TToken::Kind kind) {
    if (AtEnd() || tokens_[next_].kind != kind) return std::nullopt;
    return tokens_[next_++].text;
  }

  const std::vector<TToken>& tokens_;
  std::size_t next_ = 0;
};

// The zone's offset from UTC in minutes: "+hhmm", "-hhmm" or a name.
std::optional<int> ZoneMinutes(TDateReader& date) {
  const bool ahead = date.TakeMark('+');
  if (ahead || date.TakeMark('-')) {
    const std::optional<std::string_view> digits = date.TakeDigits(4, 4);
    if (!digits) return std::nullopt;
    const int hours = NumberOf(digits->substr(0, 2)), minutes = NumberOf(digits->substr(2));
    if (hours > 23 || minutes > 59) return std::nullopt;
    return (ahead ? 1 : -1) * (hours * 60 + minutes);
  }
  const std::optional<std::string_view> name = date.TakeWord();
  return name ? NamedZoneMinutes(*name) : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> ParseDateHeader(std::string_view text) {
  const std::optional<std::vector<TToken>> tokens = Tokens(text);
  if (!tokens) return std::nullopt;
  TDateReader date(*tokens);
  if (date.PeekWord()) {
    if (IndexOf(DayNames, *date.TakeWord()) < 0) return std::nullopt;
    date.TakeMark(',');
  }
  const std::optional<int> day = date.TakeNumber(1, 2);
  const std::optional<std::string_view> monthName = date.TakeWord();
  const int month = monthName ? IndexOf(MonthNames, *monthName) + 1 : 0;
  const std::optional<std::string_view> yearDigits = date.TakeDigits(2, 4);
  if (!day || month == 0 || !yearDigits) return std::nullopt;
  std::int64_t year = NumberOf(*yearDigits);
  // Two-digit years 00 to 49 are 2000 to 2049; the other two-digit and all
  // three-digit years count from 1900.
  if (yearDigits->size() == 2 && year < 50) year += 2000;
  else if (yearDigits->size() < 4) year += 1900;
  if (year < 1900 || *day < 1 || *day > DaysInMonth(year, month)) return std::nullopt;

  const std::optional<int> hour = date.TakeNumber(1, 2);
  if (!hour || !date.TakeMark(':')) return std::nullopt;
  const std::optional<int> minute = date.TakeNumber(2, 2);
  std::optional<int> second = 0;
  if (date.TakeMark(':')) second = date.TakeNumber(2, 2);
  // A leap second (60) counts as the first second of the next minute.
  if (!minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const std::optional<int> zone = ZoneMinutes(date);
  if (!zone || !date.AtEnd()) return std::nullopt;
  return DaysFromCivil(year, month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second -
         std::int64_t{*zone} * 60;
}

}  // namespace nx
