/*
 * Turns the text of a condition into a tree and tests that tree against a day and one of its catch
 * lines. Tokens cuts the text up, Parser descends through Or, And, Not and Primary to build the
 * nodes, and TakeValue checks a value before its node joins the tree. Refusals leave as
 * ExpressionError with the column. Holds later walks the finished tree, and at its leaves Compares
 * asks ValueOf for the field's value. That step relies on TakeValue having run, because the number
 * and the fixed words it stores are what gets compared.
 */
#include "tools/query/expression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/text.h"

namespace lunker {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsOperatorChar(char c) { return c == '=' || c == '!' || c == '<' || c == '>' || c == '~'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

struct Token {
  enum class Type { Word, Quoted, Operator, Open, Close, End };
  Type type = Type::End;
  std::string text;
  std::size_t column = 0;  // from 1
};

// Ends the list with an End token even for empty text, which lets Parser look at the next token
// without a bounds check. Columns count bytes, so they run ahead of the visible position after a
// non-ASCII character. The text depth >= 10 gives a Word at 1, an Operator at 7 and a Word at 10.
std::vector<Token> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t k = 0;
  while (true) {
    while (k < text.size() && IsSpace(text[k])) ++k;
    Token token;
    token.column = k + 1;
    if (k == text.size()) {
      tokens.push_back(token);
      return tokens;
    }
    const char c = text[k];
    if (c == '(' || c == ')') {
      token.type = c == '(' ? Token::Type::Open : Token::Type::Close;
      token.text = c;
      ++k;
    } else if (c == '"' || c == '\'') {
      // The closing quote must be the same character as the opening one, so the other kind can
      // stand inside, as in "don't". There is no escape. Empty quotes give an empty text, which =
      // and != later read as not entered.
      const std::size_t close = text.find(c, k + 1);
      if (close == std::string_view::npos) throw ExpressionError(k + 1, "the quote is not closed");
      token.type = Token::Type::Quoted;
      token.text = text.substr(k + 1, close - k - 1);
      k = close + 1;
    } else if (IsOperatorChar(c)) {
      token.type = Token::Type::Operator;
      std::size_t end = k + 1;
      // A following = joins =, !, < and > but not ~, so ~= comes out as two tokens and is refused
      // where the value is expected.
      if (end < text.size() && text[end] == '=' && c != '~') ++end;
      token.text = text.substr(k, end - k);
      if (token.text == "!")
        throw ExpressionError(k + 1, "\"!\" alone is no comparison; use != or not");
      k = end;
    } else {
      token.type = Token::Type::Word;
      std::size_t end = k;
      // Signs, dots, colons and hyphens do not end a word, so -5, 06:30 and 2024-04-21 need no
      // quotes.
      while (end < text.size() && !IsSpace(text[end]) && !IsOperatorChar(text[end]) &&
             text[end] != '(' && text[end] != ')' && text[end] != '"' && text[end] != '\'') {
        ++end;
      }
      token.text = text.substr(k, end - k);
      k = end;
    }
    tokens.push_back(token);
  }
}

std::optional<Comparison> ComparisonOf(std::string_view op) {
  if (op == "=" || op == "==") return Comparison::Equal;
  if (op == "!=") return Comparison::NotEqual;
  if (op == "<") return Comparison::Less;
  if (op == "<=") return Comparison::LessOrEqual;
  if (op == ">") return Comparison::Greater;
  if (op == ">=") return Comparison::GreaterOrEqual;
  if (op == "~") return Comparison::Contains;
  return std::nullopt;
}

std::optional<double> WholeNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(value) ||
      !std::isdigit(static_cast<unsigned char>(copy.back()))) {
    return std::nullopt;
  }
  return value;
}

