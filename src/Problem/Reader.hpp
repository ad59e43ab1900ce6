// The reader of problem files (FILE.trs operands) and of whole texts in their
// layout: the records they hold, in file order.
//
// A text is first read directly, off its bytes (Direct.hpp); the grammar
// (Parse.hpp) reads only the texts that reading leaves to it, so that error
// values are built only for the texts whose errors users read. Either way the
// records are the grammar's.
//
// A file is read as the reading consumes it, so an endless or huge input that
// goes wrong early stops there; the grammar reads on from the bytes that the
// direct reading has read, decoding them as it asks for characters. Every
// stop is a FatalError with the message users read.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Problem/Packed.hpp"
#include "Problem/Type.hpp"
#include "Util/Parser.hpp"

namespace tarn::problem {

// The outcome of parseProblemInput (Parse.hpp) for a whole file's bytes, with
// sourceName in positions, the rules packed: read directly (Direct.hpp) when
// the text parses, by the grammar otherwise.
std::variant<std::vector<PackedProblem>, util::ParseError> parsePackedProblemBytes(std::string_view bytes,
                                                                                   const std::string& sourceName);
// The same with the rules as terms.
std::variant<std::vector<SProblem>, util::ParseError> parseProblemBytes(std::string_view bytes,
                                                                        const std::string& sourceName);

// Ends the run with the rendered error and the location of the failing check.
[[noreturn]] void stopOnParseError(const util::ParseError& e);

// Reads the file at path: the records it holds, in file order, their rules
// packed. Stops the run (FatalError) when the file cannot be opened, read or
// decoded, does not parse, or holds a system outside the class the decision
// handles (Problem/Check.hpp).
std::vector<PackedProblem> readPackedProblemFile(const std::string& path);
// The same with the rules as terms.
std::vector<SProblem> readProblemFile(const std::string& path);

}  // namespace tarn::problem
