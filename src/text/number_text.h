#pragma once
// Every number that becomes text, on the screen or in a file, goes through
// one of these four operations. All work on the exact binary32 value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace talvoren {

// A digit string d1 … dn with |x| = d1…dn × 10^exponent, on the stack.
struct DigitRun {
    std::array<char, 24> digit{};
    int count = 0;
    int exponent = 0;
    bool negative = false; // x < 0; negative zero counts as zero
};

// The digits of x: 1 to 16 digits, no leading or trailing zero ("0" with
// exponent 0 for zero). Formed from the exact binary value rounded half up
// to 16 significant digits.
DigitRun exactDigits(float x);
// Rounds digit[0 … count) to k significant digits in place, a dropped first
// digit of 5 or more rounding up; trailing zeros are dropped again. The
// string never grows: a carry through all kept nines leaves the single digit
// 1. A result of zero is the digit 0 with exponent 0.
void roundDigits(char* digit, int& count, int& exponent, int k);

// A blank (or "-") in front, 7 significant digits, fixed or exponent form: " 12.34", "-.5", " 1.234568E+07".
std::string numberText(float x);
// numberText without the blank of a non-negative number.
std::string trimmedNumberText(float x);
// numberText followed by one blank, as a number item of a written line.
std::string numberItemText(float x);
// x in a field described by pattern ("####.#", "####.####"): right-aligned,
// "%" in front when it does not fit.
std::string patternNumberText(float x, std::string_view pattern);

// The same texts written from `at` on, for writers that keep their own
// buffer; each returns the end of its text. A text has at most
// longestNumberText characters (one more in the item form), but the writer
// must offer numberTextRoom characters of room: the characters beyond the
// returned end may be overwritten.
inline constexpr std::size_t longestNumberText = 16; // " 1.234568E-45" and the like
inline constexpr std::size_t numberTextRoom = 32;
char* putNumberText(char* at, float x);
char* putTrimmedNumberText(char* at, float x);
char* putNumberItemText(char* at, float x);
// The same by the plain route of plain_number_text.h when plainRoutes is
// set, for the writers that are handed the plain-routes switch.
char* putNumberText(char* at, float x, bool plainRoutes);
char* putTrimmedNumberText(char* at, float x, bool plainRoutes);

// The texts of the values met last, by their bits without the sign, for a
// writer of many numbers: the values of a data file repeat so often (angles
// to a tenth, counts, dates) that most of its numbers are found here. Each
// text is formed once, exactly as above. Measured by instruction counts on
// the generated 10 MB benchmark file and its rewrite, a finishing run (first
// pass and rewrite) takes 38 % more instructions on the comma form and 19 %
// more on the normalised form without it. Its slots are as many as the
// number memo's (datafile/number_memo.h), which says what halving both cost.
struct NumberTextCache {
    static constexpr int slotBits = 15;
    static constexpr std::size_t lengthPlace = 15; // text of at most 12 characters, its length here
    // The keys apart from the texts: the look-up that decides reads a small
    // array that stays close to the processor.
    std::vector<std::uint32_t> magnitudeBits; // 0xFFFFFFFF, which no float without its sign has: empty
    // A text is read only once its key is in place, so the texts are not
    // cleared when the cache is made: once the run held a cache for the
    // labels, clearing their 256 KiB took the start-up on serra_geral.dat
    // from 1.5 to 1.7 ms.
    std::unique_ptr<std::array<char, 16>[]> texts;
    bool plainRoutes = false; // the texts of plain_number_text.h, no cache
    NumberTextCache();
};
char* putNumberText(char* at, float x, NumberTextCache& cache);
char* putTrimmedNumberText(char* at, float x, NumberTextCache& cache);
char* putNumberItemText(char* at, float x, NumberTextCache& cache);

// The same texts appended to out, for writers that build a whole line (or
// file) in one buffer and want no temporary string per number.
void appendNumberText(std::string& out, float x);
void appendTrimmedNumberText(std::string& out, float x);
void appendNumberItemText(std::string& out, float x);
void appendPatternNumberText(std::string& out, float x, std::string_view pattern);

// The same by the plain route of plain_number_text.h when plainRoutes is
// set, for the writers of the store's lines, the mean report and the
// messages, which are handed the plain-routes switch.
std::string trimmedNumberText(float x, bool plainRoutes);
std::string patternNumberText(float x, std::string_view pattern, bool plainRoutes);
void appendNumberItemText(std::string& out, float x, bool plainRoutes);
void appendPatternNumberText(std::string& out, float x, std::string_view pattern, bool plainRoutes);

} // namespace talvoren