// Gives minutes after midnight for an hour alone or an hour with minutes: 6 is 360 and 6:30 is
// 390. After a colon exactly two digits are needed, so 6:3 is refused. Hour 24 folds to 0, which
// makes 24:00 equal to 00:00.
std::optional<double> ClockValue(std::string_view text) {
  std::string digits;
  std::size_t colon = text.find(':');
  int hour = 0, minutes = 0;
  auto allDigits = [](std::string_view part) {
    // The limit of one or two digits also keeps the std::stoi calls below from throwing.
    if (part.empty() || part.size() > 2) return false;
    for (char c : part) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
  };
  if (colon != std::string_view::npos) {
    if (!allDigits(text.substr(0, colon)) || text.size() - colon - 1 != 2 ||
        !allDigits(text.substr(colon + 1))) {
      return std::nullopt;
    }
    hour = std::stoi(std::string(text.substr(0, colon)));
    minutes = std::stoi(std::string(text.substr(colon + 1)));
  } else if (allDigits(text)) {
    hour = std::stoi(std::string(text));
  } else {
    return std::nullopt;
  }
  if (hour > 24 || minutes > 59) return std::nullopt;
  return (hour % 24) * 60 + minutes;
}

// Checks the shape only. The ranges of month and day are left to TakeValue, whose std::stoi calls
// count on finding digits at these places.
bool IsoDateText(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
  }
  return true;
}

bool Ordering(Comparison c) {
  return c == Comparison::Less || c == Comparison::LessOrEqual || c == Comparison::Greater ||
         c == Comparison::GreaterOrEqual;
}

// Checks the value against its field once, so that a typo is refused at once
// instead of quietly matching nothing.
void TakeValue(Condition& condition) {
  const StatsField& field = *condition.field;
  const std::string name = field.name;
  // An empty value stands for a field left blank, so it skips the checks by kind. Ordering against
  // it is refused, which leaves Compares just =, != and ~ to handle for it.
  if (condition.value.empty()) {
    if (condition.comparison == Comparison::Equal || condition.comparison == Comparison::NotEqual ||
        condition.comparison == Comparison::Contains) {
      return;
    }
    throw ExpressionError(condition.valueColumn, "\"\" (not entered) is only = or != to a value");
  }
  // ~ searches in the field's text, where a part of a value is enough. The checks below would
  // refuse such a part, for example 2024-04 for a Date field.
  if (condition.comparison == Comparison::Contains) return;
  switch (field.kind) {
    case StatsKind::Number: {
      const auto number = WholeNumber(condition.value);
      if (!number) throw ExpressionError(condition.valueColumn, name + " takes a number");
      // A value no day can have would quietly match nothing.
      const bool whole = *number == std::floor(*number);
      if (field.derived == Derived::Month && (!whole || *number < 1 || *number > 12))
        throw ExpressionError(condition.valueColumn, "month is 1 to 12");
      if (field.derived == Derived::Year && (!whole || *number < 1000 || *number > 9999))
        throw ExpressionError(condition.valueColumn, "year takes four digits, such as 2024");
      condition.number = *number;
      return;
    }
    case StatsKind::Time: {
      const auto minutes = ClockValue(condition.value);
      if (!minutes)
        throw ExpressionError(condition.valueColumn, name + " takes a time such as 06:30");
      condition.number = *minutes;
      return;
    }
    case StatsKind::Date: {
      if (!IsoDateText(condition.value))
        throw ExpressionError(condition.valueColumn, name + " takes a date such as 2024-04-21");
      // Days 1 to 31 in any month, as the log's date field holds them.
      const int month = std::stoi(condition.value.substr(5, 2));
      const int day = std::stoi(condition.value.substr(8, 2));
      if (month < 1 || month > 12 || day < 1 || day > 31)
        throw ExpressionError(condition.valueColumn,
                              name + ": no such date (months 01 to 12, days 01 to 31)");
      return;
    }
    case StatsKind::Trend: {
      // The column is that of the field, because the operator is what does not fit here, not the
      // value.
      if (Ordering(condition.comparison))
        throw ExpressionError(condition.column, name + " takes only = or != (\"+\" or \"-\")");
      // Compares matches a Trend by exact text, so the typed form is replaced by the word ValueOf
      // gives: + and Rising both become rising.
      const std::string lower = Lower(condition.value);
      if (lower == "+" || lower == "rising") {
        condition.value = "rising";
      } else if (lower == "-" || lower == "falling") {
        condition.value = "falling";
      } else {
        throw ExpressionError(condition.valueColumn,
                              name + " is \"+\" (rising) or \"-\" (falling)");
      }
      return;
    }
    case StatsKind::Text:
      if (field.derived == Derived::MoonPhase && !MoonPhaseNamed(condition.value)) {
        throw ExpressionError(condition.valueColumn,
                              "moonPhase is new, waxing crescent, first quarter, waxing "
                              "gibbous, full, waning gibbous, last quarter or waning crescent");
      }
      // The value keeps the case it was typed in, since Compares ignores case for Text fields.
      if (field.derived == Derived::Solunar) {
        const std::string lower = Lower(condition.value);
        if (lower != "major" && lower != "minor" && lower != "neither")
          throw ExpressionError(condition.valueColumn, "solunar is major, minor or neither");
      }
      return;
  }
}

