#pragma once

// Constant expressions of the assembly language.
//
//   expression := or
//   or    := and ('|' and)*
//   and   := shift ('&' shift)*
//   shift := sum (('<<' | '>>') sum)*
//   sum   := product (('+' | '-') product)*
//   product := unary (('*' | '/' | '%') unary)*
//   unary := ('-' | '+' | '~') unary | primary
//   primary := integer | fraction | NAME | '(' expression ')'
//
// Integers are decimal or 0x hexadecimal and are computed in 64 bits; an
// overflow, a division by zero or a shift count outside 0..63 is an error,
// never a wrapped result. A literal with a decimal point ("0.5", ".25") is a
// fraction: + - * / mix fractions and integers into a fraction, while % << >>
// & | ~ take integers only. Names are constants defined earlier (.equ).
// Parentheses and prefix operators nest at most kMaxExpressionDepth levels
// deep; deeper is an error.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fxcore {

// A problem in the source; the assembler adds file and line.
struct AsmError {
    std::string message;
};

// The deepest nesting of parentheses and prefix operators an expression may
// have. The parser descends once per level, so the bound keeps its stack
// small whatever a line holds; a real expression needs a handful of levels.
inline constexpr int kMaxExpressionDepth = 256;

struct ExprValue {
    bool isFraction = false;
    int64_t integer = 0; // when !isFraction
    double fraction = 0; // when isFraction
};

// Returns the constant of this upper-case name, or throws AsmError with a
// message that says why the name is not a constant.
using ConstantLookup = std::function<ExprValue(std::string_view upperName, std::string_view spelled)>;

// Evaluates the whole text; throws AsmError on any fault.
ExprValue evaluateExpression(std::string_view text, const ConstantLookup& lookup);

bool isIdentifierStart(char c);
bool isIdentifierChar(char c);
bool isIdentifier(std::string_view text);

} // namespace fxcore
