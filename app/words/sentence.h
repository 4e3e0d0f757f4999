// The one place a problem becomes words: the sentence `ept` prints after "ept: ", that ept.Error and
// ept.Warning carry, and that the add-on reports, each in its front end's terms.
#pragma once

#include <string>
#include <string_view>

#include "app/problems/problem.h"
#include "app/words/front_end.h"

namespace app::words {

// The problem in one line (no newline, no "ept: "): what it is about, then what is wrong with it.
// Names that hold control characters come quoted, so that no line carries a raw control byte.
std::string Sentence(const Problem& problem, FrontEnd frontEnd);

// An object as the lines name it: its name as ShownName shows it, "(unnamed object)" for none.
std::string ShownObject(std::string_view name);

// "1 OBJ file", "2 OBJ files".
std::string Counted(double count, std::string_view noun);
// The same with the plural given: "1 coordinate reads", "2 coordinates read".
std::string Counted(double count, std::string_view one, std::string_view many);

// A number as the lines write it: "12", "0.5", "-3", "1.333333" (six decimals at the most).
std::string Number(double value);
// A number of any size in six significant digits, as a stream writes it: "3e+09".
std::string Significant(double value);

}  // namespace app::words