// Recursive descent with one method per level of binding: or binds loosest, then and, then not.
// With conditions A, B and C, the text A or B and not C becomes Or(A, And(B, Not(C))). A parser
// serves for one expression, as next_ only moves forward.
class Parser {
 public:
  explicit Parser(std::string_view text) : tokens_(Tokens(text)) {}

  std::unique_ptr<Condition> Whole() {
    if (Peek().type == Token::Type::End)
      throw ExpressionError(Peek().column, "the expression is empty");
    auto condition = Or();
    // Or stops at the first token it cannot use, so anything left but End is an error. In depth >
    // 5 10 that is the 10.
    const Token& rest = Peek();
    if (rest.type == Token::Type::Close) throw ExpressionError(rest.column, "\")\" without \"(\"");
    if (rest.type != Token::Type::End)
      throw ExpressionError(rest.column,
                            "expected and, or, or the end, found \"" + rest.text + "\"");
    return condition;
  }

 private:
  const Token& Peek() const { return tokens_[next_]; }
  // Stays on the last token once it gets there. That token is End, so Peek remains in range
  // however often this is called.
  Token Take() { return tokens_[next_ < tokens_.size() - 1 ? next_++ : next_]; }
  // Case does not matter, but a quoted word is not a keyword.
  bool Keyword(std::string_view word) const {
    return Peek().type == Token::Type::Word && Lower(Peek().text) == word;
  }

  // A null right side leaves a single part, the form a Not has. Holds indexes parts without a
  // check, so And and Or must be given both sides.
  static std::unique_ptr<Condition> Join(Condition::Type type, std::unique_ptr<Condition> left,
                                         std::unique_ptr<Condition> right) {
    auto joined = std::make_unique<Condition>();
    joined->type = type;
    joined->parts.push_back(std::move(left));
    if (right) joined->parts.push_back(std::move(right));
    return joined;
  }

  std::unique_ptr<Condition> Or() {
    auto left = And();
    // The loop makes chains lean left: A or B or C is Or(Or(A, B), C).
    while (Keyword("or")) {
      Take();
      left = Join(Condition::Type::Or, std::move(left), And());
    }
    return left;
  }

  std::unique_ptr<Condition> And() {
    auto left = Not();
    while (Keyword("and")) {
      Take();
      left = Join(Condition::Type::And, std::move(left), Not());
    }
    return left;
  }

  std::unique_ptr<Condition> Not() {
    if (Keyword("not")) {
      Take();
      // Calls itself, so not not A nests two nodes, and stops before and: not A and B is
      // And(Not(A), B).
      return Join(Condition::Type::Not, Not(), nullptr);
    }
    return Primary();
  }

