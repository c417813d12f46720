// Numbers formatted with a display mask (a number pattern), in the engine locale's separators.
//
// A mask has up to three sections separated by ';': for positive numbers, for negative numbers
// (printed without their sign; an empty or missing section uses the first with a leading '-'),
// and for zero. Inside a section:
//   0   a digit, always printed           #   a digit, printed only when significant
//   .   the place of the decimal separator (the first one; later ones are ignored)
//   ,   anywhere among the integer digits: thousand separators every three digits
//   E+ E- e+ e-  scientific notation, the exponent's digits given by the 0s that follow;
//                 "+" always shows the exponent's sign, "-" only a negative one
//   "..." '...'  literal text; any other character is literal too
// Integer digits beyond the mask's placeholders are printed in front of the first one. A value is
// rounded to the digits shown, an exact half to even (as the till rounds money).
#pragma once

#include <string>
#include <string_view>

namespace rep {

// UTF-8 text of `value` under `mask`.
std::string FormatNumberMask(double value, std::string_view mask);

}  // namespace rep
