#pragma once
// The conditions of --where (the statistics', the deletion's) and --like:
// field names, = != < <= > >= and ~ (contains), joined by and, or, not and
// parentheses, values bare or quoted.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/query/fields.h"

namespace lunker {

// A refused expression: what is wrong and the column (from 1) where it is.
class ExpressionError : public std::runtime_error {
 public:
  ExpressionError(std::size_t column, const std::string& what);
  std::size_t column() const { return column_; }

 private:
  std::size_t column_;
};

enum class Comparison { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Contains };

struct Condition {
  enum class Type { And, Or, Not, Compare };
  Type type = Type::Compare;
  std::vector<std::unique_ptr<Condition>> parts;  // And, Or: two; Not: one
  // Compare:
  const StatsField* field = nullptr;
  Comparison comparison = Comparison::Equal;
  std::string value;            // as typed, without its quotes
  double number = 0;            // Number: the value; Time: minutes; Trend: +1 rising, -1 falling
  std::size_t column = 0;       // of the field name
  std::size_t valueColumn = 0;  // of the value
};

// Throws ExpressionError.
std::unique_ptr<Condition> ParseCondition(std::string_view text);

// Whether it holds for a day and one of its catch lines (none: a day without
// lines, whose line fields are not entered). A field not entered equals only
// "" and differs from everything else.
bool Holds(const Condition& condition, const DayFacts& facts, const DetailRecord* line);

}  // namespace lunker