  std::unique_ptr<Condition> Primary() {
    const Token token = Take();
    if (token.type == Token::Type::Open) {
      // Parentheses start again at the loosest level. The inner tree is returned as it is, with no
      // node of its own for them.
      auto inner = Or();
      const Token close = Take();
      if (close.type != Token::Type::Close)
        throw ExpressionError(close.column, "expected \")\" to close the \"(\" at column " +
                                                std::to_string(token.column));
      return inner;
    }
    if (token.type == Token::Type::End) throw ExpressionError(token.column, "expected a condition");
    if (token.type != Token::Type::Word)
      throw ExpressionError(token.column, "expected a field name, found \"" + token.text + "\"");
    auto condition = std::make_unique<Condition>();
    condition->column = token.column;
    condition->field = FindStatsField(token.text);
    if (condition->field == nullptr) {
      throw ExpressionError(token.column, "no field \"" + token.text + "\"; the nearest is " +
                                              NearestFieldName(token.text));
    }
    const Token op = Take();
    const auto comparison = op.type == Token::Type::Operator ? ComparisonOf(op.text) : std::nullopt;
    if (!comparison) {
      throw ExpressionError(
          op.column, "expected = != < <= > >= or ~ after " + std::string(condition->field->name));
    }
    condition->comparison = *comparison;
    // Taken without a look for keywords, so a bare or straight after an operator is the value and
    // does not join two conditions.
    const Token value = Take();
    if (value.type != Token::Type::Word && value.type != Token::Type::Quoted)
      throw ExpressionError(value.column, "expected a value after " + op.text);
    condition->value = value.text;
    condition->valueColumn = value.column;
    TakeValue(*condition);
    return condition;
  }

  std::vector<Token> tokens_;
  std::size_t next_ = 0;
};

template <class T>
bool Compare(Comparison comparison, const T& a, const T& b) {
  switch (comparison) {
    case Comparison::Equal:
      return a == b;
    case Comparison::NotEqual:
      return a != b;
    case Comparison::Less:
      return a < b;
    case Comparison::LessOrEqual:
      return a <= b;
    case Comparison::Greater:
      return a > b;
    case Comparison::GreaterOrEqual:
      return a >= b;
    // Compares answers ~ before it calls this function, so the false below is a fallback.
    case Comparison::Contains:
      break;
  }
  return false;
}

bool Compares(const Condition& c, const DayFacts& facts, const DetailRecord* line) {
  const FieldValue value = ValueOf(*c.field, facts, line);
  if (c.value.empty()) {
    // "" is the field left blank; ~ "" is found in everything.
    if (c.comparison == Comparison::Contains) return true;
    // For = this is true when the field is blank, for != when it is filled.
    return (c.comparison == Comparison::Equal) == !value.entered;
  }
  // A blank field differs from a given value but is neither less, greater nor a match. Without a
  // depth, depth < 10 and depth >= 10 both fail while depth != 10 holds.
  if (!value.entered) return c.comparison == Comparison::NotEqual;
  // Upper case on both sides makes the search ignore case. Number, Time and Date fields take part
  // too, through the text ValueOf gives them.
  if (c.comparison == Comparison::Contains)
    return UpperCaseUtf8(value.text).find(UpperCaseUtf8(c.value)) != std::string::npos;
  switch (c.field->kind) {
    case StatsKind::Number:
    case StatsKind::Time:
      return Compare(c.comparison, value.number, c.number);
    // Dates compare as text because both sides have fixed widths and leading zeros: 2024-04-21
    // sorts before 2024-10-02 at the first digit of the month.
    case StatsKind::Date:
    case StatsKind::Trend:
      return Compare(c.comparison, value.text, c.value);
    case StatsKind::Text:
      return Compare(c.comparison, UpperCaseUtf8(value.text), UpperCaseUtf8(c.value));
  }
  return false;
}

}  // namespace

ExpressionError::ExpressionError(std::size_t column, const std::string& what)
    : std::runtime_error(what), column_(column) {}

std::unique_ptr<Condition> ParseCondition(std::string_view text) { return Parser(text).Whole(); }

// The right side is skipped when the left one settles the answer. Not also turns round the result
// for a blank field: without a depth, not depth < 10 holds although depth >= 10 does not.
bool Holds(const Condition& condition, const DayFacts& facts, const DetailRecord* line) {
  switch (condition.type) {
    case Condition::Type::And:
      return Holds(*condition.parts[0], facts, line) && Holds(*condition.parts[1], facts, line);
    case Condition::Type::Or:
      return Holds(*condition.parts[0], facts, line) || Holds(*condition.parts[1], facts, line);
    case Condition::Type::Not:
      return !Holds(*condition.parts[0], facts, line);
    case Condition::Type::Compare:
      return Compares(condition, facts, line);
  }
  return false;
}

}  // namespace lunker
