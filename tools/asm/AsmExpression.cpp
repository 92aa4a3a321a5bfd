/*
 * Evaluates one assembler constant expression while parsing it, with no tree built: parseAll calls
 * parseOr, and each level (or, and, shift, sum, product, unary, primary) calls the next, which
 * binds tighter. Every binary level loops left to right, so "8 - 2 - 1" is 5. All levels share the
 * cursor m_pos over the text. Only parentheses and prefix operators recurse; they count levels in
 * m_depth through Nesting. Names go to the caller's ConstantLookup, which supplies their values or
 * throws. Every error is thrown as AsmError through fail.
 */
#include "AsmExpression.h"

#include "AsmSyntax.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace fxcore {

// Only letters and underscore may start a name. A leading digit sends parsePrimary to parseNumber
// instead.
bool isIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool isIdentifierChar(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

// True when the whole text would scan as one name: "R0" and "_x1" pass, "0R" and "a.b" fail.
bool isIdentifier(std::string_view text) {
    if (text.empty() || !isIdentifierStart(text[0])) return false;
    for (char c : text)
        if (!isIdentifierChar(c)) return false;
    return true;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

[[noreturn]] void fail(std::string message) { throw AsmError{std::move(message)}; }

// Integers are widened to double for mixed arithmetic. Above 2^53 the conversion can drop low
// bits.
double asDouble(const ExprValue& v) { return v.isFraction ? v.fraction : double(v.integer); }

ExprValue integerValue(int64_t i) { return ExprValue{false, i, 0.0}; }
// Every fraction result passes through here, so a result that overflows to infinity, such as 1e300
// * 1e300 written out as literals, becomes an error rather than a value.
ExprValue fractionValue(double f) {
    if (!std::isfinite(f)) fail("fraction out of range");
    return ExprValue{true, 0, f};
}

class Parser {
    // One level of nesting for as long as it lives.
    class Nesting {
    public:
        // The destructor gives the level back when the recursive call returns or throws. A level
        // therefore measures depth, not count: "(1)+(2)" uses one level at a time, "((1))" uses
        // two.
        explicit Nesting(int& depth) : m_depth(depth) {
            if (++m_depth > kMaxExpressionDepth)
                fail("expression nested deeper than " + std::to_string(kMaxExpressionDepth) + " levels");
        }
        ~Nesting() { --m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& m_depth;
    };

public:
    Parser(std::string_view text, const ConstantLookup& lookup) : m_text(text), m_lookup(lookup) {}

    // The text must be exactly one expression: leftovers after parseOr, as in "1 2", fail and
    // quote the unread rest.
    ExprValue parseAll() {
        skipSpace();
        if (m_pos == m_text.size()) fail("missing value");
        ExprValue v = parseOr();
        skipSpace();
        if (m_pos != m_text.size()) fail("unexpected '" + std::string(m_text.substr(m_pos)) + "' in expression");
        return v;
    }

private:
    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
    }

    // Consumes `op` when it comes next (and, for single-character operators,
    // is not the start of a two-character one).
    bool take(std::string_view op) {
        skipSpace();
        if (m_text.substr(m_pos, op.size()) != op) return false;
        if (op.size() == 1 && m_pos + 1 < m_text.size()) {
            const char next = m_text[m_pos + 1];
            if ((op == "<" && next == '<') || (op == ">" && next == '>')) return false;
        }
        m_pos += op.size();
        return true;
    }

    // Used by % << >> & | ~, which reject fractions even when the fraction is whole, such as 2.0.
    static int64_t needInteger(const ExprValue& v, std::string_view op) {
        if (v.isFraction) fail("operator '" + std::string(op) + "' needs integers, not fractions");
        return v.integer;
    }

    // This is the lowest precedence. Because each binary level loops instead of recursing, a long
    // chain like "1|2|4|..." costs no nesting depth.
    ExprValue parseOr() {
        ExprValue v = parseAnd();
        while (take("|")) {
            const ExprValue r = parseAnd();
            v = integerValue(needInteger(v, "|") | needInteger(r, "|"));
        }
        return v;
    }

    ExprValue parseAnd() {
        ExprValue v = parseShift();
        while (take("&")) {
            const ExprValue r = parseShift();
            v = integerValue(needInteger(v, "&") & needInteger(r, "&"));
        }
        return v;
    }

    // Shifts bind looser than + - and tighter than &: "1 + 2 << 3" is 3 << 3 = 24, and "1 << 2 &
    // 4" is 4 & 4 = 4.
    ExprValue parseShift() {
        ExprValue v = parseSum();
        for (;;) {
            const bool left = take("<<");
            if (!left && !take(">>")) return v;
            const std::string_view op = left ? "<<" : ">>";
            const ExprValue r = parseSum();
            const int64_t a = needInteger(v, op);
            const int64_t n = needInteger(r, op);
            if (n < 0 || n > 63) fail("shift count " + std::to_string(n) + " out of range 0..63");
            if (left) {
                // A left shift is a multiplication by 2^n and must not overflow.
                int64_t result = 0;
                // The left shift is checked as a multiplication by 2^n. 2^63 does not fit in
                // int64_t, so a count of 63 is accepted only for 0. Example: 1 << 62 passes, 3 <<
                // 62 fails.
                if (n == 63 ? a != 0 : __builtin_mul_overflow(a, int64_t(1) << n, &result))
                    fail("integer overflow in expression");
                v = integerValue(result);
            } else {
                v = integerValue(a >> n);
            }
        }
    }

    ExprValue parseSum() {
        ExprValue v = parseProduct();
        for (;;) {
            const bool plus = take("+");
            if (!plus && !take("-")) return v;
            const ExprValue r = parseProduct();
            // If either side is a fraction, the result is a fraction: "1 + 0.5" is 1.5. Two
            // integers stay exact, and an overflow fails instead of wrapping.
            if (v.isFraction || r.isFraction) {
                v = fractionValue(plus ? asDouble(v) + asDouble(r) : asDouble(v) - asDouble(r));
            } else {
                int64_t result = 0;
                if (plus ? __builtin_add_overflow(v.integer, r.integer, &result)
                         : __builtin_sub_overflow(v.integer, r.integer, &result))
                    fail("integer overflow in expression");
                v = integerValue(result);
            }
        }
    }

    ExprValue parseProduct() {
        ExprValue v = parseUnary();
        for (;;) {
            char op = 0;
            if (take("*"))
                op = '*';
            else if (take("/"))
                op = '/';
            else if (take("%"))
                op = '%';
            else
                return v;
            const ExprValue r = parseUnary();
            // a % -1 is always 0, so it is answered directly; computing INT64_MIN % -1 would
            // overflow. The remainder takes the dividend's sign: -7 % 2 is -1.
            if (op == '%') {
                const int64_t a = needInteger(v, "%"), b = needInteger(r, "%");
                if (b == 0) fail("division by zero");
                v = integerValue(b == -1 ? 0 : a % b);
            } else if (v.isFraction || r.isFraction) {
                // Only a zero divisor is refused. A product that overflows to infinity is caught
                // in fractionValue.
                if (op == '/' && asDouble(r) == 0.0) fail("division by zero");
                v = fractionValue(op == '*' ? asDouble(v) * asDouble(r) : asDouble(v) / asDouble(r));
            } else if (op == '*') {
                int64_t result = 0;
                if (__builtin_mul_overflow(v.integer, r.integer, &result)) fail("integer overflow in expression");
                v = integerValue(result);
            } else {
                // The quotient truncates toward zero: "7 / 2" is 3 and "-7 / 2" is -3, while "7 /
                // 2.0" takes the fraction branch and gives 3.5.
                if (r.integer == 0) fail("division by zero");
                // INT64_MIN / -1 is the one integer quotient that does not fit in 64 bits.
                if (v.integer == std::numeric_limits<int64_t>::min() && r.integer == -1)
                    fail("integer overflow in expression");
                v = integerValue(v.integer / r.integer);
            }
        }
    }

    ExprValue parseUnary() {
        // Each prefix sign recurses once and holds a level, so "--5" uses two. The most negative
        // integer cannot be written, because its digits alone exceed int64 and fail in parseNumber
        // before this negation.
        if (take("-")) {
            const Nesting level(m_depth);
            const ExprValue v = parseUnary();
            if (v.isFraction) return fractionValue(-v.fraction);
            if (v.integer == std::numeric_limits<int64_t>::min()) fail("integer overflow in expression");
            return integerValue(-v.integer);
        }
        if (take("+")) {
            const Nesting level(m_depth);
            return parseUnary();
        }
        if (take("~")) {
            const Nesting level(m_depth);
            // ~ works on integers only: ~0 is -1, ~5 is -6.
            return integerValue(~needInteger(parseUnary(), "~"));
        }
        return parsePrimary();
    }

    ExprValue parsePrimary() {
        skipSpace();
        if (m_pos == m_text.size()) fail("missing value at the end of the expression");
        const char c = m_text[m_pos];
        if (c == '(') {
            const Nesting level(m_depth);
            ++m_pos;
            ExprValue v = parseOr();
            if (!take(")")) fail("missing ')'");
            return v;
        }
        // A leading '.' also starts a number, so ".25" is a fraction.
        if (isDigit(c) || c == '.') return parseNumber();
        if (isIdentifierStart(c)) {
            const size_t start = m_pos;
            while (m_pos < m_text.size() && isIdentifierChar(m_text[m_pos])) ++m_pos;
            const std::string_view name = m_text.substr(start, m_pos - start);
            // The lookup receives both the toUpperAscii form of the name and the name as spelled,
            // so its messages can quote the source.
            return m_lookup(toUpperAscii(name), name);
        }
        fail("unexpected '" + std::string(1, c) + "' in expression");
    }

    ExprValue parseNumber() {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && (isIdentifierChar(m_text[m_pos]) || m_text[m_pos] == '.')) ++m_pos;
        const std::string_view token = m_text.substr(start, m_pos - start);
        const auto bad = [&] { fail("bad number '" + std::string(token) + "'"); };
        // "0x" alone has size 2, so it is not treated as hex; it then fails the decimal check
        // because of the 'x'.
        if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
            uint64_t value = 0;
            for (char h : token.substr(2)) {
                if (!isHexDigit(h)) bad();
                // Or-ing with 0x20 turns an ASCII letter to lower case, so 'F' and 'f' both give
                // 15.
                const uint64_t digit = uint64_t(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
                // The check comes before the multiply: a value of at most 0x07FFFFFFFFFFFFFF times
                // 16 plus 15 stays within int64's maximum. So "0x8000000000000000" and larger are
                // "too large", and hex never yields a negative number.
                if (value > (uint64_t(std::numeric_limits<int64_t>::max()) >> 4))
                    fail("number '" + std::string(token) + "' too large");
                value = value * 16 + digit;
            }
            return integerValue(int64_t(value));
        }
        size_t points = 0;
        for (char d : token) {
            if (d == '.')
                ++points;
            else if (!isDigit(d))
                bad();
        }
        // More than one point ("1.2.3") or a point alone is rejected; exactly one point makes a
        // fraction.
        if (points > 1 || token == ".") bad();
        if (points == 1) {
            double value = 0.0;
            const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
            if (ec != std::errc() || end != token.data() + token.size()) bad();
            return fractionValue(value);
        }
        int64_t value = 0;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        // Decimal integers beyond int64 get their own "too large" message rather than "bad
        // number".
        if (ec == std::errc::result_out_of_range) fail("number '" + std::string(token) + "' too large");
        if (ec != std::errc() || end != token.data() + token.size()) bad();
        return integerValue(value);
    }

    // A view into the caller's text, which must outlive the parser.
    std::string_view m_text;
    // A reference to the caller's lookup, which must outlive the parser.
    const ConstantLookup& m_lookup;
    // The cursor shared by every level; each level advances it past what it consumed.
    size_t m_pos = 0;
    int m_depth = 0; // the levels of nesting the parser is in
};

} // namespace

// A fresh Parser per call, so position and depth always start at zero.
ExprValue evaluateExpression(std::string_view text, const ConstantLookup& lookup) {
    return Parser(text, lookup).parseAll();
}

} // namespace fxcore
